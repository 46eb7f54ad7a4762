#pragma once

#include "store/databasebridge.h"

#include <optional>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The raw figures of the progress screen, as the store holds them; what the screen makes
// of them is the progress rules' business.
namespace mirvo::store {

struct LearnedInLibrary
{
    std::optional<qint64> libraryId; // none: the word is gone
    qint64 count = 0;
};

struct LibrarySize
{
    qint64 id = 0;
    QString name;
    qint64 words = 0;
};

struct DayActivity
{
    QString date; // day key
    qint64 learned = 0;
    qint64 reviewed = 0;
};

struct StatisticsFigures
{
    // Learned words of the language, grouped by library.
    QList<LearnedInLibrary> learnedBy;
    qint64 reviews = 0; // over all days
    // The days from `fromDay` on, oldest first.
    QList<DayActivity> recent;
    qint64 bestDay = 0; // words learned on the busiest day
    QStringList days; // every active day, newest first
    // Built-in libraries first, then custom ones, each by id.
    QList<LibrarySize> libraries;
};

// `fromDay` is the day key of the first day of `recent`.
QCoro::Task<StatisticsFigures> fetchStatistics(DatabaseBridge& db, QString language, QString fromDay);

} // namespace mirvo::store
