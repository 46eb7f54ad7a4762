/*
 * Builds small SQLite files in a temporary folder and checks which overlay size, position and
 * screen come out of them. A row's SQL goes through runSql into the file, readOverlaySettingRows
 * fetches the stored rows, and overlayStartSettings turns them into values with defaults and
 * limits applied. The cases include a missing file, a missing table, unusable values and a file
 * that is no database, and they check that reading neither creates nor changes the file.
 */
#include "app/startupsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace mirvo::host;

namespace {

// The check macros return from this helper only: a failed statement marks the test as failed, but
// the caller carries on with its next line.
void runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The text is copied before SQLite's message buffer is freed, and the database is closed
    // before the check, which may return early.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

} // namespace

class TestStartupSettings : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("sql"); // empty: no file at all
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("position");

        QTest::newRow("no file") << QString() << 240.0 << 120.0 << u"top-right"_s;
        QTest::newRow("no settings table") << u"CREATE TABLE other (x)"_s << 240.0 << 120.0 << u"top-right"_s;
        QTest::newRow("stored 300 x 150")
            << u"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
               "INSERT INTO settings VALUES ('overlay_width', '300'), ('overlay_height', '150'),"
               "('overlay_position', 'bottom-left'), ('overlay_enabled', 'false')"_s
            << 300.0 << 150.0 << u"bottom-left"_s;
        // A bad width falls back alone: the height from the same table still counts, and 150.5
        // keeps its fraction.
        QTest::newRow("width not a number")
            << u"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
               "INSERT INTO settings VALUES ('overlay_width', 'wide'), ('overlay_height', '150.5')"_s
            << 240.0 << 150.5 << u"top-right"_s;
        QTest::newRow("empty width, unknown position kept as stored")
            << u"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
               "INSERT INTO settings VALUES ('overlay_width', ''), ('overlay_position', 'Center')"_s
            << 240.0 << 120.0 << u"Center"_s;
        // 1e308 is a valid double, so it is limited to 400 rather than replaced by the default
        // 240; 2 is raised to the minimum height of 80.
        QTest::newRow("beyond the overlay's range, and beyond int's")
            << u"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
               "INSERT INTO settings VALUES ('overlay_width', '1e308'), ('overlay_height', '2')"_s
            << 400.0 << 80.0 << u"top-right"_s;
        QTest::newRow("below the width's range, above the height's")
            << u"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
               "INSERT INTO settings VALUES ('overlay_width', '20'), ('overlay_height', '301')"_s
            << 160.0 << 300.0 << u"top-right"_s;
        // The value column has no type here, so SQLite keeps 310 as an integer; a TEXT column
        // would turn it into '310'. The width therefore stays at 240.
        QTest::newRow("value stored as a number is skipped")
            << u"CREATE TABLE settings (key TEXT PRIMARY KEY, value);"
               "INSERT INTO settings VALUES ('overlay_width', 310), ('overlay_height', '90')"_s
            << 240.0 << 90.0 << u"top-right"_s;
    }

    void read()
    {
        QFETCH(QString, sql);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QString, position);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"mirvo.db"_s);
        if (!sql.isEmpty())
            runSql(path, sql.toUtf8().constData());

        const OverlayStartSettings settings = overlayStartSettings(readOverlaySettingRows(path));
        QCOMPARE(settings.width, width);
        QCOMPARE(settings.height, height);
        QCOMPARE(settings.position, position);
        QCOMPARE(QFile::exists(path), !sql.isEmpty()); // the read never creates the file
    }

    void chosenMonitor()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mirvo.db"_s);
        QCOMPARE(overlayStartSettings(readOverlaySettingRows(path)).screen, QString()); // the primary
        runSql(path,
            "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
            "INSERT INTO settings VALUES ('overlay_screen', 'HDMI-1')");
        QCOMPARE(overlayStartSettings(readOverlaySettingRows(path)).screen, u"HDMI-1"_s);
    }

    void notADatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mirvo.db"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These bytes lack the SQLite header. Opening can still succeed, because SQLite reads the
        // content only when a statement needs it.
        const QByteArray junk(4096, 'x');
        file.write(junk);
        file.close();

        QVERIFY(readOverlaySettingRows(path).isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk); // untouched
    }
};

QTEST_GUILESS_MAIN(TestStartupSettings)
#include "tst_startupsettings.moc"
