#pragma once

#include "platform/http.h"
#include "updates/manifest.h"

#include <functional>
#include <memory>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

namespace mirvo::host {

// The work done on a downloaded package, off the GUI thread.
enum class PackageStep { Verify, Install };

struct UpdaterSettings
{
    QUrl manifestUrl;
    QString publicKey; // minisign public key text
    QString currentVersion;
    QString platform = QString::fromLatin1(updatePlatform);
    QString installTarget; // the file a package replaces; empty: the running program
    platform::HttpLimits manifestLimits{
        .idle = std::chrono::seconds(15), .total = std::chrono::seconds(30), .maxBody = 1024 * 1024};
    platform::HttpLimits packageLimits{
        .idle = std::chrono::seconds(60), .total = std::chrono::minutes(30), .maxBody = 512 * 1024 * 1024};
    // Called as each step begins, on the thread that runs it.
    std::function<void(PackageStep)> onPackageStep;
};

// What a download reports, in order: Started (length: the total, 0 when unknown), one
// Chunk per piece received (length: its size), then Finished. Only the package's own
// transfer counts; a manifest check meanwhile does not.
struct DownloadNotice
{
    enum class Kind { Started, Chunk, Finished };
    Kind kind;
    qint64 length = 0;
};
using ProgressHandler = std::function<void(const DownloadNotice&)>;

struct CheckResult
{
    std::optional<Update> update;
    QString error;
};

// Finds, fetches, verifies and installs newer versions. Nothing reaches the install
// location unless the package's signature verifies against the configured key.
class Updater
{
public:
    explicit Updater(UpdaterSettings settings);
    ~Updater();

    QCoro::Task<CheckResult> check();
    // The error text, or empty once the package is installed.
    QCoro::Task<QString> downloadAndInstall(Update update, ProgressHandler onProgress);

    [[nodiscard]] const UpdaterSettings& settings() const { return m_settings; }

private:
    class Network;
    UpdaterSettings m_settings;
    std::unique_ptr<Network> m_network;
};

// Puts a verified package in place: on Linux it atomically replaces `target` (the
// executable or AppImage); on Windows it starts the installer. The error text, or empty.
[[nodiscard]] QString installPackage(
    const QByteArray& package, const QString& target, const QString& version);

// The file that an installed package replaces: the running AppImage or executable.
[[nodiscard]] QString runningProgram();

// Ends the application and starts the program again once this process has let go.
void restartApplication();

} // namespace mirvo::host
