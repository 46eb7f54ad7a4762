/*
 * Imports word lists into a library, fills in missing translations afterwards, and exports a
 * library as CSV. An import goes through a preview: the list is read on a pool thread and planned
 * against the database, then kept until confirmAsync stores it. Words stored without a translation
 * join a queue that one background run works off. m_state decides which calls are accepted, while
 * m_serial makes a preview drop its result once a newer one or a reset has overtaken it. Failures
 * end up as text for the user.
 */
#include "main/libraries/wordlistimport.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcWordList, "mirvo.wordlist")

namespace mirvo::ui {

namespace {

QString counted(qsizetype count, const QString& one, const QString& many)
{
    return u"%1 %2"_s.arg(count).arg(count == 1 ? one : many);
}

// Runs `work` on a pool thread: reading a large or odd file never holds up the window.
QFuture<store::WordList> readInBackground(std::function<store::WordList()> work)
{
    // A QPromise cannot be copied, so it is shared: the task keeps it alive on the pool thread
    // after this function has returned.
    auto promise = std::make_shared<QPromise<store::WordList>>();
    QFuture<store::WordList> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

QString refusedLines(const QList<store::RefusedLine>& shown, qsizetype total)
{
    QStringList lines;
    for (const store::RefusedLine& refused : shown)
        lines.append(u"Line %1: %2"_s.arg(refused.line).arg(refused.reason));
    // With 20 of 23 refused lines shown, the list ends in "and 3 lines more".
    if (const qsizetype more = total - shown.size(); more > 0)
        lines.append(u"and %1 more"_s.arg(counted(more, u"line"_s, u"lines"_s)));
    return lines.join(u'\n');
}

// Consecutive failed translations that end a background run.
constexpr int maxFailuresInRow = 3;
// Translated words between two reloads of the word table.
constexpr int reloadEvery = 25;

} // namespace

WordListImporter::WordListImporter(QObject* parent)
    : PageBound(parent)
{
    // The progress counters emit nothing themselves, so while an import runs the timer makes
    // bindings read them ten times a second.
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &WordListImporter::progressChanged);
}

WordListImporter::WordListImporter(store::PageContext& page, QObject* parent)
    : PageBound(page, parent)
{
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &WordListImporter::progressChanged);
}

void WordListImporter::setLibraryId(qint64 id)
{
    if (id == m_libraryId)
        return;
    m_libraryId = id;
    emit libraryIdChanged();
    reset(); // a preview counted duplicates against the other library
}

void WordListImporter::setNetwork(QNetworkAccessManager* network)
{
    m_network = network;
}

QString WordListImporter::countsText() const
{
    return u"%1 · %2 skipped · %3 refused"_s.arg(counted(m_plan.toImport, u"new word"_s, u"new words"_s),
        counted(m_plan.duplicates, u"duplicate"_s, u"duplicates"_s),
        counted(m_plan.refused, u"line"_s, u"lines"_s));
}

QString WordListImporter::refusedText() const
{
    return refusedLines(m_plan.firstRefused, m_plan.refused);
}

double WordListImporter::progress() const
{
    if (!m_progress)
        return 0;
    // Read once, so that the value tested against zero is the one divided by.
    const qint64 total = m_progress->total.load();
    return total > 0 ? double(m_progress->stored.load()) / double(total) : 0;
}

QString WordListImporter::progressText() const
{
    if (!m_progress || m_progress->total.load() == 0)
        return u"Importing…"_s;
    return u"Storing %1 of %2 words…"_s.arg(m_progress->stored.load()).arg(m_progress->total.load());
}

QString WordListImporter::translationText() const
{
    // The order matters: a running translation hides the outcome texts, and a stop reason comes
    // before the plain totals. Without a reason, 24 of 25 words reads "Translated 24 of 25 new
    // words", which tells that one failed without ending the run.
    if (m_translating)
        return u"Translating new words: %1 of %2"_s.arg(m_translationDone).arg(m_translationTotal);
    if (!m_translationStop.isEmpty())
        return u"Translation stopped after %1 of %2 words: %3"_s.arg(m_translated)
            .arg(m_translationTotal)
            .arg(m_translationStop);
    if (m_translationTotal > 0 && m_translated == m_translationTotal)
        return u"Translated %1"_s.arg(counted(m_translationTotal, u"new word"_s, u"new words"_s));
    if (m_translationTotal > 0)
        return u"Translated %1 of %2 new words"_s.arg(m_translated).arg(m_translationTotal);
    return {};
}

void WordListImporter::previewFile(const QUrl& file)
{
    // A URL that is not a local file becomes an empty path, which previewFileAsync turns into a
    // message for the user.
    store::runDetached(
        previewFileAsync(file.isLocalFile() ? file.toLocalFile() : QString()), u"previewing a word list"_s);
}

void WordListImporter::previewDropped(const QList<QUrl>& files)
{
    // Only the first file is used. An empty drop gives an empty URL, which ends in the same
    // message as an item that is not a local file.
    previewFile(files.value(0));
}

void WordListImporter::previewText(const QString& text)
{
    store::runDetached(previewTextAsync(text), u"previewing a pasted word list"_s);
}

void WordListImporter::confirm()
{
    store::runDetached(confirmAsync(), u"importing a word list"_s);
}

void WordListImporter::reset()
{
    if (m_state == State::Importing)
        return; // the import lands whole or not at all; its outcome is shown
    // A preview still reading or planning sees the new number when it resumes and leaves without
    // touching the cleared state.
    ++m_serial;
    clearPreview();
    m_resultText.clear();
    m_resultDetails.clear();
    m_error.clear();
    emit resultChanged();
    setState(State::Idle);
}

QCoro::Task<> WordListImporter::previewFileAsync(QString path)
{
    if (path.isEmpty())
        return previewAsync(u"Dropped item"_s, [] {
            return store::WordList{.fault = store::WordListFault::Unreadable,
                .error = u"Only a file on this computer can be imported."_s};
        });
    // The reader holds its own copy of the path, since it runs later on another thread.
    return previewAsync(QFileInfo(path).fileName(), [path] { return store::readWordListFile(path); });
}

QCoro::Task<> WordListImporter::previewTextAsync(QString text)
{
    return previewAsync(u"Pasted list"_s, [text] { return store::readWordListText(text); });
}

QCoro::Task<> WordListImporter::previewAsync(QString source, std::function<store::WordList()> read)
{
    if (m_state == State::Importing)
        co_return;
    // Each preview takes a new number; after every suspension below it goes on only if that number
    // is still the latest.
    const quint64 serial = ++m_serial;
    const bool hasLibrary = m_libraryId > 0;
    const qint64 libraryId = m_libraryId;
    const QPointer guard(this);
    clearPreview();
    m_source = std::move(source);
    m_resultText.clear();
    m_resultDetails.clear();
    m_error.clear();
    emit resultChanged();
    setState(State::Reading);

    if (!hasLibrary) {
        fail(u"Words can only be imported into a custom library."_s);
        co_return;
    }
    // The only part that runs off this thread. The reader touches no member, so the importer may
    // be destroyed meanwhile.
    store::WordList list = co_await readInBackground(std::move(read));
    if (!guard || serial != m_serial)
        co_return;
    if (!list.ok()) {
        fail(list.error);
        co_return;
    }
    store::WordListPlan plan;
    // Kept as text and shown only after the check below, so that the failure of an overtaken
    // preview does not replace the state of the newer one.
    QString failure;
    try {
        store::DatabaseBridge* db = co_await page().openDatabase();
        const QString language = co_await store::learnerLanguage(*db);
        plan = co_await store::planWordListImport(*db, list, libraryId, language);
    } catch (...) {
        failure = store::failureText(std::current_exception());
    }
    if (!guard || serial != m_serial)
        co_return;
    if (!failure.isEmpty()) {
        fail(failure);
        co_return;
    }
    // The parsed list is kept for confirmAsync, which stores what was previewed without reading
    // the file again.
    m_list = std::move(list);
    m_plan = std::move(plan);
    for (const store::WordListRow& row : std::as_const(m_plan.preview))
        m_rows.append(QVariantMap{{u"line"_s, qint64(row.line)}, {u"english"_s, row.english},
            {u"translation"_s, row.translation}, {u"transcription"_s, row.transcription}});
    emit previewChanged();
    setState(State::Preview);
}

QCoro::Task<> WordListImporter::confirmAsync()
{
    // Also turns away a second confirmation, as the first has already moved the state to
    // Importing.
    if (m_state != State::Preview)
        co_return;
    const QPointer guard(this);
    // The id is taken before anything suspends: setLibraryId can still change the member during
    // the import, and the words must go to the library that was previewed.
    const store::WordListTarget target{.libraryId = m_libraryId, .libraryName = {}};
    store::WordList list = std::move(m_list);
    m_list = {};
    m_progress = std::make_shared<store::WordListProgress>();
    m_progress->total = m_plan.toImport;
    // The import gets its own share of the counters, so they outlive this object if it is
    // destroyed while words are being stored.
    const auto progress = m_progress;
    m_progressTimer.start();
    // From here reset, the previews and another confirmation return early, so the outcome below
    // meets the state it left.
    setState(State::Importing);
    emit progressChanged();

    store::WordListImport outcome;
    QString failure;
    try {
        store::DatabaseBridge* db = co_await page().openDatabase();
        const QString language = co_await store::learnerLanguage(*db);
        outcome = co_await store::importWordList(*db, std::move(list), target, language, progress);
    } catch (...) {
        failure = store::failureText(std::current_exception());
    }
    if (!guard)
        co_return;
    m_progressTimer.stop();
    emit progressChanged();
    if (!failure.isEmpty()) {
        qCWarning(lcWordList).noquote() << "import failed:" << failure;
        fail(u"Nothing was imported. %1"_s.arg(failure));
        co_return;
    }
    m_resultText = store::importSummary(outcome).section(u'\n', 0, 0); // its refused lines follow apart
    m_resultDetails = refusedLines(outcome.firstRefused, outcome.refused);
    emit resultChanged();
    // Set before listImported goes out, so that a handler which resets the importer or starts
    // another preview is not turned away.
    setState(State::Done);
    emit listImported(int(outcome.imported));
    if (outcome.imported > 0)
        emit wordsChanged();
    translateMissing(std::move(outcome.untranslated));
}

void WordListImporter::translateMissing(QList<store::UntranslatedWord> words)
{
    if (words.isEmpty())
        return;
    // Either credential is enough to try; only when both are missing are the words left as they
    // are.
    if (setting(u"auth_token"_s).isEmpty() && setting(u"openrouter_api_key"_s).isEmpty())
        return; // stored without a translation; the form can fill one in later
    // Counters start over only for a new run. Words that arrive during one extend it: 4 of 10 done
    // and 5 more words gives "4 of 15".
    if (!m_translating) {
        m_translationDone = 0;
        m_translated = 0;
        m_translationTotal = 0;
        m_translationStop.clear();
    }
    m_translationTotal += int(words.size());
    m_untranslated.append(std::move(words));
    if (m_translating) {
        emit translationChanged();
        return;
    }
    // Set before the run starts, so that a later call adds to the queue instead of starting a
    // second run.
    m_translating = true;
    emit translationChanged();
    store::runDetached(translateQueuedAsync(), u"translating imported words"_s);
}

QCoro::Task<> WordListImporter::translateQueuedAsync()
{
    const QPointer guard(this);
    int failuresInRow = 0;
    int sinceReload = 0;
    try {
        store::DatabaseBridge* db = co_await page().openDatabase();
        const QString direction = u"en-"_s + co_await store::learnerLanguage(*db);
        // The queue is tested anew for each word, so words appended by another import while a
        // translation was awaited are picked up too.
        while (guard && !m_untranslated.isEmpty()) {
            const store::UntranslatedWord word = m_untranslated.takeFirst();
            QNetworkAccessManager& network = m_network ? *m_network : page().network();
            std::optional<TranslationResult> result;
            // The inner try turns the failure of one word into a counted miss. The outer one ends
            // the whole run when the database or the language cannot be read or a word cannot be
            // stored.
            QString failure;
            try {
                result = co_await fetchTranslation(network, m_services, setting(u"auth_token"_s),
                    setting(u"openrouter_api_key"_s), word.english, direction);
            } catch (...) {
                failure = store::failureText(std::current_exception());
            }
            if (!guard)
                co_return;
            if (result && !result->translation.trimmed().isEmpty()) {
                // Only misses in a row count: two failures, a success and two more failures carry
                // on, while a third in succession ends the run. A blank translation is a miss too.
                failuresInRow = 0;
                // Counts successes, while m_translationDone counts words tried. In the update,
                // NULLIF turns an empty transcription into null so that COALESCE keeps one already
                // stored and takes the fetched one only where there was none.
                ++m_translated;
                // Only a word still without one: the user may have edited it meanwhile.
                co_await db->execute(u"UPDATE words SET word_ru = $1,"
                                     " transcription = COALESCE(NULLIF(transcription, ''), NULLIF($2, ''))"
                                     " WHERE id = $3 AND word_ru = ''"_s,
                    result->translation.trimmed(), result->transcription.trimmed(), word.id);
                if (!guard)
                    co_return;
                // For 60 translated words the table reloads after 25 and 50, and the signal at the
                // end of the run covers the last 10.
                if (++sinceReload >= reloadEvery) {
                    sinceReload = 0;
                    emit wordsChanged();
                }
            } else if (++failuresInRow >= maxFailuresInRow) {
                m_translationStop = failure.isEmpty() ? u"no translation came back"_s : failure;
                // The words left are given up; otherwise they would be tried again with the next
                // import's words.
                m_untranslated.clear();
                break;
            }
            ++m_translationDone;
            emit translationChanged();
        }
    } catch (...) {
        if (guard) {
            m_translationStop = store::failureText(std::current_exception());
            m_untranslated.clear();
        }
    }
    if (!guard)
        co_return;
    // Nothing suspends between finding the queue empty and this line, so no word can be appended
    // in between and be left without a run. It precedes the signal because translationText reads
    // the flag.
    m_translating = false;
    emit translationChanged();
    emit wordsChanged();
}

void WordListImporter::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void WordListImporter::fail(const QString& message)
{
    // The message is set before the state changes, so a handler that sees Failed can read it at
    // once.
    m_error = message.isEmpty() ? u"The list could not be read."_s : message;
    emit resultChanged();
    setState(State::Failed);
}

void WordListImporter::clearPreview()
{
    m_source.clear();
    m_list = {};
    m_plan = {};
    m_rows.clear();
    // Drops only this object's share of the counters; with none left, progress reads as 0.
    m_progress.reset();
    emit previewChanged();
    emit progressChanged();
}

QString WordListImporter::setting(const QString& key) const
{
    // Without a settings store each key reads as empty, which translateMissing takes as no
    // credential.
    return m_settings ? m_settings->getSetting(key).trimmed() : QString();
}

QUrl WordListExporter::exportTarget(const QString& libraryName)
{
    QString base = libraryName.trimmed();
    static const QString unsafe = u"/\\:*?\"<>|"_s;
    // Characters that file systems reserve and control characters become dashes: "A/B: C" turns
    // into "A-B- C".
    for (QChar& c : base) {
        if (unsafe.contains(c) || c.category() == QChar::Other_Control)
            c = u'-';
    }
    // A blank name becomes "words.csv". A leading dot would hide the file on Unix systems, so
    // ".net" becomes "words.net.csv".
    if (base.isEmpty() || base.startsWith(u'.'))
        base.prepend(u"words"_s);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QUrl::fromLocalFile(folder + u'/' + base + u".csv"_s);
}

void WordListExporter::exportTo(const QUrl& file)
{
    store::runDetached(exportAsync(file.toLocalFile()), u"exporting a word list"_s);
}

QCoro::Task<> WordListExporter::exportAsync(QString path)
{
    const QPointer guard(this);
    // Copied before the first suspension, so the export keeps to the library chosen when it was
    // started.
    const qint64 libraryId = m_libraryId;
    QString failure;
    try {
        store::DatabaseBridge* db = co_await page().openDatabase();
        const QString language = co_await store::learnerLanguage(*db);
        const QByteArray text
            = co_await store::exportLibraryCsv(*db, libraryId, language, page().translations());
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // export leaves an existing file as it was. Comparing the written size catches a short
        // write as well as an error.
        QSaveFile file(path);
        if (!(file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()))
            failure = file.errorString();
    } catch (...) {
        failure = store::failureText(std::current_exception());
    }
    // Logged before the guard check, since it uses only local values: a failure is recorded even
    // when the exporter is already gone.
    if (!failure.isEmpty())
        qCWarning(lcWordList).noquote() << "export to" << path << "failed:" << failure;
    if (!guard)
        co_return;
    m_failed = !failure.isEmpty();
    m_message = m_failed ? u"Export failed: %1"_s.arg(failure)
                         : u"Exported to %1"_s.arg(QFileInfo(path).fileName());
    emit messageChanged();
}

} // namespace mirvo::ui
