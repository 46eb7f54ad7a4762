// Prints how the main window's libraries screens behave on the real page: opening the
// list with 50 libraries, opening the detail view of a 1,000-word library, and each frame
// while scrolling through it (GUI-thread work: the scroll, building rows and a software
// render of the window). Figures only.

#include "benchrun.h"
#include "shared/iconprovider.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagecontext.h"

#include <algorithm>
#include <cstdio>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(Mirvo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_StorePlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_LearningPlugin)

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::store;
using mirvo::bench::print;
using mirvo::bench::run;

namespace {

QQuickItem* findNamed(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Runs the event loop until `done` holds; how long that took.
template <typename Done> double millisecondsUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

// One frame of work: what changed is polished and the window drawn.
double frame(QQuickView& view)
{
    QElapsedTimer timer;
    timer.start();
    const QImage image = view.grabWindow();
    Q_UNUSED(image);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    DatabaseBridge db;
    EventBus bus;
    db.open(dir.filePath(u"mirvo.db"_s));
    auto* page = new PageContext(u"main"_s, PageContext::OpenMode::Initialise, {db, bus, {}, dir.path()});
    run(page->openDatabase());
    for (int i = 1; i <= 44; ++i)
        run(db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ($1, 1)"_s, u"Custom %1"_s.arg(i)));
    const qint64 c1
        = run(db.select(u"SELECT id FROM libraries WHERE level = 'C1'"_s)).value(0)[u"id"].toLongLong();

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    engine.addImageProvider(u"icon"_s, new ui::IconProvider);
    page->attachTo(engine);
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 800);
    QElapsedTimer opening;
    opening.start();
    view.setSource(QUrl(u"qrc:/Mirvo/Ui/IndexPage.qml"_s));
    view.show();
    QQuickItem* root = view.rootObject();
    if (!root)
        qFatal("%s", qPrintable(view.errors().value(0).toString()));

    std::printf("libraries screens (offscreen, software rendering)\n");
    millisecondsUntil([&] { return findNamed(root, u"content-libraries"_s) != nullptr; });
    print("page ready with the list (50 libraries)", double(opening.nsecsElapsed()) / 1e6);
    print("one frame of the list", frame(view));

    QObject* navigation = root->findChild<QObject*>(u"navigation"_s);
    if (!navigation)
        qFatal("no navigation object");
    QElapsedTimer detail;
    detail.start();
    QMetaObject::invokeMethod(navigation, "openLibrary", Q_ARG(qint64, c1));
    millisecondsUntil([&] {
        QQuickItem* table = findNamed(root, u"word-table"_s);
        return table && table->isVisible() && table->height() > 1000;
    });
    frame(view);
    print("detail view of 1,000 words opened and drawn", double(detail.nsecsElapsed()) / 1e6);

    auto* scroller = findNamed(root, u"page-scroller"_s);
    if (!scroller)
        qFatal("no page scroller");
    std::vector<double> frames;
    const double end = scroller->property("contentHeight").toDouble() - scroller->height();
    for (double y = 0; y < end; y += 120) {
        scroller->setProperty("contentY", y);
        frames.push_back(frame(view));
    }
    std::ranges::sort(frames);
    std::printf("  scrolling through the table, %zu frames of 120 px:\n", frames.size());
    print("  median frame", frames[frames.size() / 2]);
    print("  95th percentile frame", frames[frames.size() * 95 / 100]);
    print("  slowest frame", frames.back());
    return 0;
}
