#include "updates/updater.h"

#include "updates/minisign.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace mirvo::host {

// Hands each reply it creates to the watcher, so a download can report its progress
// while httpSend keeps the limits.
class Updater::Network : public QNetworkAccessManager
{
public:
    std::function<void(QNetworkReply*)> watch;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        if (watch)
            watch(reply);
        return reply;
    }
};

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
    const auto key = parseMinisignKey(m_settings.publicKey);
    if (!key)
        co_return key.error();
    const QByteArray signature = QByteArray::fromBase64(update.signature.toLatin1());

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
    m_network->watch = [progress, notify](QNetworkReply* reply) {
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
                if (got > progress->received) {
                    notify({DownloadNotice::Kind::Chunk, got - progress->received});
                    progress->received = got;
                }
            });
    };
    QNetworkRequest request(update.url);
    const platform::HttpResponse response = co_await platform::httpSend(
        *m_network, request, QByteArrayLiteral("GET"), {}, m_settings.packageLimits);
    m_network->watch = nullptr;
    if (!response.ok())
        co_return response.error;
    if (!progress->started)
        notify({DownloadNotice::Kind::Started, 0});

    if (const auto verified = verifyMinisign(response.body, signature, *key); !verified)
        co_return verified.error();
    const QString target = m_settings.installTarget.isEmpty() ? runningProgram() : m_settings.installTarget;
    if (const QString error = installPackage(response.body, target, update.version); !error.isEmpty())
        co_return error;
    notify({DownloadNotice::Kind::Finished, 0});
    co_return QString();
}

} // namespace mirvo::host
