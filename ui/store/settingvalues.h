#pragma once

#include "store/settingskeys.h"

#include <array>
#include <optional>
#include <QString>
#include <QStringView>

namespace mirvo::store {

// The leading decimal integer of a text, as a settings value is read: "250px" -> 250,
// " -3" -> -3; none when the text does not start with one.
[[nodiscard]] std::optional<int> leadingInteger(QStringView text);

// A number setting's stored text read: its leading integer brought into the key's range;
// none when the text does not start with one.
[[nodiscard]] std::optional<int> settingNumber(SettingKey key, QStringView stored);

// A flag setting's stored text read: only "true" is on.
[[nodiscard]] inline bool settingFlag(QStringView stored)
{
    return stored == u"true";
}

// Stored texts by key, as read from the settings table; a key without a row has none.
class SettingRows
{
public:
    void insert(SettingKey key, QString value) { m_values[index(key)] = std::move(value); }
    // A name that is no setting's is left out.
    void insertNamed(QStringView name, QString value);

    [[nodiscard]] const std::optional<QString>& value(SettingKey key) const { return m_values[index(key)]; }
    [[nodiscard]] bool contains(SettingKey key) const { return value(key).has_value(); }
    [[nodiscard]] bool isEmpty() const;

    // The stored text, or `fallback` without a row.
    [[nodiscard]] QString text(SettingKey key, const QString& fallback) const;
    // The stored number (see settingNumber), or `fallback` without a row or a number.
    [[nodiscard]] int number(SettingKey key, int fallback) const;
    // The stored flag, or `fallback` without a row.
    [[nodiscard]] bool flag(SettingKey key, bool fallback) const;

private:
    static constexpr std::size_t index(SettingKey key) { return static_cast<std::size_t>(key); }

    std::array<std::optional<QString>, settingCount> m_values;
};

} // namespace mirvo::store
