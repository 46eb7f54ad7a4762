#include "app/tray.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Qt::StringLiterals;
using mirvo::host::Tray;

class TestTray : public QObject
{
    Q_OBJECT

private slots:
    void menuItemsInOrder()
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        Tray tray;
        QVERIFY(tray.create(QIcon(pixmap), u"Mirvo - Learn English Words"_s));
        QCOMPARE(tray.icon()->toolTip(), u"Mirvo - Learn English Words"_s);

        QStringList items;
        for (const QAction* action : tray.menu()->actions()) {
            items << (action->isSeparator() ? u"-"_s : action->objectName() + u'=' + action->text());
            if (!action->isSeparator()) {
                QVERIFY(action->isEnabled());
                QVERIFY(action->shortcut().isEmpty());
            }
        }
        QCOMPARE(items,
            QStringList({u"show=Open Mirvo"_s, u"toggle_overlay=Toggle Overlay"_s, u"-"_s, u"quit=Quit"_s}));
    }

    void itemsAndClicks()
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        Tray tray;
        QVERIFY(tray.create(QIcon(pixmap), u"tip"_s));
        QSignalSpy show(&tray, &Tray::showRequested);
        QSignalSpy toggle(&tray, &Tray::toggleOverlayRequested);
        QSignalSpy quit(&tray, &Tray::quitRequested);

        tray.menu()->actions().at(1)->trigger();
        tray.choose(u"unknown"_s);
        emit tray.icon()->activated(QSystemTrayIcon::Context);
        emit tray.icon()->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(show.count() + toggle.count() + quit.count(), 1);
        QCOMPARE(toggle.count(), 1);

        emit tray.icon()->activated(QSystemTrayIcon::Trigger); // primary click
        QCOMPARE(show.count(), 1);
        tray.menu()->actions().at(3)->trigger();
        QCOMPARE(quit.count(), 1);
    }

    void noIconNoTray()
    {
        Tray tray;
        QVERIFY(!tray.create(QIcon(), u"tip"_s));
    }
};

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
