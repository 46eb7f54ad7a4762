#pragma once

#include <QHash>
#include <QString>

namespace mirvo::host {

// The overlay's size and place at start, read by the host straight from the store file.
struct OverlayStartSettings
{
    double width = 240;
    double height = 120;
    QString position = QStringLiteral("top-right");
};

// The overlay rows of the settings table, read through a connection of the host's own.
// Empty when the file is missing, is not a database or has no settings table. Never
// creates or changes the file.
[[nodiscard]] QHash<QString, QString> readOverlaySettingRows(const QString& databasePath);

// Applies the host's fallbacks value by value.
[[nodiscard]] OverlayStartSettings overlayStartSettings(const QHash<QString, QString>& rows);

} // namespace mirvo::host
