/*
 * Tests the translation client, and the word form on top of it, against local fake HTTP services
 * and a real store file. The client tests go through fetch() and compare the recorded requests and
 * the outcome of canned replies. The form tests type into the WordEntry of a Form, wait for its
 * delayed request to be answered, and check fields, pending flags, messages and the stored row.
 * Form prepares the store, the library and the settings before it hands them to the entry. Its
 * replies are looked up by request text, so a test can delay or fail one text while others get the
 * default answer.
 */
#include "fakehttp.h"
#include "main/wordentry/translationservice.h"
#include "main/wordentry/wordentry.h"
#include "storetesting.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::testing::failureOf;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

// A canned reply, and a request as the fake service recorded it.
using Canned = mirvo::testing::FakeResponse;
using Recorded = mirvo::testing::FakeRequest;
using FakeService = mirvo::testing::FakeHttpServer;

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An OpenRouter answer whose message says `content`.
QByteArray chatAnswer(const QString& content)
{
    // The content is a plain string, so JSON inside it is escaped here and has to be parsed a
    // second time by the client.
    return json({{u"choices"_s,
        QJsonArray{QJsonObject{
            {u"message"_s, QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, content}}}}}}});
}

// The whole expected prompt. It is compared exactly, alone in prompts() and as the system message
// in requests(), so a change of a single space in the wording fails both.
const QString toUkrainian
    = u"You are a translator. For the given English word or phrase, provide: 1) Ukrainian translation, 2) "
      u"IPA "
      u"transcription of the ENGLISH word. Reply in exactly this JSON format: "
      u"{\"translation\":\"...\",\"transcription\":\"...\"}. No extra text. The transcription must be the "
      u"English "
      u"pronunciation in IPA notation wrapped in square brackets, e.g. for \"car\" → [kɑːr]."_s;
// Into English the transcription belongs to the translation, since the typed word is not English.
// This prompt also ends without the example.
const QString fromGerman
    = u"You are a translator. For the given German word or phrase, provide: 1) English translation, 2) IPA "
      u"transcription of the ENGLISH translation. Reply in exactly this JSON format: "
      u"{\"translation\":\"...\",\"transcription\":\"...\"}. No extra text. The transcription must be the "
      u"English "
      u"pronunciation in IPA notation wrapped in square brackets."_s;

} // namespace

// Makes the reply usable as a column of the data tables and in QFETCH. The macro has to stand at
// global scope, so it follows the anonymous namespace.
Q_DECLARE_METATYPE(Canned)

class TestWordEntry : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;

    // What a translation gave, or the failure's text.
    struct Answer
    {
        // Expected to stay empty after a failure; the reply tables check it together with the
        // error.
        TranslationResult result;
        QString error;
    };

    // Runs one translation to its end, with an event loop turning meanwhile, and returns success
    // or failure as a plain value that can be compared. An empty token or key means that it is not
    // set.
    Answer fetch(const FakeService& account, const FakeService& openRouter, const QString& token,
        const QString& key, const QString& direction, const QString& text = u"cat"_s)
    {
        auto outcome = QCoro::waitFor(testing::settle(fetchTranslation(
            m_network, {account.url(), openRouter.url()}, token, key, text, direction, translationLimits)));
        // No error becomes an empty string, so the tests read an empty error as success.
        return {outcome.value, outcome.error.value_or(QString())};
    }

    // The form on a real store file, with a library of its own and both services faked.
    // The account service answers "<direction>:<text>" with "[<text>]".
    struct Form
    {
        // First member, so the directory exists before the store opens a file in it and is removed
        // after the store is gone.
        QTemporaryDir dir;
        StoreFixture store{dir.path()};
        store::SettingsStore settings{*store.page};
        qint64 library = 0;
        std::unique_ptr<store::WordStore> words;
        QHash<QString, Canned> replies; // other answers, by request text
        // The handler reads replies through this, so replies is declared above it and a Form must
        // not move. Tests may add replies at any time before the request arrives.
        FakeService account{[this](const Recorded& request) {
            const QJsonObject asked = request.json();
            const QString text = asked.value(u"text"_s).toString();
            Canned reply = replies.value(text);
            // An empty body with status 200 means that the test did not choose an answer.
            // Canned{.delayMs = 200} therefore keeps its delay and gets the default body, while
            // Canned{.status = 500} goes out as it is, with no body.
            if (reply.body.isEmpty() && reply.status == 200) {
                reply.body = json({{u"ok"_s, true},
                    {u"translation"_s, asked.value(u"direction"_s).toString() + u':' + text},
                    {u"transcription"_s, u'[' + text + u']'}});
            }
            return reply;
        }};
        // The form tests just count the requests made here, so the answer carries no translation.
        FakeService openRouter{[](const Recorded&) { return Canned{.body = chatAnswer(u"{}"_s)}; }};
        QNetworkAccessManager network;
        // The last member, so it is destroyed first, before the services, the network manager, the
        // settings and the word store it was given.
        WordEntry entry;

        // Signed in by default; an empty token gives a form with neither token nor key.
        explicit Form(const QString& token = u"token-1"_s)
        {
            store.open();
            // The new library's id limits the later queries on words to rows added through this
            // form.
            library = wait(store.db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ('mine', 1)"_s))
                          .lastInsertId;
            words = std::make_unique<store::WordStore>(*store.page, library);
            // With German as the target, typed English goes out as "en-de" and a typed translation
            // as "de-en".
            wait(settings.setSettingAsync(u"target_language"_s, u"de"_s));
            if (!token.isEmpty())
                wait(settings.setSettingAsync(u"auth_token"_s, token));
            entry.setServices({account.url(), openRouter.url()});
            entry.setNetwork(&network);
            entry.setSettings(&settings);
            entry.setWords(words.get());
        }

        // What the account service was asked, in order of arrival, one "<direction> <text>" per
        // request, such as "en-de cat".
        [[nodiscard]] QStringList asked() const
        {
            QStringList texts;
            for (const Recorded& request : account.requests())
                texts.append(request.json().value(u"direction"_s).toString() + u' '
                    + request.json().value(u"text"_s).toString());
            return texts;
        }
    };

private slots:
    void prompts_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("into Ukrainian") << u"en-ua"_s << toUkrainian;
        QTest::newRow("from German") << u"de-en"_s << fromGerman;
        // An empty direction is treated as English into Russian. The copy is needed because
        // replace() changes the string in place and the expected prompt is const.
        QTest::newRow("no direction")
            << QString() << QString(toUkrainian).replace(u"Ukrainian"_s, u"Russian"_s);
        // A code without a known language name goes into the prompt unchanged, as "given xx word".
        QTest::newRow("unknown code kept")
            << u"xx-en"_s << QString(fromGerman).replace(u"given German"_s, u"given xx"_s);
    }

    void prompts()
    {
        QFETCH(QString, direction);
        QFETCH(QString, prompt);
        QCOMPARE(translationPrompt(direction), prompt);
    }

    // The account when signed in, else OpenRouter with the key; each asked as it expects.
    void requests_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("service"); // empty: none asked
        // Both are set, and the key must have no effect on the choice.
        QTest::newRow("token wins over key") << u"tok"_s << u"sk-or-1"_s << u"en-ua"_s << u"account"_s;
        QTest::newRow("account, into English") << u"tok"_s << QString() << u"de-en"_s << u"account"_s;
        QTest::newRow("key, into Ukrainian") << QString() << u"sk-or-1"_s << u"en-ua"_s << u"openrouter"_s;
        QTest::newRow("key, into English") << QString() << u"sk-or-1"_s << u"de-en"_s << u"openrouter"_s;
        QTest::newRow("neither") << QString() << QString() << u"en-ua"_s << QString();
    }

    void requests()
    {
        QFETCH(QString, token);
        QFETCH(QString, key);
        QFETCH(QString, direction);
        QFETCH(QString, service);
        // Both services give the same translation in their own shape: the account at the top level
        // of the body, OpenRouter as JSON text inside the message.
        FakeService account([](const Recorded&) {
            return Canned{.body = R"({"ok":true,"translation":"кіт","transcription":"[kæt]"})"};
        });
        FakeService openRouter([](const Recorded&) {
            return Canned{.body = chatAnswer(uR"({"translation":"кіт","transcription":"[kæt]"})"_s)};
        });
        const Answer answer = fetch(account, openRouter, token, key, direction, u"cat"_s);

        if (service.isEmpty()) {
            // With neither token nor key the call has to fail before it sends anything.
            QCOMPARE(answer.error, u"no-key"_s);
            QVERIFY(account.requests().isEmpty() && openRouter.requests().isEmpty());
            return;
        }
        QCOMPARE(answer.error, QString());
        QCOMPARE(answer.result.translation, u"кіт"_s);
        QCOMPARE(answer.result.transcription, u"[kæt]"_s);
        const bool viaAccount = service == u"account";
        const FakeService& asked = viaAccount ? account : openRouter;
        // The service not chosen must not be contacted at all, not even as a second attempt.
        QCOMPARE((viaAccount ? openRouter : account).requests().size(), 0);
        QCOMPARE(asked.requests().size(), 1);
        const Recorded& request = asked.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        // The same header form serves both, with the account token in one case and the key in the
        // other, for example "Bearer tok".
        QCOMPARE(request.header("authorization"), "Bearer " + (viaAccount ? token : key).toUtf8());
        const QJsonObject body = request.json();
        if (viaAccount) {
            QCOMPARE(request.target, QByteArray("/api/translate"));
            // The account gets the text and the direction and builds no prompt from here; an
            // additional member in the body would fail the comparison.
            QCOMPARE(body, (QJsonObject{{u"text"_s, u"cat"_s}, {u"direction"_s, direction}}));
            return;
        }
        QCOMPARE(request.target, QByteArray("/api/v1/chat/completions"));
        // The order of object members does not matter to the comparison, but that of the messages
        // array does: the system prompt comes before the user's text.
        const QJsonObject expected{
            {u"model"_s, u"openai/gpt-4o"_s},
            {u"messages"_s,
                QJsonArray{QJsonObject{{u"role"_s, u"system"_s},
                               {u"content"_s, direction == u"en-ua" ? toUkrainian : fromGerman}},
                    QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"cat"_s}}}},
            {u"max_tokens"_s, 150},
            {u"temperature"_s, 0.1},
        };
        QCOMPARE(body, expected);
    }

    void accountReplies_data()
    {
        QTest::addColumn<Canned>("reply");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("transcription");
        QTest::addColumn<QString>("error"); // "*": any text
        QTest::newRow("complete") << Canned{.body
            = R"({"ok":true,"translation":"Katze","transcription":"[kæt]"})"}
                                  << u"Katze"_s << u"[kæt]"_s << QString();
        // "ok" alone is a success; missing members come out as empty strings, not as an error.
        QTest::newRow("members missing")
            << Canned{.body = R"({"ok":true})"} << QString() << QString() << QString();
        // The service's own reason is passed on, and the translation that came with the refusal is
        // ignored.
        QTest::newRow("refused with a reason")
            << Canned{.body = R"({"ok":false,"error":"Daily limit reached","translation":"x"})"} << QString()
            << QString() << u"Daily limit reached"_s;
        // An empty reason would leave the user without a message, so a fixed text takes its place.
        QTest::newRow("refused without a reason") << Canned{.body = R"({"ok":false,"error":""})"} << QString()
                                                  << QString() << u"Translation failed"_s;
        // A missing "ok" counts as false, even with a translation present.
        QTest::newRow("no ok member") << Canned{.body = R"({"translation":"Katze"})"} << QString()
                                      << QString() << u"Translation failed"_s;
        // The status is judged before the body is believed: 401 fails although the body says "ok".
        QTest::newRow("status before body")
            << Canned{.status = 401, .body = R"({"ok":true,"translation":"Katze"})"} << QString() << QString()
            << u"API error: 401"_s;
        QTest::newRow("server error")
            << Canned{.status = 502, .body = "Bad gateway"} << QString() << QString() << u"API error: 502"_s;
        QTest::newRow("not JSON") << Canned{.body = "<html>"} << QString() << QString() << u"*"_s;
        // Valid JSON, but an array has no members to read, so it fails just as unreadable text
        // does.
        QTest::newRow("not an object") << Canned{.body = "[1]"} << QString() << QString() << u"*"_s;
    }

    void accountReplies()
    {
        QFETCH(Canned, reply);
        QFETCH(QString, translation);
        QFETCH(QString, transcription);
        QFETCH(QString, error);
        FakeService account([&](const Recorded&) { return reply; });
        // One fake stands in for both addresses; the token without a key sends the request down
        // the account path. The handler refers to the local reply, which lives until the fetch has
        // ended.
        const Answer answer = fetch(account, account, u"tok"_s, {}, u"en-de"_s);
        // The star asks for some error text without fixing its wording.
        if (error == u"*")
            QVERIFY(!answer.error.isEmpty());
        else
            QCOMPARE(answer.error, error);
        QCOMPARE(answer.result.translation, translation);
        QCOMPARE(answer.result.transcription, transcription);
    }

    void openRouterReplies_data()
    {
        QTest::addColumn<Canned>("reply");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("transcription");
        QTest::addColumn<QString>("error"); // "*": any text
        // Blanks and a line break around the JSON must not stop it from being recognised.
        QTest::newRow("JSON content") << Canned{
            .body = chatAnswer(uR"( {"translation":"Katze","transcription":"[kæt]"}
)"_s)} << u"Katze"_s << u"[kæt]"_s << QString();
        // A model may ignore the requested format. Content that is not JSON is then the
        // translation itself, without a transcription.
        QTest::newRow("plain text, trimmed")
            << Canned{.body = chatAnswer(u"  Katze [kæt]\n"_s)} << u"Katze [kæt]"_s << QString() << QString();
        // The two members are handled apart: the empty translation falls back to the raw content,
        // while the transcription is still taken from the JSON.
        QTest::newRow("empty translation: the whole text")
            << Canned{.body = chatAnswer(uR"({"translation":"","transcription":"[kæt]"})"_s)}
            << uR"({"translation":"","transcription":"[kæt]"})"_s << u"[kæt]"_s << QString();
        QTest::newRow("no transcription") << Canned{.body = chatAnswer(uR"({"translation":"Katze"})"_s)}
                                          << u"Katze"_s << QString() << QString();
        // A quoted string parses as JSON but is no object, so the raw content is used and keeps
        // its quotes.
        QTest::newRow("JSON but not an object")
            << Canned{.body = chatAnswer(u"\"Katze\""_s)} << u"\"Katze\""_s << QString() << QString();
        // Here the error carries the status and the body, unlike the account's, which gives the
        // status alone.
        QTest::newRow("refused") << Canned{.status = 402, .body = R"({"error":"Insufficient credits"})"}
                                 << QString() << QString()
                                 << uR"(OpenRouter API error: 402 {"error":"Insufficient credits"})"_s;
        // From this row on the envelope around the message is broken. There is no content to fall
        // back on, so these are errors and not plain-text translations.
        QTest::newRow("no choices") << Canned{.body = R"({"id":"x"})"} << QString() << QString() << u"*"_s;
        QTest::newRow("empty choices")
            << Canned{.body = R"({"choices":[]})"} << QString() << QString() << u"*"_s;
        QTest::newRow("no content") << Canned{.body = R"({"choices":[{"message":{"role":"assistant"}}]})"}
                                    << QString() << QString() << u"*"_s;
        QTest::newRow("not JSON") << Canned{.body = "upstream timeout"} << QString() << QString() << u"*"_s;
    }

    void openRouterReplies()
    {
        QFETCH(Canned, reply);
        QFETCH(QString, translation);
        QFETCH(QString, transcription);
        QFETCH(QString, error);
        FakeService openRouter([&](const Recorded&) { return reply; });
        // An empty token with a key set selects the OpenRouter path.
        const Answer answer = fetch(openRouter, openRouter, {}, u"sk-or-1"_s, u"en-de"_s);
        if (error == u"*")
            QVERIFY(!answer.error.isEmpty());
        else
            QCOMPARE(answer.error, error);
        QCOMPARE(answer.result.translation, translation);
        QCOMPARE(answer.result.transcription, transcription);
    }

    // Nothing listening: the client's own text, not a status.
    void noAnswerGivesTheClientsText()
    {
        QUrl closed;
        {
            // Port 0 lets the system pick a free port. The server closes at the end of this block,
            // which leaves an address on which nothing listens.
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            closed = QUrl(u"http://127.0.0.1:%1"_s.arg(server.serverPort()));
        }
        // Token alone, then key alone, so that both request paths meet the refused connection.
        for (const auto& [token, key] : {std::pair(u"tok"_s, QString()), std::pair(QString(), u"key"_s)}) {
            const QString error = failureOf(fetchTranslation(
                m_network, {closed, closed}, token, key, u"cat"_s, u"en-de"_s, translationLimits));
            QVERIFY2(error.contains(u"refused"_s, Qt::CaseInsensitive), qPrintable(error));
        }
    }

    void labelFollowsTheTargetLanguage()
    {
        Form form;
        QCOMPARE(form.entry.translationLabel(), u"German"_s);
        // Created after the form is set up, so the signal it records comes from the language
        // changes below and not from the constructor.
        QSignalSpy labels(&form.entry, &WordEntry::labelChanged);
        wait(form.settings.setSettingAsync(u"target_language"_s, u"ua"_s));
        QVERIFY(!labels.isEmpty());
        QCOMPARE(form.entry.translationLabel(), u"Ukrainian"_s);
        wait(form.settings.setSettingAsync(u"target_language"_s, u"xx"_s));
        // An unknown code gets a neutral label, whereas the prompt keeps the raw code.
        QCOMPARE(form.entry.translationLabel(), u"Translation"_s);
    }

    // Quick edits send one request, for the last text, once typing has paused.
    void oneRequestAfterAPause()
    {
        Form form;
        WordEntry& entry = form.entry;
        QCOMPARE(entry.transcriptionPlaceholder(), u"IPA"_s);
        qint64 lastEdit = 0;
        for (const QString& text : {u"c"_s, u"ca"_s, u"cat "_s}) {
            // Shorter than the typing pause, so each edit has to start the pause again.
            QTest::qWait(60);
            // Read just before the edit, on the fake service's clock, so that it can be subtracted
            // from the arrival time of the request below.
            lastEdit = form.account.elapsed();
            entry.editEnglish(text);
        }
        // The field keeps the trailing blank as typed; the request further down carries the
        // trimmed "cat".
        QCOMPARE(entry.english(), u"cat "_s);
        // The flag goes up with the edit, while the request is still waiting for the pause to end.
        QVERIFY(entry.translationPending() && !entry.englishPending());
        QCOMPARE(entry.transcriptionPlaceholder(), u"..."_s);
        QTRY_COMPARE(entry.translation(), u"en-de:cat"_s);
        QCOMPARE(entry.transcription(), u"[cat]"_s);
        // Three edits and a single entry: neither "c" nor "ca" was sent.
        QCOMPARE(form.asked(), QStringList{u"en-de cat"_s});
        const qint64 quiet = form.account.requests().first().at - lastEdit; // a coarse timer may be 5% early
        QVERIFY2(quiet >= 280, qPrintable(QString::number(quiet)));
        QVERIFY(!entry.translationPending());
        QCOMPARE(entry.transcriptionPlaceholder(), u"IPA"_s);
        QVERIFY(entry.canAdd());
        QCOMPARE(entry.error(), QString());
    }

    // A typed translation fills English; once English is typed again it is left alone.
    void reverseFillsEnglishOnlyWhenTranslationWasEditedLast()
    {
        Form form;
        WordEntry& entry = form.entry;
        entry.editTranslation(u"Katze"_s);
        // Each direction has a flag of its own; typing a translation marks English as awaited.
        QVERIFY(entry.englishPending() && !entry.translationPending());
        QTRY_COMPARE(entry.english(), u"de-en:Katze"_s);
        QCOMPARE(entry.reverseResult(), u"de-en:Katze"_s);
        // The transcription comes with the reverse reply too; the fake builds it from the text it
        // was sent, hence "[Katze]".
        QCOMPARE(entry.transcription(), u"[Katze]"_s);
        QCOMPARE(entry.translation(), u"Katze"_s);
        QVERIFY(!entry.englishPending());

        // English typed while the reverse reply is out; its own reply comes later still.
        form.replies.insert(u"Hund"_s, Canned{.delayMs = 200});
        form.replies.insert(u"dog"_s, Canned{.delayMs = 400});
        entry.editTranslation(u"Hund"_s);
        // Katze was the first request and Hund is the second. It has to be out before English is
        // edited, or there would be no reverse reply on its way to test.
        QTRY_COMPARE(form.account.requests().size(), 2);
        entry.editEnglish(u"dog"_s);
        // The reverse result is still recorded, and the transcription with it, but the English
        // typed since then stays.
        QTRY_COMPARE(entry.reverseResult(), u"de-en:Hund"_s);
        QCOMPARE(entry.english(), u"dog"_s);
        QCOMPARE(entry.transcription(), u"[Hund]"_s);
        // The reply for "dog" then replaces the typed "Hund", as English was the field edited
        // last.
        QTRY_COMPARE(entry.translation(), u"en-de:dog"_s);
    }

    // A reply for a text its field no longer holds changes nothing.
    void staleRepliesAreDropped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("more typing") << u"typing"_s;
        QTest::newRow("cleared") << u"cleared"_s;
        QTest::newRow("added") << u"added"_s;
    }

    void staleRepliesAreDropped()
    {
        QFETCH(QString, change);
        Form form;
        WordEntry& entry = form.entry;
        QStringList seen; // every translation and pending state shown
        // This handler and the next write to one list, so it also shows the order of text and flag
        // changes. A wrong value shown for a moment would be caught as well.
        connect(&entry, &WordEntry::fieldsChanged, &entry, [&] { seen.append(entry.translation()); });
        connect(&entry, &WordEntry::pendingChanged, &entry,
            [&] { seen.append(entry.translationPending() ? u"pending"_s : u"done"_s); });
        form.replies.insert(u"cat"_s, Canned{.delayMs = 200});
        entry.editEnglish(u"cat"_s);
        // The request must have left before the field changes; otherwise the test would cover a
        // cancelled pause and not a late reply.
        QTRY_COMPARE(form.account.requests().size(), 1);

        if (change == u"typing") {
            entry.editEnglish(u"cats"_s);
            QTRY_COMPARE(entry.translation(), u"en-de:cats"_s);
            QVERIFY(!seen.contains(u"en-de:cat"_s));
            // The dropped reply left the flag to the newer request.
            QCOMPARE(seen.count(u"done"_s), 1);
            // The new text is announced first and the flag drops after it.
            QCOMPARE(seen.mid(seen.size() - 2), (QStringList{u"en-de:cats"_s, u"done"_s}));
            return;
        }
        if (change == u"cleared") {
            // A blank text counts as empty: the flag drops at once, although the request for "cat"
            // is still out.
            entry.editEnglish(u" "_s);
            QVERIFY(!entry.translationPending());
        } else {
            // English and translation are now both filled, so the word can be added. Adding
            // empties the form, and the late reply for "cat" finds its text gone.
            entry.editTranslation(u"Kater"_s);
            DONE(entry.addAsync());
            QCOMPARE(
                form.store.count(u"SELECT count(*) FROM words WHERE library_id = %1"_s.arg(form.library)), 1);
        }
        QTRY_COMPARE(form.account.answered(), 1);
        // The service has answered, but the client may not have handled it yet. Without this wait
        // the checks below could pass before the reply arrives.
        QTest::qWait(100);
        QVERIFY(!seen.contains(u"en-de:cat"_s));
        QCOMPARE(entry.translation(), QString());
        QCOMPARE(entry.transcription(), QString());
        QVERIFY(!entry.translationPending());
    }

    // Without token or key nothing is sent; clearing the field clears the message.
    void noKeyMessage()
    {
        Form form{QString()};
        WordEntry& entry = form.entry;
        for (const bool english : {true, false}) {
            english ? entry.editEnglish(u"cat"_s) : entry.editTranslation(u"Katze"_s);
            // The message appears with the edit itself, without waiting for the pause.
            QCOMPARE(entry.error(), u"Set OpenRouter API key in Settings"_s);
            QVERIFY(!entry.translationPending() && !entry.englishPending());
            // Time for a delayed request to go out, had one been started by mistake.
            QTest::qWait(400);
            QVERIFY(form.account.requests().isEmpty() && form.openRouter.requests().isEmpty());
            // Cleared once with an empty string and once with blanks; both have to remove the
            // message.
            english ? entry.editEnglish(QString()) : entry.editTranslation(u"  "_s);
            QCOMPARE(entry.error(), QString());
        }
        // A key set meanwhile counts at the next edit.
        wait(form.settings.setSettingAsync(u"openrouter_api_key"_s, u"sk-or-1"_s));
        entry.editEnglish(u"cat"_s);
        QCOMPARE(entry.error(), QString());
        QTRY_COMPARE(form.openRouter.requests().size(), 1);
        QTRY_VERIFY(!entry.translationPending());
    }

    void failureShowsAMessageAndEmptiesTheResult()
    {
        Form form;
        WordEntry& entry = form.entry;
        // Starts from a good translation, so that its removal by the failure can be seen.
        entry.editEnglish(u"cat"_s);
        QTRY_COMPARE(entry.translation(), u"en-de:cat"_s);

        form.replies.insert(u"cats"_s, Canned{.status = 500});
        entry.editEnglish(u"cats"_s);
        QTRY_COMPARE(entry.error(), u"Translation failed"_s);
        // The old result belonged to "cat"; left in place it would be shown as the translation of
        // "cats".
        QCOMPARE(entry.translation(), QString());
        QCOMPARE(entry.transcription(), QString());
        QVERIFY(!entry.translationPending());

        form.replies.insert(u"Kater"_s, Canned{.body = R"({"ok":false})"});
        // A reverse translation that works comes first. It clears the old message and leaves a
        // result for the next failure to remove.
        entry.editTranslation(u"Katze"_s);
        QTRY_COMPARE(entry.reverseResult(), u"de-en:Katze"_s);
        QCOMPARE(entry.error(), QString());
        entry.editTranslation(u"Kater"_s);
        QTRY_VERIFY(!entry.englishPending());
        QCOMPARE(entry.error(), u"Translation failed"_s);
        QCOMPARE(entry.reverseResult(), QString());
        // A failed reverse request empties its own result but takes nothing from the fields:
        // English keeps the text of the earlier reply and the translation stays as typed.
        QCOMPARE(entry.english(), u"de-en:Katze"_s);
        QCOMPARE(entry.translation(), u"Kater"_s);

        entry.editEnglish(QString());
        QCOMPARE(entry.error(), QString());
    }

    void stalledServiceTimesOut()
    {
        Form form;
        WordEntry& entry = form.entry;
        // Short limits, so that the timeout can be seen within the 1.5 s allowed below. That time
        // runs from the edit and so includes the typing pause.
        entry.setLimits({.idle = 200ms, .total = 400ms, .maxBody = 1024});
        form.replies.insert(u"cat"_s, Canned{.stall = true});
        QElapsedTimer clock;
        clock.start();
        entry.editEnglish(u"cat"_s);
        QTRY_COMPARE(form.account.requests().size(), 1);
        // The request is out and unanswered, so the flag has to stay up until a limit ends the
        // wait.
        QVERIFY(entry.translationPending());
        QTRY_COMPARE(entry.error(), u"Translation failed"_s);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!entry.translationPending());
        QCOMPARE(entry.translation(), QString());
    }

    // The row as typed and trimmed, an empty transcription as NULL; then a clean form.
    void addStoresTheWord_data()
    {
        QTest::addColumn<QString>("transcription");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("with transcription") << u" [kæt] "_s << QVariant(u"[kæt]"_s);
        // Blanks alone count as no transcription; an empty QVariant is what NULL reads back as.
        QTest::newRow("without") << u"  "_s << QVariant();
    }

    void addStoresTheWord()
    {
        QFETCH(QString, transcription);
        QFETCH(QVariant, stored);
        Form form;
        WordEntry& entry = form.entry;
        const QString rows = u"SELECT count(*) FROM words WHERE library_id = %1"_s.arg(form.library);
        QSignalSpy added(&entry, &WordEntry::added);

        entry.editEnglish(u" cat "_s);
        DONE(entry.addAsync()); // no translation yet: nothing
        QCOMPARE(form.store.count(rows), 0);
        QTRY_COMPARE(entry.translation(), u"en-de:cat"_s);
        // Replaces the fetched translation by hand. This also starts the pause for a reverse
        // request, which adding the word has to cancel.
        entry.editTranslation(u"Katze "_s);
        entry.editTranscription(transcription);
        entry.add();
        // add() does not wait for the insert, so the signal tells when the row is written and the
        // form cleared.
        QTRY_COMPARE(added.count(), 1);
        // The signal carries the trimmed texts, the same as the row.
        QCOMPARE(added.first(), (QVariantList{u"cat"_s, u"Katze"_s}));
        const auto words = wait(form.store.db.select(
            u"SELECT word_en, word_ru, transcription FROM words WHERE library_id = $1"_s, form.library));
        QCOMPARE(words.size(), 1);
        QCOMPARE(words.first()[u"word_en"].toString(), u"cat"_s);
        // The translation goes into word_ru whatever the target language is; here it is German.
        QCOMPARE(words.first()[u"word_ru"].toString(), u"Katze"_s);
        QCOMPARE(words.first()[u"transcription"], stored);

        for (const QString& field :
            {entry.english(), entry.translation(), entry.transcription(), entry.error()})
            QCOMPARE(field, QString());
        QVERIFY(!entry.translationPending() && !entry.englishPending() && !entry.canAdd());
        QTest::qWait(400); // the reverse pause was cut short: nothing else is sent
        // The one request is the first, for "cat"; "Katze" was not sent.
        QCOMPARE(form.account.requests().size(), 1);
    }

    void failedAddKeepsTheFields()
    {
        Form form;
        WordEntry& entry = form.entry;
        // The trigger makes the real insert fail with a known text, which can then be followed up
        // to the caller of addAsync().
        wait(form.store.db.execute(
            u"CREATE TRIGGER refuse BEFORE INSERT ON words BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s));
        QSignalSpy added(&entry, &WordEntry::added);
        entry.editEnglish(u"cat"_s);
        QTRY_COMPARE(entry.translation(), u"en-de:cat"_s);
        QVERIFY(failureOf(entry.addAsync()).contains(u"disk full"_s));
        // No signal and no cleared field after a failure, so the user can try again without typing
        // the word anew.
        QCOMPARE(added.count(), 0);
        QCOMPARE(entry.english(), u"cat"_s);
        QCOMPARE(entry.translation(), u"en-de:cat"_s);
        QCOMPARE(entry.transcription(), u"[cat]"_s);
    }

    // A form closed while its request is out: the reply finds nothing to write to.
    void destroyedFormIgnoresItsReply()
    {
        Form form;
        // A separate form and not the one in Form, so that it can be destroyed while the services,
        // the network manager and the settings live on. It needs no word store, as nothing is
        // added.
        auto entry = std::make_unique<WordEntry>();
        entry->setServices({form.account.url(), form.openRouter.url()});
        entry->setNetwork(&form.network); // outlives the form, as the page's does
        entry->setSettings(&form.settings);
        form.replies.insert(u"cat"_s, Canned{.delayMs = 200});
        entry->editEnglish(u"cat"_s);
        QTRY_COMPARE(form.account.requests().size(), 1);
        entry.reset();
        QTRY_COMPARE(form.account.answered(), 1);
        // Gives the late reply time to come in. There is no value left to compare: the test passes
        // if handling the reply does not touch the destroyed form and crash.
        QTest::qWait(100);
    }
};

// A QCoreApplication is enough, since the form is tested as plain objects without a window; its
// event loop serves the timers and the network.
QTEST_GUILESS_MAIN(TestWordEntry)
#include "tst_wordentry.moc"
