/*
 * Runs httpSend against a FakeHttpServer on the loopback address and checks the status and body,
 * the error text of each limit and the release of the reply objects. The get helper blocks until
 * the coroutine has finished, so the tests read as plain sequences. The test functions share one
 * network access manager, and the last of them inspects its children.
 */
#include "fakehttp.h"
#include "platform/http.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using mirvo::platform::HttpLimits;
using mirvo::platform::HttpResponse;
using mirvo::platform::httpSend;
using mirvo::testing::FakeHttpServer;
using mirvo::testing::FakeResponse;

Q_DECLARE_METATYPE(FakeResponse)
Q_DECLARE_METATYPE(HttpLimits)

class TestHttp : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

    HttpResponse get(const FakeHttpServer& server, HttpLimits limits)
    {
        // waitFor runs an event loop until the task ends, so sockets on this thread are still
        // served while the test waits.
        return QCoro::waitFor(httpSend(
            m_network, QNetworkRequest(QUrl::fromEncoded(server.origin() + "/x")), "GET", {}, limits));
    }

private slots:
    void answersStatusAndBody()
    {
        FakeHttpServer server([](const auto&) { return FakeResponse{.status = 200, .body = "hello"}; });
        const HttpResponse response = get(server, {});
        QVERIFY2(response.ok(), qPrintable(response.error));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, QByteArray("hello"));

        // A 404 makes ok() false, yet the status and the body are filled in.
        FakeHttpServer missing([](const auto&) { return FakeResponse{.status = 404, .body = "{\"e\":1}"}; });
        const HttpResponse notFound = get(missing, {});
        QVERIFY(!notFound.ok());
        QCOMPARE(notFound.status, 404);
        QCOMPARE(notFound.body, QByteArray("{\"e\":1}")); // callers may read an error body
    }

    // Each limit ends the request with a text that names it; the default answers the rest.
    void limits_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<HttpLimits>("limits");
        QTest::addColumn<QString>("error");
        const QByteArray big(64 * 1024, 'x');
        // 1000 bytes at 50 ms each would take 50 s. The gaps stay far below the 2 s idle limit, so
        // only the total of 400 ms can end this.
        QTest::newRow("one byte now and then, never done")
            << FakeResponse{.body = QByteArray(1000, 'x'), .trickleMs = 50}
            << HttpLimits{.idle = 2s, .total = 400ms} << u"no complete answer from 127.0.0.1 within 0.4 s"_s;
        // The reverse case: 200 ms of silence run out long before the total of 5 s.
        QTest::newRow("nothing at all")
            << FakeResponse{.stall = true} << HttpLimits{.idle = 200ms, .total = 5s}
            << u"127.0.0.1 sent nothing for 0.2 s"_s;
        QTest::newRow("announced body too large") << FakeResponse{.body = big} << HttpLimits{.maxBody = 1024}
                                                  << u"the answer from 127.0.0.1 is larger than 1024 bytes"_s;
        // With no length given beforehand, the excess shows only as the bytes arrive; the error
        // text must be the same.
        QTest::newRow("unannounced body too large")
            << FakeResponse{.body = big, .hideLength = true} << HttpLimits{.maxBody = 1024}
            << u"the answer from 127.0.0.1 is larger than 1024 bytes"_s;
        // The limit is inclusive: 65536 bytes pass with maxBody at 65536.
        QTest::newRow("body at the limit")
            << FakeResponse{.body = big} << HttpLimits{.maxBody = big.size()} << QString();
    }

    void limits()
    {
        QFETCH(FakeResponse, response);
        QFETCH(HttpLimits, limits);
        QFETCH(QString, error);
        FakeHttpServer server([&](const auto&) { return response; });
        const HttpResponse answer = get(server, limits);
        QCOMPARE(answer.error, error);
        if (error.isEmpty())
            QCOMPARE(answer.body.size(), response.body.size());
    }

    void repliesAreFreedAfterwards()
    {
        FakeHttpServer server([](const auto&) { return FakeResponse{.body = "x", .trickleMs = 30}; });
        // A total of 10 ms is shorter than one 30 ms trickle step, so these requests end early;
        // abandoned replies must be freed too.
        for (int i = 0; i < 3; ++i)
            get(server, {.total = 10ms});
        // Polls with the event loop running, because a reply released with deleteLater goes only
        // when control returns to the loop.
        QTRY_COMPARE(m_network.findChildren<QNetworkReply*>().size(), 0);
    }
};

QTEST_MAIN(TestHttp)
#include "tst_http.moc"
