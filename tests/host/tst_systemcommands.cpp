/*
 * Runs the autostart, open_url and Steam profile commands through a real CommandBridge and checks
 * both their answers and what they leave on disk. Before a case runs, init points HOME and
 * XDG_CONFIG_HOME into a new temporary folder, so the files a case writes there are the whole
 * state the commands find. Steam cases put a loginusers.vdf below that home and let a fake HTTP
 * server stand in for the profile site. The parsers for the account file and the profile page are
 * also tested directly, and the last case checks that file reading does not block the caller.
 */
#include "commands/steam.h"
#include "commands/systemcommands.h"
#include "fakehttp.h"

#include <fcntl.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace mirvo;
using namespace mirvo::host;
using mirvo::testing::FakeHttpServer;
using mirvo::testing::FakeRequest;
using mirvo::testing::FakeResponse;

// QTest keeps column values by meta type, so this is what lets a whole FakeResponse be a column of
// a data table.
Q_DECLARE_METATYPE(FakeResponse)

namespace {

// Relative to the config folder, which differs between cases, so tests put the folder in front.
const QString entryName = u"autostart/com.mirvo.learn-english.desktop"_s;

// Creates missing parent folders first. A failure there is not reported separately; it shows when
// the file cannot be opened.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A missing file and an empty one both give an empty array, so tests that need the difference ask
// QFileInfo::exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The answer as JSON text, or the error.
QByteArray dump(const CommandResult& result)
{
    // The prefix keeps a failed command from comparing equal to an answer such as null or false.
    return result ? QByteArray::fromStdString(result.value().dump()) : "error: " + result.error().toUtf8();
}

QString field(const CommandResult& result, const char* key)
{
    return result && result.value().is_object() ? QString::fromStdString(result.value().value(key, "<none>"))
                                                : u"<no object>"_s;
}

// Accounts as "id|persona|recent" lines, easy to compare and to read in a failure.
QStringList describe(const std::vector<SteamAccount>& accounts)
{
    QStringList out;
    for (const SteamAccount& account : accounts)
        out << u"%1|%2|%3"_s.arg(account.steamId, account.personaName, account.mostRecent ? u"1"_s : u"0"_s);
    return out;
}

// The recent account comes second, so a choice made by position alone would be noticed. Tests
// derive variants by replacing text such as "MostRecent", two tabs, "1"; changing the spacing here
// would make those replacements do nothing.
const QByteArray twoAccounts = R"("users"
{
	"76561198000000001"
	{
		"AccountName"		"first_login"
		"PersonaName"		"First"
		"MostRecent"		"0"
	}
	"76561198000000002"
	{
		"AccountName"		"second_login"
		"PersonaName"		"Second"
		"MostRecent"		"1"
	}
}
)";

} // namespace

class TestSystemCommands : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    // Replaced in init, which deletes the previous case's folder together with its files.
    std::unique_ptr<QTemporaryDir> m_home;

    // Registers the commands on a new bridge for each call, so what one call leaves for the next
    // is on disk, not in the bridge. waitFor runs an event loop until the task ends, which network
    // replies and timers need, and the bridge outlives the task because the wait is over before it
    // goes out of scope.
    CommandResult call(const QString& name, Json args = Json::object(), SystemSettings settings = {})
    {
        CommandBridge bridge;
        addSystemCommands(bridge, m_network, std::move(settings));
        return QCoro::waitFor(bridge.invoke(name, std::move(args)));
    }

    QString home() const { return m_home->path(); }
    QString config() const { return home() + u"/config"_s; }

    // Points the profile request at the given origin. Without explicit limits it uses the ones a
    // default SystemSettings carries.
    CommandResult steamProfile(
        const QByteArray& origin, platform::HttpLimits limits = SystemSettings{}.profileLimits)
    {
        return call(u"get_steam_profile"_s, Json::object(),
            {.steamCommunity = QUrl::fromEncoded(origin), .profileLimits = limits});
    }

private slots:
    // Every case gets an empty home and config folder.
    void init()
    {
        // QTest calls init before every data row too, so rows of one test do not see each other's
        // files, and a changed XDG_CONFIG_HOME is set back here.
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
    }

    // ---- autostart

    void autostartOnAndOff()
    {
        const QString entry = config() + u'/' + entryName;
        QCOMPARE(dump(call(u"get_autostart"_s)), "false");

        // Success is answered with null, so the file content below is what proves that the entry
        // was written.
        const CommandResult on
            = call(u"set_autostart"_s, {{"enabled", true}}, {.executable = u"/opt/mirvo/mirvo"_s});
        QVERIFY2(on, qPrintable(on.error()));
        QCOMPARE(dump(on), "null");
        QCOMPARE(dump(call(u"get_autostart"_s)), "true");
        QCOMPARE(readFile(entry),
            QByteArray(
                "[Desktop Entry]\nType=Application\nName=Mirvo\nExec=/opt/mirvo/mirvo\nTerminal=false\n"));

        // Turning it on again replaces the entry.
        QVERIFY(call(u"set_autostart"_s, {{"enabled", true}}, {.executable = u"/usr/bin/mirvo"_s}));
        // The newlines on both sides make this match the whole line, not a path that merely begins
        // or ends the same way.
        QVERIFY(readFile(entry).contains("\nExec=/usr/bin/mirvo\n"));

        for (int round = 0; round < 2; ++round) { // off when already off succeeds too
            const CommandResult off = call(u"set_autostart"_s, {{"enabled", false}});
            QVERIFY2(off, qPrintable(off.error()));
            QCOMPARE(dump(off), "null");
            QVERIFY(!QFileInfo::exists(entry));
            QCOMPARE(dump(call(u"get_autostart"_s)), "false");
        }
    }

    void autostartEntryStartsTheRunningProgram()
    {
        // With no executable in the settings, the entry has to name the running program, which is
        // this test binary. Its path is compared as it stands, so the build folder must not
        // contain characters that would be quoted or doubled, such as a space or a percent sign.
        QVERIFY(call(u"set_autostart"_s, {{"enabled", true}}));
        const QByteArray content = readFile(config() + u'/' + entryName);
        QVERIFY2(
            content.contains("\nExec=" + QFile::encodeName(QCoreApplication::applicationFilePath()) + '\n'),
            content.constData());
    }

    void execLine_data()
    {
        QTest::addColumn<QString>("executable");
        // The bytes as they stand in the file. One backslash in the path becomes four: quoting
        // makes it two, and the string value doubles both. A dollar sign gets two backslashes in
        // front for the same reason.
        QTest::addColumn<QByteArray>("exec");
        QTest::newRow("plain") << u"/opt/mirvo/bin/mirvo"_s << QByteArray("/opt/mirvo/bin/mirvo");
        QTest::newRow("spaces") << u"/home/ann/My Apps/Mirvo App/mirvo"_s
                                << QByteArray(R"("/home/ann/My Apps/Mirvo App/mirvo")");
        // The percent sign is doubled so that it is not read as the start of a field code; it does
        // not by itself call for quotes.
        QTest::newRow("field-code percent") << u"/opt/100%/mirvo"_s << QByteArray("/opt/100%%/mirvo");
        // The ampersand and the semicolon force the quotes but are not escaped within them.
        QTest::newRow("shell characters") << u"/opt/a&b;c/mirvo"_s << QByteArray(R"("/opt/a&b;c/mirvo")");
        // Quoting escapes " ` $ \ with a backslash; the string value then doubles each backslash.
        QTest::newRow("escaped inside quotes")
            << u"/opt/$x \"q\" `c` \\b/mirvo"_s
            << QByteArray("\"/opt/\\\\$x \\\\\"q\\\\\" \\\\`c\\\\` \\\\\\\\b/mirvo\"");
        QTest::newRow("non-ASCII") << u"/opt/mïrvo/mirvo"_s << QByteArray("/opt/mïrvo/mirvo");
    }

    void execLine()
    {
        QFETCH(QString, executable);
        QFETCH(QByteArray, exec);
        QVERIFY(call(u"set_autostart"_s, {{"enabled", true}}, {.executable = executable}));
        const QByteArray content = readFile(config() + u'/' + entryName);
        QVERIFY2(content.contains("\nExec=" + exec + '\n'), content.constData());
    }

    // What counts as an entry: any file that is not switched off, wherever it points.
    void autostartEntryStates_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("points elsewhere")
            << QByteArray("[Desktop Entry]\nExec=/elsewhere/other\n") << false << true;
        // No key is required: an entry counts as on unless something in it says otherwise.
        QTest::newRow("empty file") << QByteArray() << false << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=mirvo\nHidden=true\n") << false << false;
        QTest::newRow("gnome switch off")
            << QByteArray("[Desktop Entry]\nExec=mirvo\nX-GNOME-Autostart-enabled=false\n") << false << false;
        QTest::newRow("hidden=false") << QByteArray("[Desktop Entry]\nHidden=false\n") << false << true;
        // Hidden counts only inside the [Desktop Entry] group, so the same key under an action
        // leaves the entry on.
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=mirvo\n[Desktop Action x]\nHidden=true\n") << false << true;
        // The content column is unused here, because a folder is made at the entry's path.
        QTest::newRow("a folder in its place") << QByteArray() << true << false;
    }

    void autostartEntryStates()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, directory);
        QFETCH(bool, enabled);
        const QString entry = config() + u'/' + entryName;
        QVERIFY(directory ? QDir().mkpath(entry) : writeFile(entry, content));
        QCOMPARE(dump(call(u"get_autostart"_s)), enabled ? "true" : "false");
    }

    void autostartFolderFollowsXdg_data()
    {
        QTest::addColumn<QByteArray>("xdgConfigHome");
        QTest::addColumn<QString>("folder"); // under the home
        // On Unix, qputenv with an empty value leaves the variable present but empty, and the
        // folder is then .config below the home.
        QTest::newRow("unset") << QByteArray() << u".config"_s;
        QTest::newRow("relative is ignored") << QByteArray("rel/config") << u".config"_s;
        // The data function runs before init has made the home for the row, so the test replaces
        // this placeholder later.
        QTest::newRow("absolute") << QByteArray("<home>/xdg") << u"xdg"_s;
    }

    void autostartFolderFollowsXdg()
    {
        QFETCH(QByteArray, xdgConfigHome);
        QFETCH(QString, folder);
        qputenv("XDG_CONFIG_HOME", xdgConfigHome.replace("<home>", QFile::encodeName(home())));
        QVERIFY(call(u"set_autostart"_s, {{"enabled", true}}, {.executable = u"/opt/mirvo"_s}));
        // Checks the file at the expected place itself. The get_autostart answer alone would also
        // be true if both commands agreed on a wrong folder.
        QVERIFY(QFileInfo(home() + u'/' + folder + u'/' + entryName).isFile());
        QCOMPARE(dump(call(u"get_autostart"_s)), "true");
    }

    void autostartCannotBeWritten()
    {
        // A regular file at the folder's path makes creating the folder fail for root as well,
        // which removing write permission would not.
        QVERIFY(writeFile(config() + u"/autostart"_s, "a file where the folder belongs"));
        const CommandResult on
            = call(u"set_autostart"_s, {{"enabled", true}}, {.executable = u"/opt/mirvo"_s});
        QVERIFY(!on);
        // Only the start is compared; the reason after the colon is left open.
        QVERIFY2(on.error().startsWith(u"cannot create "_s + config() + u"/autostart: "_s),
            qPrintable(on.error()));
        QCOMPARE(dump(call(u"get_autostart"_s)), "false");
        QVERIFY(call(u"set_autostart"_s, {{"enabled", false}})); // nothing to remove is no failure
    }

    // ---- open_url

    void openUrlPassesTheTextAsOneArgument_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("query") << u"https://mirvo.app/account?a=1&b=2"_s;
        // If a shell took part in the start, $(touch pwned) would create a file. The test looks
        // for it in the current folder and in the home.
        QTest::newRow("spaces and shell text")
            << u"https://mirvo.app/sign in?x=a b&y=$(touch pwned);`id` | cat"_s;
        // A leading dash is no reason to refuse or change the text; it reaches the handler as it
        // is.
        QTest::newRow("not a web address") << u"-h --version"_s;
        QTest::newRow("non-ASCII") << u"https://mirvo.app/ü?q=é"_s;
    }

    void openUrlPassesTheTextAsOneArgument()
    {
        QFETCH(QString, url);
        // The handler writes each argument, NUL-terminated, and appends a line per start.
        const QString args = home() + u"/args"_s;
        const QString starts = home() + u"/starts"_s;
        const QString script = home() + u"/handler.sh"_s;
        // The order in the script matters: the arguments go to a temporary file, mv puts it in
        // place complete, and only then is the start recorded. Once the starts file has its line,
        // the args file can be read without catching it half written.
        QVERIFY(writeFile(script,
            "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + QFile::encodeName(args) + ".tmp'\nmv '"
                + QFile::encodeName(args) + ".tmp' '" + QFile::encodeName(args) + "'\necho started >> '"
                + QFile::encodeName(starts) + "'\n"));
        // writeFile does not make the script executable, and the shell named in its first line
        // must be able to read it.
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const CommandResult result
            = call(u"open_url"_s, {{"url", url.toStdString()}}, {.urlHandler = script});
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(dump(result), "null");
        // The handler is a separate process and may still be running when the answer arrives, so
        // its record is polled for.
        QTRY_COMPARE(readFile(starts), QByteArray("started\n"));
        // One NUL at the very end means one argument. Had the text been split at its spaces, there
        // would be a NUL after each piece.
        QCOMPARE(readFile(args), url.toUtf8() + '\0');
        // Leaves time for a second start to show up; without the pause the next check would prove
        // little.
        QTest::qWait(100);
        QCOMPARE(readFile(starts), QByteArray("started\n")); // and nothing else
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + u"/pwned"_s));
        QVERIFY(!QFileInfo::exists(home() + u"/pwned"_s));
    }

    void openUrlFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("error");
        // This handler would succeed if it were started, so the error can only come from the check
        // for an empty address.
        QTest::newRow("empty address") << QString() << u"/bin/true"_s << u"no address to open"_s;
        // Starting the program fails in execv, and that failure has to reach the caller as the
        // command's error.
        QTest::newRow("handler missing")
            << u"https://mirvo.app"_s << u"/nonexistent/opener"_s << u"execv: No such file or directory"_s;
    }

    void openUrlFailures()
    {
        QFETCH(QString, url);
        QFETCH(QString, handler);
        QFETCH(QString, error);
        const CommandResult result
            = call(u"open_url"_s, {{"url", url.toStdString()}}, {.urlHandler = handler});
        QVERIFY(!result);
        QCOMPARE(result.error(), error);
    }

    // ---- loginusers.vdf

    void loginUsers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("chosen");
        const QString a = u"76561198000000001"_s;
        const QString b = u"76561198000000002"_s;
        QTest::newRow("second most recent")
            << twoAccounts << QStringList{a + u"|First|0"_s, b + u"|Second|1"_s} << b;
        // Only the second account carries a 1, so this one replacement leaves no account marked
        // and the choice falls back to the first.
        QByteArray neither = twoAccounts;
        neither.replace("\"MostRecent\"\t\t\"1\"", "\"MostRecent\"\t\t\"0\"");
        QTest::newRow("none marked: the first")
            << neither << QStringList{a + u"|First|0"_s, b + u"|Second|0"_s} << a;
        QByteArray mixedCase = twoAccounts;
        // Besides the letter case, this changes the two tabs before the value to a single space,
        // so the spacing must not matter either.
        mixedCase.replace("\"MostRecent\"\t\t\"1\"", "\"mOSTrECENT\" \"1\"")
            .replace("PersonaName", "personaNAME");
        QTest::newRow("keys in any case")
            << mixedCase << QStringList{a + u"|First|0"_s, b + u"|Second|1"_s} << b;
        QByteArray crlf = twoAccounts;
        crlf.replace("\n", "\r\n");
        QTest::newRow("CRLF") << crlf << QStringList{a + u"|First|0"_s, b + u"|Second|1"_s} << b;
        // This text has no surrounding "users" block, so ids are found at the top level too. With
        // both accounts marked, the earlier one is chosen.
        QTest::newRow("first of two marked")
            << QByteArray("\"76561198000000001\"\n{\n\"MostRecent\" \"1\"\n}\n\"76561198000000002\"\n{\n"
                          "\"MostRecent\" \"1\"\n}\n")
            << QStringList{a + u"||1"_s, b + u"||1"_s} << a;
        // The two keys follow different rules: MostRecent stays set once a 1 was seen, while
        // PersonaName is overwritten each time, so "Old" becomes "New".
        QTest::newRow("a later 0 does not reset, last name wins")
            << QByteArray("\"76561198000000001\"\n{\n\"MostRecent\" \"1\"\n\"MostRecent\" \"0\"\n"
                          "\"PersonaName\" \"Old\"\n\"PersonaName\" \"New\"\n}\n")
            << QStringList{a + u"|New|1"_s} << a;
        // Neither "true" nor " 1" counts; the space inside the quotes belongs to the value.
        QTest::newRow("MostRecent must be exactly 1")
            << QByteArray("\"76561198000000001\"\n{\n\"MostRecent\" \"true\"\n\"MostRecent\" \" 1\"\n}\n")
            << QStringList{a + u"||0"_s} << a;
        QTest::newRow("no persona name") << QByteArray("\"76561198000000001\"\n{\n\"AccountName\" \"x\"\n}\n")
                                         << QStringList{a + u"||0"_s} << a;
        // An id is exactly 17 digits. The last line here has 17 characters, but one of them is a
        // letter.
        QTest::newRow("16, 18 digits and a letter are not ids") << QByteArray(
            "\"7656119800000001\"\n{\n}\n\"765611980000000011\"\n{\n}\n"
            "\"7656119800000001x\"\n{\n}\n") << QStringList{} << QString();
        QTest::newRow("no account at all") << QByteArray("\"users\"\n{\n}\n") << QStringList{} << QString();
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QString();
        // Spaces around an id and repeated quotes are dropped, even when their number differs: the
        // second id has two quotes before it and three after.
        QTest::newRow("unquoted and doubly quoted ids")
            << QByteArray("  76561198000000001  \n{\n}\n\"\"76561198000000002\"\"\"\n{\n}\n")
            << QStringList{a + u"||0"_s, b + u"||0"_s} << a;
        // A quote on one side only is not dropped, so the line is no id and the block yields no
        // account.
        QTest::newRow("half-quoted id")
            << QByteArray("\"76561198000000001\n{\n}\n") << QStringList{} << QString();
        // Both values lack quotes, so the name stays empty and the account stays unmarked,
        // although the bare 1 would count if quoted.
        QTest::newRow("value without quotes is ignored")
            << QByteArray("\"76561198000000001\"\n{\n\"PersonaName\" Bare\n\"MostRecent\" 1\n}\n")
            << QStringList{a + u"||0"_s} << a;
        // The name ends with its line and does not swallow the closing brace below.
        QTest::newRow("unterminated value runs to the line end")
            << QByteArray("\"76561198000000001\"\n{\n\"PersonaName\"\t\"Ann Lee\n}\n")
            << QStringList{a + u"|Ann Lee|0"_s} << a;
        // The text ends with neither a newline nor a closing brace, and the account is still kept.
        QTest::newRow("block left open at the end")
            << QByteArray("\"76561198000000001\"\n{\n\"PersonaName\" \"Ann\"") << QStringList{a + u"|Ann|0"_s}
            << a;
        // While a block is open, an id line is treated as part of its content, so only the outer
        // account is listed.
        QTest::newRow("an id inside a block is not an account")
            << QByteArray("\"76561198000000001\"\n{\n\"76561198000000002\"\n}\n") << QStringList{a + u"||0"_s}
            << a;
        QTest::newRow("UTF-8 persona")
            << QByteArray("\"76561198000000001\"\n{\n\"PersonaName\" \"Zoë 🐱\"\n}\n")
            << QStringList{a + u"|Zoë 🐱|0"_s} << a;
    }

    void loginUsers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, accounts);
        QFETCH(QString, chosen);
        const std::vector<SteamAccount> parsed = parseLoginUsers(QString::fromUtf8(text));
        QCOMPARE(describe(parsed), accounts);
        const std::optional<SteamAccount> choice = chooseAccount(parsed);
        // No choice is turned into an empty string, which is what the rows without accounts
        // expect.
        QCOMPARE(choice ? choice->steamId : QString(), chosen);
    }

    void avatar_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("avatar");
        const QString url = u"https://avatars.example/ab/cd_medium.jpg"_s;
        // The icon and full-size addresses surround the wanted one, so taking either neighbour
        // would fail.
        QTest::newRow("both markers")
            << u"<profile><avatarIcon><![CDATA[icon]]></avatarIcon><avatarMedium><![CDATA["_s + url
                + u"]]></avatarMedium><avatarFull><![CDATA[full]]></avatarFull></profile>"_s
            << url;
        // The text ends with the closing marker of another element, which must not be accepted in
        // its place.
        QTest::newRow("no closing marker")
            << u"<avatarMedium><![CDATA["_s + url + u"]]></avatarFull>"_s << QString();
        QTest::newRow("no opening marker") << url + u"]]></avatarMedium>"_s << QString();
        // The closing marker is searched for only after the opening one; an earlier one does not
        // count.
        QTest::newRow("closing marker only before")
            << u"]]></avatarMedium><avatarMedium><![CDATA[x"_s << QString();
        QTest::newRow("first of two") << u"<avatarMedium><![CDATA[one]]></avatarMedium>"
                                         "<avatarMedium><![CDATA[two]]></avatarMedium>"_s
                                      << u"one"_s;
        QTest::newRow("empty") << u"<avatarMedium><![CDATA[]]></avatarMedium>"_s << QString();
    }

    void avatar()
    {
        QFETCH(QString, page);
        QFETCH(QString, avatar);
        QCOMPARE(avatarFromProfile(page), avatar);
    }

    // ---- get_steam_profile

    void steamFolderErrors_data()
    {
        QTest::addColumn<QString>("steam"); // under the home; empty: no Steam folder at all
        QTest::addColumn<QByteArray>("file"); // loginusers.vdf, or "<dir>" for a folder in its place
        QTest::addColumn<QString>("error");
        QTest::newRow("no Steam") << QString() << QByteArray() << u"Steam not found"_s;
        // The folder exists but the file does not, which gives a different error from having no
        // Steam folder.
        QTest::newRow("Steam without the file")
            << u".local/share/Steam"_s << QByteArray() << u"Cannot read loginusers.vdf"_s;
        QTest::newRow("folder in its place")
            << u".steam/steam"_s << QByteArray("<dir>") << u"Cannot read loginusers.vdf"_s;
        // Invalid UTF-8 rejects the whole account file, although the id itself could be read. The
        // profile page is treated more leniently.
        QTest::newRow("not UTF-8") << u".steam/steam"_s
                                   << QByteArray(
                                          "\"76561198000000001\"\n{\n\"PersonaName\" \"\xff\xfe\"\n}\n")
                                   << u"Cannot read loginusers.vdf"_s;
    }

    void steamFolderErrors()
    {
        QFETCH(QString, steam);
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        if (!steam.isEmpty()) {
            const QString vdf = home() + u'/' + steam + u"/config/loginusers.vdf"_s;
            QVERIFY(QDir().mkpath(QFileInfo(vdf).absolutePath()));
            // With an empty file column neither branch runs, and only the config folder exists.
            if (file == "<dir>")
                QVERIFY(QDir().mkpath(vdf));
            else if (!file.isEmpty())
                QVERIFY(writeFile(vdf, file));
        }
        // This server would answer, so the empty request list at the end shows that the command
        // gave up before using the network.
        FakeHttpServer server([](const FakeRequest&) { return FakeResponse{}; });
        const CommandResult result = steamProfile(server.origin());
        QVERIFY(!result);
        QCOMPARE(result.error(), error);
        QVERIFY(server.requests().isEmpty());
    }

    void noAccountIsNull()
    {
        // The id has 16 digits, so the file is readable but holds no account. That is answered
        // with null as a success, not with an error.
        QVERIFY(writeFile(home() + u"/.steam/steam/config/loginusers.vdf"_s,
            "\"users\"\n{\n\"7656119800000001\"\n{\n}\n}\n"));
        FakeHttpServer server([](const FakeRequest&) { return FakeResponse{}; });
        const CommandResult result = steamProfile(server.origin());
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(dump(result), "null");
        QVERIFY(server.requests().isEmpty());
    }

    // Each install location is found; a folder with accounts wins over an empty one.
    void steamLocations_data()
    {
        QTest::addColumn<QStringList>("emptyFolders");
        QTest::addColumn<QString>("withAccounts");
        QTest::newRow("~/.steam/steam") << QStringList{} << u".steam/steam"_s;
        QTest::newRow("~/.local/share/Steam") << QStringList{} << u".local/share/Steam"_s;
        QTest::newRow("Flatpak") << QStringList{u".steam/steam"_s, u".local/share/Steam"_s}
                                 << u".var/app/com.valvesoftware.Steam/.local/share/Steam"_s;
    }

    void steamLocations()
    {
        QFETCH(QStringList, emptyFolders);
        QFETCH(QString, withAccounts);
        // These folders get a config folder but no loginusers.vdf, and the search has to go on
        // past them.
        for (const QString& folder : emptyFolders)
            QVERIFY(QDir().mkpath(home() + u'/' + folder + u"/config"_s));
        QVERIFY(writeFile(home() + u'/' + withAccounts + u"/config/loginusers.vdf"_s, twoAccounts));
        // A 404 is enough, because a failed profile request does not fail the command and only the
        // chosen id is checked here.
        FakeHttpServer server([](const FakeRequest&) { return FakeResponse{404}; });
        const CommandResult result = steamProfile(server.origin());
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(field(result, "steamid"), u"76561198000000002"_s);
    }

    void profileWithAvatar()
    {
        QVERIFY(writeFile(home() + u"/.local/share/Steam/config/loginusers.vdf"_s, twoAccounts));
        FakeHttpServer server([](const FakeRequest&) {
            // Bytes that are not UTF-8 elsewhere on the page do not matter.
            return FakeResponse{200,
                "<?xml version=\"1.0\"?><profile><steamID><![CDATA[Sec\xff]]></steamID>"
                "<avatarMedium><![CDATA[https://avatars.example/x_medium.jpg]]></avatarMedium></profile>"};
        });
        const CommandResult result = steamProfile(server.origin());
        QVERIFY2(result, qPrintable(result.error()));
        // Comparing the whole text also fixes the order of the keys and rules out additional ones.
        const QByteArray expected = R"({"steamid":"76561198000000002","persona_name":"Second",)"
                                    R"("avatar_url":"https://avatars.example/x_medium.jpg"})";
        QCOMPARE(dump(result), expected);
        // The one request must be for the recent account, the second in the file.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().target, QByteArray("/profiles/76561198000000002/?xml=1"));
    }

    // The profile request's failures leave only the avatar empty.
    void profileFailuresLeaveTheAvatarEmpty_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<qint64>("maxBody");
        // This page holds a usable avatar, so where a row sends it, the empty result comes from
        // the failure and not from the content.
        const QByteArray page = "<avatarMedium><![CDATA[https://avatars.example/m.jpg]]></avatarMedium>";
        QTest::newRow("no closing marker")
            << FakeResponse{.body = "<avatarMedium><![CDATA[https://a/m.jpg"} << qint64(1024);
        QTest::newRow("404") << FakeResponse{.status = 404, .body = page} << qint64(1024);
        QTest::newRow("500") << FakeResponse{.status = 500, .body = page} << qint64(1024);
        // The avatar lies within the first 1024 bytes, but a body that exceeds the cap is dropped
        // as a whole, not cut off and used.
        QTest::newRow("body over the cap")
            << FakeResponse{.body = page + QByteArray(2048, ' ')} << qint64(1024);
        // Without an announced length, the size has to be counted while the body arrives.
        QTest::newRow("unannounced body over the cap")
            << FakeResponse{.body = page + QByteArray(2048, ' '), .hideLength = true} << qint64(1024);
        QTest::newRow("stalled") << FakeResponse{.stall = true} << qint64(1024);
        QTest::newRow("trickling") << FakeResponse{.body = page, .trickleMs = 20} << qint64(1024);
    }

    void profileFailuresLeaveTheAvatarEmpty()
    {
        QFETCH(FakeResponse, response);
        QFETCH(qint64, maxBody);
        QVERIFY(writeFile(home() + u"/.steam/steam/config/loginusers.vdf"_s, twoAccounts));
        // The lambda refers to the local response, which is declared before the server and so
        // outlives it.
        FakeHttpServer server([&](const FakeRequest&) { return response; });
        QElapsedTimer clock;
        clock.start();
        // The two time limits cover different rows. A stalled reply runs into the idle limit of
        // 200 ms, while pauses of 20 ms stay below it and leave the trickling reply to the total
        // limit of 500 ms.
        const CommandResult result
            = steamProfile(server.origin(), {.idle = 200ms, .total = 500ms, .maxBody = maxBody});
        QVERIFY2(result, qPrintable(result.error()));
        const QByteArray expected
            = R"({"steamid":"76561198000000002","persona_name":"Second","avatar_url":""})";
        QCOMPARE(dump(result), expected);
        // Well above the 500 ms total to allow for a slow machine, yet low enough to notice a
        // request that ignores its limits.
        QVERIFY(clock.elapsed() < 3000);
    }

    void profileUnreachable()
    {
        QVERIFY(writeFile(home() + u"/.steam/steam/config/loginusers.vdf"_s, twoAccounts));
        // Relies on nothing listening on this local port, so the connection fails before any
        // reply.
        const CommandResult result = steamProfile("http://127.0.0.1:1");
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(field(result, "avatar_url"), u""_s);
    }

    void bodyAtTheDefaultCapIsRead()
    {
        // Fixes the default at 10 MiB, the size the page below is padded to.
        QCOMPARE(SystemSettings{}.profileLimits.maxBody, 10 * 1024 * 1024);
        QVERIFY(writeFile(home() + u"/.steam/steam/config/loginusers.vdf"_s, twoAccounts));
        const QByteArray page = "<avatarMedium><![CDATA[https://a/m.jpg]]></avatarMedium>";
        // Spaces fill the page up to exactly 10 * 1024 * 1024 bytes, so this fails if the cap
        // excludes its own value.
        FakeHttpServer server([&](const FakeRequest&) {
            return FakeResponse{.body = page + QByteArray(10 * 1024 * 1024 - page.size(), ' ')};
        });
        const CommandResult result = call(
            u"get_steam_profile"_s, Json::object(), {.steamCommunity = QUrl::fromEncoded(server.origin())});
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(field(result, "avatar_url"), u"https://a/m.jpg"_s);
    }

    // ---- threading

    // The file work runs on the pool: while loginusers.vdf (a FIFO here) has no writer, the
    // command waits and the calling thread's event loop keeps turning.
    void fileWorkDoesNotBlockTheCallingThread()
    {
        const QString vdf = home() + u"/.steam/steam/config/loginusers.vdf"_s;
        QVERIFY(QDir().mkpath(QFileInfo(vdf).absolutePath()));
        // Opening a FIFO for reading blocks until a writer opens it, which holds the file read for
        // as long as the test wants.
        QCOMPARE(mkfifo(QFile::encodeName(vdf).constData(), 0600), 0);
        FakeHttpServer server([](const FakeRequest&) { return FakeResponse{404}; });
        // The helper call() would wait for the answer, so the bridge is set up by hand here. It
        // has to stay alive while the task is pending.
        CommandBridge bridge;
        addSystemCommands(bridge, m_network, {.steamCommunity = QUrl::fromEncoded(server.origin())});
        auto task = bridge.invoke(u"get_steam_profile"_s, Json::object());
        // Should a check fail, a writer that comes and goes still frees the pool thread.
        const auto release = qScopeGuard([&] {
            // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading.
            // After a normal run the guard therefore does nothing and cannot hang.
            const int fd = ::open(QFile::encodeName(vdf).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        // The timer can fire only if this thread's event loop runs. Together with the task still
        // being unfinished, this shows that the wait happens elsewhere.
        bool ticked = false;
        QTimer::singleShot(50, [&] { ticked = true; });
        QTRY_VERIFY(ticked);
        QVERIFY(!task.isReady());

        QFile writer(vdf);
        // This open completes the reader's pending one. Closing the writer afterwards matters as
        // much, since the reader sees the end of the file only then.
        QVERIFY(writer.open(QIODevice::WriteOnly));
        writer.write(twoAccounts);
        writer.close();
        const CommandResult result = QCoro::waitFor(std::move(task));
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(field(result, "steamid"), u"76561198000000002"_s);
    }
};

// Provides a QCoreApplication without a display; the event loop and applicationFilePath both
// depend on one.
QTEST_GUILESS_MAIN(TestSystemCommands)
#include "tst_systemcommands.moc"
