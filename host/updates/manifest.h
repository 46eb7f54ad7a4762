#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace mirvo::host {

// The manifest's key for this build's packages.
#if defined(Q_OS_WIN)
inline constexpr char updatePlatform[] = "windows-x86_64";
#elif defined(Q_PROCESSOR_ARM_64)
inline constexpr char updatePlatform[] = "linux-aarch64";
#else
inline constexpr char updatePlatform[] = "linux-x86_64";
#endif

struct Update
{
    QString version;
    QUrl url;
    QString signature; // Base64 of the minisign signature file
};

struct ManifestReading
{
    std::optional<Update> update; // none: no newer version
    QString error; // set when the manifest cannot be used
};

// Reads an update manifest: `version`, optional `pub_date` (RFC 3339), and `url` and
// `signature` from `platforms.<platform>` or else from the top level. Only a version
// above `current` is an update.
[[nodiscard]] ManifestReading readManifest(const QByteArray& body, const QString& current,
    const QString& platform = QString::fromLatin1(updatePlatform));

} // namespace mirvo::host
