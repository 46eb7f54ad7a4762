// Prints how long importing a 100,000-row word list takes: reading the bytes (encoding,
// separator, quotes, checks), then storing the rows into a new custom library in one
// transaction with built-in translations filled in; and exporting it again. Figures only.

#include "benchrun.h"
#include "store/databasebridge.h"
#include "store/wordliststore.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringEncoder>

using namespace Qt::StringLiterals;
using namespace mirvo::store;

using mirvo::bench::print;
using mirvo::bench::run;

namespace {

constexpr int rowCount = 100'000;

// A spreadsheet's export: a header, semicolons, CRLF, some quoted fields with the
// separator inside, a tenth without a translation (a built-in word or not), some repeats.
QByteArray listFile()
{
    QString text = u"English;Russian;Transcription\r\n"_s;
    for (int i = 0; i < rowCount; ++i) {
        if (i % 10 == 0)
            text += (i % 20 == 0 ? u"apple"_s : u"lexeme%1"_s.arg(i)) + u";;\r\n"_s;
        else if (i % 7 == 0)
            text += u"word number %1;\"слово; номер %1\";/wɜːd %1/\r\n"_s.arg(i);
        else
            text += u"word%1;перевод %1, вариант;/wɜːd/\r\n"_s.arg(i);
    }
    return text.toUtf8();
}

double since(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    mirvo::bench::BenchStore fixture;
    DatabaseBridge& db = *run(fixture.page.openDatabase());
    const QByteArray bytes = listFile();
    std::printf("word list of %d rows, %.1f MB (UTF-8, semicolons, CRLF), into a new library\n", rowCount,
        double(bytes.size()) / 1e6);

    QElapsedTimer timer;
    timer.start();
    WordList list = readWordList(bytes);
    const double read = since(timer);
    timer.restart();
    const WordListImport outcome
        = run(importWordList(db, std::move(list), {std::nullopt, u"Bench"_s}, u"ru"_s));
    const double stored = since(timer);
    print("read (decode, sniff, parse, check)", read);
    print("store (duplicates, fill-in, insert, commit)", stored);
    print("parsed and stored", read + stored);
    std::printf("  %lld imported, %lld duplicates, %lld refused, %lld without a translation\n",
        qint64(outcome.imported), qint64(outcome.duplicates), qint64(outcome.refused),
        qint64(outcome.untranslated.size()));

    // Not UTF-8: both code pages are decoded and weighed.
    // Without the transcriptions, which that code page cannot hold.
    QString plain = QString::fromUtf8(bytes);
    plain.replace(QRegularExpression(u"/wɜːd[^/]*/"_s), QString());
    const QByteArray windows = QStringEncoder("windows-1251").encode(plain);
    timer.restart();
    const WordList guessed = readWordList(windows);
    print("read the list saved as windows-1251", since(timer));
    std::printf("  read as %s, %lld rows, %lld refused\n", qPrintable(guessed.encoding),
        qint64(guessed.rows.size()), qint64(guessed.refused.size()));

    timer.restart();
    const QByteArray csv = run(exportLibraryCsv(db, outcome.libraryId, u"ru"_s, fixture.page.translations()));
    print("export as CSV", since(timer));
    std::printf("  %.1f MB\n", double(csv.size()) / 1e6);
    return 0;
}
