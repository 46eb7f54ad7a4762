// Every outside service against loopback servers that misbehave: a body that drips, a
// body without end, a page where JSON or audio belongs, a 503, a redirect to itself and a
// certificate nobody trusts. Each client must end within its limits, give the text its
// caller shows or logs, and leave what is stored alone.

#include "commands/commandbridge.h"
#include "commands/speakword.h"
#include "commands/systemcommands.h"
#include "fakehttp.h"
#include "main/settings/account/accountsession.h"
#include "main/wordentry/translationservice.h"
#include "updates/updater.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace mirvo;
using mirvo::testing::FakeHttpServer;
using mirvo::testing::FakeRequest;
using mirvo::testing::FakeResponse;

namespace {

enum class Hostility { Drip, Endless, WrongType, Unavailable, RedirectLoop, UntrustedTls };

// The idle limit is far above the total one: a slow build's pauses must not end the
// endless body before its size does.
constexpr platform::HttpLimits limits{.idle = 3s, .total = 1s, .maxBody = 64 * 1024};

const QByteArray page = "<!doctype html><html><body>Service moved</body></html>";
const QByteArray unavailable = "<html><body>503 Service Unavailable</body></html>";

FakeResponse hostileReply(Hostility hostility, const FakeRequest& request)
{
    const QList<QPair<QByteArray, QByteArray>> html{{"Content-Type", "text/html; charset=utf-8"}};
    switch (hostility) {
    case Hostility::Drip:
        return {.body = QByteArray(400, ' ') + "{}", .trickleMs = 20};
    case Hostility::Endless:
        return {.headers = html, .endless = true};
    case Hostility::WrongType:
        return {.body = page, .headers = html};
    case Hostility::Unavailable:
        return {.status = 503, .body = unavailable, .headers = html};
    case Hostility::RedirectLoop:
        return {.status = 302, .headers = {{"Location", request.target}}};
    case Hostility::UntrustedTls: // never reached: the handshake fails first
        return {.body = "{}"};
    }
    return {};
}

// A minisign public key in the right shape; no package here is signed with it.
const QString publicKey = u"untrusted comment: minisign public key\n"_s
    + QString::fromLatin1(QByteArray("Ed" + QByteArray(8, '\1') + QByteArray(32, '\2')).toBase64());

const QByteArray installed = "the program as installed";

} // namespace

Q_DECLARE_METATYPE(Hostility)

class TestHostileReplies : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    QTemporaryDir m_home;
    std::vector<std::unique_ptr<FakeHttpServer>> m_servers;
    QElapsedTimer m_clock;

    // A hostile server of the row's kind, one for each request: an endless body still
    // pouring out after its client left must not slow the next request.
    QUrl hostileOrigin()
    {
        QFETCH(Hostility, hostility);
        m_servers.push_back(std::make_unique<FakeHttpServer>(
            [hostility](const FakeRequest& request) { return hostileReply(hostility, request); },
            hostility == Hostility::UntrustedTls ? FakeHttpServer::Transport::UntrustedTls
                                                 : FakeHttpServer::Transport::Plain));
        return m_servers.back()->url();
    }

    // How the HTTP client's own failures begin; callers pass them on unchanged. (The TLS
    // text goes on with the first fault found in the certificate.)
    static QString transportText(Hostility hostility)
    {
        switch (hostility) {
        case Hostility::Drip:
            return u"no complete answer from 127.0.0.1 within 1 s"_s;
        case Hostility::Endless:
            return u"the answer from 127.0.0.1 is larger than 65536 bytes"_s;
        case Hostility::RedirectLoop:
            return u"Too many redirects"_s;
        case Hostility::UntrustedTls:
            return u"SSL handshake failed: "_s;
        default:
            return {};
        }
    }

    // The failure's text, caught inside a coroutine: an exception must not leave waitFor.
    QCoro::Task<QString> translationError(QUrl origin, bool viaAccount)
    {
        try {
            if (viaAccount)
                co_await ui::translateViaAccount(m_network, origin, u"token"_s, u"cat"_s, u"en-ru"_s, limits);
            else
                co_await ui::translateViaOpenRouter(
                    m_network, origin, u"key"_s, u"cat"_s, u"en-ru"_s, limits);
        } catch (const ui::TranslationError& failure) {
            co_return QString::fromUtf8(failure.what());
        }
        co_return QString();
    }

    static void rows()
    {
        QTest::addColumn<Hostility>("hostility");
        QTest::newRow("slow drip") << Hostility::Drip;
        QTest::newRow("endless body") << Hostility::Endless;
        QTest::newRow("HTML where the answer belongs") << Hostility::WrongType;
        QTest::newRow("503") << Hostility::Unavailable;
        QTest::newRow("redirect loop") << Hostility::RedirectLoop;
        QTest::newRow("untrusted certificate") << Hostility::UntrustedTls;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u"config"_s)));
        QVERIFY(QDir().mkpath(m_home.filePath(u".steam/steam/config"_s)));
        QFile vdf(m_home.filePath(u".steam/steam/config/loginusers.vdf"_s));
        QVERIFY(vdf.open(QIODevice::WriteOnly));
        vdf.write("\"users\"\n{\n\t\"76561198000000002\"\n\t{\n\t\t\"PersonaName\"\t\t\"Second\"\n"
                  "\t\t\"MostRecent\"\t\t\"1\"\n\t}\n}\n");
    }

    void init() { m_clock.start(); }

    void cleanup()
    {
        // Within the limits: at most two requests to their total time, plus the loopback's own time.
        QCOMPARE_LT(m_clock.elapsed(), 5000);
        for (const auto& server : m_servers) {
            if (qstrcmp(QTest::currentDataTag(), "untrusted certificate") == 0) {
                QCOMPARE_GT(server->connections(), 0);
                QVERIFY(server->requests().isEmpty()); // nothing was sent in the clear
            }
        }
        m_servers.clear();
        QTRY_COMPARE(m_network.findChildren<QNetworkReply*>().size(), 0);
    }

    // The pronunciation fails with the HTTP client's text; a page instead of audio is
    // passed on as it came, and the player's failure is the overlay's to log.
    void speech_data() { rows(); }
    void speech()
    {
        QFETCH(Hostility, hostility);
        host::CommandBridge bridge;
        host::addSpeakCommand(bridge, m_network, {hostileOrigin(), limits});
        const CommandResult result = QCoro::waitFor(bridge.invoke(u"speak_word"_s, {{"word", "cat"}}));
        if (hostility == Hostility::WrongType) {
            QVERIFY2(result, qPrintable(result.error()));
            QCOMPARE(
                QByteArray::fromBase64(QByteArray::fromStdString(result.value().get<std::string>())), page);
            return;
        }
        QVERIFY(!result);
        QVERIFY(!result.error().isEmpty());
        QVERIFY2(result.error().startsWith(transportText(hostility)), qPrintable(result.error()));
    }

    // The Steam profile answers the local account with an empty avatar, whatever the site does.
    void steamProfile_data() { rows(); }
    void steamProfile()
    {
        host::CommandBridge bridge;
        host::addSystemCommands(
            bridge, m_network, {.steamCommunity = hostileOrigin(), .profileLimits = limits});
        const CommandResult result = QCoro::waitFor(bridge.invoke(u"get_steam_profile"_s, Json::object()));
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(QByteArray::fromStdString(result.value().dump()),
            R"({"steamid":"76561198000000002","persona_name":"Second","avatar_url":""})");
    }

    // Both translation services fail with a text; the form shows "Translation failed" for
    // any of them (tested with the form).
    void translation_data() { rows(); }
    void translation()
    {
        QFETCH(Hostility, hostility);
        for (const bool viaAccount : {true, false}) {
            const QString error = QCoro::waitFor(translationError(hostileOrigin(), viaAccount));
            QVERIFY2(!error.isEmpty(), viaAccount ? "account" : "OpenRouter");
            // A POST is not redirected: the 302 is the service's status.
            if (hostility == Hostility::Unavailable)
                QCOMPARE(error,
                    viaAccount ? u"API error: 503"_s
                               : u"OpenRouter API error: 503 "_s + QString::fromUtf8(unavailable));
            else if (hostility == Hostility::RedirectLoop)
                QCOMPARE(error, viaAccount ? u"API error: 302"_s : u"OpenRouter API error: 302 "_s);
            else
                QVERIFY2(error.startsWith(transportText(hostility)), qPrintable(error));
        }
    }

    // Sign-in: "Connection error" every time, and nothing for the session to store.
    void signIn_data() { rows(); }
    void signIn()
    {
        const ui::LoginReply reply
            = QCoro::waitFor(ui::requestLogin(m_network, hostileOrigin(), u"a@b.c"_s, u"12345678"_s, limits));
        QVERIFY(!reply.result.ok);
        QCOMPARE(reply.result.error, u"Connection error"_s);
        QVERIFY(reply.token.isEmpty());
    }

    // The update check finds nothing and says why; the package download installs nothing,
    // leaves the program as it was and no partial file beside it.
    void updates_data() { rows(); }
    void updates()
    {
        QFETCH(Hostility, hostility);
        QTemporaryDir folder;
        const QString target = folder.filePath(u"mirvo"_s);
        {
            QFile program(target);
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write(installed);
        }
        host::Updater updater({.manifestUrl = platform::serviceUrl(hostileOrigin(), u"/update.json"),
            .publicKey = publicKey,
            .currentVersion = u"1.0.1"_s,
            .installTarget = target,
            .manifestLimits = limits,
            .packageLimits = limits});

        const host::CheckResult checked = QCoro::waitFor(updater.check());
        QVERIFY(!checked.update);
        QVERIFY(!checked.error.isEmpty());
        if (hostility == Hostility::WrongType)
            QCOMPARE(checked.error, u"the update manifest is not valid JSON"_s);
        else
            QVERIFY2(checked.error.startsWith(transportText(hostility)), qPrintable(checked.error));

        const host::Update update{u"9.0.0"_s, platform::serviceUrl(hostileOrigin(), u"/mirvo-9.0.0"),
            QString::fromLatin1(QByteArray("not a signature").toBase64())};
        QList<host::DownloadNotice::Kind> notices;
        const QString error = QCoro::waitFor(updater.downloadAndInstall(
            update, [&notices](const host::DownloadNotice& notice) { notices.append(notice.kind); }));
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.startsWith(transportText(hostility)), qPrintable(error));
        QVERIFY(!notices.contains(host::DownloadNotice::Kind::Finished));
        QFile program(target);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), installed);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"mirvo"_s});
    }
};

QTEST_GUILESS_MAIN(TestHostileReplies)
#include "tst_hostilereplies.moc"
