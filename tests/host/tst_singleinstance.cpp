/*
 * Checks how an import is handed from a later instance to the one already running. The first tests
 * cover the text form, a single line that importRequestLine writes and parseImportRequest reads
 * back or refuses. The last test puts two SingleInstance objects on one temporary directory: the
 * first claims it and sets a handler, the second sends requests and gets the answers.
 */
#include "app/singleinstance.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo::host;

namespace {

// An import line with its JSON written in single quotes.
QByteArray requestLine(const char* json, bool lineEnd = true)
{
    // Each single quote is replaced, so a value in the JSON cannot contain one itself.
    return "import " + QByteArray(json).replace('\'', '"') + (lineEnd ? "\n" : "");
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void importRequestsRoundTrip()
    {
        // Quotes, a semicolon, a blank and Cyrillic letters: the quotes must be escaped and the
        // rest must come back unchanged.
        const ImportRequest request{u"/home/ана/Words; \"list\".csv"_s, u"Мои слова"_s};
        const QByteArray line = importRequestLine(request);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1); // one line, whatever the names hold
        QCOMPARE(parseImportRequest(line), std::optional(request));
    }

    void badImportRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("not JSON") << QByteArray("import {not json}\n");
        // The JSON is complete here, yet without its line end the request counts as cut off.
        QTest::newRow("no line end") << requestLine("{'file':'/a.csv','library':'x'}", false);
        QTest::newRow("an array") << QByteArray("import [\"/a.csv\",\"x\"]\n");
        QTest::newRow("relative path") << requestLine("{'file':'a.csv','library':'x'}");
        QTest::newRow("empty path") << requestLine("{'file':'','library':'x'}");
        QTest::newRow("control character in the path") << requestLine("{'file':'/a\\n.csv','library':'x'}");
        QTest::newRow("blank library") << requestLine("{'file':'/a.csv','library':'  '}");
        QTest::newRow("control character in the library")
            << requestLine("{'file':'/a.csv','library':'x\\u0001'}");
        QTest::newRow("library not a string") << requestLine("{'file':'/a.csv','library':7}");
        QTest::newRow("missing library") << requestLine("{'file':'/a.csv'}");
        // Unknown fields make the request invalid instead of being ignored.
        QTest::newRow("extra field") << requestLine("{'file':'/a.csv','library':'x','run':'rm'}");
        // 201 characters must be refused. The joined QByteArray is a temporary that lives until
        // the end of the full expression, so its constData stays valid during the call.
        QTest::newRow("library too long")
            << requestLine(("{'file':'/a.csv','library':'" + QByteArray(201, 'x') + "'}").constData());
        QTest::newRow("too long") << requestLine(
            ("{'file':'/" + QByteArray(20000, 'a') + "','library':'x'}").constData());
        // The JSON is valid, so only the verb can be the reason for the refusal.
        QTest::newRow("other verb") << QByteArray("export {\"file\":\"/a.csv\",\"library\":\"x\"}\n");
    }

    void badImportRequestsAreRefused()
    {
        QFETCH(QByteArray, line);
        QCOMPARE(parseImportRequest(line), std::nullopt);
    }

    // Through a real socket: a well-formed request reaches the handler and its answer
    // comes back; a bad one is answered with a refusal and never reaches it.
    void importsAreHandedToTheRunningOne()
    {
        QTemporaryDir dir;
        SingleInstance primary(dir.path());
        // The claim has to come first: the second object finds another instance running only once
        // this one is primary.
        QCOMPARE(primary.claim(), SingleInstance::Claim::Primary);
        QList<ImportRequest> handled;
        // The request is taken by value, so the coroutine holds its own copy.
        primary.setImportHandler([&handled](ImportRequest request) -> QCoro::Task<ImportAnswer> {
            handled.append(request);
            co_return ImportAnswer{0, u"Imported 1 words into "_s + request.library};
        });

        SingleInstance later(dir.path());
        QVERIFY(later.anotherIsRunning());
        const ImportRequest request{dir.filePath(u"list.csv"_s), u"Mine"_s};
        // The request is sent from a pool thread because the primary lives on this one and needs
        // its event loop to read and answer. QTRY_VERIFY keeps that loop running; blocking here
        // instead would hold up the answer.
        auto answer
            = QtConcurrent::run([&] { return later.requestImport(request, std::chrono::seconds(5)); });
        QTRY_VERIFY(answer.isFinished());
        const auto result = answer.result();
        QVERIFY2(result, qPrintable(result ? QString() : result.error()));
        QCOMPARE(result->exitCode, 0);
        QCOMPARE(result->text, u"Imported 1 words into Mine"_s);
        QCOMPARE(handled, QList<ImportRequest>{request});

        auto refused = QtConcurrent::run([&] {
            return later.requestImport({u"relative.csv"_s, u"Mine"_s}, std::chrono::seconds(5));
        });
        QTRY_VERIFY(refused.isFinished());
        // A refusal is an answer too: the result has a value, with exit code 2, and is not an
        // error. The handler's list still holds only the first request.
        QVERIFY(refused.result().has_value());
        QCOMPARE(refused.result()->exitCode, 2);
        QCOMPARE(handled.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
