#include "app/startupsettings.h"

#include "commands/placement.h"

#include <algorithm>
#include <cmath>
#include <QFileInfo>
#include <sqlite3.h>

namespace mirvo::host {

QHash<QString, QString> readOverlaySettingRows(const QString& databasePath)
{
    QHash<QString, QString> rows;
    if (!QFileInfo::exists(databasePath))
        return rows;

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return rows;
    }
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT key, value FROM settings WHERE key IN ('overlay_enabled', "
                      "'overlay_position', 'overlay_width', 'overlay_height')";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 1) != SQLITE_TEXT)
                continue;
            const auto text = [stmt](int column) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                    sqlite3_column_bytes(stmt, column));
            };
            rows.insert(text(0), text(1));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return rows;
}

namespace {

// A stored size outside the overlay's range is brought into it; one that is not a
// positive number falls back.
double sizeOr(
    const QHash<QString, QString>& rows, const QString& key, double fallback, double min, double max)
{
    bool ok = false;
    const double value = rows.value(key).toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 ? std::clamp(value, min, max) : fallback;
}

} // namespace

OverlayStartSettings overlayStartSettings(const QHash<QString, QString>& rows)
{
    OverlayStartSettings settings;
    settings.width = sizeOr(rows, QStringLiteral("overlay_width"), settings.width, overlayMinSize.width(),
        overlayMaxSize.width());
    settings.height = sizeOr(rows, QStringLiteral("overlay_height"), settings.height, overlayMinSize.height(),
        overlayMaxSize.height());
    if (const auto it = rows.constFind(QStringLiteral("overlay_position")); it != rows.constEnd())
        settings.position = *it;
    return settings;
}

} // namespace mirvo::host
