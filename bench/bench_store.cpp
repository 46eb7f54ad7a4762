// Store benchmarks: first-start initialisation and seed of a new file, a repeat start,
// and displayTranslation over whole libraries. Prints figures; never fails on a time.

#include "store/builtindata.h"
#include "store/databasebridge.h"
#include "store/schema.h"
#include "store/translations.h"

#include <algorithm>
#include <cstdio>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <vector>

using namespace mirvo::store;
using namespace Qt::StringLiterals;

namespace {

// Takes its own copy, so sorting leaves the caller's vector in order. The vector must not be
// empty; for an even count this gives the upper of the two middle values.
double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Opens the store in the given folder and times it until it is initialised. The bridge is
// destroyed on return, so a second call for the same folder starts with a new bridge on the file
// the first one left.
double initialiseMs(const QString& folder)
{
    DatabaseBridge db;
    db.open(folder + u"/mirvo.db"_s);
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(db.opened());
    QCoro::waitFor(initialiseDatabase(db));
    return double(timer.nsecsElapsed()) / 1e6;
}

// Built-in English texts with made-up translations: the shape of a real language's tables.
QList<QList<TranslationEntry>> syntheticTables(const QString&)
{
    // Builds one table per built-in library, in library and word order, and ignores the requested
    // language.
    QList<QList<TranslationEntry>> tables;
    for (const BuiltinLibrary& library : builtinLibraries()) {
        QList<TranslationEntry> table;
        for (const BuiltinWord& word : library.words)
            table.append({word.en, word.ru + u" (x)"_s});
        tables.append(table);
    }
    return tables;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int runs = 7;

    std::vector<double> first;
    std::vector<double> repeat;
    for (int i = 0; i < runs; ++i) {
        // Each round gets a fresh folder, removed at the end of the round. The order of the two
        // calls matters: the first makes the file, the second finds it there.
        QTemporaryDir dir;
        first.push_back(initialiseMs(dir.path()));
        repeat.push_back(initialiseMs(dir.path()));
    }
    std::printf("initialise + seed, new file : median %7.1f ms, min %7.1f ms (%d runs)\n", median(first),
        *std::ranges::min_element(first), runs);
    std::printf("initialise, repeat start    : median %7.1f ms, min %7.1f ms (%d runs)\n", median(repeat),
        *std::ranges::min_element(repeat), runs);

    TranslationLookup lookup(&syntheticTables);
    QElapsedTimer build;
    // The clock covers the first lookup, not the constructor.
    build.start();
    (void)lookup.lookupTranslation(u"I"_s, u"es"_s);
    std::printf(
        "translation map build       : %7.2f ms (4,400 entries)\n", double(build.nsecsElapsed()) / 1e6);

    qint64 lookups = 0;
    qint64 found = 0;
    QElapsedTimer timer;
    timer.start();
    // The time is checked only between full passes over all words, so the loop overruns 500 ms by
    // up to one pass. The rate therefore divides by the time really elapsed.
    while (timer.elapsed() < 500) {
        for (const BuiltinLibrary& library : builtinLibraries()) {
            for (const BuiltinWord& word : library.words) {
                found += lookup.displayTranslation(word.en, word.ru, u"es"_s).size() > 0;
                ++lookups;
            }
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("displayTranslation          : %7.2f M lookups/s (%lld lookups)\n",
        double(lookups) / seconds / 1e6, static_cast<long long>(found));
    return 0;
}
