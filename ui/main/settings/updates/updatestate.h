#pragma once

#include "store/pagecontext.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mirvo::ui {

// The update card's state, held while the Settings screen is open: checks the host for a
// newer version and installs it with a progress figure, then restarts the application.
class UpdateState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(int progress READ progress NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)

public:
    explicit UpdateState(QObject* parent = nullptr);
    // For tests: the page whose host commands check and install.
    explicit UpdateState(store::PageContext& page, QObject* parent = nullptr);

    [[nodiscard]] bool available() const { return m_available; }
    [[nodiscard]] const QString& version() const { return m_version; }
    [[nodiscard]] bool downloading() const { return m_downloading; }
    [[nodiscard]] int progress() const { return m_progress; }
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] static QString currentVersion();

    QCoro::Task<> checkAsync();
    QCoro::Task<> installAsync();
    Q_INVOKABLE void check();
    Q_INVOKABLE void install();

signals:
    void changed();

private:
    store::PageContext* page();
    void follow(const QString& name, const QVariantMap& payload);
    void fail(const QString& error);

    store::PageContext* m_page = nullptr;
    bool m_listening = false;
    bool m_available = false;
    QString m_version;
    bool m_downloading = false;
    int m_progress = 0;
    QString m_error;
    qint64 m_total = 0;
    qint64 m_received = 0;
};

} // namespace mirvo::ui
