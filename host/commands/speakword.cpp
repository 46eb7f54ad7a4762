/*
 * Fetches the audio for a word and hands it back as text. The handler registered by
 * addSpeakCommand starts the coroutine speak, which builds the address with speechUrl, awaits the
 * download under the endpoint's limits and answers either the body or the request's error.
 */
#include "commands/speakword.h"

#include "platform/http.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace mirvo::host {

QByteArray percentEncodeWord(const QString& word)
{
    // toPercentEncoding keeps exactly the unreserved set and writes upper-case hex.
    return word.toUtf8().toPercentEncoding();
}

QUrl speechUrl(const QUrl& origin, const QString& word)
{
    QByteArray url = origin.toEncoded(QUrl::StripTrailingSlash);
    // The word is encoded before joining, so "a&b" goes in as a%26b and cannot start another
    // parameter.
    url += "/translate_tts?ie=UTF-8&client=tw-ob&tl=en&q=" + percentEncodeWord(word);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

namespace {

// The endpoint and word are taken by value because they must survive the suspension; the network
// manager is only pointed to and must outlive the request.
QCoro::Task<CommandResult> speak(QNetworkAccessManager* network, SpeechEndpoint endpoint, QString word)
{
    QNetworkRequest request(speechUrl(endpoint.origin, word));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/5.0"));
    request.setRawHeader("Accept", "*/*");
    const platform::HttpResponse response
        = co_await platform::httpSend(*network, request, QByteArrayLiteral("GET"), {}, endpoint.limits);
    if (!response.ok())
        co_return std::unexpected(response.error);
    co_return Json(response.body.toBase64().toStdString());
}

} // namespace

void addSpeakCommand(CommandBridge& bridge, QNetworkAccessManager& network, SpeechEndpoint endpoint)
{
    bridge.add({"speak_word", {{"word", ArgType::String}}, [network = &network, endpoint](Json args) {
                    return speak(
                        network, endpoint, QString::fromStdString(args.at("word").get<std::string>()));
                }});
}

} // namespace mirvo::host
