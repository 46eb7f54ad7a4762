/*
 * Presses controls on the Settings page by their accessible role and name, then reads the settings
 * table to see what was written. Writes finish some time after the press, so the checks mostly
 * poll with the QTRY_ macros. The first test is one long sequence on a single page: its closing
 * reset is judged against values that earlier steps stored. The second test hands the panel
 * monitor lists of its own and follows a choice into the same table.
 */
#include "main/settings/settingspanel.h"
#include "screentesting.h"
#include "store/settingskeys.h"

#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::testing;

namespace {

// Returns false when no item has this role and name. A matching item must offer an action
// interface, since the press goes straight through it; the tests pass checkboxes and radio
// buttons.
bool pressRole(QQuickItem* root, QAccessible::Role role, const QString& name)
{
    QQuickItem* item = accessible(root, role, name);
    if (!item)
        return false;
    QAccessible::queryAccessibleInterface(item)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    return true;
}

// Asks the database rather than the page, so a control that changes on screen without saving is
// caught. A missing row falls back to the default from value(0) and reads as an empty string.
QString stored(MainWindowPage& page, const QString& key)
{
    return wait(page.store.db.select(u"SELECT value FROM settings WHERE key = $1"_s, key))
        .value(0)[u"value"]
        .toString();
}

} // namespace

class TestSettingsScreen : public QObject
{
    Q_OBJECT

private slots:
    void controlsWriteTheirKeys()
    {
        QTemporaryDir dir;
        // Starts the interval at 12000, so the 30000 expected further down can only come from
        // pressing 30s. The UPDATE needs the row to exist already.
        MainWindowPage page(dir.path(), u"settings-"_s, [](store::DatabaseBridge& db) {
            wait(db.execute(u"UPDATE settings SET value = '12000' WHERE key = 'overlay_interval'"_s));
        });
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Settings"_s));
        QTRY_VERIFY(shows(page.root(), u"Overlay appearance and app preferences"_s));
        QVERIFY(shows(page.root(), u"Words appear on screen"_s));
        QVERIFY(shows(page.root(), u"200px"_s));
        QVERIFY(shows(page.root(), u"85%"_s));

        page.view->resize(1000, 1900);
        page.shoot(u"screen"_s);

        // The sliders offer what the settings table gives them.
        const std::pair<const char16_t*, store::SettingKey> sliders[]{
            {u"Width", store::SettingKey::OverlayWidth}, {u"Height", store::SettingKey::OverlayHeight},
            {u"Font Size", store::SettingKey::OverlayFontSize},
            {u"Opacity", store::SettingKey::OverlayOpacity},
            {u"Roundness", store::SettingKey::OverlayRadius}};
        for (const auto& [label, key] : sliders) {
            const QQuickItem* slider
                = accessible(page.root(), QAccessible::Slider, QString::fromUtf16(label));
            QVERIFY2(slider, qPrintable(QString::fromUtf16(label)));
            // value() throws for a key that has no slider steps, so list only slider settings
            // here.
            const store::SliderSteps steps = store::settingEntry(key).slider.value();
            QCOMPARE(slider->property("from").toInt(), steps.from);
            QCOMPARE(slider->property("to").toInt(), steps.to);
            QCOMPARE(slider->property("stepSize").toInt(), steps.step);
        }

        // The press toggles the box, so a stored "false" also tells that the overlay was on
        // before.
        QVERIFY(pressRole(page.root(), QAccessible::CheckBox, u"Overlay"_s));
        QTRY_VERIFY(shows(page.root(), u"Overlay is off"_s));
        QCOMPARE(stored(page, u"overlay_enabled"_s), u"false"_s);
        // The label is in seconds and the table in milliseconds: 30 s is stored as 30000.
        QVERIFY(press(page.root(), u"30s"_s));
        QTRY_COMPARE(stored(page, u"overlay_interval"_s), u"30000"_s);
        QVERIFY(pressRole(page.root(), QAccessible::RadioButton, u"bottom-left"_s));
        QTRY_COMPARE(stored(page, u"overlay_position"_s), u"bottom-left"_s);
        // Moves the theme away from "dark", which is what makes the check after Reset meaningful.
        QVERIFY(pressRole(page.root(), QAccessible::RadioButton, u"Glass"_s));
        QTRY_COMPARE(stored(page, u"overlay_theme"_s), u"glass"_s);
        QVERIFY(pressRole(page.root(), QAccessible::RadioButton, u"Raleway"_s));
        QTRY_COMPARE(stored(page, u"app_font"_s), u"Raleway"_s);
        QVERIFY(pressRole(page.root(), QAccessible::CheckBox, u"Auto-pronounce"_s));
        QTRY_COMPARE(stored(page, u"overlay_auto_speak"_s), u"true"_s);

        // The language list opens over the window; a choice writes and closes it.
        QVERIFY(press(page.root(), u"Russian"_s));
        // The list is looked up under page.overlay(), not under the page's root item, where the
        // button that opened it sits.
        QTRY_VERIFY(accessible(page.overlay(), QAccessible::Button, u"Korean"_s));
        page.shoot(u"languages"_s);
        QVERIFY(press(page.overlay(), u"Korean"_s));
        QTRY_COMPARE(stored(page, u"target_language"_s), u"ko"_s);
        // The button in the page takes over the chosen name, while the table holds the code "ko".
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Korean"_s));

        // Reset puts the overlay's look and its on/off state back, but leaves the language and
        // auto-pronounce as chosen above.
        QVERIFY(press(page.root(), u"Reset"_s));
        QTRY_COMPARE(stored(page, u"overlay_theme"_s), u"dark"_s);
        QTRY_VERIFY(shows(page.root(), u"Words appear on screen"_s));
        QCOMPARE(stored(page, u"target_language"_s), u"ko"_s);
        QCOMPARE(stored(page, u"overlay_auto_speak"_s), u"true"_s);
    }

    // The monitor choice appears with a second monitor; a press stores it.
    void monitorChoice()
    {
        QTemporaryDir dir;
        MainWindowPage page(dir.path(), u"settings-monitors-"_s, [](store::DatabaseBridge&) {});
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Settings"_s));
        QTRY_VERIFY(shows(page.root(), u"Overlay appearance and app preferences"_s));
        // Setting the monitors on the panel itself keeps the test independent of the screens
        // attached to the machine.
        auto* panel = page.root()->findChild<ui::SettingsPanel*>();
        QVERIFY(panel);
        // The button text joins name and size: "HDMI-1" with QSize(1920, 1080) gives this string.
        const QString second = u"HDMI-1 \u2014 1920 \u00d7 1080"_s;
        panel->setMonitors({{u"DP-1"_s, QSize(2560, 1440), true}});
        QVERIFY(!shows(page.root(), u"Monitor"_s));

        panel->setMonitors({{u"DP-1"_s, QSize(2560, 1440), true}, {u"HDMI-1"_s, QSize(1920, 1080), false}});
        QTRY_VERIFY(shows(page.root(), u"Monitor"_s));
        QVERIFY(press(page.root(), second));
        // Just the monitor's name is stored, without the size shown on the button.
        QTRY_COMPARE(stored(page, u"overlay_screen"_s), u"HDMI-1"_s);
        const QQuickItem* chosen = accessible(page.root(), QAccessible::Button, second);
        QVERIFY(chosen);
        QTRY_VERIFY(chosen->property("selected").toBool());
    }
};

QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
