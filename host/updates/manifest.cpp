/*
 * Checks an update manifest step by step and stops at the first failure with a message. The
 * version and the optional date come first, then the address and signature, and only then is the
 * version compared with the running one. A broken manifest is therefore reported even when it
 * offers nothing newer.
 */
#include "updates/manifest.h"

#include "updates/version.h"

#include <nlohmann/json.hpp>
#include <QDateTime>
#include <QRegularExpression>

namespace mirvo::host {

namespace {

using nlohmann::json;

bool isRfc3339(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[Tt ]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)"));
    if (!shape.match(text).hasMatch())
        return false;
    // RFC 3339 allows a small t or z and a space as separator. Index 10 is the place just after
    // the ten characters of the date.
    QString iso = text.toUpper();
    iso[10] = u'T';
    // The pattern checks only the shape; this rejects values such as month 13.
    return QDateTime::fromString(iso, Qt::ISODateWithMs).isValid();
}

std::optional<QString> text(const json& object, const char* key)
{
    const auto it = object.find(key);
    // A missing member and one of another type are treated alike.
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

ManifestReading failure(QString error)
{
    return {std::nullopt, std::move(error)};
}

} // namespace

ManifestReading readManifest(const QByteArray& body, const QString& current, const QString& platform)
{
    // The last argument turns exceptions off, so bad input yields a discarded value.
    const json manifest = json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (manifest.is_discarded())
        return failure(QStringLiteral("the update manifest is not valid JSON"));
    if (!manifest.is_object())
        return failure(QStringLiteral("the update manifest is not a JSON object"));

    const std::optional<QString> versionText = text(manifest, "version");
    const std::optional<Version> version = versionText ? parseVersion(*versionText) : std::nullopt;
    if (!version)
        return failure(QStringLiteral("the update manifest has no valid version"));
    if (manifest.contains("pub_date")) {
        const std::optional<QString> date = text(manifest, "pub_date");
        if (!date || !isRfc3339(*date))
            return failure(QStringLiteral("the update manifest's pub_date is not an RFC 3339 time"));
    }

    // Address and signature are read from the same object. A platform entry replaces the top level
    // as a whole, with no fallback for a single missing member; without an entry for this platform
    // the top level is used.
    const json* source = &manifest;
    if (const auto platforms = manifest.find("platforms");
        platforms != manifest.end() && platforms->is_object()) {
        if (const auto entry = platforms->find(platform.toStdString()); entry != platforms->end())
            source = &*entry;
    }
    if (!source->is_object())
        return failure(QStringLiteral("the update manifest's entry for %1 is not an object").arg(platform));
    const std::optional<QString> url = text(*source, "url");
    const std::optional<QString> signature = text(*source, "signature");
    if (!url || url->isEmpty() || !QUrl(*url, QUrl::StrictMode).isValid())
        return failure(QStringLiteral("the update manifest has no package address for %1").arg(platform));
    if (!signature || signature->isEmpty())
        return failure(QStringLiteral("the update manifest has no signature for %1").arg(platform));

    const std::optional<Version> running = parseVersion(current);
    if (!running)
        return failure(QStringLiteral("the running version %1 is not a semantic version").arg(current));
    // An equal or older version is no error: 1.4.0 against a running 1.4.0 compares as 0 and
    // returns neither update nor message.
    if (compareVersions(*version, *running) <= 0)
        return {};
    return {Update{*versionText, QUrl(*url, QUrl::StrictMode), *signature}, {}};
}

} // namespace mirvo::host
