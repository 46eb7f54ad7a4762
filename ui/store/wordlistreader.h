#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

namespace mirvo::store {

// Limits of a word-list file and of its fields.
inline constexpr qint64 WORD_LIST_MAX_BYTES = 50LL * 1024 * 1024;
inline constexpr qsizetype WORD_LIST_MAX_FIELD = 200;
// How many rows a preview shows and how many refused lines are reported one by one.
inline constexpr qsizetype WORD_LIST_PREVIEW_ROWS = 5;
inline constexpr qsizetype WORD_LIST_REFUSED_SHOWN = 10;

// One word as read from a list; translation and transcription may be empty.
struct WordListRow
{
    QString english;
    QString translation;
    QString transcription;
    qsizetype line = 0; // 1-based line where its record starts

    friend bool operator==(const WordListRow&, const WordListRow&) = default;
};

// A line that cannot be a word, with its number and why.
struct RefusedLine
{
    qsizetype line = 0;
    QString reason; // "empty English word", "longer than 200 characters", ...
    QString text; // the line as read, cut to WORD_LIST_MAX_FIELD characters

    friend bool operator==(const RefusedLine&, const RefusedLine&) = default;
};

// What a whole file is refused for: nothing of it is stored.
enum class WordListFault {
    None,
    Empty, // no bytes, or no line with any text
    TooLarge, // over WORD_LIST_MAX_BYTES
    NotText, // NUL bytes, or invalid in every encoding
    Unreadable, // the file cannot be opened or read
};

// A list read from bytes: how it was read and its rows in file order. Rows are checked
// (English not empty, no field over the limit, no control characters); duplicates are
// still in, since whether a word is one depends on the library it goes into.
struct WordList
{
    WordListFault fault = WordListFault::None;
    QString error; // the whole-file refusal as a sentence; empty when read
    QString encoding; // "UTF-8", "UTF-8 with BOM", "UTF-16LE", "UTF-16BE", "windows-1251", "windows-1252"
    QChar separator; // '\t', ';', ',' or '|'; null for a one-column list
    bool headerSkipped = false;
    qsizetype columns = 0; // 1 to 3 (more are read, and ignored)
    QList<WordListRow> rows;
    QList<RefusedLine> refused; // every refused line, in order

    [[nodiscard]] bool ok() const { return fault == WordListFault::None; }
};

// Reads a word list: encoding (BOM, valid UTF-8, else the more plausible of windows-1251
// and windows-1252), separator sniffed from the first lines, RFC 4180 quotes, any line
// ending, a header line skipped. Pure; safe on any thread.
[[nodiscard]] WordList readWordList(const QByteArray& bytes);
// Reads a file, refusing one over the size limit without reading it.
[[nodiscard]] WordList readWordListFile(const QString& path);
// Pasted text: no encoding to guess; otherwise as readWordList.
[[nodiscard]] WordList readWordListText(const QString& text);

// The separator as a user reads it: "tab", "semicolon", "comma", "vertical bar" or "none".
[[nodiscard]] QString separatorName(QChar separator);

// English,Translation,Transcription CSV: UTF-8 with BOM, CRLF line ends, RFC 4180 quoting.
[[nodiscard]] QByteArray writeWordListCsv(const QList<WordListRow>& rows);

// The key two English words are the same word by: trimmed, case folded.
[[nodiscard]] QString wordKey(const QString& english);

} // namespace mirvo::store

Q_DECLARE_METATYPE(mirvo::store::WordListRow)
Q_DECLARE_METATYPE(mirvo::store::RefusedLine)
Q_DECLARE_METATYPE(mirvo::store::WordListFault)
