#pragma once

#include "main/settings/backup/backupfile.h"
#include "store/databasebridge.h"
#include "store/pagebound.h"

#include <chrono>
#include <functional>
#include <QDateTime>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>

namespace mirvo::ui {

// The backup file's text: version, moment, progress and daily rows, and every setting but
// the secrets and the account's e-mail, with two-space indentation.
QCoro::Task<QByteArray> backupText(store::DatabaseBridge& db, QDateTime now);

// "mirvo-backup-YYYY-MM-DD.json" with the UTC date of `now`.
[[nodiscard]] QString backupFileName(const QDateTime& now);

// Merges the file's progress and daily rows, one statement each, in file order and in one
// transaction; the first statement that fails ends it, keeping what was written. Returns
// the count of progress elements.
QCoro::Task<qsizetype> mergeBackup(store::DatabaseBridge& db, BackupFile file);

// The backup box: export to a file, import from one, and the transient message that
// reports either for a few seconds.
class BackupService : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    // "success" or "error" while a message shows, else empty.
    Q_PROPERTY(QString messageKind READ messageKind NOTIFY messageChanged)
    Q_PROPERTY(QString messageText READ messageText NOTIFY messageChanged)

public:
    static constexpr std::chrono::milliseconds messageTime{3000};

    explicit BackupService(QObject* parent = nullptr);
    explicit BackupService(store::PageContext& page, QObject* parent = nullptr);

    [[nodiscard]] const QString& messageKind() const { return m_kind; }
    [[nodiscard]] const QString& messageText() const { return m_text; }

    // Tests: another clock, message time and size limit.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void setMessageTime(std::chrono::milliseconds time) { m_messageTimer.setInterval(time); }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    QCoro::Task<> exportAsync(QString path);
    QCoro::Task<> importAsync(QString path);

    // Where the save dialog starts: today's file name in the downloads folder.
    Q_INVOKABLE [[nodiscard]] QUrl exportTarget() const;
    Q_INVOKABLE void exportTo(const QUrl& file);
    Q_INVOKABLE void importFrom(const QUrl& file);

signals:
    void messageChanged();

protected:
    void start() override { }

private:
    void setUpTimer();
    void show(QString kind, QString text);

    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTimeUtc(); };
    qint64 m_maxBytes = maxBackupBytes;
    QString m_kind;
    QString m_text;
    QTimer m_messageTimer;
};

} // namespace mirvo::ui
