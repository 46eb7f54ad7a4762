/*
 * Checks the speaking of words at two levels. The speak_word command runs through a CommandBridge
 * against a FakeHttpServer, which shows the request it sends and how bodies and failures come
 * back. PronunciationPlayer is then built from a command invoker, a stored voice setting and a
 * FakeVoice. That voice writes its calls into an event list, and this list, the server's requests
 * and current() tell which voice was used and in what order. Where timing matters, the invoker is
 * a coroutine with a fixed delay in place of the real command.
 */
#include "commands/speakword.h"
#include "fakehttp.h"
#include "store/pronunciation.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::host;
using mirvo::testing::FakeHttpServer;
using mirvo::testing::FakeRequest;
using mirvo::testing::FakeResponse;

namespace {

// Stands in for the system voice: records what it is asked, in order.
struct FakeVoice : store::SystemVoice
{
    // Keeps a reference, so the list must outlive the voice. The tests declare the list before the
    // player that owns the voice, and so it is destroyed later.
    explicit FakeVoice(QStringList& events)
        : events(events)
    { }
    void say(const QString& word) override { events.append(u"say "_s + word); }
    void stop() override { events.append(u"stop"_s); }
    QStringList& events;
};

// The value is a parameter and therefore lives in the coroutine's own frame. The task does not
// depend on the lambda in player that started it, as a coroutine lambda reading its captures
// would.
QCoro::Task<QString> storedVoice(QString value)
{
    co_return value;
}

} // namespace

class TestSpeakWord : public QObject
{
    Q_OBJECT

    CommandResult speak(FakeHttpServer& server, const QString& word, int idleMs = 5000)
    {
        // The bridge is local, which is fine because waitFor returns only after the command has
        // finished with it.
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
        // Encoding works on the UTF-8 bytes, not on characters: ï is the two bytes C3 AF.
        QTest::newRow("two-byte letter") << u"naïve"_s << QByteArray("na%C3%AFve");
        // A bare plus in a query is often read as a blank, so it has to be escaped; a blank in
        // turn becomes %20 and not a plus.
        QTest::newRow("plus") << u"C++"_s << QByteArray("C%2B%2B");
        // Letters, digits and the four marks - . _ ~ are the unreserved characters of a URL and
        // stay as they are.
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
        // Compared in encoded form, so that a percent sign encoded twice or an escape undone by
        // QUrl would show.
        QCOMPARE(speechUrl(QUrl(u"https://tts.example"_s), word).toEncoded(),
            "https://tts.example/translate_tts?ie=UTF-8&client=tw-ob&tl=en&q=" + encoded);
    }

    void downloadsTheBodyAsBase64()
    {
        // 5120 is 3 * 1706 + 2, so base64 needs 1707 groups of four characters: 6828 in all. The
        // two bytes left over give exactly one padding sign.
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
        // The Location is relative and has to be resolved against the first address. The same
        // server then gets a second request, and only that one is answered with audio.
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
        // The status is 200, so this failure has to come from the idle limit.
        QTest::newRow("stalled endpoint") << 200 << true;
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(bool, stall);
        FakeHttpServer server([&](const FakeRequest&) { return FakeResponse{status, "nope", {}, stall}; });
        // An idle limit of 300 ms instead of the default 5000 keeps the stalled row short.
        const CommandResult result = speak(server, u"word"_s, 300);
        QVERIFY(!result);
        QVERIFY(!result.error().isEmpty());
    }

    void unreachableHost()
    {
        CommandBridge bridge;
        // Port 1 on the loopback address, where no server is expected to listen.
        addSpeakCommand(bridge, m_network, {QUrl(u"http://127.0.0.1:1"_s)});
        const CommandResult result = QCoro::waitFor(bridge.invoke(u"speak_word"_s, {{"word", "x"}}));
        QVERIFY(!result);
        QVERIFY(!result.error().isEmpty());
    }

    // speak_word as the host runs it, against a loopback server.
    CommandInvoker speakCommand(CommandBridge& bridge, const QUrl& origin)
    {
        addSpeakCommand(bridge, m_network, {origin, {.idle = std::chrono::milliseconds(300)}});
        // The invoker holds the bridge by reference, so the bridge must outlive the player that is
        // given it; the tests declare the bridge first.
        return [&bridge](QString name, Json args) { return bridge.invoke(std::move(name), std::move(args)); };
    }

    std::unique_ptr<store::PronunciationPlayer> player(
        CommandInvoker invoke, const QString& stored, QStringList& events)
    {
        // The stored setting is copied into the lambda, whereas the voice writes into the caller's
        // list.
        return std::make_unique<store::PronunciationPlayer>(
            std::move(invoke), [stored] { return storedVoice(stored); }, std::make_unique<FakeVoice>(events));
    }

    void englishLocale_data()
    {
        QTest::addColumn<QList<QLocale>>("locales");
        QTest::addColumn<qsizetype>("chosen");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QLocale de(QLocale::German, QLocale::Germany);
        // US English wins although British English comes earlier in the list, so the search cannot
        // stop at the first English locale.
        QTest::newRow("US English first") << QList{de, gb, us} << qsizetype(2);
        QTest::newRow("then any English") << QList{de, gb} << qsizetype(1);
        // -1 means that no locale in the list is English.
        QTest::newRow("no English") << QList{de, QLocale(QLocale::French)} << qsizetype(-1);
        QTest::newRow("no locales") << QList<QLocale>() << qsizetype(-1);
    }

    void englishLocale()
    {
        QFETCH(QList<QLocale>, locales);
        QFETCH(qsizetype, chosen);
        QCOMPARE(store::englishLocaleIndex(locales), chosen);
    }

    // Kept first among the failures: the reason is logged for the first one of the run only.
    void fallbackReasonIsLoggedOncePerRun()
    {
        QStringList events;
        auto speech = player(
            [](QString, Json) -> QCoro::Task<CommandResult> {
                co_return std::unexpected(u"Host not found"_s);
            },
            u"online"_s, events);
        // ignoreMessage also makes the test fail if this exact warning does not appear.
        QTest::ignoreMessage(
            QtWarningMsg, "[speak] TTS failed: Host not found - speaking with the system voice");
        QCoro::waitFor(speech->playPronunciationAsync(u"pronunciation"_s));
        // From here on such a warning fails the test, so the second word must fall back in
        // silence.
        QTest::failOnWarning(QRegularExpression(u"TTS failed"_s));
        QCoro::waitFor(speech->playPronunciationAsync(u"again"_s));
        // Each word brings two stops, one when it begins and one more before the system voice
        // takes over. With the system voice chosen from the start there is only one, as
        // aNewerWordCancelsAnOlderOne shows.
        QCOMPARE(events,
            QStringList(
                {u"stop"_s, u"stop"_s, u"say pronunciation"_s, u"stop"_s, u"stop"_s, u"say again"_s}));
        QVERIFY(!speech->current());
    }

    // Any failure of the online voice speaks the same word with the system voice at once.
    void onlineFailureSpeaksWithTheSystemVoice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("refused by a proxy") << 403 << QByteArray() << false << true;
        QTest::newRow("server error") << 500 << QByteArray("oops") << false << true;
        QTest::newRow("empty body") << 200 << QByteArray() << false << true;
        // The request itself succeeds in this row and the one above; what makes the word fall back
        // is a body that cannot be played.
        QTest::newRow("a page, not audio") << 200 << QByteArray("<html>sign in</html>") << false << true;
        QTest::newRow("time-out") << 200 << QByteArray() << true << true;
        QTest::newRow("nothing listening") << 0 << QByteArray() << false << false;
    }

    void onlineFailureSpeaksWithTheSystemVoice()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(bool, reachable);
        FakeHttpServer server([&](const FakeRequest&) { return FakeResponse{status, body, {}, stall}; });
        CommandBridge bridge;
        // The server exists in the unreachable case too but is not addressed, which is why its
        // request count is expected to be 0.
        const QUrl origin = reachable ? QUrl::fromEncoded(server.origin()) : QUrl(u"http://127.0.0.1:1"_s);
        QStringList events;
        auto speech = player(speakCommand(bridge, origin), u"online"_s, events);
        QCoro::waitFor(speech->playPronunciationAsync(u"ice cream"_s));
        // Waits, because a body that is not audio may be noticed only when the player tries to
        // decode it, after the task has ended.
        QTRY_VERIFY_WITH_TIMEOUT(events.contains(u"say ice cream"_s), 5000);
        // However the failure is reported, the word may be spoken only once.
        QCOMPARE(events.count(u"say ice cream"_s), 1);
        QCOMPARE(server.requests().size(), reachable ? 1 : 0);
        QVERIFY(!speech->current());
    }

    // An online answer slower than the budget: the system voice speaks, the late audio is dropped.
    void aSlowAnswerIsNotWaitedFor()
    {
        QStringList events;
        auto speech = player(
            [](QString, Json) -> QCoro::Task<CommandResult> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(400));
                co_return Json(QByteArray("late").toBase64().toStdString());
            },
            u"online"_s, events);
        // The budget of 50 ms is far below the 400 ms the answer takes, so it runs out first. It
        // has to be set before the word is started.
        speech->setOnlineBudget(std::chrono::milliseconds(50));
        QElapsedTimer clock;
        clock.start();
        auto speaking = speech->playPronunciationAsync(u"word"_s);
        QTRY_VERIFY_WITH_TIMEOUT(events.contains(u"say word"_s), 2000);
        // Less than 400 ms shows that the voice spoke before the answer could arrive.
        QVERIFY(clock.elapsed() < 400);
        // The task is run to its end before checking that no audio was kept and that the word was
        // not said again.
        QCoro::waitFor(std::move(speaking));
        QVERIFY(!speech->current());
        QCOMPARE(events.count(u"say word"_s), 1);
    }

    // "system": the word is spoken here and no request leaves the machine.
    void systemVoiceMakesNoRequest_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("online");
        // Only the exact value "system" keeps the word on this machine. No stored value, or
        // "System" with a capital, counts as online.
        QTest::newRow("system") << u"system"_s << false;
        QTest::newRow("online") << u"online"_s << true;
        QTest::newRow("no row") << QString() << true;
        QTest::newRow("unknown value") << u"System"_s << true;
    }

    void systemVoiceMakesNoRequest()
    {
        QFETCH(QString, stored);
        QFETCH(bool, online);
        FakeHttpServer server([](const FakeRequest&) { return FakeResponse{200, "ID3-audio"}; });
        CommandBridge bridge;
        QStringList events;
        auto speech = player(speakCommand(bridge, QUrl::fromEncoded(server.origin())), stored, events);
        QCoro::waitFor(speech->playPronunciationAsync(u"word"_s));
        // Three signs have to agree: a request was made, the system voice kept silent and an
        // online player is current, or the opposite of each.
        QCOMPARE(server.requests().size(), online ? 1 : 0);
        QCOMPARE(events.contains(u"say word"_s), !online);
        QCOMPARE(bool(speech->current()), online);
    }

    // One word at a time: a new word stops the voice before it speaks, and the failure of an
    // earlier word's request speaks nothing.
    void aNewerWordCancelsAnOlderOne()
    {
        QStringList events;
        // An empty invoker is enough, because the system setting does not use it.
        auto system = player({}, u"system"_s, events);
        QCoro::waitFor(system->playPronunciationAsync(u"first"_s));
        QCoro::waitFor(system->playPronunciationAsync(u"second"_s));
        QCOMPARE(events, QStringList({u"stop"_s, u"say first"_s, u"stop"_s, u"say second"_s}));

        events.clear();
        auto online = player(
            [](QString, Json args) -> QCoro::Task<CommandResult> {
                const std::string word = args.at("word").get<std::string>();
                // The first word fails after 200 ms and the second after 10 ms, so the older
                // failure arrives when the newer word has already been handled.
                co_await QCoro::sleepFor(std::chrono::milliseconds(word == "first" ? 200 : 10));
                co_return std::unexpected(u"refused"_s);
            },
            u"online"_s, events);
        // QCoro tasks start running when called, not when awaited, so both requests are under way
        // before either is waited for.
        auto first = online->playPronunciationAsync(u"first"_s);
        auto second = online->playPronunciationAsync(u"second"_s);
        QCoro::waitFor(std::move(second));
        // The first task is waited for as well; otherwise its late failure would come after the
        // checks and go unnoticed.
        QCoro::waitFor(std::move(first));
        QVERIFY(!events.contains(u"say first"_s));
        QCOMPARE(events.count(u"say second"_s), 1);
    }

    // The first word's audio arrives after the second word was asked for: it is dropped.
    void audioOfAnEarlierWordIsDropped()
    {
        QStringList events;
        auto speech = player(
            [](QString, Json args) -> QCoro::Task<CommandResult> {
                const std::string word = args.at("word").get<std::string>();
                co_await QCoro::sleepFor(std::chrono::milliseconds(word == "first" ? 200 : 10));
                // The answer is the word itself in base64, so the bytes in the player's buffer
                // tell whose audio it holds.
                co_return Json(QByteArray::fromStdString(word).toBase64().toStdString());
            },
            u"online"_s, events);
        auto first = speech->playPronunciationAsync(u"first"_s);
        auto second = speech->playPronunciationAsync(u"second"_s);
        QCoro::waitFor(std::move(second));
        // Checked while the first request is still on its way: the second word's audio must
        // already be in place.
        QVERIFY(speech->current());
        const auto* audio = qobject_cast<const QBuffer*>(speech->current()->sourceDevice());
        QVERIFY(audio);
        QCOMPARE(audio->data(), QByteArray("second"));
        QCoro::waitFor(std::move(first));
        // "second" is no MP3 either: only its own word may reach the system voice.
        QVERIFY(!events.contains(u"say first"_s));
    }
};

QTEST_MAIN(TestSpeakWord)
#include "tst_speakword.moc"
