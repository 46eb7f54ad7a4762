#pragma once

#include "store/loadstate.h"
#include "store/pagebound.h"
#include "store/settingvalues.h"

#include <optional>
#include <QtQml/qqmlregistration.h>
#include <QVariant>
#include <QVariantMap>

namespace mirvo::store {

// The settings of the main window: every row of the settings table, kept in step with
// every other page through settings-changed. Secret values are held here in plain and
// stored protected.
class SettingsStore : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The store's message after a failed load; empty once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The library the practice screen works on and the list marks: the leading integer of
    // active_library_id, or undefined when that is not a number.
    Q_PROPERTY(QVariant activeLibraryId READ activeLibraryValue NOTIFY settingsChanged)
    // The language translations are shown in: the stored code, the default when it is empty.
    Q_PROPERTY(QString targetLanguage READ targetLanguage NOTIFY settingsChanged)
    // The stored interface font; empty until the settings are read.
    Q_PROPERTY(QString appFont READ appFont NOTIFY settingsChanged)

public:
    explicit SettingsStore(QObject* parent = nullptr);
    explicit SettingsStore(PageContext& page, QObject* parent = nullptr);

    [[nodiscard]] const QVariantMap& settings() const { return m_settings; }
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] const QString& error() const { return m_load.error(); }

    QCoro::Task<> refreshAsync();

    // The stored text, also when it is empty; the fallback only for a key with no row.
    Q_INVOKABLE [[nodiscard]] QString getSetting(const QString& key, const QString& fallback = {}) const;

    // The stored text of a known key, or its default when it has no row.
    [[nodiscard]] QString setting(SettingKey key) const;

    // Writes the row, then this map, then announces the change to every page. A failed
    // write throws and changes nothing.
    QCoro::Task<> setSettingAsync(QString key, QString value);
    QCoro::Task<> setSettingAsync(SettingKey key, QString value);

    [[nodiscard]] std::optional<qint64> activeLibraryId() const;
    [[nodiscard]] QString targetLanguage() const;
    [[nodiscard]] QString appFont() const { return getSetting(settingName(SettingKey::AppFont)); }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE QCoro::QmlTask setSetting(const QString& key, const QString& value);
    // Makes library `id` the active one, for this page and every other.
    Q_INVOKABLE QCoro::QmlTask activateLibrary(qint64 id);

signals:
    void settingsChanged();
    void loadingChanged();
    void errorChanged();

protected:
    void start() override;

private:
    [[nodiscard]] QVariant activeLibraryValue() const;
    void follow(const QString& name, const QVariantMap& payload);
    QCoro::Task<> fetchAsync();

    QVariantMap m_settings;
    LoadState m_load{this, true};
    bool m_following = false;
};

// The stored texts of `keys` in one statement, for a page that keeps no SettingsStore.
// Secret keys are left out: their values are stored protected.
[[nodiscard]] QCoro::Task<SettingRows> readSettingRows(DatabaseBridge& db, QList<SettingKey> keys);

} // namespace mirvo::store
