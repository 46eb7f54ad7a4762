/*
 * Parses semantic versions and orders them. Parsing peels the text from the outside in: a leading
 * v, the build data, the pre-release and last the three core numbers, with nullopt for a malformed
 * part. Comparing builds on this: numeric pre-release parts that passed parsing fit in 64 bits, so
 * they are converted without a check.
 */
#include "updates/version.h"

#include <array>

namespace mirvo::host {

namespace {

// Accepts ASCII digits only, whereas QChar::isDigit would also take digits of other scripts.
bool isNumber(QStringView part)
{
    return !part.isEmpty() && std::ranges::all_of(part, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A numeric part: digits without a leading zero.
std::optional<quint64> number(QStringView part)
{
    if (!isNumber(part) || (part.size() > 1 && part.front() == u'0'))
        return std::nullopt;
    // Turns false when the value does not fit in 64 bits, so 18446744073709551616 is refused.
    bool ok = false;
    const quint64 value = part.toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool isIdentifier(QStringView part)
{
    return !part.isEmpty() && std::ranges::all_of(part, [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
    });
}

} // namespace

std::optional<Version> parseVersion(QStringView text)
{
    if (text.startsWith(u'v'))
        text = text.mid(1);
    // Build data is cut off first because it may hold a dash: in 1.2.3+a-b the dash starts no
    // pre-release. An empty part, as in 1.2.3+, is refused.
    if (const qsizetype plus = text.indexOf(u'+'); plus >= 0) {
        const auto build = text.mid(plus + 1).split(u'.');
        if (!std::ranges::all_of(build, isIdentifier))
            return std::nullopt;
        text = text.left(plus);
    }
    Version version;
    // Only the first dash splits. Later ones belong to the identifiers, so 1.0.0-a-b has the
    // single part a-b.
    if (const qsizetype dash = text.indexOf(u'-'); dash >= 0) {
        for (const QStringView part : text.mid(dash + 1).split(u'.')) {
            // A part of 01 is refused for its leading zero, but 0a passes because it is not a
            // number.
            if (!isIdentifier(part) || (isNumber(part) && !number(part)))
                return std::nullopt;
            version.preRelease.append(part.toString());
        }
        text = text.left(dash);
    }
    const auto core = text.split(u'.');
    if (core.size() != 3)
        return std::nullopt;
    const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

int compareVersions(const Version& a, const Version& b)
{
    const std::array<std::pair<quint64, quint64>, 3> core{
        {{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}};
    for (const auto& [x, y] : core) {
        if (x != y)
            return x < y ? -1 : 1;
    }
    // A pre-release comes before its release.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty())
        return int(a.preRelease.isEmpty()) - int(b.preRelease.isEmpty());
    for (qsizetype i = 0; i < std::min(a.preRelease.size(), b.preRelease.size()); ++i) {
        const QString& x = a.preRelease[i];
        const QString& y = b.preRelease[i];
        const bool xNumber = isNumber(x), yNumber = isNumber(y);
        // Compared by value, so alpha.2 comes before alpha.10; as text the order would be
        // reversed.
        if (xNumber && yNumber) {
            const quint64 xv = x.toULongLong(), yv = y.toULongLong();
            if (xv != yv)
                return xv < yv ? -1 : 1;
        } else if (xNumber != yNumber) {
            return xNumber ? -1 : 1; // numeric identifiers sort first
        } else if (const int order = QString::compare(x, y, Qt::CaseSensitive); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    // The shared parts are equal, so the shorter list comes first: 1.0.0-alpha before
    // 1.0.0-alpha.1.
    const qsizetype sa = a.preRelease.size(), sb = b.preRelease.size();
    return sa == sb ? 0 : (sa < sb ? -1 : 1);
}

} // namespace mirvo::host
