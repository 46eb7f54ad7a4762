/*
 * Checks how key presses become accelerator texts and how the hotkey object keeps the stored
 * setting and the host's registration in step. Screen supplies a real store and page with a fake
 * host that remembers what is registered and rejects impossible requests. A hotkey made by open()
 * shows and registers the stored combination, takes a new one between startRecording() and an
 * accepted press(), and releases its combination when destroyed. Registration and storage finish
 * later than the call that starts them, so the tests poll for both.
 */
#include "main/settings/hotkey/speakhotkey.h"
#include "storetesting.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

class TestSpeakHotkey : public QObject
{
    Q_OBJECT

    // A main page whose host keeps a set of registered combinations, refuses the ones
    // listed in `refused`, and records every call as "name accelerator".
    struct Screen
    {
        // The order matters: the handler given to page uses the three containers above it, and
        // settings works on page. Destruction runs the other way round.
        QTemporaryDir dir;
        StoreFixture store{dir.path()};
        QStringList calls;
        QSet<QString> registered;
        QSet<QString> refused;
        store::PageContext page{u"main"_s, store::PageContext::OpenMode::Initialise,
            {store.db, *store.bus,
                [this](QString name, Json args) -> QCoro::Task<CommandResult> {
                    // at() throws if the argument is missing, so a command sent through this page
                    // has to carry an accelerator.
                    const QString accelerator
                        = QString::fromStdString(args.at("accelerator").get<std::string>());
                    calls.append(name + u' ' + accelerator);
                    if (name == u"is_hotkey_registered")
                        co_return Json(registered.contains(accelerator));
                    if (name == u"register_hotkey") {
                        // Registering a combination that is already held fails as well, so a
                        // double registration does not pass unnoticed.
                        if (refused.contains(accelerator) || registered.contains(accelerator))
                            co_return std::unexpected(u"cannot take it"_s);
                        registered.insert(accelerator);
                    } else if (name == u"unregister_hotkey" && !registered.remove(accelerator)) {
                        // The condition above does the removal itself: remove() returns false when
                        // the combination was not in the set, and just that case is an error.
                        co_return std::unexpected(u"not registered"_s);
                    }
                    co_return CommandResult(nullptr);
                },
                dir.path()}};
        store::SettingsStore settings{page};

        explicit Screen(const QString& stored = {})
        {
            // The settings must be loaded before a value is written. The macro runs the event loop
            // while it waits, and on failure it merely returns from this constructor.
            QTRY_VERIFY(!settings.loading());
            if (!stored.isEmpty())
                wait(settings.setSettingAsync(u"speak_hotkey"_s, stored));
        }
        // Reads the table and not the settings object, so it sees what has really been saved.
        QString stored()
        {
            return wait(store.db.select(u"SELECT value FROM settings WHERE key = 'speak_hotkey'"_s))
                .value(0)[u"value"]
                .toString();
        }
        // The result refers to page and settings, so it must be destroyed before the Screen; the
        // tests declare it after the Screen for that reason.
        std::unique_ptr<SpeakHotkey> open()
        {
            auto hotkey = std::make_unique<SpeakHotkey>(page);
            hotkey->setSettings(&settings);
            return hotkey;
        }
    };

private slots:
    void acceleratorTexts_data()
    {
        // Keys and modifiers travel as int, and QFETCH must name the same type, hence the int()
        // casts in the rows.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accelerator"); // empty: swallowed

        const int ctrl = Qt::ControlModifier;
        // Modifiers come out in a fixed order, whatever order they are combined in here: Ctrl,
        // Alt, Shift, then the key.
        const int all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
        QTest::newRow("F8 under Shift, Alt and Ctrl")
            << int(Qt::Key_F8) << all << QString() << u"Ctrl+Alt+Shift+F8"_s;
        // The blank that the key types is replaced by the word Space.
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << ctrl << u" "_s << u"Ctrl+Space"_s;
        // With Ctrl the text is a control character: the key code decides.
        QTest::newRow("Ctrl+s") << int(Qt::Key_S) << ctrl << u"\x13"_s << u"Ctrl+S"_s;
        QTest::newRow("plain F12") << int(Qt::Key_F12) << 0 << QString() << u"F12"_s;
        // Escape types a control character, so its name has to come from the key code, as with
        // Ctrl+S above.
        QTest::newRow("Escape is a key") << int(Qt::Key_Escape) << 0 << u"\x1b"_s << u"Escape"_s;
        QTest::newRow("Enter") << int(Qt::Key_Return) << ctrl << u"\r"_s << u"Ctrl+Enter"_s;
        QTest::newRow("arrow") << int(Qt::Key_Up) << int(Qt::AltModifier) << QString() << u"Alt+ArrowUp"_s;
        // The key code already has Shift applied, so the result names "!" and not "1", and still
        // lists Shift.
        QTest::newRow("Shift+1 gives the symbol")
            << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << u"!"_s << u"Shift+!"_s;
        // 0x0444 is the code point of the small letter ф; the accelerator uses the capital.
        QTest::newRow("Cyrillic letter") << 0x0444 << ctrl << u"ф"_s << u"Ctrl+Ф"_s;
        QTest::newRow("Windows key held is left out")
            << int(Qt::Key_K) << int(Qt::MetaModifier | Qt::ControlModifier) << u"k"_s << u"Ctrl+K"_s;
        // The accelerator stays empty even though Ctrl is reported as held, because no main key
        // has been pressed yet. The hex code gives each row a name of its own.
        for (const int modifier : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta})
            QTest::addRow("modifier %x alone", modifier) << modifier << ctrl << QString() << QString();
        // Keys with no printable text: named when the global-hotkey layer can grab them.
        QTest::newRow("Help") << int(Qt::Key_Help) << 0 << QString() << u"Help"_s;
        // Play and play/pause share one accelerator name.
        QTest::newRow("play") << int(Qt::Key_MediaPlay) << 0 << QString() << u"MediaPlayPause"_s;
        QTest::newRow("play/pause") << int(Qt::Key_MediaTogglePlayPause) << ctrl << QString()
                                    << u"Ctrl+MediaPlayPause"_s;
        QTest::newRow("stop") << int(Qt::Key_MediaStop) << 0 << QString() << u"MediaStop"_s;
        QTest::newRow("previous") << int(Qt::Key_MediaPrevious) << 0 << QString() << u"MediaTrackPrevious"_s;
        QTest::newRow("next") << int(Qt::Key_MediaNext) << 0 << QString() << u"MediaTrackNext"_s;
        QTest::newRow("mute") << int(Qt::Key_VolumeMute) << 0 << QString() << u"AudioVolumeMute"_s;
        QTest::newRow("volume down") << int(Qt::Key_VolumeDown) << 0 << QString() << u"AudioVolumeDown"_s;
        QTest::newRow("volume up") << int(Qt::Key_VolumeUp) << 0 << QString() << u"AudioVolumeUp"_s;
        // F24 is the last function key accepted; F25 below gives nothing.
        QTest::newRow("F24") << int(Qt::Key_F24) << 0 << QString() << u"F24"_s;
        // And refused when it cannot.
        QTest::newRow("F25") << int(Qt::Key_F25) << 0 << QString() << QString();
        QTest::newRow("CapsLock") << int(Qt::Key_CapsLock) << 0 << QString() << QString();
        QTest::newRow("NumLock") << int(Qt::Key_NumLock) << 0 << QString() << QString();
        QTest::newRow("launch mail") << int(Qt::Key_LaunchMail) << 0 << QString() << QString();
        // A held Ctrl does not turn an unknown key into a hotkey.
        QTest::newRow("unknown") << int(Qt::Key_unknown) << ctrl << QString() << QString();
    }
    void acceleratorTexts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, accelerator);
        // A key without an accelerator returns no value, which value_or() turns into the empty
        // string used in the table.
        QCOMPARE(SpeakHotkey::acceleratorFor(key, Qt::KeyboardModifiers(modifiers), text).value_or(QString()),
            accelerator);
    }

    void openingRegistersTheStoredHotkeyAndLeavingReleasesIt()
    {
        Screen screen(u"Ctrl+Alt+Shift+F8"_s);
        auto hotkey = screen.open();
        QCOMPARE(hotkey->shown(), u"Ctrl+Alt+Shift+F8"_s);
        QTRY_COMPARE(screen.registered, QSet<QString>({u"Ctrl+Alt+Shift+F8"_s}));
        // Destroying the object starts the release, and the host hears of it later, so the next
        // line polls.
        hotkey.reset(); // another tab becomes current
        QTRY_VERIFY(screen.registered.isEmpty());
        QCOMPARE(screen.stored(), u"Ctrl+Alt+Shift+F8"_s); // still stored
    }

    void nothingStoredRegistersNothing()
    {
        Screen screen;
        auto hotkey = screen.open();
        QCOMPARE(hotkey->shown(), QString());
        hotkey.reset();
        // Gives a stray call time to arrive, since a check made at once would pass too easily.
        QTest::qWait(20);
        QCOMPARE(screen.calls.join(u", "_s), QString());
    }

    void recordingTakesTheFirstNonModifierPress()
    {
        Screen screen(u"F8"_s);
        auto hotkey = screen.open();
        QTRY_VERIFY(screen.registered.contains(u"F8"_s));
        // Counts the changes, so that a second startRecording() which announced itself again would
        // show up.
        QSignalSpy recording(hotkey.get(), &SpeakHotkey::recordingChanged);
        hotkey->startRecording(nullptr);
        QVERIFY(hotkey->recording());
        hotkey->startRecording(nullptr); // ignored while recording
        QCOMPARE(recording.size(), 1);

        // press() returns true for a key it has consumed, even when, as with a lone modifier,
        // recording goes on.
        QVERIFY(hotkey->press(Qt::Key_Shift, Qt::ShiftModifier, {}));
        QVERIFY(hotkey->press(Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier, {}));
        QVERIFY(hotkey->recording());
        QCOMPARE(hotkey->shown(), u"F8"_s);
        QVERIFY(hotkey->press(Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier, u"\x13"_s));
        QVERIFY(!hotkey->recording());
        QCOMPARE(hotkey->shown(), u"Ctrl+Shift+S"_s);
        QTRY_COMPARE(screen.stored(), u"Ctrl+Shift+S"_s);
        // Comparing the whole set also proves that F8 was released.
        QTRY_COMPARE(screen.registered, QSet<QString>({u"Ctrl+Shift+S"_s}));
        // With recording over, press() returns false and leaves the key to others.
        QVERIFY(!hotkey->press(Qt::Key_A, {}, u"a"_s)); // no longer taking keys
    }

    void aKeyThatCannotBeAHotkeyIsRefusedAndRecordingGoesOn()
    {
        Screen screen;
        auto hotkey = screen.open();
        hotkey->startRecording(nullptr);
        // The key is consumed but not accepted: the notice explains why, and nothing is shown as
        // the new hotkey.
        QVERIFY(hotkey->press(Qt::Key_LaunchMail, {}, {}));
        QVERIFY(hotkey->recording());
        QCOMPARE(hotkey->notice(), u"That key cannot be a hotkey: press another"_s);
        QCOMPARE(hotkey->shown(), QString());
        // A lone modifier neither ends the recording nor clears the notice; an accepted key, such
        // as the Ctrl+Help that follows, does both.
        QVERIFY(hotkey->press(Qt::Key_Control, Qt::ControlModifier, {})); // still refused
        QVERIFY(!hotkey->notice().isEmpty());
        QVERIFY(hotkey->press(Qt::Key_Help, Qt::ControlModifier, {}));
        QVERIFY(!hotkey->recording());
        QCOMPARE(hotkey->notice(), QString());
        QTRY_COMPARE(screen.stored(), u"Ctrl+Help"_s);
        QTRY_COMPARE(screen.registered, QSet<QString>({u"Ctrl+Help"_s}));

        hotkey->startRecording(nullptr);
        QVERIFY(hotkey->press(Qt::Key_CapsLock, {}, {}));
        QVERIFY(!hotkey->notice().isEmpty());
        // A repeated start must not wipe the notice of the recording in progress.
        hotkey->startRecording(nullptr); // ignored: already recording
        QVERIFY(!hotkey->notice().isEmpty());
        QVERIFY(hotkey->press(Qt::Key_F2, {}, {}));
        QCOMPARE(hotkey->notice(), QString());
        QTRY_COMPARE(screen.stored(), u"F2"_s);
    }

    void escapeBecomesTheHotkey()
    {
        Screen screen;
        auto hotkey = screen.open();
        hotkey->startRecording(nullptr);
        // Escape does not cancel a recording; it is taken like another key.
        QVERIFY(hotkey->press(Qt::Key_Escape, {}, u"\x1b"_s));
        QCOMPARE(hotkey->shown(), u"Escape"_s);
        QTRY_COMPARE(screen.stored(), u"Escape"_s);
    }

    void aRefusedCombinationStaysStoredAndShown()
    {
        Screen screen;
        // Has to be in place before the press, because the host looks at this set when the
        // registration arrives.
        screen.refused.insert(u"Ctrl+Ф"_s);
        auto hotkey = screen.open();
        hotkey->startRecording(nullptr);
        hotkey->press(0x0444, Qt::ControlModifier, u"ф"_s);
        QTRY_COMPARE(screen.stored(), u"Ctrl+Ф"_s);
        QCOMPARE(hotkey->shown(), u"Ctrl+Ф"_s);
        // The call was made and turned down, which tells a refusal apart from a registration that
        // was never tried.
        QTRY_VERIFY(screen.calls.contains(u"register_hotkey Ctrl+Ф"_s));
        QVERIFY(screen.registered.isEmpty());
    }

    void clearingUnregistersAndStoresEmpty()
    {
        Screen screen(u"Ctrl+Space"_s);
        auto hotkey = screen.open();
        QTRY_VERIFY(screen.registered.contains(u"Ctrl+Space"_s));
        hotkey->clear();
        QCOMPARE(hotkey->shown(), QString());
        QTRY_COMPARE(screen.stored(), QString());
        QTRY_VERIFY(screen.registered.isEmpty());
        // Empties the log after the release has been seen, so whatever appears later comes from
        // destroying the object.
        screen.calls.clear();
        hotkey.reset();
        QTest::qWait(20);
        QCOMPARE(screen.calls, QStringList()); // nothing left to release
    }

    void anotherWriterMovesTheRegistration()
    {
        Screen screen(u"F8"_s);
        auto hotkey = screen.open();
        QTRY_VERIFY(screen.registered.contains(u"F8"_s));
        // A second store of the same page writes, as another screen would.
        store::SettingsStore other{screen.page};
        // The second store loads on its own and must finish before it writes.
        QTRY_VERIFY(!other.loading());
        wait(other.setSettingAsync(u"speak_hotkey"_s, u"Alt+F9"_s));
        QTRY_COMPARE(hotkey->shown(), u"Alt+F9"_s);
        // F8 has to be gone as well: a change from elsewhere moves the registration and does not
        // add a second one.
        QTRY_COMPARE(screen.registered, QSet<QString>({u"Alt+F9"_s}));
    }

    void quickChangesEndWithTheNewestRegisteredOnce()
    {
        Screen screen;
        auto hotkey = screen.open();
        // The three recordings follow each other without waiting, so later ones can begin while
        // earlier writes and registrations are still under way.
        for (const QString& key : {u"F1"_s, u"F2"_s, u"F3"_s}) {
            hotkey->startRecording(nullptr);
            // Turns the name into a key code: for "F2", mid(1) is "2", and Key_F1 + 2 - 1 is
            // Key_F2.
            hotkey->press(Qt::Key_F1 + key.mid(1).toInt() - 1, {}, {});
        }
        QTRY_COMPARE(screen.stored(), u"F3"_s);
        // F1 and F2 may have been registered on the way, but must not be left behind.
        QTRY_COMPARE(screen.registered, QSet<QString>({u"F3"_s}));
        QCOMPARE(hotkey->shown(), u"F3"_s);
    }
};

QTEST_MAIN(TestSpeakHotkey)
#include "tst_speakhotkey.moc"
