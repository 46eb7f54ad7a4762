#include "fakehttp.h"
#include "main/settings/account/accountsession.h"
#include "main/settings/backup/backupservice.h"
#include "screentesting.h"
#include "storetesting.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::testing::FakeHttpServer;
using mirvo::testing::FakeRequest;
using mirvo::testing::FakeResponse;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

// A loopback account service: records each request and answers all with one reply.
struct FakeService
{
    int status = 200;
    QByteArray reply;
    FakeHttpServer server{
        [this](const FakeRequest&) { return FakeResponse{.status = status, .body = reply}; }};
};

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

const QString token = u"tok-SECRET-4711"_s;
const QString password = u"pass-SECRET-8"_s;

// Every message of the process while it lives, debug included.
class MessageLog
{
public:
    MessageLog()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(u"*.debug=true"_s);
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_lines.append(text); });
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
    }
    [[nodiscard]] static const QStringList& lines() { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

    // A store whose page records host commands, its settings, a session and the service.
    struct Account
    {
        QTemporaryDir dir;
        StoreFixture store{dir.path()};
        QList<std::pair<QString, QString>> commands; // name, url
        mirvo::store::SettingsStore settings;
        FakeService service;
        QNetworkAccessManager network;
        std::unique_ptr<AccountSession> session;

        Account()
            : settings((replacePage(), *store.page))
        {
            store.open();
            wait(settings.refreshAsync());
            session = std::make_unique<AccountSession>(*store.page);
            session->setOrigins({service.server.url(), QUrl(u"https://site.example/"_s)});
            session->setNetwork(&network);
            session->setSettings(&settings);
        }
        void replacePage()
        {
            store.page = std::make_unique<mirvo::store::PageContext>(u"main"_s,
                mirvo::store::PageContext::OpenMode::Initialise,
                mirvo::store::PageContext::Services{store.db, *store.bus,
                    [this](QString name, Json args) -> QCoro::Task<CommandResult> {
                        commands.append({name, QString::fromStdString(args.value("url", std::string()))});
                        co_return CommandResult(nullptr);
                    },
                    dir.path()});
        }
        void submit(const QString& email, const QString& typed) { wait(session->submitAsync(email, typed)); }
        [[nodiscard]] QString stored(const QString& key)
        {
            return wait(store.db.select(u"SELECT value FROM settings WHERE key = $1"_s, key))
                .value(0)[u"value"]
                .toString();
        }
    };

private slots:
    // The input's own checks come first and leave the banner alone; then "@", then the
    // password's length; only a form that passes them all is sent.
    void formChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("promptField");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("sent");
        const QString fill = u"Please fill out this field."_s;
        const QString kept = u"earlier error"_s;
        const QString shortPassword = u"Password must be at least 8 characters"_s;
        QTest::newRow("empty e-mail") << QString() << u"12345678"_s << u"email"_s << fill << kept << 0;
        QTest::newRow("blank e-mail") << u"   "_s << u"12345678"_s << u"email"_s << fill << kept << 0;
        QTest::newRow("malformed address")
            << u"a@b..c"_s << u"12345678"_s << u"email"_s << u"Please enter an email address."_s << kept << 0;
        QTest::newRow("empty password, e-mail without @")
            << u"someone"_s << QString() << u"password"_s << fill << kept << 0;
        QTest::newRow("no @ before a short password")
            << u"someone"_s << u"1234567"_s << QString() << QString() << u"Please enter a valid email"_s << 0;
        QTest::newRow("7 characters")
            << u"a@b.c"_s << u"1234567"_s << QString() << QString() << shortPassword << 0;
        QTest::newRow("8 characters, sent")
            << u"a@b.c"_s << u"12345678"_s << QString() << QString() << QString() << 1;
        QTest::newRow("address trimmed, sent")
            << u"  a@b.c "_s << u"12345678"_s << QString() << QString() << QString() << 1;
    }

    void formChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, typed);
        QFETCH(QString, promptField);
        QFETCH(QString, prompt);
        QFETCH(QString, error);
        QFETCH(int, sent);
        Account a;
        a.service.reply = json({{u"ok"_s, false}, {u"error"_s, u"earlier error"_s}});
        a.submit(u"x@y.z"_s, u"12345678"_s); // puts a banner up
        QCOMPARE(a.session->error(), u"earlier error"_s);
        a.service.reply = json({{u"ok"_s, true}, {u"token"_s, token}});
        QSignalSpy closing(a.session.get(), &AccountSession::closeRequested);

        a.submit(email, typed);
        QCOMPARE(a.session->promptField(), promptField);
        QCOMPARE(a.session->prompt(), prompt);
        QCOMPARE(a.session->error(), error);
        QCOMPARE(a.service.server.requests().size(), 1 + sent);
        QCOMPARE(closing.size(), sent);
        QCOMPARE(a.session->signedIn(), sent == 1);
        QVERIFY(!a.session->busy());
        if (sent) {
            const FakeRequest& request = a.service.server.requests().last();
            QCOMPARE(request.method + ' ' + request.target + ' ' + request.version,
                QByteArray("POST /api/auth/login HTTP/1.1"));
            QCOMPARE(request.header("content-type"), QByteArray("application/json"));
            QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                (QJsonObject{{u"email"_s, u"a@b.c"_s}, {u"password"_s, typed}}));
        }
    }

    // The reply's members decide; nothing is stored unless it has ok and a token.
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("email"); // stored; empty: signed out
        QTest::addColumn<QString>("initial");
        const QJsonObject user{{u"email"_s, u"zoe@mail.example"_s}};
        QTest::newRow("token and e-mail")
            << 200 << json({{u"ok"_s, true}, {u"token"_s, token}, {u"user"_s, user}}) << true << QString()
            << u"zoe@mail.example"_s << u"Z"_s;
        QTest::newRow("user without e-mail: the typed one")
            << 200 << json({{u"ok"_s, true}, {u"token"_s, token}, {u"user"_s, QJsonObject{}}}) << true
            << QString() << u"me@typed.example"_s << u"M"_s;
        QTest::newRow("no user") << 200 << json({{u"ok"_s, true}, {u"token"_s, token}}) << true << QString()
                                 << u"me@typed.example"_s << u"M"_s;
        QTest::newRow("ok without token") << 200 << json({{u"ok"_s, true}, {u"user"_s, user}}) << true
                                          << QString() << QString() << QString();
        QTest::newRow("refused with its error")
            << 401 << json({{u"ok"_s, false}, {u"error"_s, u"Invalid email or password"_s}}) << false
            << u"Invalid email or password"_s << QString() << QString();
        QTest::newRow("refused without error") << 500 << json({{u"ok"_s, false}}) << false
                                               << u"Something went wrong"_s << QString() << QString();
        QTest::newRow("JSON that is not an object")
            << 200 << "[1]"_ba << false << u"Something went wrong"_s << QString() << QString();
        QTest::newRow("HTTP error page") << 502 << "<html>Bad gateway</html>"_ba << false
                                         << u"Connection error"_s << QString() << QString();
        QTest::newRow("empty body") << 200 << QByteArray() << false << u"Connection error"_s << QString()
                                    << QString();
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, closes);
        QFETCH(QString, error);
        QFETCH(QString, email);
        QFETCH(QString, initial);
        Account a;
        a.service.status = status;
        a.service.reply = reply;
        QSignalSpy closing(a.session.get(), &AccountSession::closeRequested);
        a.submit(u"me@typed.example"_s, password);
        QCOMPARE(closing.size(), closes ? 1 : 0);
        QCOMPARE(a.session->error(), error);
        QCOMPARE(a.session->signedIn(), !email.isEmpty());
        QCOMPARE(a.session->email(), email);
        QCOMPARE(a.session->initial(), initial);
        QCOMPARE(a.settings.getSetting(u"auth_token"_s), email.isEmpty() ? QString() : token);
        QCOMPARE(a.stored(u"auth_email"_s), email);
    }

    // One request at a time; its reply is stored even when the dialog has closed.
    void busyWhileSending()
    {
        Account a;
        a.service.server.hold();
        a.service.reply = json({{u"ok"_s, true}, {u"token"_s, token}});
        a.session->submit(u"a@b.c"_s, password);
        QTRY_COMPARE(a.service.server.requests().size(), 1);
        QVERIFY(a.session->busy());
        a.session->submit(u"a@b.c"_s, password);
        a.session->startForm(); // the dialog opened anew
        QTest::qWait(50);
        QCOMPARE(a.service.server.requests().size(), 1);
        a.service.server.release();
        QTRY_VERIFY(a.session->signedIn());
        QVERIFY(!a.session->busy());
        QCOMPARE(a.session->email(), u"a@b.c"_s);
    }

    void connectionRefused()
    {
        Account a;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QUrl origin(u"http://127.0.0.1:%1"_s.arg(closed.serverPort()));
        closed.close();
        a.session->setOrigins({origin, {}});
        const LoginResult result = wait(a.session->loginAsync(u"a@b.c"_s, password));
        QVERIFY(!result.ok);
        QCOMPARE(result.error, u"Connection error"_s);
        a.submit(u"a@b.c"_s, password);
        QCOMPARE(a.session->error(), u"Connection error"_s);
        QVERIFY(!a.session->signedIn());
    }

    // Without a network of its own a session signs in through its page's one manager.
    void pageNetwork()
    {
        Account a;
        a.service.reply = json({{u"ok"_s, true}, {u"token"_s, token}});
        AccountSession session(*a.store.page);
        session.setOrigins({a.service.server.url(), {}});
        session.setSettings(&a.settings);
        QNetworkAccessManager& shared = a.store.page->network();
        QCOMPARE(&a.store.page->network(), &shared);
        QCOMPARE(shared.parent(), a.store.page.get());
        QVERIFY(wait(session.loginAsync(u"a@b.c"_s, password)).ok);
        QCOMPARE(a.service.server.requests().size(), 1);
    }

    // Logging out empties both keys for every page and sends nothing.
    void logout()
    {
        Account a;
        a.service.reply = json({{u"ok"_s, true}, {u"token"_s, token}});
        a.submit(u"a@b.c"_s, password);
        QVERIFY(a.session->signedIn());
        QCoreApplication::processEvents(); // the sign-in's own announcements
        QSignalSpy changes(a.store.bus, &store::EventBus::delivered);
        wait(a.session->logoutAsync());
        QVERIFY(!a.session->signedIn());
        QCOMPARE(a.session->email(), QString());
        QCOMPARE(a.stored(u"auth_email"_s), QString());
        wait(a.settings.refreshAsync());
        QCOMPARE(a.settings.getSetting(u"auth_token"_s, u"none"_s), QString());
        QCOMPARE(a.service.server.requests().size(), 1);
        const auto keys = [&changes] {
            QStringList names;
            for (const QList<QVariant>& change : changes)
                names.append(change.at(1).toMap().value(u"key"_s).toString());
            return names;
        };
        QTRY_COMPARE(keys(), (QStringList{u"auth_token"_s, u"auth_email"_s}));
    }

    // Neither the token nor the password reaches the log or the file in clear.
    void secretsStayOutOfLog()
    {
        MessageLog log;
        {
            Account a;
            a.service.reply = json({{u"ok"_s, true}, {u"token"_s, token}});
            a.submit(u"a@b.c"_s, password);
            QVERIFY(a.session->signedIn());
            QVERIFY(!a.stored(u"auth_token"_s).contains(token));
            a.service.status = 401;
            a.service.reply = "not json";
            a.submit(u"a@b.c"_s, password);
            a.session->setOrigins({QUrl(u"http://127.0.0.1:1"_s), {}});
            a.submit(u"a@b.c"_s, password);
            wait(a.session->logoutAsync());
        }
        QVERIFY(!MessageLog::lines().isEmpty()); // the handler did see messages
        for (const QString& line : MessageLog::lines()) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains(password), qPrintable(line));
        }
    }

    void sitePages()
    {
        Account a;
        a.session->openForgotPassword();
        a.session->openRegister();
        QTRY_COMPARE(a.commands.size(), 2);
        QCOMPARE(a.commands[0], std::pair(u"open_url"_s, u"https://site.example/forgot-password.html"_s));
        QCOMPARE(a.commands[1], std::pair(u"open_url"_s, u"https://site.example/register.html"_s));
    }

    // The boxes and the dialog on screen: what they show and what their controls do.
    // Screenshots go to MIRVO_SHOTS when set.
    void screens()
    {
        QTemporaryDir dir;
        StoreFixture fixture(dir.path());
        QStringList opened;
        fixture.page = std::make_unique<mirvo::store::PageContext>(u"main"_s,
            mirvo::store::PageContext::OpenMode::Initialise,
            mirvo::store::PageContext::Services{fixture.db, *fixture.bus,
                [&opened](QString name, Json args) -> QCoro::Task<CommandResult> {
                    opened.append(name + u' ' + QString::fromStdString(args.value("url", std::string())));
                    co_return CommandResult(nullptr);
                },
                dir.path()});
        fixture.open();
        QFile page(dir.filePath(u"Boxes.qml"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(R"(import QtQuick
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui
Rectangle {
    property alias account: account
    property alias backup: backup
    color: Theme.bgPrimary
    SettingsStore { id: settings }
    Column {
        x: 24; y: 24; width: parent.width - 48; spacing: 12
        AccountBox { id: account; width: parent.width; settings: settings }
        BackupBox { id: backup; width: parent.width }
    }
})");
        page.close();

        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        engine.addImageProvider(u"icon"_s, new ui::IconProvider);
        fixture.page.release()->attachTo(engine);
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(640, 720);
        view.setSource(QUrl::fromLocalFile(page.fileName()));
        QVERIFY2(view.errors().isEmpty(), qPrintable(view.errors().value(0).toString()));
        view.show();
        QQuickItem* root = view.rootObject();
        const auto shoot = [&view](const QString& name) {
            if (const QString shots = qEnvironmentVariable("MIRVO_SHOTS"); !shots.isEmpty()) {
                QTest::qWait(500);
                view.grabWindow().save(shots + u"/account-"_s + name + u".png"_s);
            }
        };

        QTRY_VERIFY(testing::shows(root, u"Not signed in"_s));
        QVERIFY(testing::shows(root, u"Progress Backup"_s));
        QVERIFY(testing::shows(root, u"Export or import your learning data"_s));
        QVERIFY(testing::accessible(root, QAccessible::Button, u"Export"_s));
        QVERIFY(testing::accessible(root, QAccessible::Button, u"Import"_s));
        shoot(u"signed-out"_s);

        QVERIFY(testing::press(root, u"Sign In"_s));
        QQuickItem* overlay = view.contentItem()->childItems().last();
        QTRY_VERIFY(testing::shows(overlay, u"Welcome back"_s));
        QVERIFY(testing::shows(overlay, u"Sign in to your Mirvo account"_s));
        QVERIFY(testing::shows(overlay, u"Don't have an account?"_s));
        QVERIFY(testing::pressSoon(overlay, u"Forgot?"_s));
        QVERIFY(testing::press(overlay, u"Create one"_s));
        QTRY_COMPARE(opened.size(), 2);
        QVERIFY(opened[0].endsWith(u"/forgot-password.html"_s) && opened[1].endsWith(u"/register.html"_s));
        shoot(u"dialog"_s);

        // Typed into the focused e-mail field; a short password shows the banner.
        testing::typeText(&view, u"ana@mail.example"_s);
        QTest::keyClick(&view, Qt::Key_Tab); // the "Forgot?" link, in reading order
        QTest::keyClick(&view, Qt::Key_Tab); // on to the password
        testing::typeText(&view, u"short"_s);
        QVERIFY(testing::press(overlay, u"Show password"_s));
        QVERIFY(testing::press(overlay, u"Sign In"_s));
        QTRY_VERIFY(testing::shows(overlay, u"Password must be at least 8 characters"_s));
        QVERIFY(testing::accessible(overlay, QAccessible::Button, u"Hide password"_s));
        shoot(u"dialog-error"_s);

        QVERIFY(testing::press(overlay, u"Close"_s));
        QTRY_VERIFY(!testing::shows(overlay, u"Welcome back"_s));

        // Signed in, as the settings say.
        auto* box = root->property("account").value<QQuickItem*>();
        auto* settings = box->property("settings").value<mirvo::store::SettingsStore*>();
        wait(settings->setSettingAsync(u"auth_token"_s, token));
        wait(settings->setSettingAsync(u"auth_email"_s, u"ana@mail.example"_s));
        QTRY_VERIFY(testing::shows(root, u"ana@mail.example"_s));
        QVERIFY(testing::shows(root, u"A"_s));
        QVERIFY(!testing::shows(root, token));
        shoot(u"signed-in"_s);
        QVERIFY(testing::press(root, u"Log out"_s));
        QTRY_VERIFY(testing::shows(root, u"Not signed in"_s));
        // The e-mail is the second of the two writes: it may still be on its way.
        QTRY_COMPARE(settings->getSetting(u"auth_email"_s), QString());

        // An import's outcome in place of the subtitle.
        QFile file(dir.filePath(u"backup.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"version": 1, "progress": []})");
        file.close();
        auto* backup = qobject_cast<BackupService*>(
            root->property("backup").value<QQuickItem*>()->property("backup").value<QObject*>());
        QVERIFY(backup);
        backup->importFrom(QUrl::fromLocalFile(file.fileName()));
        QTRY_VERIFY(testing::shows(root, u"Imported 0 records"_s));
        QVERIFY(!testing::shows(root, u"Export or import your learning data"_s));
        shoot(u"backup-message"_s);
    }
};

QTEST_MAIN(TestAccount)
#include "tst_account.moc"
