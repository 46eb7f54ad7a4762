/*
 * Runs the settings store against a real database file in a temporary directory and checks what it
 * loads, writes, announces and keeps. A test builds a StoreFixture over its directory, puts a
 * SettingsStore on the fixture's page and spins the event loop until loading() turns false. Writes
 * go through setSettingAsync() and are run to their end with wait() or failureOf(). Results are
 * then read twice over: through the store, and with plain SQL through storedValue(), which shows
 * the text as it lies in the table. Number parsing, key names and overlay positions are checked
 * with free functions.
 */
#include "store/settingsstore.h"
#include "storetesting.h"

#include <climits>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

// Lets SettingKey travel as a QVariant through a QTest data column. The macro has to stand at
// global scope, so it comes before the namespaces are used.
Q_DECLARE_METATYPE(mirvo::store::SettingKey)

using namespace Qt::StringLiterals;
using namespace mirvo::store;
using mirvo::testing::failureOf;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

// A file that is missing or cannot be opened reads as an empty array, the same as an empty file. A
// caller that checks for the absence of some text has to check first that bytes came back at all.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes past SettingsStore to the table, so a protected value comes back in its protected form. The
// key must have a row, because first() is taken without a check.
QString storedValue(StoreFixture& store, const QString& key)
{
    return wait(store.db.select(u"SELECT value FROM settings WHERE key = $1"_s, key))
        .first()[u"value"]
        .toString();
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void readsStoredTextsAndFallbacks()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        SettingsStore settings(*store.page);
        // The rows are read asynchronously: straight after construction the event loop has not run
        // yet, so the store must still report that it is loading.
        QVERIFY(settings.loading());
        QTRY_VERIFY(!settings.loading());
        // The count belongs to a freshly made database, so a change to the set of seeded settings
        // has to be followed here.
        QCOMPARE(settings.settings().size(), 22);
        QCOMPARE(settings.getSetting(u"overlay_theme"_s, u"light"_s), u"dark"_s);
        // A row that holds an empty string counts as an answer and beats the fallback. The
        // fallback is for a key without a row, as the next check shows.
        QCOMPARE(settings.getSetting(u"speak_hotkey"_s, u"Ctrl+Alt+S"_s), QString()); // stored empty
        QCOMPARE(settings.getSetting(u"no_such_key"_s, u"fallback"_s), u"fallback"_s);
        QCOMPARE(settings.getSetting(u"no_such_key"_s), QString());

        // What the page hands its screens: an empty language is the default one.
        QCOMPARE(settings.property("appFont"), QVariant(u"Montserrat"_s));
        wait(settings.setSettingAsync(SettingKey::TargetLanguage, u"de"_s));
        QCOMPARE(settings.property("targetLanguage"), QVariant(u"de"_s));
        wait(settings.setSettingAsync(SettingKey::TargetLanguage, QString()));
        QCOMPARE(settings.property("targetLanguage"), QVariant(u"ru"_s));
    }

    void changesReachEveryStoreOfEveryPage()
    {
        QTemporaryDir dir;
        StoreFixture main(dir.path());
        // Opens the same directory read-only but shares the bus of the first fixture, so both
        // pages hear the same events over one database file.
        StoreFixture overlay(dir.path(), PageContext::OpenMode::ReadOnly, main.bus);
        SettingsStore writer(*main.page);
        SettingsStore other(*main.page);
        QTRY_VERIFY(!writer.loading() && !other.loading());

        // The spy is attached once both stores have loaded, so the count of 1 below stands for the
        // single write.
        QSignalSpy events(main.bus, &EventBus::delivered);
        wait(writer.setSettingAsync(u"overlay_theme"_s, u"glass"_s));
        QCOMPARE(writer.getSetting(u"overlay_theme"_s), u"glass"_s); // at once, before the event
        QCOMPARE(storedValue(main, u"overlay_theme"_s), u"glass"_s);
        // Delivery happens later through the event loop, which is why the count is polled while
        // the writer's own value was compared directly.
        QTRY_COMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).toString(), u"settings-changed"_s);
        QCOMPARE(events.at(0).at(1).toMap(),
            QVariantMap({{u"key"_s, u"overlay_theme"_s}, {u"value"_s, u"glass"_s}}));
        // No further wait is given: once the event has been delivered, the second store on the
        // page must already hold the new value.
        QCOMPARE(other.getSetting(u"overlay_theme"_s), u"glass"_s);

        // The other page reads the new value from the file when the event arrives.
        overlay.open();
        QCOMPARE(storedValue(overlay, u"overlay_theme"_s), u"glass"_s);
    }

    // Every key of the table is stored under its name with its default, reads back what is
    // written, and comes back by name; secrets never come through the plain read.
    void everyKeyRoundTrips()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        SettingsStore settings(*store.page);
        QTRY_VERIFY(!settings.loading());
        QList<SettingKey> keys;
        for (const SettingEntry& entry : SETTINGS) {
            const QString name = QString::fromUtf16(entry.name);
            // Name to key and key to name are checked against the same entry, so the two lookups
            // must be inverses of each other.
            QCOMPARE(settingKeyNamed(name), std::optional(entry.key));
            QCOMPARE(settingName(entry.key), name);
            // Reads the raw row of the fresh database, secret keys included, so a default must be
            // stored exactly as the table spells it.
            QCOMPARE(storedValue(store, name), QString::fromUtf16(entry.defaultValue));
            QCOMPARE(settings.setting(entry.key), settingDefault(entry.key));
            keys.append(entry.key);
        }
        // Names match by exact case, and a name outside the table, such as seed_version, gives no
        // key.
        QCOMPARE(settingKeyNamed(u"Overlay_Theme"), std::nullopt);
        QCOMPARE(settingKeyNamed(u"seed_version"), std::nullopt);

        // The name is part of the value, so two keys that share or swap a row would show up as a
        // wrong text.
        for (const SettingKey key : keys)
            wait(settings.setSettingAsync(key, u"7 of "_s + settingName(key)));
        const SettingRows rows = wait(readSettingRows(store.db, keys));
        for (const SettingKey key : keys) {
            QCOMPARE(settings.setting(key), u"7 of "_s + settingName(key));
            // All keys were asked for, but a secret one must come back without a row even though
            // it has just been written. The store itself still returns its text, as the line above
            // checks.
            QCOMPARE(rows.value(key),
                settingEntry(key).secret() ? std::nullopt : std::optional(settings.setting(key)));
            QCOMPARE(isSecretSetting(settingName(key)), settingEntry(key).secret());
        }
        // Asking for nothing but a secret gives an empty result, not a failure.
        QVERIFY(wait(readSettingRows(store.db, {SettingKey::AuthToken})).isEmpty());

        for (const char16_t* name : OVERLAY_POSITIONS)
            QCOMPARE(overlayPositionName(overlayPositionNamed(name).value()), QString::fromUtf16(name));
        QCOMPARE(overlayPositionNamed(u"Top-Right"), std::nullopt);
    }

    // Pairs a stored text with the number read from it. Reading takes the leading integer and then
    // moves it into the key's range: "150%" gives 150, which comes down to 100, and "500" for the
    // interval goes up to 1000.
    void numbersComeIntoTheirRange_data()
    {
        QTest::addColumn<SettingKey>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read"); // -1: not a number
        QTest::newRow("interval within") << SettingKey::OverlayInterval << u"60000ms"_s << 60000;
        QTest::newRow("interval below") << SettingKey::OverlayInterval << u"500"_s << 1000;
        // Too large for an int, so the result must stop at INT_MAX instead of wrapping round to
        // some other number.
        QTest::newRow("interval beyond int") << SettingKey::OverlayInterval << u"99999999999"_s << INT_MAX;
        QTest::newRow("font size below") << SettingKey::OverlayFontSize << u"0"_s << 1;
        QTest::newRow("font size above") << SettingKey::OverlayFontSize << u"999"_s << 400;
        QTest::newRow("font size beyond the slider") << SettingKey::OverlayFontSize << u"40"_s << 40;
        QTest::newRow("opacity below") << SettingKey::OverlayOpacity << u"-5"_s << 0;
        QTest::newRow("opacity above") << SettingKey::OverlayOpacity << u"150%"_s << 100;
        QTest::newRow("radius below") << SettingKey::OverlayRadius << u"-3"_s << 0;
        QTest::newRow("radius large") << SettingKey::OverlayRadius << u"5000"_s << 5000;
        // Reading stops at the "e", so "1e9" is 1, not a billion, and is then raised to the lower
        // limit of 160.
        QTest::newRow("width below") << SettingKey::OverlayWidth << u"1e9"_s << 160;
        QTest::newRow("height above") << SettingKey::OverlayHeight << u"301"_s << 300;
        QTest::newRow("library has no range") << SettingKey::ActiveLibraryId << u"-7"_s << -7;
        QTest::newRow("not a number") << SettingKey::OverlayWidth << u"wide"_s << -1;
        // An empty text is no number at all. Were it read as 0, it would pass for a valid opacity.
        QTest::newRow("empty") << SettingKey::OverlayOpacity << QString() << -1;
    }

    void numbersComeIntoTheirRange()
    {
        QFETCH(SettingKey, key);
        QFETCH(QString, stored);
        QFETCH(int, read);
        QCOMPARE(settingNumber(key, stored).value_or(-1), read);

        SettingRows rows;
        // The fallback is -2 so that it cannot be mistaken for the table's -1. A missing row and
        // an unreadable text both give it: "wide" has -1 in the table and must come out here as
        // -2.
        QCOMPARE(rows.number(key, -2), -2); // no row
        rows.insert(key, stored);
        QCOMPARE(rows.number(key, -2), read == -1 ? -2 : read);
        QVERIFY(!rows.isEmpty());
    }

    void activeLibraryIsTheLeadingInteger_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("active");
        QTest::newRow("number") << u"4"_s << QVariant(qint64(4));
        // Leading blanks are skipped and reading ends at the first character that is not a digit,
        // so this gives 12. "A1: Beginner" starts with a letter and gives an invalid QVariant, not
        // 1.
        QTest::newRow("trailing text") << u" 12 (mine)"_s << QVariant(qint64(12));
        QTest::newRow("not a number") << u"A1: Beginner"_s << QVariant();
        QTest::newRow("empty") << QString() << QVariant();
    }

    void activeLibraryIsTheLeadingInteger()
    {
        QFETCH(QString, stored);
        QFETCH(QVariant, active);
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        SettingsStore settings(*store.page);
        QTRY_VERIFY(!settings.loading());
        // Checking the default first shows that an invalid result further down comes from the
        // write and not from a value that was never loaded.
        QCOMPARE(settings.property("activeLibraryId"), QVariant(qint64(1))); // the default
        wait(settings.setSettingAsync(u"active_library_id"_s, stored));
        QCOMPARE(settings.property("activeLibraryId"), active);
    }

    void failedWriteChangesNothing()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        SettingsStore settings(*store.page);
        QTRY_VERIFY(!settings.loading());
        // Makes SQLite abort an INSERT into the table, which fails the write inside the database
        // itself. It is set up after loading, when the table exists and has its rows.
        wait(store.db.execute(u"CREATE TRIGGER no_writes BEFORE INSERT ON settings BEGIN"
                              " SELECT RAISE(ABORT, 'read-only for the test'); END"_s));

        QSignalSpy events(store.bus, &EventBus::delivered);
        QSignalSpy changed(&settings, &SettingsStore::settingsChanged);
        const QString error = failureOf(settings.setSettingAsync(u"overlay_theme"_s, u"glass"_s));
        QVERIFY2(error.contains(u"read-only for the test"_s), qPrintable(error));
        QCOMPARE(settings.getSetting(u"overlay_theme"_s), u"dark"_s);
        QCOMPARE(changed.count(), 0);
        // Events arrive through the event loop, so a count taken at once would be 0 even if one
        // had been queued. The pause gives a stray event time to show up.
        QTest::qWait(20);
        QCOMPARE(events.count(), 0);
    }

    void secretsAreProtectedAtRest()
    {
        QTemporaryDir dir;
        const QString token = u"tok-3f9a-very-secret"_s;
        {
            // The inner block destroys the store and the fixture before the files are read as
            // bytes and the directory is opened a second time.
            StoreFixture store(dir.path());
            SettingsStore settings(*store.page);
            QTRY_VERIFY(!settings.loading());
            wait(settings.setSettingAsync(u"auth_token"_s, token));
            wait(settings.setSettingAsync(u"openrouter_api_key"_s, u"sk-or-123456"_s));
            QCOMPARE(settings.getSetting(u"auth_token"_s), token);

            // The raw column must carry the "sodium:" prefix and must not contain the token,
            // although the store has just returned the token in full.
            const QString stored = storedValue(store, u"auth_token"_s);
            QVERIFY(stored.startsWith(u"sodium:"_s));
            QVERIFY(!stored.contains(token));
        }
        // A recent write may still sit in the write-ahead log, so both files are searched. A log
        // that no longer exists simply adds no bytes.
        const QByteArray bytes
            = fileBytes(dir.filePath(u"mirvo.db"_s)) + fileBytes(dir.filePath(u"mirvo.db-wal"_s));
        // Without this check, files that could not be read would satisfy the two searches below.
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains(token.toUtf8()));
        QVERIFY(!bytes.contains("sk-or-123456"));

        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(u"secret.key"_s)).constData(), &info), 0);
        // Masks off the file type bits: the key file must be readable and writable by its owner
        // and closed to everyone else.
        QCOMPARE(info.st_mode & 0777, 0600u);

        // A new fixture has nothing in memory from the first one, so reading the secrets back
        // proves that the database and secret.key are enough.
        StoreFixture again(dir.path());
        SettingsStore reread(*again.page);
        QTRY_VERIFY(!reread.loading());
        QCOMPARE(reread.getSetting(u"auth_token"_s), token);
        QCOMPARE(reread.getSetting(u"openrouter_api_key"_s), u"sk-or-123456"_s);
    }

    void plainSecretFromAnEarlierVersion()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        // The database has to be opened before the UPDATE so that the row exists, and the UPDATE
        // has to run before a store loads it.
        store.open();
        wait(store.db.execute(u"UPDATE settings SET value = 'legacy-token' WHERE key = 'auth_token'"_s));
        SettingsStore settings(*store.page);
        QTRY_VERIFY(!settings.loading());
        QCOMPARE(settings.getSetting(u"auth_token"_s), u"legacy-token"_s);
        QCOMPARE(storedValue(store, u"auth_token"_s), u"legacy-token"_s); // reading changes nothing

        // Writing the very same text must still store it anew in protected form, so a write may
        // not be skipped because the value is unchanged.
        wait(settings.setSettingAsync(u"auth_token"_s, u"legacy-token"_s));
        QVERIFY(storedValue(store, u"auth_token"_s).startsWith(u"sodium:"_s));
        // An empty secret is stored as an empty string without the prefix.
        wait(settings.setSettingAsync(u"auth_token"_s, QString())); // sign-out
        QCOMPARE(storedValue(store, u"auth_token"_s), QString());
    }

    // A key file that cannot be used is replaced, so secrets can be stored again; what
    // the old key protected cannot be read either way.
    void damagedKeyFileIsReplaced_data()
    {
        // The lengths 0, 7 and 33 all differ from the 32 bytes that a usable key file has.
        QTest::addColumn<QByteArray>("keyFile");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << QByteArray(7, 'k');
        QTest::newRow("too long") << QByteArray(33, 'k');
    }

    void damagedKeyFileIsReplaced()
    {
        QFETCH(QByteArray, keyFile);
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        SettingsStore settings(*store.page);
        QTRY_VERIFY(!settings.loading());
        // The damaged file is put in place after the store has loaded, so the repair has to happen
        // during the write that follows.
        QFile key(dir.filePath(u"secret.key"_s));
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(keyFile);
        key.close();

        // Must come before the write. It also makes the test fail if the warning never appears, so
        // the replacement cannot happen silently.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^replacing the secret key file"_s));
        QCOMPARE(failureOf(settings.setSettingAsync(u"auth_token"_s, u"after-repair"_s)), QString());
        QCOMPARE(fileBytes(key.fileName()).size(), 32);
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(key.fileName()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);

        // A second store on the page loads the value from the database, so it is the stored text
        // that must be readable with the new key.
        SettingsStore reread(*store.page);
        QTRY_VERIFY(!reread.loading());
        QCOMPARE(reread.getSetting(u"auth_token"_s), u"after-repair"_s);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
