#pragma once

#include "platform/http.h"
#include "store/databasebridge.h"

#include <chrono>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace mirvo::ui {

struct TranslationResult
{
    QString translation;
    QString transcription;
};

// A translation that could not be had; the message says why.
class TranslationError : public store::DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// Where the two services answer: the build's origins, or loopback ones in tests.
struct TranslationServices
{
    QUrl account;
    QUrl openRouter;

    static TranslationServices fromBuild();
};

inline constexpr platform::HttpLimits translationLimits{
    .idle = std::chrono::seconds(10), .total = std::chrono::seconds(20), .maxBody = 256 * 1024};

// The English name of a learner language; any other code as it is.
[[nodiscard]] QString promptLanguageName(const QString& code);

// The system prompt for a direction such as "en-ru" or "ru-en" (empty: "en-ru").
[[nodiscard]] QString translationPrompt(const QString& direction);

// Through the signed-in account's service.
QCoro::Task<TranslationResult> translateViaAccount(QNetworkAccessManager& network, QUrl origin, QString token,
    QString text, QString direction, platform::HttpLimits limits = translationLimits);

// Through OpenRouter with the user's own key.
QCoro::Task<TranslationResult> translateViaOpenRouter(QNetworkAccessManager& network, QUrl origin,
    QString key, QString text, QString direction, platform::HttpLimits limits = translationLimits);

// The account when signed in, else OpenRouter when a key is set, else fails with "no-key".
QCoro::Task<TranslationResult> fetchTranslation(QNetworkAccessManager& network, TranslationServices origins,
    QString token, QString key, QString text, QString direction,
    platform::HttpLimits limits = translationLimits);

} // namespace mirvo::ui
