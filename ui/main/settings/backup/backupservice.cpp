/*
 * Exports the backup tables to a JSON file and merges such a file back, reporting either outcome
 * as a short message. Export turns fetched rows into JSON text and then a file on disk; import
 * reads and checks the file on a pool thread, turns its elements into statement parameters and
 * hands them to the store. Both end in show(), which sets the message and restarts the timer that
 * clears it. The tasks hold a QPointer to the service and test it before showing a message,
 * because the service can be destroyed while they wait.
 */
#include "main/settings/backup/backupservice.h"

#include "store/backupstore.h"
#include "store/commandcall.h"

#include <QCoroFuture>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcBackup, "mirvo.backup")

namespace mirvo::ui {

namespace {

// LongLong and Double stay JSON numbers and an invalid QVariant becomes null. Other types go out
// as text, so a bool would be written as the string "true".
Json jsonOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return nullptr;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QByteArray: // not written by the program; kept as its text
        return value.toByteArray().toStdString();
    default:
        return value.toString().toStdString();
    }
}

// Names and values are matched by position, so a row needs as many values as columns. The list
// starts as an array so that an empty table is written as [] and not as null.
Json rowsOf(const store::Rows& rows)
{
    Json list = Json::array();
    for (const store::Row& row : rows) {
        Json object = Json::object();
        for (qsizetype i = 0; i < row.columns().size(); ++i)
            object[row.columns().at(i).toStdString()] = jsonOf(row.values().at(i));
        list.push_back(std::move(object));
    }
    return list;
}

} // namespace

QCoro::Task<QByteArray> backupText(store::DatabaseBridge& db, QDateTime now)
{
    const store::BackupTables tables = co_await store::fetchBackupTables(db);
    Json backup = Json::object();
    backup["version"] = 1;
    backup["exported_at"] = now.toUTC().toString(Qt::ISODateWithMs).toStdString();
    backup["progress"] = rowsOf(tables.progress);
    backup["daily_activity"] = rowsOf(tables.daily);
    backup["settings"] = rowsOf(tables.settings);
    co_return QByteArray::fromStdString(backup.dump(2));
}

// The date is taken after the change to UTC: at half past one in the morning at UTC+3 the name
// still carries the previous day.
QString backupFileName(const QDateTime& now)
{
    return u"mirvo-backup-"_s + now.toUTC().date().toString(Qt::ISODate) + u".json"_s;
}

QCoro::Task<qsizetype> mergeBackup(store::DatabaseBridge& db, BackupFile file)
{
    // An element that cannot be a row ends the batch where it stands.
    QList<QVariantList> progress;
    QList<QVariantList> daily;
    progress.reserve(file.progress.size());
    daily.reserve(file.daily.size());
    // The error is kept here and thrown after the merge, because C++ does not allow co_await
    // inside a catch handler.
    std::optional<BackupRowError> refused;
    try {
        for (const QJsonValue& value : std::as_const(file.progress))
            progress.append(progressParameters(value));
        for (const QJsonValue& value : std::as_const(file.daily))
            daily.append(dailyParameters(value));
    } catch (const BackupRowError& error) {
        // The throw leaves both loops: a bad third element of `progress` keeps two progress rows
        // and no daily rows at all.
        refused = error;
    }
    // The rows gathered before a refused element are merged first, so an import that is reported
    // as failed may still have written data.
    co_await store::mergeBackupRows(db, std::move(progress), std::move(daily));
    if (refused)
        throw *refused;
    // The parameters were built beside the file's arrays, so this is still the full length of
    // `progress`; daily rows are not counted.
    co_return file.progress.size();
}

BackupService::BackupService(QObject* parent)
    : PageBound(parent)
{
    setUpTimer();
}

BackupService::BackupService(store::PageContext& page, QObject* parent)
    : PageBound(page, parent)
{
    setUpTimer();
}

void BackupService::setUpTimer()
{
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(messageTime);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        m_kind.clear();
        m_text.clear();
        emit messageChanged();
    });
}

QUrl BackupService::exportTarget() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QUrl::fromLocalFile(folder + u'/' + backupFileName(m_now()));
}

QCoro::Task<> BackupService::exportAsync(QString path)
{
    const QPointer guard(this);
    bool written = false;
    try {
        store::DatabaseBridge* db = co_await page().openDatabase();
        const QByteArray text = co_await backupText(*db, m_now());
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed
        // open or a short write leaves an existing backup as it was.
        written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
        if (!written)
            qCWarning(lcBackup).noquote() << "cannot write" << path << '-' << file.errorString();
    } catch (const std::exception& failure) {
        qCWarning(lcBackup).noquote() << "export failed:" << QString::fromUtf8(failure.what());
    }
    if (guard)
        show(written ? u"success"_s : u"error"_s, written ? u"Backup exported"_s : u"Export failed"_s);
}

QCoro::Task<> BackupService::importAsync(QString path)
{
    const QPointer guard(this);
    // Read and parsed on a pool thread: a large or odd file never holds up the window.
    auto promise = std::make_shared<QPromise<BackupFile>>();
    QFuture<BackupFile> reading = promise->future();
    promise->start();
    // The path and limit are copied in and the promise is shared, so the worker touches nothing of
    // this service, which may be gone before the read ends.
    QThreadPool::globalInstance()->start([promise, path, maxBytes = m_maxBytes] {
        promise->addResult(readBackupFile(path, maxBytes));
        promise->finish();
    });
    BackupFile file = co_await reading;
    if (!guard)
        co_return;
    switch (file.state) {
    case BackupFile::State::TooLarge:
        // Whole megabytes by integer division: the default limit of 67108864 bytes shows as 64.
        show(u"error"_s, u"Backup file is too large (over %1 MB)"_s.arg(m_maxBytes / (1024 * 1024)));
        co_return;
    case BackupFile::State::Invalid:
        show(u"error"_s, u"Invalid backup file"_s);
        co_return;
    case BackupFile::State::Unreadable:
        show(u"error"_s, u"Import failed"_s);
        co_return;
    case BackupFile::State::Valid:
        break;
    }
    std::optional<qsizetype> count;
    try {
        store::DatabaseBridge* db = co_await page().openDatabase();
        count = co_await mergeBackup(*db, std::move(file));
    } catch (const std::exception& failure) {
        qCWarning(lcBackup).noquote() << "import failed:" << QString::fromUtf8(failure.what());
    }
    if (!guard)
        co_return;
    // Tests whether a count was returned, not its value: a file with an empty `progress` list
    // reports success with 0 records.
    if (count)
        show(u"success"_s, u"Imported %1 records"_s.arg(*count));
    else
        show(u"error"_s, u"Import failed"_s);
}

void BackupService::exportTo(const QUrl& file)
{
    store::runDetached(exportAsync(file.toLocalFile()), u"exporting a backup"_s);
}

void BackupService::importFrom(const QUrl& file)
{
    store::runDetached(importAsync(file.toLocalFile()), u"importing a backup"_s);
}

void BackupService::show(QString kind, QString text)
{
    m_kind = std::move(kind);
    m_text = std::move(text);
    m_messageTimer.start(); // three seconds from this message, whatever showed before
    emit messageChanged();
}

} // namespace mirvo::ui
