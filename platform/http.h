#pragma once

#include <chrono>
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace mirvo::platform {

struct HttpLimits
{
    std::chrono::milliseconds idle{15000}; // no data for this long ends the request
    std::chrono::milliseconds total{30000}; // the whole request, however slowly data trickles
    qint64 maxBody = 16 * 1024 * 1024; // a larger body ends the request
};

struct HttpResponse
{
    int status = 0; // the HTTP status, 0 when no answer came
    QByteArray body;
    QString error; // empty when the request succeeded with a status below 400

    [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// A service's address: its origin (a build setting) with a fixed path after the origin's own.
[[nodiscard]] QUrl serviceUrl(const QUrl& origin, QStringView path);

// One request through `network`, bounded by `limits`. Redirects are followed as long as
// they do not go from HTTPS to HTTP. Failures come back as the client's text, or as a
// text that names the exceeded limit.
QCoro::Task<HttpResponse> httpSend(QNetworkAccessManager& network, QNetworkRequest request,
    QByteArray verb = QByteArrayLiteral("GET"), QByteArray body = {}, HttpLimits limits = {});

} // namespace mirvo::platform
