/*
 * Keeps the settings table in memory as a map from key to text. A load reads every row, turns
 * protected secrets back into plain text and replaces the map; a write protects a secret, stores
 * the row, publishes the change on the event bus and then updates the map. The first load also
 * connects to that bus, so changes delivered there are merged into the same map. A QPointer guard
 * covers the waits, because the object may be destroyed while a coroutine is suspended.
 */
#include "store/settingsstore.h"

#include "store/settingskeys.h"
#include "store/settingvalues.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "mirvo.store.settings")

namespace mirvo::store {

using namespace Qt::StringLiterals;

SettingsStore::SettingsStore(QObject* parent)
    : PageBound(parent)
{ }

SettingsStore::SettingsStore(PageContext& page, QObject* parent)
    : PageBound(page, parent)
{ }

void SettingsStore::start()
{
    loadInBackground(this);
}

QCoro::Task<> SettingsStore::refreshAsync()
{
    return LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> SettingsStore::fetchAsync()
{
    PageContext& context = page();
    // The flag flips on the first load, so a later refresh does not connect again and run follow()
    // twice for one event.
    if (!std::exchange(m_following, true))
        connect(&context.bus(), &EventBus::delivered, this, &SettingsStore::follow);

    const QPointer guard(this); // the object may go while a statement runs
    DatabaseBridge* db = co_await context.openDatabase();
    const Rows rows = co_await db->select(u"SELECT * FROM settings"_s);
    if (!guard)
        co_return;
    QVariantMap map;
    for (const Row& row : rows) {
        const QString key = row[u"key"].toString();
        QString value = row[u"value"].toString();
        if (isSecretSetting(key)) {
            const auto plain = context.secrets().unprotect(value);
            if (!plain)
                qCWarning(lcSettings).noquote()
                    << "cannot read the protected value of" << key << '-' << plain.error();
            // A secret that cannot be read becomes an empty text but keeps its key: the other rows
            // still load, and getSetting() returns the empty text, not its fallback.
            value = plain.value_or(QString());
        }
        map.insert(key, value);
    }
    // Built aside and swapped in whole, so keys that no longer have a row drop out.
    m_settings = std::move(map);
    emit settingsChanged();
}

QString SettingsStore::getSetting(const QString& key, const QString& fallback) const
{
    const auto found = m_settings.constFind(key);
    return found == m_settings.constEnd() ? fallback : found->toString();
}

QString SettingsStore::setting(SettingKey key) const
{
    return getSetting(settingName(key), settingDefault(key));
}

QCoro::Task<> SettingsStore::setSettingAsync(SettingKey key, QString value)
{
    return setSettingAsync(settingName(key), std::move(value));
}

QCoro::Task<> SettingsStore::setSettingAsync(QString key, QString value)
{
    PageContext& context = page();
    QString stored = value;
    if (isSecretSetting(key)) {
        const auto protectedValue = context.secrets().protect(value);
        if (!protectedValue) // never fall back to storing it in clear
            throw DatabaseError(u"cannot protect "_s + key + u": "_s + protectedValue.error());
        stored = *protectedValue;
    }
    // Fetched before the first wait, since this object may be gone afterwards.
    EventBus& bus = context.bus();
    const QPointer guard(this);
    DatabaseBridge* db = co_await context.openDatabase();
    co_await db->execute(u"INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)"_s, key, stored);
    // A failed write throws above, so only a stored row is announced. Publishing before the guard
    // check lets other pages hear of it even when this object is gone.
    bus.publish(QString::fromLatin1(events::settingsChanged), {{u"key"_s, key}, {u"value"_s, value}});
    if (!guard)
        co_return;
    m_settings.insert(key, value);
    emit settingsChanged();
}

void SettingsStore::refresh()
{
    loadInBackground(this);
}

QCoro::QmlTask SettingsStore::setSetting(const QString& key, const QString& value)
{
    return forQml(setSettingAsync(key, value));
}

QCoro::QmlTask SettingsStore::activateLibrary(qint64 id)
{
    return forQml(setSettingAsync(SettingKey::ActiveLibraryId, QString::number(id)));
}

std::optional<qint64> SettingsStore::activeLibraryId() const
{
    // No default is passed: without a row, or before the first load, the result is none, not the
    // default library 1.
    return leadingInteger(getSetting(settingName(SettingKey::ActiveLibraryId)));
}

QString SettingsStore::targetLanguage() const
{
    const QString code = setting(SettingKey::TargetLanguage);
    // setting() falls back only when the row is missing, so a row holding an empty text needs this
    // second step.
    return code.isEmpty() ? settingDefault(SettingKey::TargetLanguage) : code;
}

QVariant SettingsStore::activeLibraryValue() const
{
    const std::optional<qint64> id = activeLibraryId();
    return id ? QVariant::fromValue(*id) : QVariant();
}

void SettingsStore::follow(const QString& name, const QVariantMap& payload)
{
    if (name != QLatin1StringView(events::settingsChanged))
        return;
    const QString key = payload.value(u"key"_s).toString();
    const QVariant value = payload.value(u"value"_s);
    // contains() matters for a payload without a value: a missing key also reads as an invalid
    // QVariant and would compare equal.
    if (m_settings.value(key) == value && m_settings.contains(key))
        return;
    m_settings.insert(key, value.toString());
    emit settingsChanged();
}

QCoro::Task<SettingRows> readSettingRows(DatabaseBridge& db, QList<SettingKey> keys)
{
    QStringList marks;
    QVariantList names;
    for (const SettingKey key : keys) {
        if (settingEntry(key).secret())
            continue;
        names.append(settingName(key));
        // The name is appended first, so the size is its placeholder number: OverlayTheme,
        // AuthToken, AppFont give $1 and $2, with no gap for the skipped secret.
        marks.append(u"$%1"_s.arg(names.size()));
    }
    SettingRows found;
    // With no keys, or only secret ones, this avoids a query with an empty IN list.
    if (names.isEmpty())
        co_return found;
    const Rows rows = co_await db.select(
        u"SELECT key, value FROM settings WHERE key IN (%1)"_s.arg(marks.join(u", "_s)), std::move(names));
    for (const Row& row : rows)
        found.insertNamed(row[u"key"].toString(), row[u"value"].toString());
    co_return found;
}

} // namespace mirvo::store
