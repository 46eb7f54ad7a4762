/*
 * Checks the updater from its parts up to its commands: version order, manifest reading, minisign
 * verification, download and install, and the bridge commands on top. Signatures are real ones,
 * made by the minisign program with a key pair that initTestCase creates before the other tests
 * run. The end-to-end tests serve a manifest and a package from a fake HTTP server, call check()
 * to get an offer, then pass that offer to downloadAndInstall() and look at the notices, the error
 * text and the target file. Coroutines are awaited with QCoro::waitFor, which keeps the event loop
 * running meanwhile.
 */
#include "fakehttp.h"
#include "logcapture.h"
#include "store/eventbus.h"
#include "updates/manifest.h"
#include "updates/minisign.h"
#include "updates/updatecommands.h"
#include "updates/updater.h"
#include "updates/version.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::host;
using mirvo::testing::FakeHttpServer;
using mirvo::testing::FakeRequest;
using mirvo::testing::FakeResponse;
using mirvo::testing::LogCapture;

namespace {

// A minisign key pair made for this test run, and signatures made with it.
class TestKey
{
public:
    // Has minisign write both key files to the folder, which must outlive this object. -W leaves
    // the secret key without a password, so later signing needs no prompt. A constructor returns
    // nothing, so the outcome is kept for ok().
    explicit TestKey(const QString& folder)
        : m_folder(folder)
    {
        m_ok = run({u"-G"_s, u"-W"_s, u"-p"_s, path(u"test.pub"_s), u"-s"_s, path(u"test.key"_s)});
    }
    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] QString publicKey() const { return read(u"test.pub"_s); }

    // The signature file's text for `data`; `prehashed` false makes a legacy signature.
    QByteArray sign(const QByteArray& data, bool prehashed = true)
    {
        // minisign signs files, not streams, so the data goes to a fixed name that each call
        // overwrites. If a step fails the result is an empty array.
        QFile file(path(u"package"_s));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return {};
        // Closing flushes the buffered bytes, so that the separate minisign process sees the whole
        // package.
        file.close();
        QStringList args{u"-S"_s, u"-s"_s, path(u"test.key"_s), u"-m"_s, path(u"package"_s), u"-t"_s,
            u"Mirvo test package"_s};
        if (!prehashed)
            args.append(u"-l"_s);
        // With the previous signature gone, whatever is read afterwards was written by this run.
        QFile::remove(path(u"package.minisig"_s));
        return run(args) ? read(u"package.minisig"_s).toLatin1() : QByteArray();
    }

private:
    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }
    // Gives an empty string when the file can't be opened, so a failed key generation shows up as
    // an empty public key.
    QString read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    // True only when minisign is found, ends within ten seconds without a crash and exits with 0.
    // A program that fails to start makes waitForFinished return false too.
    bool run(const QStringList& args)
    {
        const QString minisign = QStandardPaths::findExecutable(u"minisign"_s);
        if (minisign.isEmpty())
            return false;
        QProcess process;
        process.start(minisign, args);
        // Ends standard input, so a prompt would meet end of file at once instead of waiting for
        // the timeout.
        process.closeWriteChannel();
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    QString m_folder;
    bool m_ok = false;
};

QByteArray dump(const Json& json)
{
    return QByteArray::fromStdString(json.dump());
}

// Builds a manifest whose address and signature sit under the running platform's entry, not at the
// top level. The signature is put in as given, so callers encode it first. The default 1.2.0 is
// newer than the 1.0.1 that settingsFor() reports as running, so a check finds an update.
QByteArray manifestWith(const QByteArray& url, const QByteArray& signature, const char* version = "1.2.0")
{
    Json entry{{"url", url.toStdString()}, {"signature", signature.toStdString()}};
    return dump({{"version", version}, {"notes", "Faster"}, {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms", {{updatePlatform, entry}}}});
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    // One key pair serves the whole run; it is empty until initTestCase fills it.
    std::unique_ptr<TestKey> m_key;

    // The server's origin carries its own port, so the manifest address has to be built from the
    // live server. The running version is fixed at 1.0.1.
    static UpdaterSettings settingsFor(
        const FakeHttpServer& server, const QString& target, const QString& publicKey)
    {
        return {.manifestUrl = QUrl::fromEncoded(server.origin() + "/update.json"),
            .publicKey = publicKey,
            .currentVersion = u"1.0.1"_s,
            .installTarget = target};
    }
    static Updater updaterFor(const FakeHttpServer& server, const QString& target, const QString& publicKey)
    {
        return Updater(settingsFor(server, target, publicKey));
    }

private slots:
    // A failure here makes Qt Test skip the other tests, so they may use m_key without checking
    // it.
    void initTestCase()
    {
        m_key = std::make_unique<TestKey>(m_keys.path());
        QVERIFY2(m_key->ok(), "minisign (a test package) must be installed");
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // The order is the sign of a compared with b: 1 when a is newer, 0 when they rank the
        // same, -1 when a is older.
        QTest::newRow("patch") << u"1.0.2"_s << u"1.0.1"_s << 1;
        // Compared as text, "1.10.0" would come before "1.9.9", because '1' sorts before '9'; as
        // numbers, 10 beats 9.
        QTest::newRow("numeric, not text") << u"1.10.0"_s << u"1.9.9"_s << 1;
        QTest::newRow("same") << u"1.0.1"_s << u"1.0.1"_s << 0;
        QTest::newRow("leading v and build data") << u"v1.0.1+build.7"_s << u"1.0.1"_s << 0;
        QTest::newRow("pre-release below release") << u"1.1.0-beta.1"_s << u"1.1.0"_s << -1;
        // Pre-release parts made of digits compare as numbers too: 2 is below 11, though "2" sorts
        // after "11" as text.
        QTest::newRow("numeric pre-release parts") << u"1.1.0-beta.2"_s << u"1.1.0-beta.11"_s << -1;
        QTest::newRow("numbers before words") << u"1.1.0-1"_s << u"1.1.0-alpha"_s << -1;
        QTest::newRow("longer pre-release") << u"1.1.0-alpha.1"_s << u"1.1.0-alpha"_s << 1;
        QTest::newRow("major") << u"2.0.0"_s << u"1.99.99"_s << 1;
    }
    void versionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const auto x = parseVersion(a), y = parseVersion(b);
        QVERIFY(x && y);
        // The exact values -1, 0 and 1 are compared, not just the sign, and swapping the arguments
        // must negate the result.
        QCOMPARE(compareVersions(*x, *y), order);
        QCOMPARE(compareVersions(*y, *x), -order);
    }

    void versionsThatDoNotParse()
    {
        // In turn: nothing at all, two and four numbers, a leading zero, a letter for a number, an
        // empty pre-release, an empty part within one, a numeric part with a leading zero, empty
        // build data and a leading space. The parser does not trim or repair its input.
        for (const QString& text : {u""_s, u"1.0"_s, u"1.0.0.0"_s, u"01.0.0"_s, u"1.0.x"_s, u"1.0.0-"_s,
                 u"1.0.0-beta..1"_s, u"1.0.0-01"_s, u"1.0.0+"_s, u" 1.0.0"_s})
            QVERIFY2(!parseVersion(text), qPrintable(text));
    }

    void manifests_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("version"); // the update found; empty for none
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error"); // empty when the manifest is usable

        // A flat manifest with no platforms table. Its 1.0.2 is one patch above the 1.0.1 that the
        // test passes as running, so it counts as an update until a row changes something.
        const Json top{{"version", "1.0.2"}, {"url", "https://x.test/top"}, {"signature", "c2ln"}};
        // Sets one key on a copy of the flat manifest, so each row differs from a usable one in a
        // single place.
        const auto with = [&top](const char* key, const Json& value) {
            Json manifest = top;
            manifest[key] = value;
            return dump(manifest);
        };
        const Json own{{"url", "https://x.test/own"}, {"signature", "c2ln"}};
        const QString platform = QString::fromLatin1(updatePlatform);
        QTest::newRow("newer") << manifestWith("https://x.test/mirvo-1.2.0", "c2ln") << u"1.2.0"_s
                               << u"https://x.test/mirvo-1.2.0"_s << QString();
        QTest::newRow("same") << manifestWith("https://x.test/p", "c2ln", "1.0.1") << QString() << QString()
                              << QString();
        QTest::newRow("older is no downgrade")
            << manifestWith("https://x.test/p", "c2ln", "0.9.0") << QString() << QString() << QString();
        // 1.0.1-rc.1 ranks below 1.0.1, so the running release is already ahead and there is
        // neither an update nor an error.
        QTest::newRow("pre-release of the running one")
            << manifestWith("https://x.test/p", "c2ln", "1.0.1-rc.1") << QString() << QString() << QString();
        QTest::newRow("top level, no pub_date")
            << dump(top) << u"1.0.2"_s << u"https://x.test/top"_s << QString();
        // Both levels have an address; the platform's own entry wins, while the version still
        // comes from the top.
        QTest::newRow("platform entry over top level") << with("platforms", {{updatePlatform, own}})
                                                       << u"1.0.2"_s << u"https://x.test/own"_s << QString();
        // A platforms table without an entry for this platform is no error as long as the top
        // level has an address and signature.
        QTest::newRow("other platforms only, top level used")
            << with("platforms", {{"other-arch", own}}) << u"1.0.2"_s << u"https://x.test/top"_s << QString();
        QTest::newRow("pub_date with offset and fraction")
            << with("pub_date", "2026-12-01T10:00:00.123+02:00") << u"1.0.2"_s << u"https://x.test/top"_s
            << QString();
        QTest::newRow("bad pub_date") << with("pub_date", "1 Dec 2026") << QString() << QString()
                                      << u"the update manifest's pub_date is not an RFC 3339 time"_s;
        // Well formed but not in the calendar, as February has no day 30; matching the pattern
        // alone would let it through.
        QTest::newRow("impossible pub_date")
            << with("pub_date", "2026-02-30T10:00:00Z") << QString() << QString()
            << u"the update manifest's pub_date is not an RFC 3339 time"_s;
        QTest::newRow("pub_date not text") << with("pub_date", 20261201) << QString() << QString()
                                           << u"the update manifest's pub_date is not an RFC 3339 time"_s;
        QTest::newRow("missing signature")
            << dump({{"version", "1.0.2"}, {"platforms", {{updatePlatform, {{"url", "https://x.test/p"}}}}}})
            << QString() << QString() << u"the update manifest has no signature for "_s + platform;
        // Version 1.0.1 is the running one, yet an error is expected and not "no update": a broken
        // manifest is reported even when there is nothing to install.
        QTest::newRow("missing url, not even for the same version")
            << dump({{"version", "1.0.1"}, {"signature", "c2ln"}}) << QString() << QString()
            << u"the update manifest has no package address for "_s + platform;
        QTest::newRow("not JSON") << QByteArray("<html>Not found</html>") << QString() << QString()
                                  << u"the update manifest is not valid JSON"_s;
        QTest::newRow("not an object") << QByteArray("[1, 2]") << QString() << QString()
                                       << u"the update manifest is not a JSON object"_s;
        QTest::newRow("no version") << dump({{"url", "https://x.test/p"}, {"signature", "c2ln"}}) << QString()
                                    << QString() << u"the update manifest has no valid version"_s;
        // A whole 1 MiB answer of nesting neither overflows the stack nor passes.
        QTest::newRow("nested half a million deep")
            << "{\"version\": \"2.0.0\", \"x\": "_ba + QByteArray(500'000, '[') + QByteArray(500'000, ']')
                + "}"
            << QString() << QString() << u"the update manifest has no package address for "_s + platform;
    }
    void manifests()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(QString, error);
        const ManifestReading reading = readManifest(manifest, u"1.0.1"_s);
        QCOMPARE(reading.error, error);
        // "No update" and "error" both leave the update empty, so the error text compared above is
        // what tells them apart.
        QCOMPARE(reading.update.has_value(), !version.isEmpty());
        if (reading.update) {
            QCOMPARE(reading.update->version, version);
            QCOMPARE(reading.update->url.toString(), url);
            QCOMPARE(reading.update->signature, u"c2ln"_s);
        }
    }

    void signatures()
    {
        // The literal is split because a hex escape takes in every hex digit that follows: joined
        // up, the E of ELF would become part of \x7f.
        const QByteArray package = QByteArray("\x7f"
                                              "ELF new Mirvo build ")
            + QByteArray(5000, 'x');
        const auto key = parseMinisignKey(m_key->publicKey());
        // error() may be read only when there is no value, hence the choice of an empty message.
        QVERIFY2(key, key ? "" : qPrintable(key.error()));
        // The Base64 line alone serves as well as the whole public key file.
        QVERIFY(parseMinisignKey(m_key->publicKey().split(u'\n').value(1)));

        // Prehashed and legacy signatures go through the same checks, so both formats must be
        // accepted and refused alike.
        for (const bool prehashed : {true, false}) {
            const QByteArray signature = m_key->sign(package, prehashed);
            QVERIFY(!signature.isEmpty());
            // The second line of the signature file is Base64 that starts with the two algorithm
            // bytes. Its first two characters hold the top 12 bits, enough to tell them apart:
            // 0x45 0x44 gives RU and 0x45 0x64 gives RW.
            QCOMPARE(signature.split('\n').value(1).left(2), QByteArray(prehashed ? "RU" : "RW")); // ED / Ed
            QVERIFY(verifyMinisign(package, signature, *key));

            QByteArray tampered = package;
            // The header takes 21 bytes, so index 100 lies in the run of 'x': one byte changes and
            // the length stays the same.
            tampered[100] = 'y';
            QCOMPARE(verifyMinisign(tampered, signature, *key).error(),
                u"the update package's signature does not match the package"_s);
            // One byte more must fail as well, so a signed package can't carry extra data at its
            // end.
            QVERIFY(!verifyMinisign(package + "!", signature, *key));

            // Only the trusted comment changes. The package still matches its own signature, so
            // this error has to come from the second signature, which covers the comment.
            QByteArray forgedComment = signature;
            forgedComment.replace("Mirvo test package", "Mirvo test packagf");
            QCOMPARE(verifyMinisign(package, forgedComment, *key).error(),
                u"the update package's signature has a forged trusted comment"_s);
        }

        // A valid key that did not sign this package. The key id in the signature differs from the
        // one in the key, so the error names another key and not a mismatch with the package.
        const auto builtIn = parseMinisignKey(u"RWTgYTvCWfmSgO89nPPvnGIKO2H8Of+ckZke/0d72CXq9oWOIeXTTILn"_s);
        QVERIFY(builtIn);
        QCOMPARE(verifyMinisign(package, m_key->sign(package), *builtIn).error(),
            u"the update package's signature was made with another key"_s);
        QCOMPARE(verifyMinisign(package, "untrusted comment: x\nnot base64!\n", *key).error(),
            u"the update package's signature is not a minisign signature"_s);
        // Four Base64 digits hold only three bytes, too few for a minisign public key.
        QVERIFY(!parseMinisignKey(u"untrusted comment: x\nc2ln"_s));
    }

    void downloadReportsProgressAndReplacesTheTarget_data()
    {
        QTest::addColumn<bool>("hideLength");
        // The length the Started notice must carry; 0 stands for a server that gave none.
        QTest::addColumn<qint64>("total");
        QTest::newRow("with a length") << false << qint64(3000);
        QTest::newRow("without a length") << true << qint64(0);
    }
    void downloadReportsProgressAndReplacesTheTarget()
    {
        QFETCH(bool, hideLength);
        QFETCH(qint64, total);
        const QByteArray package(3000, 'n');
        // The manifest carries the whole signature file, comment lines included, as one Base64
        // string, so the text is encoded once more here.
        const QByteArray signature = m_key->sign(package).toBase64();
        // The handler refers to the server that is still being constructed. That works because it
        // runs only when a request comes in, after the constructor is done.
        FakeHttpServer server([&](const FakeRequest& request) {
            if (request.target == "/update.json")
                return FakeResponse{.body = manifestWith(server.origin() + "/mirvo-1.2.0", signature)};
            return FakeResponse{.body = package, .hideLength = hideLength};
        });
        QTemporaryDir dir;
        const QString target = dir.filePath(u"mirvo"_s);
        QFile old(target);
        // An existing file at the target makes this a replacement and not a first install.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old build");
        old.close();
        QVERIFY(old.setPermissions(
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));

        Updater updater = updaterFor(server, target, m_key->publicKey());
        const CheckResult checked = QCoro::waitFor(updater.check());
        QVERIFY2(checked.error.isEmpty(), qPrintable(checked.error));
        // The offer holds the package address and signature, so the download below can start only
        // from a successful check.
        QVERIFY(checked.update);
        QList<DownloadNotice> notices;
        const QString error = QCoro::waitFor(updater.downloadAndInstall(
            *checked.update, [&notices](const DownloadNotice& n) { notices.append(n); }));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // At the least one Started, one Chunk and one Finished.
        QVERIFY(notices.size() >= 3);
        QCOMPARE(int(notices.first().kind), int(DownloadNotice::Kind::Started));
        QCOMPARE(notices.first().length, total);
        QCOMPARE(int(notices.last().kind), int(DownloadNotice::Kind::Finished));
        qint64 received = 0;
        // Skips the first and last notices, which were compared above; what lies between must be
        // non-empty chunks only.
        for (qsizetype i = 1; i + 1 < notices.size(); ++i) {
            QCOMPARE(int(notices[i].kind), int(DownloadNotice::Kind::Chunk));
            QVERIFY(notices[i].length > 0);
            received += notices[i].length;
        }
        // How the body is cut into chunks is up to the network, so only their sum, 3000, is fixed.
        QCOMPARE(received, package.size());

        QFile installed(target);
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), package);
        QCOMPARE(installed.permissions() & 0x0fff, old.permissions() & 0x0fff);
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files), QStringList({u"mirvo"_s})); // nothing left beside it
    }

    // A package that does not verify never reaches the install location.
    void refusedPackagesLeaveTheTargetAlone_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("otherKey");
        QTest::addColumn<QString>("error");
        QTest::newRow("tampered") << QByteArray(3000, 'm') << false
                                  << u"the update package's signature does not match the package"_s;
        QTest::newRow("signed with another key")
            << QByteArray(3000, 'n') << true << u"the update package's signature was made with another key"_s;
    }
    void refusedPackagesLeaveTheTargetAlone()
    {
        QFETCH(QByteArray, served);
        QFETCH(bool, otherKey);
        QFETCH(QString, error);
        // Signs 3000 'n' bytes in both rows. The tampered row serves 'm' bytes of the same length,
        // so the size gives nothing away; the other row serves the signed bytes but gives the
        // updater a different public key.
        const QByteArray signature = m_key->sign(QByteArray(3000, 'n')).toBase64();
        FakeHttpServer server([&](const FakeRequest& request) {
            if (request.target == "/update.json")
                return FakeResponse{.body = manifestWith(server.origin() + "/p", signature)};
            return FakeResponse{.body = served};
        });
        QTemporaryDir dir;
        const QString target = dir.filePath(u"mirvo"_s);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old build");
        old.close();

        const QString key
            = otherKey ? u"RWTgYTvCWfmSgO89nPPvnGIKO2H8Of+ckZke/0d72CXq9oWOIeXTTILn"_s : m_key->publicKey();
        Updater updater = updaterFor(server, target, key);
        const CheckResult checked = QCoro::waitFor(updater.check());
        // The offer is made even though the package will be refused: the check reads the manifest,
        // and the signature is tested against the package only after the download.
        QVERIFY(checked.update);
        // Remembers whether a Finished notice ever came; a refused package must not give one.
        bool finished = false;
        QCOMPARE(QCoro::waitFor(updater.downloadAndInstall(*checked.update,
                     [&finished](const DownloadNotice& n) {
                         finished = finished || n.kind == DownloadNotice::Kind::Finished;
                     })),
            error);
        QVERIFY(!finished);
        // Opening by name again reads whatever is at the target now, so a replaced file would show
        // here.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old build"));
        // A refused download must not leave a partial or temporary file next to the target either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({u"mirvo"_s}));
    }

    // The signature check and the write of a large package leave the GUI thread free: each
    // step runs on another thread, and the GUI thread answers while it runs.
    void packageWorkLeavesTheGuiThreadFree()
    {
        const QByteArray package(24 * 1024 * 1024, 'p');
        const QByteArray signature = m_key->sign(package).toBase64();
        FakeHttpServer server([&](const FakeRequest& request) {
            if (request.target == "/update.json")
                return FakeResponse{.body = manifestWith(server.origin() + "/p", signature)};
            return FakeResponse{.body = package};
        });
        QTemporaryDir dir;
        const QString target = dir.filePath(u"mirvo"_s);

        struct Seen
        {
            PackageStep step;
            QThread* thread;
            bool guiAnswered;
        };
        QList<Seen> seen; // filled by the step's thread, read once its work is awaited
        // Lives on the test's thread, so calls queued to it run only while that thread handles
        // events.
        QObject gui;
        UpdaterSettings settings = settingsFor(server, target, m_key->publicKey());
        // Runs on the thread that does the step. It queues a call to the GUI thread and waits up
        // to two seconds for it. If the step ran on the GUI thread itself, the wait would block
        // the event loop that has to answer, and the result would be false.
        settings.onPackageStep = [&seen, &gui](PackageStep step) {
            // Shared with the queued call, which may run after the wait has timed out and this
            // function has returned; a local semaphore would be gone by then.
            const auto answered = std::make_shared<QSemaphore>();
            QMetaObject::invokeMethod(
                &gui, [answered] { answered->release(); }, Qt::QueuedConnection);
            seen.append({step, QThread::currentThread(), answered->tryAcquire(1, 2000)});
        };
        // The hook has to be set before this, because the settings are moved into the updater.
        Updater updater(std::move(settings));
        const CheckResult checked = QCoro::waitFor(updater.check());
        QVERIFY(checked.update);
        const QString error = QCoro::waitFor(updater.downloadAndInstall(*checked.update, {}));
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // One call per step, with the package verified before it is installed.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(int(seen[0].step), int(PackageStep::Verify));
        QCOMPARE(int(seen[1].step), int(PackageStep::Install));
        for (const Seen& step : seen) {
            // The test function itself runs on the GUI thread, so its current thread is the one to
            // compare with.
            QVERIFY(step.thread != QThread::currentThread());
            QVERIFY(step.guiAnswered);
        }
        QFile installed(target);
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QVERIFY(installed.readAll() == package);
    }

    void manifestCheckDuringADownloadIsNoProgress()
    {
        const QByteArray package(3000, 'n');
        const QByteArray signature = m_key->sign(package).toBase64();
        FakeHttpServer server([&](const FakeRequest& request) {
            if (request.target == "/update.json")
                return FakeResponse{.body = manifestWith(server.origin() + "/p", signature)};
            // The delay keeps the package back long enough for a second check to run in full while
            // the download is pending.
            return FakeResponse{.body = package, .delayMs = 400};
        });
        QTemporaryDir dir;
        Updater updater = updaterFor(server, dir.filePath(u"mirvo"_s), m_key->publicKey());
        const CheckResult checked = QCoro::waitFor(updater.check());
        QVERIFY(checked.update);

        QList<DownloadNotice> notices;
        // A QCoro task starts at once and runs to its first suspension, so the request goes out
        // without the task being awaited here.
        QCoro::Task<QString> download = updater.downloadAndInstall(
            *checked.update, [&notices](const DownloadNotice& n) { notices.append(n); });
        // The first request was the manifest, so a count of two means that the download is under
        // way.
        QTRY_COMPARE(server.requests().size(), 2); // the package is asked for
        QVERIFY(QCoro::waitFor(updater.check()).update);
        QVERIFY(!download.isReady()); // the check ran while the package was on its way
        // The second manifest's bytes must not be reported as package progress, and the delayed
        // package has sent nothing yet.
        QCOMPARE(notices.size(), 0);

        // A task can't be copied, so it is moved into the wait.
        const QString error = QCoro::waitFor(std::move(download));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(int(notices.first().kind), int(DownloadNotice::Kind::Started));
        QCOMPARE(notices.first().length, package.size());
        qint64 received = 0;
        for (const DownloadNotice& notice : notices) {
            if (notice.kind == DownloadNotice::Kind::Chunk)
                received += notice.length;
        }
        QCOMPARE(received, package.size());
        QCOMPARE(int(notices.last().kind), int(DownloadNotice::Kind::Finished));
    }

    // The bridge logs a failed update command; the commands do not log it again.
    void failedUpdateCommandsAreLoggedOnce_data()
    {
        QTest::addColumn<bool>("checkFails");
        QTest::newRow("check") << true;
        QTest::newRow("install") << false;
    }
    void failedUpdateCommandsAreLoggedOnce()
    {
        QFETCH(bool, checkFails);
        // Signs 'n' bytes while the server sends 'm', so an install gets through the download and
        // fails at verification.
        const QByteArray signature = m_key->sign(QByteArray(3000, 'n')).toBase64();
        FakeHttpServer server([&](const FakeRequest& request) {
            if (request.target != "/update.json")
                return FakeResponse{.body = QByteArray(3000, 'm')}; // not what was signed
            if (checkFails)
                return FakeResponse{.status = 404, .body = "gone"};
            return FakeResponse{.body = manifestWith(server.origin() + "/p", signature)};
        });
        QTemporaryDir dir;
        CommandBridge bridge;
        store::EventBus bus;
        addUpdateCommands(bridge,
            std::make_shared<Updater>(settingsFor(server, dir.filePath(u"mirvo"_s), m_key->publicKey())),
            bus);
        // install_update accepts only a version that a check has offered. Without this the command
        // would fail earlier, with nothing downloaded.
        if (!checkFails)
            QVERIFY(QCoro::waitFor(bridge.invoke(u"check_update"_s, Json::object())));

        // Capture starts after the preparing check, so only lines from the failing command are
        // counted.
        const LogCapture log;
        const CommandResult result = checkFails
            ? QCoro::waitFor(bridge.invoke(u"check_update"_s, Json::object()))
            : QCoro::waitFor(bridge.invoke(u"install_update"_s, Json{{"version", "1.2.0"}}));
        QVERIFY(!result);
        const auto lines = log.lines();
        QCOMPARE(lines.size(), 1);
        // The one line must hold the same error text that the caller gets.
        QVERIFY2(lines.first().text.contains(result.error()), qPrintable(lines.first().text));
    }

    void checkFailures()
    {
        FakeHttpServer server([](const FakeRequest&) { return FakeResponse{.status = 404, .body = "gone"}; });
        // The install target can stay empty, as only a check is made.
        Updater updater = updaterFor(server, {}, m_key->publicKey());
        const CheckResult checked = QCoro::waitFor(updater.check());
        // A 404 is an error and not "no update", so the two outcomes stay apart for the caller.
        QVERIFY(!checked.update);
        QVERIFY(!checked.error.isEmpty());
        QCOMPARE(server.requests().value(0).target, QByteArray("/update.json"));
    }

    void commandsPublishProgressAndInstallOnlyWhatWasOffered()
    {
        const QByteArray package(2000, 'n');
        const QByteArray signature = m_key->sign(package).toBase64();
        FakeHttpServer server([&](const FakeRequest& request) {
            if (request.target == "/update.json")
                return FakeResponse{.body = manifestWith(server.origin() + "/p", signature)};
            return FakeResponse{.body = package};
        });
        QTemporaryDir dir;
        const QString target = dir.filePath(u"mirvo"_s);
        CommandBridge bridge;
        store::EventBus bus;
        QSignalSpy events(&bus, &store::EventBus::delivered);
        addUpdateCommands(bridge,
            std::make_shared<Updater>(updaterFor(server, target, m_key->publicKey()).settings()), bus);
        // Runs a command to its end; without arguments it sends an empty JSON object.
        const auto call = [&bridge](const QString& name, Json args = Json::object()) {
            return QCoro::waitFor(bridge.invoke(name, std::move(args)));
        };

        // The server does have 1.2.0, but no check has run yet, so nothing is on offer.
        QCOMPARE(call(u"install_update"_s, Json{{"version", "1.2.0"}}).error(),
            u"version 1.2.0 is not on offer"_s);
        QVERIFY(call(u"check_update"_s).value() == Json({{"version", "1.2.0"}}));
        // After a check only the version it found may be installed, so a caller can't name one of
        // its own.
        QCOMPARE(call(u"install_update"_s, Json{{"version", "9.9.9"}}).error(),
            u"version 9.9.9 is not on offer"_s);
        const CommandResult installed = call(u"install_update"_s, Json{{"version", "1.2.0"}});
        QVERIFY2(installed, qPrintable(installed.error()));
        // Events may be delivered after the command has returned, so the test waits for the finish
        // event before it reads the list.
        QTRY_VERIFY(!events.isEmpty() && events.last().at(1).toMap().value(u"kind"_s) == u"finish"_s);
        QCOMPARE(events.first().at(0).toString(), QString::fromLatin1(updateProgressEvent));
        QCOMPARE(
            events.first().at(1).toMap(), QVariantMap({{u"kind"_s, u"start"_s}, {u"total"_s, qint64(2000)}}));
        // The start event has a total and no length. A missing value converts to 0, so summing
        // over all the events counts just the chunks.
        qint64 received = 0;
        for (const QList<QVariant>& event : events)
            received += event.at(1).toMap().value(u"length"_s).toLongLong();
        QCOMPARE(received, 2000);
        QFile installedFile(target);
        QVERIFY(installedFile.open(QIODevice::ReadOnly));
        QCOMPARE(installedFile.readAll(), package);
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
