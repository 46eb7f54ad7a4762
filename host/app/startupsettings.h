#pragma once

#include "store/settingvalues.h"

#include <QString>

namespace mirvo::host {

// The overlay's size and place at start, read by the host straight from the store file.
// The size without a usable stored one is the host's own, not the stored default.
struct OverlayStartSettings
{
    double width = 240;
    double height = 120;
    QString position = store::settingDefault(store::SettingKey::OverlayPosition);
    QString screen = store::settingDefault(store::SettingKey::OverlayScreen);
};

// The overlay rows of the settings table, read through a connection of the host's own.
// Empty when the file is missing, is not a database or has no settings table. Never
// creates or changes the file.
[[nodiscard]] store::SettingRows readOverlaySettingRows(const QString& databasePath);

// Applies the host's fallbacks value by value.
[[nodiscard]] OverlayStartSettings overlayStartSettings(const store::SettingRows& rows);

} // namespace mirvo::host
