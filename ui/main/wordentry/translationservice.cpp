/*
 * Asks one of two web services to translate a word and returns the translation with its English
 * transcription. fetchTranslation picks the service by which credential is set; both paths post
 * JSON, check the HTTP status, then the transport, then the body. The account service answers with
 * ready fields, while OpenRouter gets a prompt and returns a chat message that has to be parsed
 * again. Failures found here are thrown as TranslationError.
 */
#include "main/wordentry/translationservice.h"

#include "buildsettings.h"
#include "store/languages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace mirvo::ui {

namespace {

QNetworkRequest jsonPost(const QUrl& url, const QString& secret)
{
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer " + secret.toUtf8());
    return request;
}

bool success(int status)
{
    return status >= 200 && status <= 299;
}

// No answer at all, or one cut short by a limit.
void failOnTransport(const platform::HttpResponse& response)
{
    // The error text is tested before the status, since an answer cut short may already carry a
    // status such as 200.
    if (!response.error.isEmpty())
        throw TranslationError(response.error);
    if (response.status == 0)
        throw TranslationError(u"no answer"_s);
}

QJsonObject objectOf(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Valid JSON that is an array is refused too, since callers look fields up by name.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw TranslationError(u"the answer is not a JSON object"_s);
    return document.object();
}

} // namespace

TranslationServices TranslationServices::fromBuild()
{
    return {QUrl(QString::fromUtf8(build::accountOrigin)), QUrl(QString::fromUtf8(build::openRouterOrigin))};
}

QString promptLanguageName(const QString& code)
{
    for (const store::Language& language : store::LANGUAGES) {
        if (code == QStringView(language.code))
            return QString::fromUtf16(language.name);
    }
    // Returning the code unchanged lets a caller recognise an unknown language by comparing the
    // result with what it passed in.
    return code;
}

QString translationPrompt(const QString& direction)
{
    // "en-de" splits into "en" and "de". value() gives an empty string for a side that is missing,
    // where plain indexing would be out of range.
    const QStringList sides = (direction.isEmpty() ? u"en-ru"_s : direction).split(u'-');
    const QString from = sides.value(0);
    const QString to = sides.value(1);
    // From English, the other side names the language to translate into. Both prompts ask for the
    // transcription of the English word, whichever side it is on.
    if (from == u"en") {
        return u"You are a translator. For the given English word or phrase, provide: 1) {language} "
               u"translation, "
               u"2) IPA transcription of the ENGLISH word. Reply in exactly this JSON format: "
               u"{\"translation\":\"...\",\"transcription\":\"...\"}. No extra text. The transcription must "
               u"be the "
               u"English pronunciation in IPA notation wrapped in square brackets, e.g. for \"car\" \u2192 [k\u0251\u02D0r]."_s
                   .replace(u"{language}"_s, promptLanguageName(to));
    }
    // Here only the source language is filled in, as the target is English: "ru-en" puts the name
    // of "ru" into the prompt. Adjacent literals are joined before the suffix applies, so
    // replace() works on the whole text.
    return u"You are a translator. For the given {language} word or phrase, provide: 1) English translation, "
           u"2) IPA transcription of the ENGLISH translation. Reply in exactly this JSON format: "
           u"{\"translation\":\"...\",\"transcription\":\"...\"}. No extra text. The transcription must be "
           u"the "
           u"English pronunciation in IPA notation wrapped in square brackets."_s.replace(
               u"{language}"_s, promptLanguageName(from));
}

// The strings are taken by value so they live in the coroutine's frame across the wait. The
// network manager is a reference and has to outlive the request.
QCoro::Task<TranslationResult> translateViaAccount(QNetworkAccessManager& network, QUrl origin, QString token,
    QString text, QString direction, platform::HttpLimits limits)
{
    const QJsonObject body{{u"text"_s, text}, {u"direction"_s, direction}};
    const platform::HttpResponse response = co_await platform::httpSend(network,
        jsonPost(platform::serviceUrl(origin, u"/api/translate"), token), "POST",
        QJsonDocument(body).toJson(QJsonDocument::Compact), limits);
    // Checked before the transport so that a refusal reports its code, for example "API error:
    // 401", even if an error text is set as well. Status 0 is left to failOnTransport.
    if (response.status != 0 && !success(response.status))
        throw TranslationError(u"API error: %1"_s.arg(response.status));
    failOnTransport(response);
    const QJsonObject answer = objectOf(response.body);
    // A missing or non-boolean "ok" reads as false and counts as a failure.
    if (!answer.value(u"ok"_s).toBool()) {
        const QString error = answer.value(u"error"_s).toString();
        throw TranslationError(error.isEmpty() ? u"Translation failed"_s : error);
    }
    co_return TranslationResult{
        answer.value(u"translation"_s).toString(), answer.value(u"transcription"_s).toString()};
}

QCoro::Task<TranslationResult> translateViaOpenRouter(QNetworkAccessManager& network, QUrl origin,
    QString key, QString text, QString direction, platform::HttpLimits limits)
{
    // The word travels as the user message, apart from the instructions in the system message.
    // max_tokens bounds the length of the reply, and the low temperature keeps repeated answers
    // similar.
    const QJsonObject body{
        {u"model"_s, u"openai/gpt-4o"_s},
        {u"messages"_s,
            QJsonArray{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, translationPrompt(direction)}},
                QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, text}}}},
        {u"max_tokens"_s, 150},
        {u"temperature"_s, 0.1},
    };
    const platform::HttpResponse response = co_await platform::httpSend(network,
        jsonPost(platform::serviceUrl(origin, u"/api/v1/chat/completions"), key), "POST",
        QJsonDocument(body).toJson(QJsonDocument::Compact), limits);
    if (response.status != 0 && !success(response.status)) {
        // The body is substituted last, so a "%1" inside it stays plain text.
        throw TranslationError(
            u"OpenRouter API error: %1 %2"_s.arg(response.status).arg(QString::fromUtf8(response.body)));
    }
    failOnTransport(response);
    // A missing key or an empty choices array gives an undefined value instead of an error, so the
    // single string check below covers every step of the path.
    const QJsonValue content
        = objectOf(response.body).value(u"choices"_s)[0].toObject().value(u"message"_s)[u"content"_s];
    if (!content.isString())
        throw TranslationError(u"the answer has no message content"_s);
    const QString reply = content.toString().trimmed();

    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(reply.toUtf8(), &parseError);
    // A model may ignore the requested format; its plain text is then used as the translation,
    // with no transcription.
    if (parseError.error != QJsonParseError::NoError || !parsed.isObject())
        co_return TranslationResult{reply, {}};
    const QJsonObject fields = parsed.object();
    const QString translation = fields.value(u"translation"_s).toString();
    // A JSON object without a translation string falls back to the whole reply, so the caller
    // still gets text to show.
    co_return TranslationResult{
        translation.isEmpty() ? reply : translation, fields.value(u"transcription"_s).toString()};
}

QCoro::Task<TranslationResult> fetchTranslation(QNetworkAccessManager& network, TranslationServices origins,
    QString token, QString key, QString text, QString direction, platform::HttpLimits limits)
{
    // The account wins when both credentials are set, and its failure is passed on without trying
    // OpenRouter.
    if (!token.isEmpty())
        co_return co_await translateViaAccount(network, origins.account, token, text, direction, limits);
    if (!key.isEmpty())
        co_return co_await translateViaOpenRouter(network, origins.openRouter, key, text, direction, limits);
    throw TranslationError(u"no-key"_s);
}

} // namespace mirvo::ui
