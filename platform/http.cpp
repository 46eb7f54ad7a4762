/*
 * Builds service addresses and sends HTTP requests under limits on idle time, total time and body
 * size. httpSend awaits the end of the reply, while the deadline timer and the size check note
 * their reason in a shared Stop and queue an abort, which ends the wait. That reason then picks
 * the error text before Qt's own error is considered.
 */
#include "platform/http.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace mirvo::platform {

QUrl serviceUrl(const QUrl& origin, QStringView path)
{
    QUrl url = origin;
    QString base = url.path();
    // The path is expected to bring its own slash: /api/ and /v1 join as /api/v1, not /api//v1.
    if (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base.append(path));
    return url;
}

namespace {

// A reply is still inside its own signal when the coroutine resumes from finished():
// it may only be freed later, from the event loop.
struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Never abort from inside a signal of the reply or of the deadline timer: the awaiting
// coroutine would resume and free them while they are still emitting.
void abortLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0, 'g', 3);
}

} // namespace

QCoro::Task<HttpResponse> httpSend(QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb,
    QByteArray body, HttpLimits limits)
{
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(limits.idle.count()));
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network.sendCustomRequest(request, verb, body));

    enum class Stop { None, Deadline, TooLarge };
    auto stop = std::make_shared<Stop>(Stop::None);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [stop, target = reply.get()] {
        *stop = Stop::Deadline;
        abortLater(target);
    });
    // An announced length stops a large body early, and bytesAvailable catches one that announced
    // no length or too small a one. Nothing is read before the end, so bytesAvailable covers the
    // whole body so far. A reason already set is kept.
    const auto checkSize = [stop, target = reply.get(), max = limits.maxBody] {
        const qint64 announced = target->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if ((announced > max || target->bytesAvailable() > max) && *stop == Stop::None) {
            *stop = Stop::TooLarge;
            abortLater(target);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), checkSize);
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), checkSize);
    deadline.start(limits.total);

    co_await qCoro(reply.get()).waitForFinished();
    deadline.stop();

    HttpResponse response;
    // Stays 0 when no HTTP status arrived, for instance when the host was not found.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before reply->error(), because an abort from here also ends in OperationCanceledError
    // and would otherwise read as an idle time-out.
    switch (*stop) {
    case Stop::Deadline:
        response.error = QStringLiteral("no complete answer from %1 within %2 s")
                             .arg(request.url().host(), seconds(limits.total));
        co_return response;
    case Stop::TooLarge:
        response.error = QStringLiteral("the answer from %1 is larger than %2 bytes")
                             .arg(request.url().host())
                             .arg(limits.maxBody);
        co_return response;
    case Stop::None:
        break;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) // Qt's own idle time-out
        response.error
            = QStringLiteral("%1 sent nothing for %2 s").arg(request.url().host(), seconds(limits.idle));
    else if (reply->error() != QNetworkReply::NoError)
        response.error = reply->errorString();
    // An aborted reply is closed and cannot be read. The body of an HTTP error answer is kept
    // beside its error text.
    if (reply->isOpen())
        response.body = reply->readAll();
    co_return response;
}

} // namespace mirvo::platform
