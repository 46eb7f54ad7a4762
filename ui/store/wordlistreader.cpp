/*
 * Turns the bytes of a word list, or pasted text, into checked rows, and writes rows back as CSV.
 * Bytes are decoded first, then the text is sampled to choose the separator and spot a header, and
 * after that a fresh RecordReader reads it in full. Trouble with the input as a whole ends in a
 * WordList that carries a fault, while a bad record goes to the refused list and reading goes on.
 * No state is kept between calls apart from a constant set of header names.
 */
#include "store/wordlistreader.h"

#include <array>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace mirvo::store {

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<QChar, 4> separators{u'\t', u';', u',', u'|'};
// Records the separator and the header are judged by.
constexpr qsizetype sniffRecords = 20;

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xfeff;
}

struct Decoded
{
    QString text;
    QString encoding;
    bool ok = true;
};

// Reports through ok whether the bytes were valid, since the decoder by itself just puts
// replacement characters in the text and carries on.
QString decodeStrict(QStringDecoder&& decoder, QByteArrayView bytes, bool* ok)
{
    QString text = decoder.decode(bytes);
    *ok = decoder.isValid() && !decoder.hasError();
    return text;
}

// How much a decoding looks like words: every word with letters outside ASCII scores
// those letters, for or against. Russian text read as windows-1252 gives words made only
// of accented letters; Western text read as windows-1251 mixes Latin and Cyrillic in one
// word. Characters that are controls or undefined count against.
qint64 plausibility(QStringView text)
{
    qint64 score = 0;
    qsizetype ascii = 0, cyrillic = 0, otherLetters = 0;
    auto endWord = [&] {
        const qsizetype high = cyrillic + otherLetters;
        // One-letter words read as a letter in both code pages.
        if (high > 0 && high + ascii > 1) {
            // For example, "слово" is five Cyrillic letters in windows-1251 and scores 5, but
            // reads as "ñëîâî" in windows-1252, with no ASCII letter to balance it, and scores -5.
            // "café" scores 1 in windows-1252 and -1 in windows-1251, where Latin and Cyrillic
            // meet in one word.
            const bool cyrillicWord = cyrillic > 0 && ascii == 0 && otherLetters == 0;
            const bool accentedWord = cyrillic == 0 && otherLetters <= ascii;
            score += (cyrillicWord || accentedWord) ? high : -high;
        }
        ascii = cyrillic = otherLetters = 0;
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (c.isLetter())
                ++ascii;
            else
                endWord();
            continue;
        }
        if ((u >= 0x80 && u <= 0x9f) || u == 0xfffd) {
            endWord();
            score -= 4;
        } else if (c.isLetter()) {
            if (c.script() == QChar::Script_Cyrillic)
                ++cyrillic;
            else
                ++otherLetters;
        } else {
            endWord();
        }
    }
    endWord();
    return score;
}

// Goes from the surest sign to the weakest: a byte order mark, then strict UTF-8, then a guess
// between two code pages. A mark settles the encoding, so bytes that break its rules fail rather
// than fall through to a guess.
Decoded decode(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    bool ok = false;
    if (view.startsWith("\xEF\xBB\xBF")) {
        QString text = decodeStrict(QStringDecoder(QStringDecoder::Utf8), view.sliced(3), &ok);
        return {std::move(text), u"UTF-8 with BOM"_s, ok};
    }
    if (view.startsWith("\xFF\xFE")) {
        QString text = decodeStrict(QStringDecoder(QStringDecoder::Utf16LE), view.sliced(2), &ok);
        // UTF-16 takes two bytes per unit, so an odd length means a truncated file.
        return {std::move(text), u"UTF-16LE"_s, ok && view.size() % 2 == 0};
    }
    if (view.startsWith("\xFE\xFF")) {
        QString text = decodeStrict(QStringDecoder(QStringDecoder::Utf16BE), view.sliced(2), &ok);
        return {std::move(text), u"UTF-16BE"_s, ok && view.size() % 2 == 0};
    }
    // Comes after the UTF-16 checks, because UTF-16 holds zero bytes for plain ASCII text; in the
    // encodings left a zero byte means binary data.
    if (view.contains('\0'))
        return {{}, {}, false};
    QString utf8 = decodeStrict(QStringDecoder(QStringDecoder::Utf8), view, &ok);
    if (ok)
        return {std::move(utf8), u"UTF-8"_s, true};

    // Not UTF-8: one of the two Windows code pages a spreadsheet saves in.
    Decoded best{{}, {}, false};
    qint64 bestScore = 0;
    for (const char* name : {"windows-1251", "windows-1252"}) {
        QStringDecoder decoder(name);
        // The Qt build may lack these code pages; with neither, best stays not ok and the input
        // counts as no text.
        if (!decoder.isValid())
            continue;
        bool valid = false;
        QString text = decodeStrict(std::move(decoder), view, &valid);
        if (!valid)
            continue;
        const qint64 score = plausibility(text);
        // The first valid decoding is taken even with a negative score, and a draw keeps it, so
        // windows-1251 wins when both score the same.
        if (!best.ok || score > bestScore) {
            best = {std::move(text), QString::fromLatin1(name), true};
            bestScore = score;
        }
    }
    return best;
}

// Binary data that happens to hold no NUL byte: many control characters.
bool looksBinary(QStringView text)
{
    qsizetype controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return true;
        if (u != u'\t' && u != u'\n' && u != u'\r' && (isControl(u) || u == 0xfffd))
            ++controls;
    }
    // At least four, and more than one character in twenty: 5 in 100 characters pass (5 * 20 is
    // not over 100), 6 do not. The floor of four keeps a short list with a stray control character
    // readable, and fieldFault then judges its fields one by one.
    return controls >= 4 && controls * 20 > text.size();
}

struct Record
{
    QStringList fields;
    qsizetype line = 0; // where it starts
    qsizetype begin = 0; // its text in the input
    qsizetype end = 0;
};

// RFC 4180 records: a field that starts with a quote runs to the closing quote, taking
// separators and line breaks with it, and "" stands for one quote. Lines end in CRLF,
// LF or CR. A null separator gives one field per line.
class RecordReader
{
public:
    RecordReader(QStringView text, QChar separator)
        : m_text(text)
        , m_separator(separator)
    { }

    // Reads one record from m_pos and leaves m_pos behind its line break. A record has at least
    // one field, even on a blank line, so callers may take fields.at(0) after true. A final line
    // break adds no extra record.
    bool next(Record& record)
    {
        if (m_pos >= m_text.size())
            return false;
        record.fields.clear();
        record.line = m_line;
        record.begin = m_pos;
        QString field;
        const qsizetype size = m_text.size();
        while (true) {
            // Start of a field: a quote, possibly after blanks, opens a quoted one.
            qsizetype look = m_pos;
            // Blanks are only looked over here: m_pos moves past them just when a quote follows. A
            // tab counts as a blank unless it separates fields.
            while (look < size && (m_text[look] == u' ' || (m_text[look] == u'\t' && m_separator != u'\t')))
                ++look;
            if (look < size && m_text[look] == u'"') {
                m_pos = look + 1;
                readQuoted(field);
            }
            // The unquoted part (all of it, or what follows a closing quote).
            const qsizetype start = m_pos;
            while (m_pos < size) {
                const QChar c = m_text[m_pos];
                if (c == m_separator || c == u'\n' || c == u'\r')
                    break;
                ++m_pos;
            }
            field += m_text.sliced(start, m_pos - start);
            record.fields.append(std::exchange(field, {}));
            if (m_pos >= size) {
                record.end = m_pos;
                return true;
            }
            const QChar c = m_text[m_pos];
            // After a separator the loop goes round again even at the end of the text, so a last
            // line "a," gives two fields, the second empty.
            if (c == m_separator && !m_separator.isNull()) {
                ++m_pos;
                continue;
            }
            record.end = m_pos;
            skipLineBreak();
            return true;
        }
    }

private:
    // Starts behind the opening quote and stops behind the closing one. For example, "say ""hi"""
    // gives say "hi": each pair of quotes adds one, and the last single quote ends the field.
    void readQuoted(QString& field)
    {
        const qsizetype size = m_text.size();
        while (m_pos < size) {
            const qsizetype start = m_pos;
            while (m_pos < size && m_text[m_pos] != u'"' && m_text[m_pos] != u'\r' && m_text[m_pos] != u'\n')
                ++m_pos;
            field += m_text.sliced(start, m_pos - start);
            if (m_pos >= size)
                return; // no closing quote: the field runs to the end
            if (m_text[m_pos] != u'"') {
                // Counts the line, so later records keep their true line numbers, and a CRLF or CR
                // inside the field becomes LF.
                skipLineBreak();
                field += u'\n';
                continue;
            }
            ++m_pos;
            if (m_pos < size && m_text[m_pos] == u'"') {
                field += u'"';
                ++m_pos;
                continue;
            }
            return;
        }
    }

    // Needs m_pos on a CR or LF. CRLF counts as one break, or line numbers would double for such
    // files.
    void skipLineBreak()
    {
        if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    QStringView m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    qsizetype m_line = 1;
};

bool isBlank(const Record& record)
{
    return std::ranges::all_of(record.fields, [](const QString& field) { return field.trimmed().isEmpty(); });
}

QList<Record> firstRecords(QStringView text, QChar separator, qsizetype count)
{
    QList<Record> records;
    RecordReader reader(text, separator);
    Record record;
    while (records.size() < count && reader.next(record)) {
        if (!isBlank(record))
            records.append(record);
    }
    return records;
}

// The separator that splits the first records most often and most evenly; none when no
// candidate splits any of them.
QChar sniffSeparator(QStringView text)
{
    QChar best;
    qsizetype bestScore = 0;
    for (const QChar separator : separators) {
        const QList<Record> records = firstRecords(text, separator, sniffRecords);
        QHash<qsizetype, qsizetype> widths;
        qsizetype split = 0;
        for (const Record& record : records) {
            if (record.fields.size() > 1) {
                ++split;
                ++widths[record.fields.size()];
            }
        }
        qsizetype even = 0;
        for (const qsizetype n : std::as_const(widths))
            even = std::max(even, n);
        // With 20 records, a comma that splits all of them into two fields scores 2 * 20 + 20 =
        // 60; a semicolon that splits three of them, at equal width, scores 9. The strict
        // comparison below leaves a draw to the earlier candidate, and a score of 0 leaves the
        // separator null.
        const qsizetype score = 2 * split + even;
        if (score > bestScore) {
            best = separator;
            bestScore = score;
        }
    }
    return best;
}

const QSet<QString>& headerWords()
{
    static const QSet<QString> words{u"english"_s, u"russian"_s, u"word"_s, u"words"_s, u"translation"_s,
        u"transcription"_s, u"ipa"_s, u"en"_s, u"ru"_s, u"английский"_s, u"английское слово"_s, u"русский"_s,
        u"слово"_s, u"перевод"_s, u"транскрипция"_s};
    return words;
}

enum class Shape { Empty, Latin, Cyrillic, Phonetic, Other };

// One Cyrillic letter is enough for Cyrillic, even beside Latin ones. An opening slash or bracket
// decides before any letter is looked at.
Shape shapeOf(const QString& field)
{
    const QString value = field.trimmed();
    if (value.isEmpty())
        return Shape::Empty;
    if (value.startsWith(u'/') || value.startsWith(u'['))
        return Shape::Phonetic;
    bool latin = false, cyrillic = false;
    for (const QChar c : value) {
        if (!c.isLetter())
            continue;
        if (c.script() == QChar::Script_Cyrillic)
            cyrillic = true;
        else if (c.script() == QChar::Script_Latin)
            latin = true;
    }
    if (cyrillic)
        return Shape::Cyrillic;
    return latin ? Shape::Latin : Shape::Other;
}

// A header names its columns, or does not look like the rows below it: in a column whose
// rows share one shape (Cyrillic translations, phonetic transcriptions), it has another.
bool isHeader(const Record& first, const QList<Record>& rest)
{
    // Known column names settle it alone, with no rows to compare; blank cells are allowed except
    // in the first column.
    const auto& names = headerWords();
    const bool named = std::ranges::all_of(first.fields, [&](const QString& field) {
        const QString value = field.trimmed().toCaseFolded();
        return value.isEmpty() || names.contains(value);
    });
    if (named && !first.fields.first().trimmed().isEmpty())
        return true;
    if (rest.size() < 2)
        return false;
    qsizetype matches = 0, mismatches = 0;
    // Column 0 is skipped, because its title and its words may both be Latin; columns past the
    // third are not stored.
    for (qsizetype column = 1; column < std::min<qsizetype>(first.fields.size(), 3); ++column) {
        QHash<Shape, qsizetype> shapes;
        for (const Record& record : rest)
            ++shapes[column < record.fields.size() ? shapeOf(record.fields.at(column)) : Shape::Empty];
        for (auto it = shapes.cbegin(); it != shapes.cend(); ++it) {
            // A shape must fill at least four rows in five to speak for the column: of 10 rows, 8
            // will do and 7 will not (35 < 40). That leaves at most one shape per column.
            if (it.key() == Shape::Empty || it.key() == Shape::Other || it.value() * 5 < rest.size() * 4)
                continue;
            if (shapeOf(first.fields.at(column)) == it.key())
                ++matches;
            else
                ++mismatches;
        }
    }
    return mismatches > 0 && matches == 0;
}

// Makes a refused record fit for a report: control characters, line breaks among them, turn into
// U+FFFD, so the text stays on one line.
QString cleanLine(QStringView text)
{
    QString line = text.left(WORD_LIST_MAX_FIELD).toString();
    for (QChar& c : line) {
        if (isControl(c.unicode()))
            c = QChar(0xfffd);
    }
    return line;
}

// Why a field cannot be stored; empty when it can. Line breaks are allowed where a
// quoted field brought them (not in the English word).
QString fieldFault(const QString& value, bool lineBreaksAllowed)
{
    if (value.size() > WORD_LIST_MAX_FIELD)
        return u"longer than %1 characters"_s.arg(WORD_LIST_MAX_FIELD);
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == 0xfffd)
            return u"binary data"_s;
        if (isControl(u) && !(lineBreaksAllowed && u == u'\n'))
            return u"control characters"_s;
    }
    return {};
}

WordList refuse(WordListFault fault, QString error)
{
    WordList list;
    list.fault = fault;
    list.error = std::move(error);
    return list;
}

// Shared by bytes and pasted text once both are a QString. The order matters: sniffing needs text
// without a leading mark or NUL characters, and the header test needs the separator.
WordList readDecoded(QString text, QString encoding)
{
    if (!text.isEmpty() && text.front() == QChar(0xfeff))
        text.remove(0, 1);
    if (looksBinary(text))
        return refuse(WordListFault::NotText, u"The file is not a text file."_s);

    WordList list;
    list.encoding = std::move(encoding);
    list.separator = sniffSeparator(text);

    RecordReader reader(text, list.separator);
    Record record;
    // One record more than the sniff sample, so that a header still leaves 20 rows to judge it by.
    QList<Record> head = firstRecords(text, list.separator, sniffRecords + 1);
    if (head.isEmpty())
        return refuse(WordListFault::Empty, u"The file holds no words."_s);
    // Blank lines may come before the header, so it is known by its line number and not by being
    // the first record.
    const qsizetype headerLine = head.first().line;
    list.headerSkipped = isHeader(head.first(), head.sliced(1));
    for (const Record& r : std::as_const(head))
        list.columns = std::max(list.columns, std::min<qsizetype>(r.fields.size(), 3));

    list.rows.reserve(text.size() / 24);
    while (reader.next(record)) {
        if (isBlank(record))
            continue;
        if (list.headerSkipped && record.line == headerLine)
            continue;
        WordListRow row;
        row.line = record.line;
        row.english = record.fields.at(0).trimmed();
        if (record.fields.size() > 1)
            row.translation = record.fields.at(1).trimmed();
        if (record.fields.size() > 2)
            row.transcription = record.fields.at(2).trimmed();
        QString fault;
        if (row.english.isEmpty())
            fault = u"empty English word"_s;
        else if (fault = fieldFault(row.english, false); fault.isEmpty()) {
            if (fault = fieldFault(row.translation, true); fault.isEmpty())
                fault = fieldFault(row.transcription, true);
        }
        if (!fault.isEmpty()) {
            list.refused.append({record.line, fault,
                cleanLine(QStringView(text).sliced(record.begin, record.end - record.begin))});
            continue;
        }
        list.rows.append(std::move(row));
    }
    // Reached when the header was the only record. With refused lines the list is returned
    // instead, so that the reasons get out.
    if (list.rows.isEmpty() && list.refused.isEmpty())
        return refuse(WordListFault::Empty, u"The file holds no words."_s);
    return list;
}

} // namespace

WordList readWordList(const QByteArray& bytes)
{
    if (bytes.size() > WORD_LIST_MAX_BYTES)
        return refuse(WordListFault::TooLarge, u"The file is larger than 50 MB."_s);
    if (bytes.isEmpty())
        return refuse(WordListFault::Empty, u"The file is empty."_s);
    Decoded decoded = decode(bytes);
    if (!decoded.ok)
        return refuse(WordListFault::NotText, u"The file is not a text file."_s);
    return readDecoded(std::move(decoded.text), std::move(decoded.encoding));
}

WordList readWordListFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(WordListFault::Unreadable, u"%1 cannot be read: %2"_s.arg(path, file.errorString()));
    if (file.size() > WORD_LIST_MAX_BYTES)
        return refuse(WordListFault::TooLarge, u"The file is larger than 50 MB."_s);
    // Reads one byte past the limit, for files whose size is not known up front.
    const QByteArray bytes = file.read(WORD_LIST_MAX_BYTES + 1);
    // A failed read can leave the bytes short or empty, which readWordList would take for a
    // smaller list.
    if (file.error() != QFileDevice::NoError)
        return refuse(WordListFault::Unreadable, u"%1 cannot be read: %2"_s.arg(path, file.errorString()));
    return readWordList(bytes);
}

WordList readWordListText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return refuse(WordListFault::Empty, u"The list is empty."_s);
    if (text.size() > WORD_LIST_MAX_BYTES)
        return refuse(WordListFault::TooLarge, u"The list is larger than 50 MB."_s);
    return readDecoded(text, u"UTF-8"_s);
}

QString separatorName(QChar separator)
{
    switch (separator.unicode()) {
    case u'\t':
        return u"tab"_s;
    case u';':
        return u"semicolon"_s;
    case u',':
        return u"comma"_s;
    case u'|':
        return u"vertical bar"_s;
    default:
        return u"none"_s;
    }
}

namespace {

// A field stays bare unless a reader could take part of it for syntax or trim its ends. Inner
// quotes are doubled, so say "hi" becomes "say ""hi""", which readQuoted turns back.
void appendCsvField(QString& out, const QString& value)
{
    const bool quoted = value.contains(u',') || value.contains(u'"') || value.contains(u'\n')
        || value.contains(u'\r') || value != value.trimmed();
    if (!quoted) {
        out += value;
        return;
    }
    out += u'"';
    for (const QChar c : value) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

} // namespace

QByteArray writeWordListCsv(const QList<WordListRow>& rows)
{
    // These titles are all in headerWords, so readWordList skips this line when the file comes
    // back. An empty list still gives a file with the header.
    QString out = u"English,Translation,Transcription\r\n"_s;
    out.reserve(rows.size() * 40 + 40);
    for (const WordListRow& row : rows) {
        appendCsvField(out, row.english);
        out += u',';
        appendCsvField(out, row.translation);
        out += u',';
        appendCsvField(out, row.transcription);
        out += u"\r\n";
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// Duplicate checks and built-in fills both go by this key, so "Apple " and "apple" are one word.
QString wordKey(const QString& english)
{
    return english.trimmed().toCaseFolded();
}

} // namespace mirvo::store
