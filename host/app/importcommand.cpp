/*
 * Carries a word list from the command line into the store of a running Mirvo, and holds both ends
 * of that hand-over. The command side checks the arguments, the file and the library name, starts
 * a Mirvo if none runs, and sends the request through SingleInstance. The running side waits for
 * the store, reads the file on a worker thread, imports it and announces the result on the event
 * bus. Only the request and the answer pass between the two, and the answer's exit code becomes
 * that of the command.
 */
#include "app/importcommand.h"

#include "app/identity.h"
#include "platform/datafolder.h"
#include "store/eventbus.h"
#include "store/wordliststore.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

namespace mirvo::host {

using namespace Qt::StringLiterals;

namespace {

// A started Mirvo may take a while before it listens (first start: the store is made).
constexpr auto startPatience = std::chrono::seconds(30);

void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Starts the same executable without arguments, so it comes up as the normal application. True
// means only that the process was launched, not that it listens yet; the patience given to the
// request covers that gap.
bool startMirvo()
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    // The new Mirvo outlives this command: it must not hold on to its terminal or pipes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

// Built outside the coroutine: GCC 12 frees the values of a braced list inside one twice.
QVariantMap importedPayload(const store::WordListImport& outcome)
{
    QVariantList untranslated;
    untranslated.reserve(outcome.untranslated.size());
    for (const store::UntranslatedWord& word : outcome.untranslated)
        untranslated.append(QVariantMap{{u"id"_s, word.id}, {u"english"_s, word.english}});
    return {{u"libraryId"_s, outcome.libraryId}, {u"libraryName"_s, outcome.libraryName},
        {u"imported"_s, qint64(outcome.imported)}, {u"untranslated"_s, untranslated}};
}

} // namespace

// Looks at the raw arguments because it runs before any application object exists. Only the exact
// option or the form with an equals sign counts, so "--imports" does not match.
bool isImportCommand(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        if (argument == "--import" || argument.startsWith("--import="))
            return true;
    }
    return false;
}

int runImportCommand(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(productName));

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Imports a word list into a custom library of the running Mirvo."_s);
    parser.addHelpOption();
    const QCommandLineOption importOption(u"import"_s,
        u"The word list to import: text or CSV with English words, translations and transcriptions."_s,
        u"FILE"_s);
    const QCommandLineOption libraryOption(u"library"_s,
        u"The custom library to import into, made when missing (default: the file's name)."_s, u"NAME"_s);
    parser.addOptions({importOption, libraryOption});
    // parse() reports errors instead of ending the process, which lets this command print its own
    // usage line and return 2. A second file name is a positional argument and is refused too,
    // with an empty error text, hence the fallback message.
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        print(stderr,
            (parser.errorText().isEmpty() ? u"Unexpected arguments."_s : parser.errorText())
                + u"\nUsage: mirvo --import FILE [--library NAME]"_s);
        return 2;
    }
    // showHelp() ends the process, so nothing below runs. It has to be called here because parse()
    // does not act on the help option itself.
    if (parser.isSet(u"help"_s))
        parser.showHelp(0);

    const QFileInfo file(parser.value(importOption));
    if (!file.isFile() || !file.isReadable()) {
        print(stderr,
            u"Cannot import %1: there is no readable file by that name."_s.arg(parser.value(importOption)));
        return 1;
    }
    // Only the last suffix is dropped: "travel.basic.csv" gives "travel.basic". A name of blanks,
    // or a file called just ".csv", ends up empty and is refused below.
    const QString library
        = (parser.isSet(libraryOption) ? parser.value(libraryOption) : file.completeBaseName()).trimmed();
    if (library.isEmpty()) {
        print(stderr, u"The library needs a name: add --library NAME."_s);
        return 2;
    }

    const QString folder = platform::ensureDataFolder();
    if (folder.isEmpty()) {
        print(stderr, u"Cannot import: the data folder %1 cannot be made."_s.arg(platform::dataFolder()));
        return 1;
    }
    // The data folder identifies the instance, so this must be the same folder the application
    // claims at its start.
    SingleInstance instance(folder);
    if (!instance.anotherIsRunning() && !startMirvo()) {
        print(stderr, u"Cannot import: Mirvo could not be started."_s);
        return 1;
    }
    // The path is made absolute because the running Mirvo may have another working directory.
    const auto answer = instance.requestImport({file.absoluteFilePath(), library}, startPatience);
    if (!answer) {
        print(stderr, u"Cannot import: "_s + answer.error());
        return 1;
    }
    print(answer->exitCode == 0 ? stdout : stderr, answer->text);
    return answer->exitCode;
}

// The bridge and the bus are held by reference across every suspension, so they must outlive the
// task. The request is taken by value and lives in the coroutine's frame.
QCoro::Task<ImportAnswer> answerImportRequest(
    store::DatabaseBridge& db, store::EventBus& bus, ImportRequest request)
{
    const QString path = request.file;
    const QString shownPath = QDir::toNativeSeparators(path);
    QString failure;
    try {
        co_await db.ready();
    } catch (const store::DatabaseError& error) {
        failure = u"Cannot import %1: the store cannot be opened (%2)."_s.arg(shownPath, error.message());
    }
    if (!failure.isEmpty())
        co_return ImportAnswer{1, failure};

    // A large file takes a moment to read: not on the GUI thread.
    QFuture<store::WordList> reading = QtConcurrent::run(&store::readWordListFile, path);
    store::WordList list = co_await reading;
    store::WordListImport outcome;
    try {
        // Read inside the try block, so a failed language query is answered like a failed import.
        const QString language = co_await store::learnerLanguage(db);
        store::WordListTarget target;
        target.libraryName = request.library;
        outcome = co_await store::importWordList(db, std::move(list), std::move(target), language);
    } catch (const store::WordListError& error) {
        failure = u"Cannot import %1: %2"_s.arg(shownPath, error.message());
    } catch (const store::DatabaseError& error) {
        failure = u"Cannot import %1: nothing was stored (%2)."_s.arg(shownPath, error.message());
    }
    if (!failure.isEmpty())
        co_return ImportAnswer{1, failure};

    QString text = store::importSummary(outcome);
    // When no word was imported the summary still goes back, but with exit code 1 and without an
    // event to the pages.
    if (outcome.imported == 0)
        co_return ImportAnswer{1, text + u"\nNothing could be imported."_s};
    // Published only after the import has completed, so pages that reload on it find the new
    // words.
    bus.publish(QString::fromLatin1(store::events::wordListImported), importedPayload(outcome));
    co_return ImportAnswer{0, text};
}

} // namespace mirvo::host
