/*
 * Fetches the manifest and the package over HTTP and passes a verified package on to be installed.
 * A check is one request whose body readManifest turns into an offer or an error. An install
 * parses the key, downloads with a watcher registered under a fresh number, then verifies and
 * installs on the thread pool. Both use the same network manager, and an attribute on the request
 * tells a package download from a check. Errors travel back as text, where empty means success.
 */
#include "updates/updater.h"

#include "updates/minisign.h"

#include <map>
#include <QCoro/QCoroFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>

namespace mirvo::host {

// Hands the reply to a package request to its download's watcher, so the download can
// report its progress while httpSend keeps the limits. Other requests (a manifest check
// while a download runs) are not watched.
class Updater::Network : public QNetworkAccessManager
{
public:
    static constexpr QNetworkRequest::Attribute downloadAttribute = QNetworkRequest::User;
    // Keyed by download number. An entry lives from just before its request is sent until httpSend
    // has returned.
    std::map<quint64, std::function<void(QNetworkReply*)>> watchers;
    quint64 lastDownload = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        const QVariant download = request.attribute(downloadAttribute);
        if (download.isValid()) {
            // The watcher runs before httpSend receives the reply, so it is connected before the
            // first progress signal.
            if (const auto found = watchers.find(download.toULongLong()); found != watchers.end())
                found->second(reply);
        }
        return reply;
    }
};

namespace {

// Hashing and flushing a package of hundreds of MB takes seconds: this runs on the
// thread pool so that the windows keep drawing.
QString verifyAndInstall(const QByteArray& package, const QByteArray& signature, const MinisignKey& key,
    const QString& target, const QString& version, const std::function<void(PackageStep)>& onStep)
{
    if (onStep)
        onStep(PackageStep::Verify);
    // Verification must precede installPackage: a bad signature returns here, before the target is
    // touched.
    if (const auto verified = verifyMinisign(package, signature, key); !verified)
        return verified.error();
    if (onStep)
        onStep(PackageStep::Install);
    return installPackage(package, target, version);
}

} // namespace

Updater::Updater(UpdaterSettings settings)
    : m_settings(std::move(settings))
    , m_network(std::make_unique<Network>())
{ }

Updater::~Updater() = default;

QCoro::Task<CheckResult> Updater::check()
{
    QNetworkRequest request(m_settings.manifestUrl);
    request.setRawHeader("Accept", "application/json");
    const platform::HttpResponse response = co_await platform::httpSend(
        *m_network, request, QByteArrayLiteral("GET"), {}, m_settings.manifestLimits);
    if (!response.ok())
        co_return CheckResult{std::nullopt, response.error};
    ManifestReading reading = readManifest(response.body, m_settings.currentVersion, m_settings.platform);
    co_return CheckResult{std::move(reading.update), std::move(reading.error)};
}

QCoro::Task<QString> Updater::downloadAndInstall(Update update, ProgressHandler onProgress)
{
    // Parsed first, so that a malformed key ends the call before anything is downloaded.
    const auto key = parseMinisignKey(m_settings.publicKey);
    if (!key)
        co_return key.error();
    const QByteArray signature = QByteArray::fromBase64(update.signature.toLatin1());

    // Held by shared_ptr, since both the signal handler and this coroutine use it.
    struct Progress
    {
        bool started = false;
        qint64 received = 0;
    };
    auto progress = std::make_shared<Progress>();
    const auto notify = [onProgress](DownloadNotice notice) {
        if (onProgress)
            onProgress(notice);
    };
    // Each download takes the next number, starting at 1, so that downloads running side by side
    // keep separate watchers.
    const quint64 download = ++m_network->lastDownload;
    m_network->watchers[download] = [progress, notify](QNetworkReply* reply) {
        QObject::connect(
            reply, &QNetworkReply::downloadProgress, reply, [progress, notify, reply](qint64 got, qint64) {
                // The announced length: once a body without one has ended, Qt reports
                // what arrived as the total.
                if (!std::exchange(progress->started, true)) {
                    const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                    notify({DownloadNotice::Kind::Started, total > 0 ? total : 0});
                }
                if (got < progress->received)
                    progress->received = 0; // a redirect starts over
                // Qt reports running totals but the handler gets piece sizes: totals of 1000 and
                // then 2500 give chunks of 1000 and 1500. A repeated total sends nothing.
                if (got > progress->received) {
                    notify({DownloadNotice::Kind::Chunk, got - progress->received});
                    progress->received = got;
                }
            });
    };
    QNetworkRequest request(update.url);
    request.setAttribute(Network::downloadAttribute, download);
    const platform::HttpResponse response = co_await platform::httpSend(
        *m_network, request, QByteArrayLiteral("GET"), {}, m_settings.packageLimits);
    // Erased before the error test, so that a failed download leaves no watcher behind.
    m_network->watchers.erase(download);
    if (!response.ok())
        co_return response.error;
    // A transfer that gave no progress signal still owes the handler its Started notice.
    if (!progress->started)
        notify({DownloadNotice::Kind::Started, 0});

    const QString target = m_settings.installTarget.isEmpty() ? runningProgram() : m_settings.installTarget;
    // QtConcurrent::run copies its arguments, so the worker does not lean on this coroutine's
    // frame. onPackageStep is called on the pool thread.
    QFuture<QString> work = QtConcurrent::run(
        verifyAndInstall, response.body, signature, *key, target, update.version, m_settings.onPackageStep);
    const QString error = co_await work;
    if (!error.isEmpty())
        co_return error;
    // Sent once the install has succeeded, not when the last byte arrives.
    notify({DownloadNotice::Kind::Finished, 0});
    co_return QString();
}

} // namespace mirvo::host
