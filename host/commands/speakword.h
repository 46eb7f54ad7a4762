#pragma once

#include "commands/commandbridge.h"
#include "platform/http.h"

#include <QByteArray>
#include <QUrl>

class QNetworkAccessManager;

namespace mirvo::host {

// The word's UTF-8 bytes with A-Z a-z 0-9 - . _ ~ kept and every other byte as %XX
// (upper-case hex).
[[nodiscard]] QByteArray percentEncodeWord(const QString& word);

// <origin>/translate_tts?ie=UTF-8&client=tw-ob&tl=en&q=<encoded word>
[[nodiscard]] QUrl speechUrl(const QUrl& origin, const QString& word);

struct SpeechEndpoint
{
    QUrl origin;
    // A spoken word is a few kilobytes: anything far larger or slower is not one.
    platform::HttpLimits limits{
        .idle = std::chrono::seconds(15), .total = std::chrono::seconds(30), .maxBody = 4 * 1024 * 1024};
};

// speak_word: downloads the spoken word and answers the body as standard Base64.
void addSpeakCommand(CommandBridge& bridge, QNetworkAccessManager& network, SpeechEndpoint endpoint);

} // namespace mirvo::host
