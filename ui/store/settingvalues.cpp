/*
 * Turns stored setting texts into numbers and flags, and looks them up by key with a fallback.
 * Numbers go through two steps, first the leading integer of the text, then the range that the
 * settings table gives for the key.
 */
#include "store/settingvalues.h"

#include <algorithm>
#include <limits>
#include <QRegularExpression>

namespace mirvo::store {

std::optional<int> leadingInteger(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = match.capturedView(1).toInt(&ok);
    if (!ok) // beyond int: the nearest int keeps the sign
        return match.capturedView(1).startsWith(u'-') ? std::numeric_limits<int>::min()
                                                      : std::numeric_limits<int>::max();
    return value;
}

std::optional<int> settingNumber(SettingKey key, QStringView stored)
{
    const std::optional<int> value = leadingInteger(stored);
    const std::optional<NumberRange>& range = settingEntry(key).range;
    // A key without a range gets its number back as read.
    if (!value || !range)
        return value;
    // For OverlayFontSize, limited to 1 to 400, "500px" gives 400 and "0" gives 1.
    return std::clamp(*value, range->min, range->max);
}

void SettingRows::insertNamed(QStringView name, QString value)
{
    if (const std::optional<SettingKey> key = settingKeyNamed(name))
        insert(*key, std::move(value));
}

bool SettingRows::isEmpty() const
{
    return std::ranges::none_of(
        m_values, [](const std::optional<QString>& value) { return value.has_value(); });
}

QString SettingRows::text(SettingKey key, const QString& fallback) const
{
    // An empty stored text counts as a value and is returned as it is.
    return value(key).value_or(fallback);
}

int SettingRows::number(SettingKey key, int fallback) const
{
    const std::optional<QString>& stored = value(key);
    // A text such as "abc" yields no number and gives the fallback, which is not clamped itself.
    return stored ? settingNumber(key, *stored).value_or(fallback) : fallback;
}

bool SettingRows::flag(SettingKey key, bool fallback) const
{
    const std::optional<QString>& stored = value(key);
    return stored ? settingFlag(*stored) : fallback;
}

} // namespace mirvo::store
