/*
 * Gets the overlay's start size and place from the SQLite store in two steps. The first collects
 * the raw text rows through a short read-only connection, and the second turns them into values,
 * with a fallback for each one. A file that cannot be opened or queried gives no rows, so the
 * second step then yields the defaults.
 */
#include "app/startupsettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

namespace mirvo::host {

using namespace Qt::StringLiterals;

namespace {

using store::SettingKey;

// OverlayEnabled is only passed through in the rows; overlayStartSettings() does not look at it.
constexpr std::array startKeys{SettingKey::OverlayEnabled, SettingKey::OverlayPosition,
    SettingKey::OverlayWidth, SettingKey::OverlayHeight, SettingKey::OverlayScreen};

} // namespace

store::SettingRows readOverlaySettingRows(const QString& databasePath)
{
    store::SettingRows rows;
    if (!QFileInfo::exists(databasePath))
        return rows;

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, so it is closed here too; closing
        // null does nothing.
        sqlite3_close_v2(db);
        return rows;
    }
    // Waits up to a second for another connection's lock before giving up.
    sqlite3_busy_timeout(db, 1000);
    QStringList marks;
    // SQLite numbers parameters from 1, so five keys give ?1 to ?5 and the binding below uses i +
    // 1.
    for (std::size_t i = 1; i <= startKeys.size(); ++i)
        marks.append(u"?%1"_s.arg(i));
    const QByteArray sql
        = u"SELECT key, value FROM settings WHERE key IN (%1)"_s.arg(marks.join(u", "_s)).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        for (std::size_t i = 0; i < startKeys.size(); ++i) {
            const QString name = store::settingName(startKeys[i]);
            // The length is in bytes, not characters. SQLITE_TRANSIENT makes SQLite copy the text,
            // which is needed because name ends with this pass of the loop.
            sqlite3_bind_text16(
                stmt, int(i + 1), name.utf16(), int(name.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // A NULL or numeric value is skipped and so looks like a missing row to the fallbacks.
            if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 1) != SQLITE_TEXT)
                continue;
            const auto text = [stmt](int column) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                    sqlite3_column_bytes(stmt, column));
            };
            rows.insertNamed(text(0), text(1));
        }
    }
    // stmt is still null if preparing failed, which sqlite3_finalize() accepts.
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return rows;
}

namespace {

// A stored size outside the overlay's range is brought into it; one that is not a
// positive number falls back. Fractions are kept: the window rounds.
double sizeOr(const store::SettingRows& rows, SettingKey key, double fallback)
{
    bool ok = false;
    const double value = rows.text(key, {}).toDouble(&ok);
    // Dereferenced unchecked: key must be a setting that declares a range.
    const store::NumberRange range = *store::settingEntry(key).range;
    return ok && std::isfinite(value) && value > 0 ? std::clamp(value, double(range.min), double(range.max))
                                                   : fallback;
}

} // namespace

OverlayStartSettings overlayStartSettings(const store::SettingRows& rows)
{
    OverlayStartSettings settings;
    // The struct's own initial values serve as the fallbacks, so each field is passed in and
    // overwritten.
    settings.width = sizeOr(rows, SettingKey::OverlayWidth, settings.width);
    settings.height = sizeOr(rows, SettingKey::OverlayHeight, settings.height);
    settings.position = rows.text(SettingKey::OverlayPosition, settings.position);
    settings.screen = rows.text(SettingKey::OverlayScreen, settings.screen);
    return settings;
}

} // namespace mirvo::host
