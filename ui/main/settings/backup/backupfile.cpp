#include "main/settings/backup/backupfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace mirvo::ui {

namespace {

// What a script would call false: missing, null, false, 0 or an empty text.
bool falseLike(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return true;
    case QJsonValue::Bool:
        return !value.toBool();
    case QJsonValue::Double:
        return value.toDouble() == 0;
    case QJsonValue::String:
        return value.toString().isEmpty();
    default:
        return false;
    }
}

// A statement parameter from a member: missing and null are NULL; a list or an object
// has no column type and is refused.
QVariant parameter(const QJsonValue& value)
{
    if (value.isArray() || value.isObject())
        throw BackupRowError("a member holds a list or an object");
    return value.toVariant();
}

QJsonObject element(const QJsonValue& value)
{
    if (!value.isObject())
        throw BackupRowError("an element is not an object");
    return value.toObject();
}

} // namespace

BackupFile parseBackup(const QByteArray& text)
{
    BackupFile result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return result;
    const QJsonObject backup = document.object(); // a list has no members
    if (falseLike(backup.value(u"version"_s)) || falseLike(backup.value(u"progress"_s))) {
        result.state = BackupFile::State::Invalid;
        return result;
    }
    const QJsonValue progress = backup.value(u"progress"_s);
    const QJsonValue daily = backup.value(u"daily_activity"_s);
    if (!progress.isArray())
        return result;
    result.state = BackupFile::State::Valid;
    result.progress = progress.toArray();
    result.daily = daily.toArray(); // anything but a list: no daily rows
    return result;
}

BackupFile readBackupFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    BackupFile tooLarge;
    tooLarge.state = BackupFile::State::TooLarge;
    if (file.size() > maxBytes)
        return tooLarge;
    // A device may report no size: read one byte past the limit to tell.
    const QByteArray text = file.read(maxBytes + 1);
    if (text.size() > maxBytes)
        return tooLarge;
    return parseBackup(text);
}

QVariantList progressParameters(const QJsonValue& value)
{
    const QJsonObject row = element(value);
    const QJsonValue language = row.value(u"language"_s);
    return {parameter(row.value(u"id"_s)), parameter(row.value(u"word_id"_s)),
        falseLike(language) ? QVariant(u"ru"_s) : parameter(language), parameter(row.value(u"ease_factor"_s)),
        parameter(row.value(u"interval"_s)), parameter(row.value(u"repetitions"_s)),
        parameter(row.value(u"next_review"_s)), parameter(row.value(u"last_review"_s))};
}

QVariantList dailyParameters(const QJsonValue& value)
{
    const QJsonObject row = element(value);
    return {parameter(row.value(u"date"_s)), parameter(row.value(u"words_reviewed"_s)),
        parameter(row.value(u"words_learned"_s))};
}

} // namespace mirvo::ui
