#pragma once

#include "store/databasebridge.h"
#include "store/translations.h"
#include "store/wordlistreader.h"

#include <atomic>
#include <memory>
#include <optional>
#include <QCoro/QCoroTask>
#include <stdexcept>

namespace mirvo::store {

// Why nothing of a list can be imported: the file was refused as a whole, or the target
// is not a custom library. The message is a sentence for the user.
class WordListError : public std::runtime_error
{
public:
    explicit WordListError(const QString& message)
        : std::runtime_error(message.toStdString())
    { }
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

// What an import would do, for the preview: how the file was read, the first rows as
// they will be stored (translations and transcriptions filled in), and the counts.
struct WordListPlan
{
    QString encoding;
    QString separator; // separatorName(): "tab", "semicolon", ...
    bool headerSkipped = false;
    QList<WordListRow> preview; // at most WORD_LIST_PREVIEW_ROWS
    qsizetype toImport = 0;
    qsizetype duplicates = 0; // of the library's words or of earlier lines
    qsizetype refused = 0;
    QList<RefusedLine> firstRefused; // at most WORD_LIST_REFUSED_SHOWN
};

// A stored word that got no translation: queued for translating in the background.
struct UntranslatedWord
{
    qint64 id = 0;
    QString english;
};

// What an import did. When nothing was stored the library was not made either
// (libraryId is 0 then, unless it existed).
struct WordListImport
{
    qint64 libraryId = 0;
    QString libraryName;
    bool libraryCreated = false;
    qsizetype imported = 0;
    qsizetype duplicates = 0;
    qsizetype refused = 0;
    QList<RefusedLine> firstRefused; // at most WORD_LIST_REFUSED_SHOWN
    QList<UntranslatedWord> untranslated;
};

// Where a list goes: a custom library by id, or else the custom library of that name,
// made when there is none. A built-in library is never a target.
struct WordListTarget
{
    std::optional<qint64> libraryId;
    QString libraryName;
};

// Words stored so far out of the total, written from the database thread while an import
// runs; read it from any thread (a timer) for a progress bar.
struct WordListProgress
{
    std::atomic<qint64> stored{0};
    std::atomic<qint64> total{0};
};

// The learner language: the stored target_language, "ru" when none.
[[nodiscard]] QCoro::Task<QString> learnerLanguage(DatabaseBridge& db);

// The preview of importing `list` into a library (none: a new library, so no duplicates
// with stored words). Throws WordListError for a refused file or a built-in library.
[[nodiscard]] QCoro::Task<WordListPlan> planWordListImport(
    DatabaseBridge& db, WordList list, std::optional<qint64> libraryId, QString language);

// Stores the list's new words in one transaction on the database thread: all of them or,
// on any failure, none (and no new library). Missing translations and transcriptions come
// from the built-in data for `language` when the English word is a built-in one.
// Throws WordListError (nothing stored) or DatabaseError (nothing stored).
[[nodiscard]] QCoro::Task<WordListImport> importWordList(DatabaseBridge& db, WordList list,
    WordListTarget target, QString language, std::shared_ptr<WordListProgress> progress = {});

// A library's words as English,Translation,Transcription CSV (writeWordListCsv), each
// translation as the learner sees it in `language`. Any library, built-in ones too.
[[nodiscard]] QCoro::Task<QByteArray> exportLibraryCsv(
    DatabaseBridge& db, qint64 libraryId, QString language, TranslationLookup& lookup);

// The result line the command line prints, with the first refused lines below it.
[[nodiscard]] QString importSummary(const WordListImport& outcome);

} // namespace mirvo::store
