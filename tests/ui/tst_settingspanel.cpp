#include "main/settings/settingspanel.h"
#include "storetesting.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

// Each test builds its own Screen, so the stored values start from their defaults and the command
// list starts empty.
class TestSettingsPanel : public QObject
{
    Q_OBJECT

    // A main page whose host commands are recorded ("name {args}") and fail when listed.
    struct Screen
    {
        // The order of the members matters: the store needs the directory, the page needs the
        // store, and the settings and panel need the page. The recording fields stand before the
        // page whose handler uses them. Destruction runs the other way round.
        QTemporaryDir dir;
        StoreFixture store{dir.path()};
        QStringList commands;
        QSet<QString> failing;
        Json autostartAnswer = false;
        store::PageContext page{u"main"_s, store::PageContext::OpenMode::Initialise,
            {store.db, *store.bus,
                [this](QString name, Json args) -> QCoro::Task<CommandResult> {
                    // Recorded before the failure check, so a refused command also appears in the
                    // list.
                    commands.append(name + u' ' + QString::fromStdString(args.dump()));
                    if (failing.contains(name))
                        co_return std::unexpected(u"refused"_s);
                    if (name == u"get_autostart")
                        co_return autostartAnswer;
                    co_return CommandResult(nullptr);
                },
                dir.path()}};
        store::SettingsStore settings{page};
        SettingsPanel panel{page};
        QSignalSpy events{store.bus, &store::EventBus::delivered};

        Screen()
        {
            // The panel gets its settings once they are loaded, so a test does not begin with
            // values still on their way.
            QTRY_VERIFY(!settings.loading());
            panel.setSettings(&settings);
        }
        QString stored(const QString& key)
        {
            // Reads the table itself, not the panel's or the settings store's copy. A key without
            // a row gives an empty string.
            return wait(store.db.select(u"SELECT value FROM settings WHERE key = $1"_s, key))
                .value(0)[u"value"]
                .toString();
        }
        // The keys of the settings-changed events so far, in order.
        QStringList changedKeys()
        {
            QStringList keys;
            // The second argument of the signal carries the payload, a map with the changed key.
            for (const QList<QVariant>& event : events)
                keys.append(event.at(1).toMap().value(u"key"_s).toString());
            return keys;
        }
    };

private slots:
    void overlaySwitchWritesThenShowsOrHides()
    {
        Screen screen;
        // The switch is on by default, so the first toggle hides and the second shows.
        QVERIFY(screen.panel.overlayEnabled());
        wait(screen.panel.toggleOverlayAsync());
        QCOMPARE(screen.stored(u"overlay_enabled"_s), u"false"_s);
        QVERIFY(!screen.panel.overlayEnabled());
        screen.failing.insert(u"show_overlay"_s); // a failing command keeps the new value
        wait(screen.panel.toggleOverlayAsync());
        QCOMPARE(screen.stored(u"overlay_enabled"_s), u"true"_s);
        QCOMPARE(screen.commands, QStringList({u"hide_overlay {}"_s, u"show_overlay {}"_s}));
    }

    void draggingWidthResizesAtEveryStep()
    {
        Screen screen;
        // Six steps, 210 to 260, with a resize and a re-anchoring each, give the 12 commands
        // counted below; index 11 is the last re-anchoring.
        for (int width = 210; width <= 260; width += 10)
            wait(screen.panel.resizeAsync(store::SettingKey::OverlayWidth, width));
        QCOMPARE(screen.stored(u"overlay_width"_s), u"260"_s);
        // Polled, as the events may be delivered after the awaited call has finished.
        QTRY_COMPARE(screen.changedKeys(), QStringList(6, u"overlay_width"_s));
        QCOMPARE(screen.commands.size(), 12);
        // The command carries both sides: the untouched height is sent along at its default of
        // 200.
        QCOMPARE(screen.commands.at(0), uR"(set_overlay_size {"width":210,"height":200})"_s);
        QCOMPARE(screen.commands.at(1), uR"(set_overlay_position_by_name {"position":"top-right"})"_s);
        QCOMPARE(screen.commands.at(11), uR"(set_overlay_position_by_name {"position":"top-right"})"_s);

        // A failing resize skips the re-anchoring.
        screen.commands.clear();
        screen.failing.insert(u"set_overlay_size"_s);
        wait(screen.panel.resizeAsync(store::SettingKey::OverlayHeight, 120));
        QCOMPARE(screen.stored(u"overlay_height"_s), u"120"_s);
        // The width of 260 left by the drag is sent with the new height. The height is stored
        // although the host refused the resize.
        QCOMPARE(screen.commands, QStringList{uR"(set_overlay_size {"width":260,"height":120})"_s});
    }

    // Fake monitors: labels by name and resolution; the stored monitor is shown as chosen
    // while plugged in, the primary otherwise; choosing one stores it and moves the card.
    void monitorChoice()
    {
        Screen screen;
        screen.panel.setMonitors(
            {{u"DP-1"_s, QSize(2560, 1440), true}, {u"HDMI-1"_s, QSize(1920, 1080), false}});
        const QVariantList monitors = screen.panel.monitors();
        QCOMPARE(monitors.size(), 2);
        QCOMPARE(monitors.at(1).toMap().value(u"name"_s).toString(), u"HDMI-1"_s);
        QCOMPARE(monitors.at(1).toMap().value(u"label"_s).toString(), u"HDMI-1 \u2014 1920 \u00d7 1080"_s);
        // No listed monitor has been chosen yet, so the primary one is shown.
        QCOMPARE(screen.panel.screen(), u"DP-1"_s);

        wait(screen.panel.chooseScreenAsync(u"HDMI-1"_s));
        QCOMPARE(screen.stored(u"overlay_screen"_s), u"HDMI-1"_s);
        QTRY_COMPARE(screen.panel.screen(), u"HDMI-1"_s);
        QCOMPARE(screen.commands,
            QStringList{uR"(set_overlay_position_by_name {"position":"top-right","screen":"HDMI-1"})"_s});

        // Unplugged: the card is on the primary, and so is the choice shown.
        screen.panel.setMonitors({{u"DP-1"_s, QSize(2560, 1440), true}});
        QCOMPARE(screen.panel.screen(), u"DP-1"_s);
        screen.panel.setMonitors({});
        // Without monitors there is no primary to fall back on, and the name is empty.
        QCOMPARE(screen.panel.screen(), QString());
    }

    void resetWritesTenKeysThenThreeCommands()
    {
        Screen screen;
        // Seven settings are moved off their defaults. The first three are among the keys that
        // reset writes; the language, auto-speak, hotkey and voice are not and must survive.
        const QList<std::pair<QString, QString>> changed{{u"overlay_enabled"_s, u"false"_s},
            {u"overlay_theme"_s, u"glass"_s}, {u"overlay_width"_s, u"320"_s}, {u"target_language"_s, u"de"_s},
            {u"overlay_auto_speak"_s, u"true"_s}, {u"speak_hotkey"_s, u"Ctrl+Alt+S"_s},
            {u"speech_voice"_s, u"system"_s}};
        for (const auto& [key, value] : changed)
            wait(screen.settings.setSettingAsync(key, value));
        // The seven events have to be in before the spy is cleared, or a late one would be counted
        // with those of the reset.
        QTRY_COMPARE(screen.events.count(), 7);
        screen.events.clear();

        wait(screen.panel.resetAsync());
        // The ten keys come in this fixed order, including those that already had their default
        // value.
        QTRY_COMPARE(screen.changedKeys(),
            QStringList({u"overlay_enabled"_s, u"overlay_interval"_s, u"overlay_position"_s,
                u"overlay_theme"_s, u"overlay_font_size"_s, u"overlay_opacity"_s, u"overlay_radius"_s,
                u"app_font"_s, u"overlay_width"_s, u"overlay_height"_s}));
        QCOMPARE(screen.stored(u"overlay_enabled"_s), u"true"_s);
        QCOMPARE(screen.stored(u"overlay_theme"_s), u"dark"_s);
        QCOMPARE(screen.stored(u"overlay_width"_s), u"200"_s);
        QCOMPARE(screen.stored(u"target_language"_s), u"de"_s);
        QCOMPARE(screen.stored(u"overlay_auto_speak"_s), u"true"_s);
        QCOMPARE(screen.stored(u"speak_hotkey"_s), u"Ctrl+Alt+S"_s);
        QCOMPARE(screen.stored(u"speech_voice"_s), u"system"_s);
        QCOMPARE(screen.commands,
            QStringList({uR"(set_overlay_size {"width":200,"height":200})"_s, u"show_overlay {}"_s,
                uR"(set_overlay_position_by_name {"position":"top-right"})"_s}));

        screen.commands.clear();
        screen.failing.insert(u"set_overlay_size"_s);
        wait(screen.panel.resetAsync());
        // A refused resize ends the sequence: neither the show nor the position command follows.
        QCOMPARE(screen.commands, QStringList{uR"(set_overlay_size {"width":200,"height":200})"_s});
    }

    // The voice choice is stored, shown, and decides whether "Test pronunciation" asks the
    // host for online audio.
    void voiceChoice()
    {
        Screen screen;
        QCOMPARE(screen.stored(u"speech_voice"_s), u"online"_s);
        QCOMPARE(screen.panel.speechVoice(), u"online"_s);
        screen.panel.testPronunciation();
        // This call gives nothing to await, so the command is polled for.
        QTRY_COMPARE(screen.commands, QStringList{uR"(speak_word {"word":"pronunciation"})"_s});

        screen.commands.clear();
        screen.panel.chooseSpeechVoice(u"system"_s);
        QTRY_COMPARE(screen.panel.speechVoice(), u"system"_s);
        QCOMPARE(screen.stored(u"speech_voice"_s), u"system"_s);
        screen.panel.testPronunciation();
        // Time for an unwanted command to turn up; an immediate check would pass too early.
        QTest::qWait(200);
        QCOMPARE(screen.commands, QStringList());

        wait(screen.settings.setSettingAsync(u"speech_voice"_s, u"loud"_s));
        // A stored value that is neither voice is treated as "online".
        QCOMPARE(screen.panel.speechVoice(), u"online"_s);
    }

    void languageChoice()
    {
        Screen screen;
        QCOMPARE(screen.panel.languageName(), u"Russian"_s);
        wait(screen.panel.chooseLanguageAsync(u"ru"_s)); // already chosen: nothing
        QTest::qWait(20);
        QCOMPARE(screen.events.count(), 0);

        // A second choice while the first is written is dropped.
        QSignalSpy saving(&screen.panel, &SettingsPanel::languageSavingChanged);
        // Both calls return at once. The first has set the saving flag by the time the second
        // comes, so "de" is dropped.
        screen.panel.chooseLanguage(u"ua"_s);
        screen.panel.chooseLanguage(u"de"_s);
        QVERIFY(screen.panel.languageSaving());
        QTRY_VERIFY(!screen.panel.languageSaving());
        // One change to true and one back to false; a second accepted choice would have added two
        // more.
        QCOMPARE(saving.count(), 2);
        QTest::qWait(20);
        QCOMPARE(screen.stored(u"target_language"_s), u"ua"_s);
        QCOMPARE(screen.panel.languageName(), u"Ukrainian"_s);

        wait(screen.settings.setSettingAsync(u"target_language"_s, u"xx"_s));
        QCOMPARE(screen.panel.languageName(), u"xx"_s); // a code of no entry shows as it is
    }

    void valuesAndTheirFallbacks()
    {
        Screen screen;
        wait(screen.settings.setSettingAsync(u"overlay_interval"_s, u"12000"_s));
        wait(screen.settings.setSettingAsync(u"overlay_opacity"_s, u"70%"_s));
        wait(screen.settings.setSettingAsync(u"overlay_radius"_s, u"round"_s));
        QCOMPARE(screen.panel.interval(), u"12000"_s); // matches no button
        // The leading number counts: "70%" is read as 70, while "round" below has none and gives
        // 14.
        QCOMPARE(screen.panel.opacity(), 70);
        QCOMPARE(screen.panel.radius(), 14); // not a number: the default
        QCOMPARE(SettingsPanel::intervals().size(), 8);
        QCOMPARE(SettingsPanel::positions().size(), 8);
        QCOMPARE(SettingsPanel::themes().size(), 6);
    }

    void autostartFollowsTheHost()
    {
        Screen screen;
        screen.autostartAnswer = true;
        wait(screen.panel.loadAutostartAsync());
        QVERIFY(screen.panel.autostart());
        screen.failing.insert(u"set_autostart"_s);
        wait(screen.panel.toggleAutostartAsync());
        // The switch follows the host's answer and not the request, so it stays on after the
        // refusal.
        QVERIFY(screen.panel.autostart()); // a failure leaves the switch as it was
        screen.failing.clear();
        wait(screen.panel.toggleAutostartAsync());
        QVERIFY(!screen.panel.autostart());
        // The switch was still on, so this toggle asks for false.
        QCOMPARE(screen.commands.last(), uR"(set_autostart {"enabled":false})"_s);

        // A second screen, because the first already holds an answer. When the query is refused,
        // the switch shows off.
        Screen failing;
        failing.failing.insert(u"get_autostart"_s);
        wait(failing.panel.loadAutostartAsync());
        QVERIFY(!failing.panel.autostart());
    }
};

// No window is created here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
