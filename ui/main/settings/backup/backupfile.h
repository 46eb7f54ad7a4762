#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QVariantList>
#include <stdexcept>

namespace mirvo::ui {

// A larger file is refused before it is read.
inline constexpr qint64 maxBackupBytes = 64 * 1024 * 1024;

// A backup file read and checked off the UI thread.
struct BackupFile
{
    enum class State { Valid, Invalid, Unreadable, TooLarge };
    State state = State::Unreadable;
    QJsonArray progress;
    QJsonArray daily;
};

// The checks on a backup's text: JSON, a false-like `version` or `progress` (Invalid), a
// `progress` that is a list. Never TooLarge.
[[nodiscard]] BackupFile parseBackup(const QByteArray& text);

// The file at `path`, refused unread when it is larger than `maxBytes`.
[[nodiscard]] BackupFile readBackupFile(const QString& path, qint64 maxBytes = maxBackupBytes);

// An element that cannot become a row: not an object, or a member that is a list or an object.
class BackupRowError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Statement parameters for one element of `progress` (id, word_id, language, ease_factor,
// interval, repetitions, next_review, last_review; a false-like language is "ru") and of
// `daily_activity` (date, words_reviewed, words_learned). Missing members are NULL.
[[nodiscard]] QVariantList progressParameters(const QJsonValue& element);
[[nodiscard]] QVariantList dailyParameters(const QJsonValue& element);

} // namespace mirvo::ui
