#pragma once

#include "store/pagebound.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantMap>

namespace mirvo::store {

// The settings of the main window: every row of the settings table, kept in step with
// every other page through settings-changed. Secret values are held here in plain and
// stored protected.
class SettingsStore : public PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit SettingsStore(QObject* parent = nullptr);
    explicit SettingsStore(PageContext& page, QObject* parent = nullptr);

    [[nodiscard]] const QVariantMap& settings() const { return m_settings; }
    [[nodiscard]] bool loading() const { return m_loading; }

    QCoro::Task<> refreshAsync();

    // The stored text, also when it is empty; the fallback only for a key with no row.
    Q_INVOKABLE [[nodiscard]] QString getSetting(const QString& key, const QString& fallback = {}) const;

    // Writes the row, then this map, then announces the change to every page. A failed
    // write throws and changes nothing.
    QCoro::Task<> setSettingAsync(QString key, QString value);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE QCoro::QmlTask setSetting(const QString& key, const QString& value);

signals:
    void settingsChanged();
    void loadingChanged();

protected:
    void start() override;

private:
    void follow(const QString& name, const QVariantMap& payload);
    void setLoading(bool loading);

    QVariantMap m_settings;
    bool m_loading = true;
    bool m_following = false;
};

} // namespace mirvo::store
