#pragma once

#include <optional>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace mirvo::host {

// A semantic version: MAJOR.MINOR.PATCH, an optional pre-release after "-" and build
// data after "+" (which takes no part in ordering). A leading "v" is allowed.
struct Version
{
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList preRelease;
};

[[nodiscard]] std::optional<Version> parseVersion(QStringView text);

// Semantic-version precedence: negative, zero or positive.
[[nodiscard]] int compareVersions(const Version& a, const Version& b);

} // namespace mirvo::host
