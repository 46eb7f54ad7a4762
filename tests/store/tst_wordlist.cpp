/*
 * Checks word lists on their whole way: bytes are read into rows, rows are planned or imported
 * into a library, and a library is exported as CSV that can be read again. The reading tests need
 * no database and look at the guessed encoding, separator and header and at the refused lines. The
 * storing tests use Library, which opens a fixture in a temporary directory and looks at the
 * tables with SQL. A store task may fail with one of two exceptions, and settled() turns both into
 * text so that a test can compare them.
 */
#include "store/wordlistreader.h"
#include "store/wordliststore.h"
#include "storetesting.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo::store;

using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

// Builds input in a given encoding. The byte order mark is written on request, because the reader
// is tested both with a mark and by guessing from the bytes alone.
QByteArray encoded(const char* encoding, const QString& text, bool bom = false)
{
    QStringEncoder encoder(
        encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// Rows written "english|translation|transcription".
QStringList rowsOf(const QList<WordListRow>& rows)
{
    QStringList out;
    for (const WordListRow& row : rows)
        out.append(row.english + u'|' + row.translation + u'|' + row.transcription);
    return out;
}

// Reduces refused lines to their numbers in the file, which lets the table list plain integers.
// The reasons are compared in refusedLinesSayWhy().
QList<qsizetype> linesOf(const QList<RefusedLine>& refused)
{
    QList<qsizetype> lines;
    for (const RefusedLine& line : refused)
        lines.append(line.line);
    return lines;
}

// The failure of a store task as text: a refusal of the list or a database failure.
template <typename T> struct Settled
{
    // Stays at its default when the task fails, so a caller has to look at the two error texts
    // before trusting it.
    T value{};
    QString listError;
    QString databaseError;
};

// The task is awaited inside the try block because that is where its exception comes out again.
// Taking the task by value keeps it alive in the coroutine until it has finished. An exception of
// another type is not caught here and passes on to the caller.
template <typename T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> settled;
    try {
        settled.value = co_await std::move(task);
    } catch (const WordListError& error) {
        settled.listError = error.message();
    } catch (const DatabaseError& error) {
        settled.databaseError = error.message();
    }
    co_return settled;
}

// Runs the event loop until the task is done, which turns an asynchronous store call into an
// ordinary one.
template <typename T> Settled<T> settled(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

struct Library
{
    // The members are initialised in the order they are declared, and db refers to what
    // store.open() returns, so store has to stay declared before db.
    explicit Library(QTemporaryDir& dir)
        : store(dir.path())
        , db(store.open())
    { }

    // Imports by name, without a library id. A failure is logged and a default result returned, so
    // the test then fails on its own comparison with the cause in the log.
    WordListImport import(const QByteArray& bytes, const QString& name, const QString& language = u"ru"_s)
    {
        auto outcome = settled(importWordList(db, readWordList(bytes), {std::nullopt, name}, language));
        if (!outcome.listError.isEmpty() || !outcome.databaseError.isEmpty())
            qWarning() << "import failed:" << outcome.listError << outcome.databaseError;
        return outcome.value;
    }

    // Gives the rows of a library in id order as "english|translation|transcription". A NULL
    // column turns into an empty text here, so telling NULL from '' takes a separate query.
    QStringList words(qint64 libraryId)
    {
        QStringList out;
        for (const Row& row : wait(db.select(
                 u"SELECT word_en, word_ru, transcription FROM words WHERE library_id = $1 ORDER BY id"_s,
                 libraryId)))
            out.append(row.values().at(0).toString() + u'|' + row.values().at(1).toString() + u'|'
                + row.values().at(2).toString());
        return out;
    }

    qint64 count(const QString& sql) { return store.count(sql); }

    StoreFixture store;
    DatabaseBridge& db;
};

} // namespace

class TestWordList : public QObject
{
    Q_OBJECT

private slots:
    void windowsCodePagesAreAvailable()
    {
        // The code-page guess needs Qt built with ICU.
        QVERIFY(QStringDecoder("windows-1251").isValid());
        QVERIFY(QStringDecoder("windows-1252").isValid());
    }

    // Each row gives the bytes and all that the reader must conclude from them: encoding,
    // separator, whether a header was skipped, the rows, and the numbers of the refused lines.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<qsizetype>>("refused");

        QTest::newRow("utf-8, tab, no header")
            << u"apple\tяблоко\t/ˈæpəl/\ncat\tкошка\t/kæt/\n"_s.toUtf8() << u"UTF-8"_s << u"tab"_s << false
            << QStringList{u"apple|яблоко|/ˈæpəl/"_s, u"cat|кошка|/kæt/"_s} << QList<qsizetype>{};
        // The mark must be removed before the header is looked at, or the first field would not
        // read as "English". CRLF line ends must leave no carriage return in the last field.
        QTest::newRow("utf-8 with BOM, semicolon, named header, CRLF")
            << QByteArray("\xEF\xBB\xBF") + u"English;Russian\r\nhouse;дом\r\ncat;кошка\r\n"_s.toUtf8()
            << u"UTF-8 with BOM"_s << u"semicolon"_s << true << QStringList{u"house|дом|"_s, u"cat|кошка|"_s}
            << QList<qsizetype>{};
        QTest::newRow("utf-16 LE with BOM, comma")
            << encoded("UTF-16LE", u"word,translation\nhouse,дом\ndog,собака\n"_s, true) << u"UTF-16LE"_s
            << u"comma"_s << true << QStringList{u"house|дом|"_s, u"dog|собака|"_s} << QList<qsizetype>{};
        QTest::newRow("utf-16 BE with BOM, vertical bar")
            << encoded("UTF-16BE", u"house|дом\ndog|собака\n"_s, true) << u"UTF-16BE"_s << u"vertical bar"_s
            << false << QStringList{u"house|дом|"_s, u"dog|собака|"_s} << QList<qsizetype>{};
        // Has no byte order mark and is not valid UTF-8, so the code page has to be guessed. The
        // comma in "дом, здание" belongs to the translation and must not win over the semicolon.
        QTest::newRow("windows-1251 from a spreadsheet")
            << encoded("windows-1251",
                   u"Слово;Перевод\r\nhouse;дом, здание\r\nbeautiful;красивый\r\nyes;да\r\n"_s)
            << u"windows-1251"_s << u"semicolon"_s << true
            << QStringList{u"house|дом, здание|"_s, u"beautiful|красивый|"_s, u"yes|да|"_s}
            << QList<qsizetype>{};
        QTest::newRow("windows-1252")
            << encoded("windows-1252", u"street,Straße\ncoffee,café au lait\nnot,à peine\n"_s)
            << u"windows-1252"_s << u"comma"_s << false
            << QStringList{u"street|Straße|"_s, u"coffee|café au lait|"_s, u"not|à peine|"_s}
            << QList<qsizetype>{};
        // Inside quotes a separator is plain text, a doubled quote stands for one quote, and a
        // CRLF is kept as a single line feed.
        QTest::newRow("quotes: separator, doubled quote and line break inside")
            << u"house,\"дом, здание\",/haʊs/\n\"say \"\"hi\"\"\",\"сказать \"\"привет\"\"\"\n"
               u"note,\"first line\r\nsecond line\"\ncat,кошка\n"_s.toUtf8()
            << u"UTF-8"_s << u"comma"_s << false
            << QStringList{u"house|дом, здание|/haʊs/"_s, u"say \"hi\"|сказать \"привет\"|"_s,
                   u"note|first line\nsecond line|"_s, u"cat|кошка|"_s}
            << QList<qsizetype>{};
        QTest::newRow("line numbers after a quoted line break")
            << u"a;\"x\ny\"\n;пусто\n"_s.toUtf8() << u"UTF-8"_s << u"semicolon"_s << false
            << QStringList{u"a|x\ny|"_s} << QList<qsizetype>{3};
        // Commas appear in two of the three lines, semicolons in all three. Splitting at the comma
        // would tear the translations apart.
        QTest::newRow("semicolons with commas in the translations")
            << u"house;дом, здание\ncat;кошка, кот\ndog;собака\n"_s.toUtf8() << u"UTF-8"_s << u"semicolon"_s
            << false << QStringList{u"house|дом, здание|"_s, u"cat|кошка, кот|"_s, u"dog|собака|"_s}
            << QList<qsizetype>{};
        QTest::newRow("CR line ends")
            << u"house\tдом\rcat\tкошка\r"_s.toUtf8() << u"UTF-8"_s << u"tab"_s << false
            << QStringList{u"house|дом|"_s, u"cat|кошка|"_s} << QList<qsizetype>{};
        // The titles here are not the usual English and Russian ones. What sets the first row
        // apart is its third field, which has no slashes while those below it do. The next case is
        // the counterpart: its first row looks like the others and has to be kept as a word.
        QTest::newRow("header unlike the rows below it")
            << u"Term;Meaning;Pronunciation\ncat;кошка;/kæt/\ndog;собака;/dɒɡ/\nsun;солнце;/sʌn/\n"_s.toUtf8()
            << u"UTF-8"_s << u"semicolon"_s << true
            << QStringList{u"cat|кошка|/kæt/"_s, u"dog|собака|/dɒɡ/"_s, u"sun|солнце|/sʌn/"_s}
            << QList<qsizetype>{};
        QTest::newRow("first row is a word")
            << u"cat;кошка;/kæt/\ndog;собака;/dɒɡ/\nsun;солнце;/sʌn/\n"_s.toUtf8() << u"UTF-8"_s
            << u"semicolon"_s << false
            << QStringList{u"cat|кошка|/kæt/"_s, u"dog|собака|/dɒɡ/"_s, u"sun|солнце|/sʌn/"_s}
            << QList<qsizetype>{};
        // Without a separator the whole trimmed line is the word. The blank line is passed over
        // and is not reported as refused.
        QTest::newRow("one column") << u"Words\napple\n\n  house  \ncat\n"_s.toUtf8() << u"UTF-8"_s
                                    << u"none"_s << true
                                    << QStringList{u"apple||"_s, u"house||"_s, u"cat||"_s}
                                    << QList<qsizetype>{};
        QTest::newRow("extra columns are ignored")
            << u"cat\tкошка\t/kæt/\tnoun\t5\n"_s.toUtf8() << u"UTF-8"_s << u"tab"_s << false
            << QStringList{u"cat|кошка|/kæt/"_s} << QList<qsizetype>{};
        // Blanks around a word are removed and its case is kept. Telling duplicates apart is left
        // to the import, since the reader knows nothing of the library.
        QTest::newRow("duplicates are still rows")
            << u"cat;кошка\nCat ;кот\n"_s.toUtf8() << u"UTF-8"_s << u"semicolon"_s << false
            << QStringList{u"cat|кошка|"_s, u"Cat|кот|"_s} << QList<qsizetype>{};
        QTest::newRow("refused lines")
            << (u"cat;кошка\n;без слова\n"_s + QString(201, u'x')
                   + u";долго\nbad\u0001word;плохо\n"
                     u"dog;соба\u0007ка\nsun;солнце\n"_s)
                   .toUtf8()
            << u"UTF-8"_s << u"semicolon"_s << false << QStringList{u"cat|кошка|"_s, u"sun|солнце|"_s}
            << QList<qsizetype>{2, 3, 4, 5};
    }

    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        QFETCH(bool, header);
        QFETCH(QStringList, rows);
        QFETCH(QList<qsizetype>, refused);

        const WordList list = readWordList(bytes);
        // Comes first so that a list refused as a whole shows its own error text instead of a
        // mismatch in some later field.
        QVERIFY2(list.ok(), qPrintable(list.error));
        QCOMPARE(list.encoding, encoding);
        QCOMPARE(separatorName(list.separator), separator);
        QCOMPARE(list.headerSkipped, header);
        QCOMPARE(rowsOf(list.rows), rows);
        QCOMPARE(linesOf(list.refused), refused);
    }

    void refusedLinesSayWhy()
    {
        const WordList list = readWordList(
            u"cat;кошка\n;без слова\n"_s.toUtf8() + QByteArray(210, 'x') + "\nbad\x01word;x\n");
        QCOMPARE(list.refused.size(), 3);
        QCOMPARE(list.refused[0].reason, u"empty English word"_s);
        QCOMPARE(list.refused[0].text, u";без слова"_s);
        QCOMPARE(list.refused[1].reason, u"longer than 200 characters"_s);
        // The refused line has 210 characters, and the text kept for the report is cut to the
        // longest field allowed.
        QCOMPARE(list.refused[1].text.size(), WORD_LIST_MAX_FIELD);
        QCOMPARE(list.refused[2].reason, u"control characters"_s);
        QCOMPARE(list.refused[2].text, u"bad\uFFFDword;x"_s); // never a raw control character
    }

    void refusesWholeFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<WordListFault>("fault");

        QTest::newRow("empty") << QByteArray() << WordListFault::Empty;
        QTest::newRow("blank lines") << QByteArray("\r\n  \n\t\t\n") << WordListFault::Empty;
        QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << WordListFault::Empty;
        // The length is given because the literal contains NUL bytes; without it the array would
        // end at the first of them.
        QTest::newRow("NUL bytes") << QByteArray("cat;dog\n\0\0\x01\x02junk", 16) << WordListFault::NotText;
        QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
        QTest::newRow("image") << png << WordListFault::NotText;
        QByteArray junk;
        // Since 37 and 255 have no common factor, the first 255 steps reach each value from 1 to
        // 255 once, and 0 never occurs. The reader must therefore recognise binary data without
        // the help of a NUL byte.
        for (int i = 0; i < 400; ++i)
            junk.append(char(1 + (i * 37) % 255));
        QTest::newRow("binary junk without NUL") << junk << WordListFault::NotText;
        // The mark has already declared UTF-8, so bytes that are invalid in it must not lead to a
        // code-page guess. The literal is split because the "c" and "a" of "cat" would otherwise
        // be read as further hex digits of the escape.
        QTest::newRow("invalid UTF-8 after a BOM") << QByteArray("\xEF\xBB\xBF"
                                                                 "cat;\xFF\xFE\xC3")
                                                   << WordListFault::NotText;
        // Two bytes of mark and five of text: the last character lacks its second half.
        QTest::newRow("odd UTF-16") << QByteArray("\xFF\xFE"
                                                  "c\0a\0t",
            7) << WordListFault::NotText;
        // One byte past the limit. The content is harmless text, so the size alone decides.
        QTest::newRow("too large") << QByteArray(WORD_LIST_MAX_BYTES + 1, 'a') << WordListFault::TooLarge;
    }

    void refusesWholeFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(WordListFault, fault);
        const WordList list = readWordList(bytes);
        QCOMPARE(list.fault, fault);
        QVERIFY(!list.error.isEmpty());
        // A refused file must not hand over the rows that were read before the fault was found.
        QVERIFY(list.rows.isEmpty());
    }

    void pastedText()
    {
        const WordList list = readWordListText(u"house - дом\ncat\tкошка\n"_s);
        QVERIFY(list.ok());
        QCOMPARE(list.encoding, u"UTF-8"_s);
        // The dash is not taken as a separator: the second line has a tab, so the first line stays
        // whole as an English word without a translation.
        QCOMPARE(rowsOf(list.rows), QStringList({u"house - дом||"_s, u"cat|кошка|"_s}));
        QCOMPARE(readWordListText(u" \n "_s).fault, WordListFault::Empty);
    }

    void csvQuotesWhatNeedsIt()
    {
        // Quotes are needed for a comma, a quote, a line break or a leading blank, but not for a
        // semicolon. Rows end in CRLF while a line feed inside a field stays as it is, and an
        // empty transcription still leaves its comma.
        const QByteArray csv = writeWordListCsv({{u"house"_s, u"дом, здание"_s, u"/haʊs/"_s},
            {u"say \"hi\""_s, u"a\nb"_s, {}}, {u" lead"_s, u"x;y"_s, {}}});
        QCOMPARE(csv,
            QByteArray("\xEF\xBB\xBF")
                + u"English,Translation,Transcription\r\n"
                  u"house,\"дом, здание\",/haʊs/\r\n"
                  u"\"say \"\"hi\"\"\",\"a\nb\",\r\n"
                  u"\" lead\",x;y,\r\n"_s.toUtf8());
    }

    void importsIntoANewLibraryFillingInBuiltinData_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("stored");

        // A given translation is kept; a built-in word gets what is missing; an unknown
        // word is stored without and reported.
        QTest::newRow("ru") << u"ru"_s
                            << QStringList{u"apple|яблоко|/ˈæpəl/"_s, u"house|жилище|/haʊs/"_s,
                                   u"zyxwords||"_s, u"Cat|кошка, кот|/custom/"_s};
        // "жилище" is kept although the language is German, because the file gave it. "Cat" finds
        // the built-in entry in spite of its capital and keeps both its own spelling and its own
        // transcription.
        QTest::newRow("de") << u"de"_s
                            << QStringList{u"apple|Apfel|/ˈæpəl/"_s, u"house|жилище|/haʊs/"_s,
                                   u"zyxwords||"_s, u"Cat|Katze|/custom/"_s};
    }

    void importsIntoANewLibraryFillingInBuiltinData()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, stored);
        QTemporaryDir dir;
        Library library(dir);

        // The last line has an empty middle field, which counts as a missing translation and is
        // filled in, while the transcription after it is kept.
        const WordListImport outcome = library.import(
            u"apple\nhouse;жилище\nzyxwords\nCat;;/custom/\n"_s.toUtf8(), u"My list"_s, language);
        QVERIFY(outcome.libraryCreated);
        QCOMPARE(outcome.libraryName, u"My list"_s);
        QCOMPARE(outcome.imported, 4);
        QCOMPARE(library.words(outcome.libraryId), stored);
        QCOMPARE(library.count(u"SELECT is_custom FROM libraries WHERE name = 'My list'"_s), 1);
        QCOMPARE(outcome.untranslated.size(), 1);
        QCOMPARE(outcome.untranslated[0].english, u"zyxwords"_s);
        // The reported id has to lead to the stored row, so that the word can be found again by
        // it. The query gives 1 when the word under that id is the right one.
        QCOMPARE(library.count(u"SELECT word_en = 'zyxwords' FROM words WHERE id = %1"_s.arg(
                     outcome.untranslated[0].id)),
            1);
        // Asks for NULL directly, because words() would show a missing transcription and an empty
        // one alike.
        QCOMPARE(library.count(
                     u"SELECT COUNT(*) FROM words WHERE word_en = 'zyxwords' AND transcription IS NULL"_s),
            1);
    }

    void skipsDuplicatesOfTheLibraryAndTheFile()
    {
        QTemporaryDir dir;
        Library library(dir);
        const WordListImport first = library.import("Apple;one\ncat;кошка\n", u"Mine"_s);
        QCOMPARE(first.imported, 2);

        // By name again: the same library, not a second one.
        const QByteArray bytes = u" apple ;two\nAPPLE;three\ndog;собака\nDog;пёс\n;x\n"_s.toUtf8();
        // " apple " and "APPLE" match the stored "Apple", and "Dog" repeats the "dog" one line
        // above it: three duplicates. That leaves one new word and one refused line. The plan has
        // to give the same counts as the import further down.
        const WordListPlan plan
            = wait(planWordListImport(library.db, readWordList(bytes), first.libraryId, u"ru"_s));
        QCOMPARE(plan.toImport, 1);
        QCOMPARE(plan.duplicates, 3);
        QCOMPARE(plan.refused, 1);
        QCOMPARE(rowsOf(plan.preview), QStringList{u"dog|собака|/dɔːɡ/"_s});

        // Runs after the plan on the same bytes, so an import of 1 also shows that planning had
        // not stored the word already.
        const WordListImport second = library.import(bytes, u"Mine"_s);
        QCOMPARE(second.libraryId, first.libraryId);
        QVERIFY(!second.libraryCreated);
        QCOMPARE(second.imported, 1);
        QCOMPARE(second.duplicates, 3);
        QCOMPARE(second.refused, 1);
        QCOMPARE(linesOf(second.firstRefused), QList<qsizetype>{5});
        // "Apple" keeps its spelling and the translation "one": a duplicate is skipped and does
        // not update the row.
        QCOMPARE(library.words(first.libraryId),
            QStringList({u"Apple|one|/ˈæpəl/"_s, u"cat|кошка|/kæt/"_s, u"dog|собака|/dɔːɡ/"_s}));
        QCOMPARE(library.count(u"SELECT COUNT(*) FROM libraries WHERE name = 'Mine'"_s), 1);
        // The wording does not change with the number, hence "1 words" and "1 lines". Refused
        // lines follow, each with its number, reason and text.
        QCOMPARE(importSummary(second),
            u"Imported 1 words into Mine (3 duplicates skipped, 1 lines refused)\n  line 5: empty English word: ;x"_s);
    }

    void previewShowsRowsAsStored()
    {
        QTemporaryDir dir;
        Library library(dir);
        QByteArray bytes = "English\tRussian\n";
        // Each line ends in a tab and so has an empty translation, which makes the texts in the
        // preview come from the built-in data.
        for (const char* word : {"apple", "house", "cat", "dog", "sun", "moon", "tree"})
            bytes += QByteArray(word) + "\t\n";
        const WordListPlan plan
            = wait(planWordListImport(library.db, readWordList(bytes), std::nullopt, u"ru"_s));
        QCOMPARE(plan.encoding, u"UTF-8"_s);
        QCOMPARE(plan.separator, u"tab"_s);
        QVERIFY(plan.headerSkipped);
        QCOMPARE(plan.toImport, 7);
        QCOMPARE(plan.preview.size(), WORD_LIST_PREVIEW_ROWS);
        QCOMPARE(plan.preview[0].translation, u"яблоко"_s);
        QCOMPARE(plan.preview[0].line, 2);
        QCOMPARE(plan.preview[4].english, u"sun"_s);
        // Planning without a library id must leave the database as it was, so no custom library
        // may exist yet.
        QCOMPARE(library.count(u"SELECT COUNT(*) FROM libraries WHERE is_custom = 1"_s), 0);
    }

    void refusesEverythingInsteadOfPartOf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("builtinTarget");
        QTest::addColumn<QString>("listError");
        QTest::addColumn<bool>("databaseError");

        QTest::newRow("built-in library") << QByteArray("cat;кошка\n") << true
                                          << u"Words cannot be imported into a built-in library."_s << false;
        // The length keeps the two NUL bytes in the array; without it the text would end after
        // "cat".
        QTest::newRow("binary file") << QByteArray("cat\0\0dog", 8) << false
                                     << u"The file is not a text file."_s << false;
        QTest::newRow("empty file") << QByteArray() << false << u"The file is empty."_s << false;
        // A statement that fails after others have run: the trigger stops the third word.
        QTest::newRow("failure mid-way")
            << QByteArray("first;один\nsecond;два\nboom;бум\nlast;последний\n") << false << QString() << true;
    }

    void refusesEverythingInsteadOfPartOf()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, builtinTarget);
        QFETCH(QString, listError);
        QFETCH(bool, databaseError);
        QTemporaryDir dir;
        Library library(dir);
        // Refuses one particular word, so that the import fails after it has already inserted
        // others. The trigger stays in place for the rest of the test and does not affect words
        // other than "boom".
        wait(
            library.db.execute(u"CREATE TRIGGER fail_on_boom BEFORE INSERT ON words WHEN NEW.word_en = 'boom'"
                               u" BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"_s));
        // Both counts are taken before the attempt. In the case that fails mid-way, "first" and
        // "second" and the new library "Broken" must all be gone again afterwards.
        const qint64 words = library.count(u"SELECT COUNT(*) FROM words"_s);
        const qint64 libraries = library.count(u"SELECT COUNT(*) FROM libraries"_s);

        const WordListTarget target{builtinTarget ? std::optional<qint64>(1) : std::nullopt, u"Broken"_s};
        const auto outcome = settled(importWordList(library.db, readWordList(bytes), target, u"ru"_s));
        QCOMPARE(outcome.listError, listError);
        // The message of a refused list is compared word for word, but of a database failure only
        // that there is one.
        QCOMPARE(!outcome.databaseError.isEmpty(), databaseError);
        QCOMPARE(library.count(u"SELECT COUNT(*) FROM words"_s), words);
        QCOMPARE(library.count(u"SELECT COUNT(*) FROM libraries"_s), libraries);
        // The connection is usable afterwards: no transaction was left open.
        QCOMPARE(library.import("cat;кошка\n", u"After"_s).imported, 1);
    }

    void nothingNewMakesNoLibrary()
    {
        QTemporaryDir dir;
        Library library(dir);
        // The single line has no English word and is refused, so nothing is left to store.
        const WordListImport outcome = library.import(";только перевод\n", u"Ghost"_s);
        QCOMPARE(outcome.imported, 0);
        QCOMPARE(outcome.refused, 1);
        // An id of 0 stands for no library: one is made when there is a word to put into it, not
        // because a name was given.
        QCOMPARE(outcome.libraryId, 0);
        QCOMPARE(library.count(u"SELECT COUNT(*) FROM libraries WHERE name = 'Ghost'"_s), 0);
    }

    void exportImportsBackToTheSameRows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ru") << u"ru"_s;
        QTest::newRow("de") << u"de"_s;
    }

    void exportImportsBackToTheSameRows()
    {
        QFETCH(QString, language);
        QTemporaryDir dir;
        Library library(dir);
        // Collects what could get lost on the way: the separator inside quotes, quotes in the
        // middle of an unquoted field, doubled quotes, a line break, a word filled in from the
        // built-in data and a word without a translation. The record with the line break covers
        // two lines, so there are five records.
        const QByteArray source = u"house;\"дом; здание, жильё\";/haʊs/\nsay \"hi\";\"a, \"\"b\"\"\";\n"
                                  u"note;\"two\nlines\";\napple;;\nzyxwords;;/zɪks/\n"_s.toUtf8();
        const WordListImport first = library.import(source, u"Source"_s, language);
        QCOMPARE(first.imported, 5);

        TranslationLookup lookup;
        const QByteArray csv = wait(exportLibraryCsv(library.db, first.libraryId, language, lookup));
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                               "English,Translation,Transcription\r\n"));
        const WordList read = readWordList(csv);
        QCOMPARE(read.encoding, u"UTF-8 with BOM"_s);
        // The source used semicolons, but the export is written with commas, and the commas inside
        // the fields must not confuse the guess.
        QCOMPARE(read.separator, QChar(u','));
        QVERIFY(read.headerSkipped);
        QCOMPARE(read.rows.size(), 5);

        const WordListImport second = library.import(csv, u"Copy"_s, language);
        QCOMPARE(second.imported, 5);
        // The copy is compared with the rows of the CSV it came from, in order, so the import may
        // neither change nor reorder them.
        QCOMPARE(library.words(second.libraryId), rowsOf(read.rows));
        // Exporting the copy must give the same bytes, so a library can go through any number of
        // such rounds without drifting.
        QCOMPARE(wait(exportLibraryCsv(library.db, second.libraryId, language, lookup)), csv);
    }

    void exportsBuiltinLibraries()
    {
        QTemporaryDir dir;
        Library library(dir);
        TranslationLookup lookup;
        const QByteArray csv = wait(exportLibraryCsv(library.db, 1, u"de"_s, lookup));
        const WordList read = readWordList(csv);
        // One row for each stored word: a word lost, refused on reading or taken for the header
        // would make the counts differ.
        QCOMPARE(read.rows.size(), library.count(u"SELECT COUNT(*) FROM words WHERE library_id = 1"_s));
        QVERIFY(rowsOf(read.rows).contains(u"apple|Apfel|/ˈæpəl/"_s));
    }
};

QTEST_GUILESS_MAIN(TestWordList)
#include "tst_wordlist.moc"
