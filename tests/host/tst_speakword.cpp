#include "commands/speakword.h"
#include "fakehttp.h"
#include "store/pronunciation.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::host;
using mirvo::testing::FakeHttpServer;
using mirvo::testing::FakeRequest;
using mirvo::testing::FakeResponse;

class TestSpeakWord : public QObject
{
    Q_OBJECT

    CommandResult speak(FakeHttpServer& server, const QString& word, int idleMs = 5000)
    {
        CommandBridge bridge;
        addSpeakCommand(bridge, m_network,
            {QUrl::fromEncoded(server.origin()), {.idle = std::chrono::milliseconds(idleMs)}});
        Json args = Json::object();
        args["word"] = word.toStdString();
        return QCoro::waitFor(bridge.invoke(u"speak_word"_s, args));
    }

    QNetworkAccessManager m_network;

private slots:
    void percentEncoding_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("blank") << u"ice cream"_s << QByteArray("ice%20cream");
        QTest::newRow("hyphen kept") << u"well-being"_s << QByteArray("well-being");
        QTest::newRow("two-byte letter") << u"naïve"_s << QByteArray("na%C3%AFve");
        QTest::newRow("plus") << u"C++"_s << QByteArray("C%2B%2B");
        QTest::newRow("unreserved kept") << u"a.b_c~d-E9"_s << QByteArray("a.b_c~d-E9");
        QTest::newRow("query characters")
            << u"what's & why?/#="_s << QByteArray("what%27s%20%26%20why%3F%2F%23%3D");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void percentEncoding()
    {
        QFETCH(QString, word);
        QFETCH(QByteArray, encoded);
        QCOMPARE(percentEncodeWord(word), encoded);
        QCOMPARE(speechUrl(QUrl(u"https://tts.example"_s), word).toEncoded(),
            "https://tts.example/translate_tts?ie=UTF-8&client=tw-ob&tl=en&q=" + encoded);
    }

    void downloadsTheBodyAsBase64()
    {
        const QByteArray mp3 = QByteArray(5120, '\x7f');
        FakeHttpServer server([&](const FakeRequest&) { return FakeResponse{200, mp3}; });
        const CommandResult result = speak(server, u"ice cream"_s);
        QVERIFY2(result, qPrintable(result.error()));
        const QString base64 = QString::fromStdString(result.value().get<std::string>());
        QCOMPARE(base64.size(), 6828);
        QVERIFY(base64.endsWith(u'=') && !base64.endsWith(u"=="_s));
        QCOMPARE(QByteArray::fromBase64(base64.toLatin1()), mp3);

        const FakeRequest& request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/translate_tts?ie=UTF-8&client=tw-ob&tl=en&q=ice%20cream"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/5.0"));
        QCOMPARE(request.header("Accept"), QByteArray("*/*"));
    }

    void followsRedirects()
    {
        FakeHttpServer server([](const FakeRequest& request) {
            if (request.target.startsWith("/translate_tts"))
                return FakeResponse{302, {}, {{"Location", "/audio/final.mp3"}}};
            return FakeResponse{200, "ID3-audio"};
        });
        const CommandResult result = speak(server, u"word"_s);
        QVERIFY2(result, qPrintable(result.error()));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(result.value().get<std::string>())),
            QByteArray("ID3-audio"));
        QCOMPARE(server.requests().size(), 2);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stall");
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("stalled endpoint") << 200 << true;
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(bool, stall);
        FakeHttpServer server([&](const FakeRequest&) { return FakeResponse{status, "nope", {}, stall}; });
        const CommandResult result = speak(server, u"word"_s, 300);
        QVERIFY(!result);
        QVERIFY(!result.error().isEmpty());
    }

    void unreachableHost()
    {
        CommandBridge bridge;
        addSpeakCommand(bridge, m_network, {QUrl(u"http://127.0.0.1:1"_s)});
        const CommandResult result = QCoro::waitFor(bridge.invoke(u"speak_word"_s, {{"word", "x"}}));
        QVERIFY(!result);
        QVERIFY(!result.error().isEmpty());
    }

    void playbackFailureIsOnlyLogged()
    {
        store::PronunciationPlayer player([](QString, Json) -> QCoro::Task<CommandResult> {
            co_return std::unexpected(u"Host not found"_s);
        });
        QTest::ignoreMessage(QtWarningMsg, "[speak] TTS failed: Host not found");
        QCoro::waitFor(player.playPronunciationAsync(u"pronunciation"_s));
        QVERIFY(!player.current());
    }

    // The first word's audio arrives after the second word was asked for: it is dropped.
    void audioOfAnEarlierWordIsDropped()
    {
        store::PronunciationPlayer player([](QString, Json args) -> QCoro::Task<CommandResult> {
            const std::string word = args.at("word").get<std::string>();
            co_await QCoro::sleepFor(std::chrono::milliseconds(word == "first" ? 200 : 10));
            co_return Json(QByteArray::fromStdString(word).toBase64().toStdString());
        });
        auto first = player.playPronunciationAsync(u"first"_s);
        auto second = player.playPronunciationAsync(u"second"_s);
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        QVERIFY(player.current());
        const auto* audio = qobject_cast<const QBuffer*>(player.current()->sourceDevice());
        QVERIFY(audio);
        QCOMPARE(audio->data(), QByteArray("second"));
    }
};

QTEST_MAIN(TestSpeakWord)
#include "tst_speakword.moc"
