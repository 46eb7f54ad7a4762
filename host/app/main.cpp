#include "app/application.h"
#include "app/identity.h"
#include "app/importcommand.h"
#include "platform/processclock.h"
#include "platform/quitrequests.h"

#include <buildsettings.h>
#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mirvo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_StorePlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_LearningPlugin)

Q_LOGGING_CATEGORY(lcStartup, "mirvo.startup", QtWarningMsg)

int main(int argc, char* argv[])
{
    // `mirvo --import FILE`: hands the file to the running Mirvo and ends, without a window.
    if (mirvo::host::isImportCommand(argc, argv))
        return mirvo::host::runImportCommand(argc, argv);

    // The software scene graph: far less memory and a faster start than GL on a software
    // rasteriser, with transparency intact. QT_QUICK_BACKEND still overrides it.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(mirvo::host::productName));
    QApplication::setApplicationVersion(QString::fromUtf8(mirvo::build::version));
    QApplication::setDesktopFileName(QStringLiteral("com.mirvo.learn-english"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/mirvo.png")));
    // A logout, shutdown or kill quits as the tray's Quit does.
    mirvo::platform::QuitRequests quitRequests;
    QObject::connect(&quitRequests, &mirvo::platform::QuitRequests::quitRequested, &app,
        [] { QCoreApplication::exit(0); });

    mirvo::host::Application mirvo;
    const auto started = mirvo.start({QUrl(QStringLiteral("qrc:/Mirvo/Ui/IndexPage.qml")),
        QUrl(QStringLiteral("qrc:/Mirvo/Ui/OverlayPage.qml"))});
    if (!started) {
        qCritical("Mirvo could not start: %s", qPrintable(started.error()));
        return 1;
    }
    if (*started == mirvo::host::Application::Started::HandedOver)
        return 0;
    qCInfo(lcStartup).noquote() << "ready at" << mirvo::platform::millisecondsSinceProcessStart();
    return app.exec();
}
