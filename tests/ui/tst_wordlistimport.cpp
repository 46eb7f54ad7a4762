/*
 * Drives the word list importer and exporter against a seeded store and two local fake HTTP
 * servers, so a run touches no outside service. Each importer test builds its own Fixture and then
 * follows one path: preview a file or text, wait for the Preview state, confirm, wait for Done,
 * and read the rows back from the store. The wait before confirm matters, because confirm acts
 * only on a finished preview. Translation starts after Done, so the tests that cover it wait a
 * second time. Checks that something does not happen first let the event loop run briefly.
 */
#include "fakehttp.h"
#include "main/libraries/wordlistimport.h"
#include "storetesting.h"

#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::testing::FakeHttpServer;
using mirvo::testing::FakeRequest;
using mirvo::testing::FakeResponse;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;
using State = WordListImporter::State;

class TestWordListImport : public QObject
{
    Q_OBJECT

    // The seeded store with a custom library 7 holding "knife", the importer aimed at it,
    // and an account service that answers "<direction>:<text>".
    struct Fixture
    {
        // Members are built in this order and destroyed in reverse. The directory must exist
        // before the store opens inside it, and the importer comes last so that it goes away
        // before the network manager and settings it was given pointers to.
        QTemporaryDir dir;
        StoreFixture store{dir.path()};
        store::DatabaseBridge& db = store.open();
        store::SettingsStore settings{*store.page};
        // The answer is built from the request, so a stored row proves which text and direction
        // were sent: "glimmerstone" asked as "en-ru" comes back as "en-ru:glimmerstone" with
        // "[glimmerstone]". The text "unknowable" is the one that fails, with a 500.
        FakeHttpServer account{[](const FakeRequest& request) {
            const QJsonObject asked = request.json();
            const QString text = asked.value(u"text"_s).toString();
            if (text == u"unknowable")
                return FakeResponse{.status = 500};
            return FakeResponse{.body
                = QJsonDocument(QJsonObject{{u"ok"_s, true},
                                    {u"translation"_s, asked.value(u"direction"_s).toString() + u':' + text},
                                    {u"transcription"_s, u'[' + text + u']'}})
                      .toJson(QJsonDocument::Compact)};
        }};
        // Refuses every request, so a translation that goes this way can only fail; the requests
        // are still recorded and can be counted.
        FakeHttpServer openRouter{[](const FakeRequest&) { return FakeResponse{.status = 401}; }};
        QNetworkAccessManager network;
        WordListImporter importer{*store.page};

        Fixture()
        {
            // The tests rely on these values: the name "Kitchen" appears in the result text, and
            // "knife" is the word that a list can duplicate.
            wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Kitchen', 1)"_s));
            wait(
                db.execute(u"INSERT INTO words (library_id, word_en, word_ru) VALUES (7, 'knife', 'нож')"_s));
            importer.setServices({account.url(), openRouter.url()});
            importer.setNetwork(&network);
            // Set by property name, so the variant has to hold exactly a pointer to SettingsStore;
            // a mismatch would only make setProperty return false.
            importer.setProperty("settings", QVariant::fromValue(&settings));
            importer.setLibraryId(7);
        }

        // Writes the bytes untouched: without the Text flag, line endings and a byte order mark
        // reach the importer as given. The file is closed when this returns, so its content is
        // complete before a preview opens it. A failure aborts the whole run, since QVERIFY can't
        // be used in a function that returns a value.
        QString file(const QString& name, const QByteArray& bytes)
        {
            const QString path = dir.filePath(name);
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(path));
            return path;
        }

        // "english|translation|transcription" of library 7 in id order.
        QStringList words()
        {
            QStringList rows;
            for (const store::Row& row :
                wait(db.select(u"SELECT word_en, word_ru, COALESCE(transcription, '') AS t FROM words"
                               " WHERE library_id = 7 ORDER BY id"_s)))
                rows.append(row[u"word_en"].toString() + u'|' + row[u"word_ru"].toString() + u'|'
                    + row[u"t"].toString());
            return rows;
        }

        // Runs the event loop until the importer is in the given state, or returns false after ten
        // seconds. It returns at once if the state already holds.
        bool settle(State state)
        {
            return QTest::qWaitFor([&] { return importer.state() == state; }, 10000);
        }
    };

    static QByteArray windows1251(const QString& text)
    {
        QStringEncoder encoder("windows-1251");
        // The encoder's result is converted to bytes lazily. Returning it as QByteArray forces
        // that here, while the encoder and the text are still alive.
        return encoder.encode(text);
    }

    // The English column of the preview in the order shown, which leaves out duplicates and
    // refused lines.
    static QStringList previewEnglish(const WordListImporter& importer)
    {
        QStringList english;
        for (const QVariant& row : importer.rows())
            english.append(row.toMap().value(u"english"_s).toString());
        return english;
    }

private slots:
    // From the preview of a file or pasted text through "Import" to the rows in the store.
    void previewThenImport_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("preview");
        QTest::addColumn<QList<int>>("counts"); // new, duplicates, refused
        QTest::addColumn<QStringList>("stored"); // after "knife"

        // The header is not counted, "Knife" matches the stored "knife" despite its capital, and
        // the quotes keep the semicolon inside "spoon; big": 2 new, 1 duplicate, 0 refused. "fork"
        // is stored with a transcription that the list does not contain, while the phrase gets
        // none.
        QTest::newRow("spreadsheet in windows-1251, header, a duplicate of the library")
            << windows1251(u"English;Russian\r\nKnife;нож\r\nfork;вилка\r\n\"spoon; big\";ложка\r\n"_s)
            << false << u"windows-1251"_s << u"semicolon"_s << QStringList{u"fork"_s, u"spoon; big"_s}
            << QList<int>{2, 1, 0} << QStringList{u"fork|вилка|/fɔːrk/"_s, u"spoon; big|ложка|"_s};
        // The literal is split after the byte order mark because the "c" of "cup" is a hex digit
        // and would otherwise join the last escape. The line without an English word is refused,
        // and "Cup" repeats "cup", so the first translation stays: 2 new, 1 duplicate, 1 refused.
        QTest::newRow("UTF-8 with BOM, tabs, a duplicate line and a refused one")
            << QByteArray("\xEF\xBB\xBF"
                          "cup\tчашка\t/k\xCA\x8Cp/\n\tпусто\nCup\tкружка\nplate\tтарелка\n")
            << false << u"UTF-8 with BOM"_s << u"tab"_s << QStringList{u"cup"_s, u"plate"_s}
            << QList<int>{2, 1, 1} << QStringList{u"cup|чашка|/kʌp/"_s, u"plate|тарелка|/pleɪt/"_s};
        // With no separator each line is one English word, trimmed of the spaces around it, and it
        // is stored with an empty translation and transcription.
        QTest::newRow("pasted bare list")
            << u"kettle\n  toaster  \n"_s.toUtf8() << true << u"UTF-8"_s << u"none"_s
            << QStringList{u"kettle"_s, u"toaster"_s} << QList<int>{2, 0, 0}
            << QStringList{u"kettle||"_s, u"toaster||"_s};
    }
    void previewThenImport()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, pasted);
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        QFETCH(QStringList, preview);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, stored);

        Fixture fixture;
        // Connected before the preview, so a signal sent by the preview itself would also break
        // the expected count of one.
        QSignalSpy changed(&fixture.importer, &WordListImporter::wordsChanged);
        if (pasted)
            fixture.importer.previewText(QString::fromUtf8(bytes));
        else
            fixture.importer.previewFile(QUrl::fromLocalFile(fixture.file(u"list.csv"_s, bytes)));
        QVERIFY(fixture.settle(State::Preview));
        QCOMPARE(fixture.importer.source(), pasted ? u"Pasted list"_s : u"list.csv"_s);
        QCOMPARE(fixture.importer.encoding(), encoding);
        QCOMPARE(fixture.importer.separator(), separator);
        QCOMPARE(previewEnglish(fixture.importer), preview);
        QCOMPARE((QList<int>{fixture.importer.newCount(), fixture.importer.duplicateCount(),
                     fixture.importer.refusedCount()}),
            counts);
        QCOMPARE(fixture.importer.refusedText().isEmpty(), counts[2] == 0);
        QCOMPARE(fixture.words(), QStringList{u"knife|нож|"_s}); // a preview stores nothing

        fixture.importer.confirm();
        QVERIFY(fixture.settle(State::Done));
        QCOMPARE(fixture.words(), QStringList{u"knife|нож|"_s} + stored);
        // Only the new words are counted here: the first data row has three entries, one of them a
        // duplicate, and reads "Imported 2 words into Kitchen".
        QVERIFY2(fixture.importer.resultText().startsWith(u"Imported %1 words into Kitchen"_s.arg(counts[0])),
            qPrintable(fixture.importer.resultText()));
        // The result text stays on one line; the refused lines are described separately in the
        // details, which are empty when nothing was refused.
        QVERIFY(!fixture.importer.resultText().contains(u'\n'));
        QCOMPARE(fixture.importer.resultDetails().startsWith(u"Line "_s), counts[2] > 0);
        QCOMPARE(fixture.importer.resultDetails().isEmpty(), counts[2] == 0);
        // One signal for the whole import, not one for each word.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(fixture.importer.progress(), 1.0);
        QVERIFY(!fixture.importer.translating()); // no account, no key: stored as they are

        fixture.importer.reset();
        QCOMPARE(fixture.importer.state(), State::Idle);
        QVERIFY(fixture.importer.rows().isEmpty());
        QVERIFY(fixture.importer.resultText().isEmpty());
    }

    // A list that cannot be imported shows why and leads back, with nothing stored.
    void refusedList_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("url"); // instead of a file
        QTest::addColumn<qint64>("library");

        QTest::newRow("empty file") << QByteArray("") << QString() << qint64(7);
        // The explicit length is needed because the data contains NUL bytes, at which a plain C
        // string would end. Sixteen bytes reach to the end of "IHDR", leaving out the last two
        // NULs of the literal.
        QTest::newRow("binary junk") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 16) << QString()
                                     << qint64(7);
        // The word "missing" is a marker that the test turns into a path where no file was
        // written, not a URL to open.
        QTest::newRow("missing file") << QByteArray() << u"missing"_s << qint64(7);
        QTest::newRow("not a local file") << QByteArray() << u"https://example.com/list.csv"_s << qint64(7);
        // The list itself is well formed, so the target library is the only reason left for the
        // refusal, and it shows already at the preview.
        QTest::newRow("built-in library") << QByteArray("apple;яблоко\n") << QString() << qint64(1);
    }
    void refusedList()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, url);
        QFETCH(qint64, library);

        Fixture fixture;
        fixture.importer.setLibraryId(library);
        // Counted over all libraries, so a word stored in the wrong one would be noticed as well.
        const qint64 before = fixture.store.count(u"SELECT COUNT(*) FROM words"_s);
        if (url == u"missing")
            fixture.importer.previewFile(QUrl::fromLocalFile(fixture.dir.filePath(u"gone.csv"_s)));
        else if (!url.isEmpty())
            fixture.importer.previewFile(QUrl(url));
        else
            fixture.importer.previewFile(QUrl::fromLocalFile(fixture.file(u"list.csv"_s, bytes)));
        QVERIFY(fixture.settle(State::Failed));
        QVERIFY(!fixture.importer.error().isEmpty());
        QVERIFY(fixture.importer.rows().isEmpty());

        fixture.importer.confirm(); // only a preview can be confirmed
        // Gives an import that was started by mistake time to change the state or the store before
        // both are checked.
        QTest::qWait(50);
        QCOMPARE(fixture.importer.state(), State::Failed);
        QCOMPARE(fixture.store.count(u"SELECT COUNT(*) FROM words"_s), before);

        fixture.importer.reset(); // "Back"
        QCOMPARE(fixture.importer.state(), State::Idle);
        QVERIFY(fixture.importer.error().isEmpty());
    }

    // A long list is stored while the event loop goes on, its progress counting up to all.
    void longImportKeepsTheLoopRunning()
    {
        Fixture fixture;
        QString text;
        // The number goes into both columns, as in "entry0;перевод0", so no two lines are
        // duplicates and all 60000 count as new.
        for (int i = 0; i < 60000; ++i)
            text += u"entry%1;перевод%1\n"_s.arg(i);
        fixture.importer.previewText(text);
        QVERIFY(fixture.settle(State::Preview));
        QCOMPARE(fixture.importer.newCount(), 60000);

        int ticks = 0;
        QList<double> seen;
        QTimer tick;
        // The timer fires only when control returns to the event loop. Counting just the ticks
        // during Importing therefore shows that storing does not block this thread from start to
        // end.
        connect(&tick, &QTimer::timeout, [&] { ticks += fixture.importer.state() == State::Importing; });
        // Connected before confirm so that the first progress change is recorded too.
        connect(&fixture.importer, &WordListImporter::progressChanged,
            [&] { seen.append(fixture.importer.progress()); });
        tick.start(5);
        fixture.importer.confirm();
        // confirm has already switched the state when it returns, and no word is reported as
        // stored until the event loop runs again.
        QCOMPARE(fixture.importer.state(), State::Importing);
        QCOMPARE(fixture.importer.progressText(), u"Storing 0 of 60000 words…"_s);
        QVERIFY(fixture.settle(State::Done));
        QVERIFY(ticks > 0);
        QVERIFY(std::ranges::is_sorted(seen));
        QCOMPARE(seen.last(), 1.0);
        // The 60000 imported words and "knife".
        QCOMPARE(fixture.store.count(u"SELECT COUNT(*) FROM words WHERE library_id = 7"_s), 60001);
    }

    // A newer list replaces a preview; one taken back is never stored.
    void laterPreviewWins()
    {
        Fixture fixture;
        fixture.importer.previewText(u"first\n"_s);
        // Called without waiting for the first preview, so the two requests overlap.
        fixture.importer.previewText(u"second\nthird\n"_s);
        QVERIFY(fixture.settle(State::Preview));
        // Leaves time for a late result of the first preview, which must not replace the second.
        QTest::qWait(50);
        QCOMPARE(previewEnglish(fixture.importer), (QStringList{u"second"_s, u"third"_s}));

        fixture.importer.reset();
        // After the reset there is no preview left to confirm, so this has to do nothing.
        fixture.importer.confirm();
        QTest::qWait(50);
        QCOMPARE(fixture.words(), QStringList{u"knife|нож|"_s});
    }

    // Words stored without a translation are translated afterwards through the account,
    // one failure skipping only its word; a built-in word needs none.
    void translatesAfterwards()
    {
        Fixture fixture;
        // The token is what makes the account service available; its write is awaited so that the
        // import already finds it.
        wait(fixture.settings.setSettingAsync(u"auth_token"_s, u"token-1"_s));
        QSignalSpy changed(&fixture.importer, &WordListImporter::wordsChanged);
        // Two of the three words lack a translation, which gives a total of 2. The server fails
        // for "unknowable", so both are done but only one is translated.
        fixture.importer.previewText(u"glimmerstone\nunknowable\nbrightfall;яркий\n"_s);
        QVERIFY(fixture.settle(State::Preview));
        fixture.importer.confirm();
        QVERIFY(fixture.settle(State::Done));
        // Done means only that the words are stored; the translations are still arriving after it.
        QTRY_VERIFY(!fixture.importer.translating());
        QCOMPARE(fixture.importer.translationTotal(), 2);
        QCOMPARE(fixture.importer.translationDone(), 2);
        QCOMPARE(fixture.importer.translatedCount(), 1);
        QCOMPARE(fixture.importer.translationText(), u"Translated 1 of 2 new words"_s);
        QCOMPARE(fixture.words(),
            (QStringList{u"knife|нож|"_s, u"glimmerstone|en-ru:glimmerstone|[glimmerstone]"_s,
                u"unknowable||"_s, u"brightfall|яркий|"_s}));
        // One request for each word without a translation: the failed one is not tried again, and
        // "brightfall" is never sent.
        QCOMPARE(fixture.account.requests().size(), 2);
        QVERIFY(changed.count() >= 2); // the import, then the translations
    }

    // With neither an account token nor an OpenRouter key in the settings, a word without a
    // translation stays as it is. No run starts, no text is shown and neither server is asked.
    void translationNeedsAService()
    {
        Fixture fixture;
        fixture.importer.previewText(u"glimmerstone\n"_s);
        QVERIFY(fixture.settle(State::Preview));
        fixture.importer.confirm();
        QVERIFY(fixture.settle(State::Done));
        // A run would begin after Done, so its absence can be checked only after a pause.
        QTest::qWait(100);
        QVERIFY(!fixture.importer.translating());
        QVERIFY(fixture.importer.translationText().isEmpty());
        QVERIFY(fixture.account.requests().isEmpty());
        QVERIFY(fixture.openRouter.requests().isEmpty());
    }

    // Three failures in a row end the run with the reason; the words stay as stored.
    void translationStopsAfterFailures()
    {
        Fixture fixture;
        // Only the key is set and no account token, so the requests go to the OpenRouter server,
        // which refuses each of them.
        wait(fixture.settings.setSettingAsync(u"openrouter_api_key"_s, u"sk-or-1"_s));
        fixture.importer.previewText(u"aaa-one\naaa-two\naaa-three\naaa-four\n"_s);
        QVERIFY(fixture.settle(State::Preview));
        fixture.importer.confirm();
        QVERIFY(fixture.settle(State::Done));
        QTRY_VERIFY(!fixture.importer.translating());
        // The fourth word is never sent, yet it still counts in the total of "0 of 4 words".
        QCOMPARE(fixture.openRouter.requests().size(), 3);
        QVERIFY2(fixture.importer.translationText().startsWith(u"Translation stopped after 0 of 4 words: "_s),
            qPrintable(fixture.importer.translationText()));
    }

    // "Export" writes the library as CSV; the file imports back to the same rows.
    void exportRoundTrip()
    {
        Fixture fixture;
        // The comma and the quotation marks have to be quoted and escaped in CSV, so this row
        // breaks if writer and reader disagree.
        wait(fixture.db.execute(u"INSERT INTO words (library_id, word_en, word_ru, transcription) VALUES"
                                " (7, 'cup, large', 'чашка \"большая\"', '/kʌp/')"_s));
        WordListExporter exporter(*fixture.store.page);
        exporter.setProperty("libraryId", 7);
        const QString path = fixture.dir.filePath(u"Kitchen.csv"_s);
        exporter.exportTo(QUrl::fromLocalFile(path));
        QTRY_COMPARE(exporter.message(), u"Exported to Kitchen.csv"_s);
        QVERIFY(!exporter.hasFailed());

        // A separate empty library, because in library 7 both words would be duplicates and
        // nothing would be imported.
        wait(fixture.db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (9, 'Copy', 1)"_s));
        fixture.importer.setLibraryId(9);
        fixture.importer.previewFile(QUrl::fromLocalFile(path));
        QVERIFY(fixture.settle(State::Preview));
        fixture.importer.confirm();
        QVERIFY(fixture.settle(State::Done));
        // Counts the pairs that agree in both texts, one for each of the two words. Transcriptions
        // are checked separately below, since "knife" was inserted without one and NULL never
        // equals NULL in a join.
        QCOMPARE(fixture.store.count(
                     u"SELECT COUNT(*) FROM words w JOIN words c ON c.library_id = 9"
                     " AND w.library_id = 7 AND c.word_en = w.word_en AND c.word_ru = w.word_ru"_s),
            2);
        QCOMPARE(fixture.store.count(u"SELECT COUNT(*) FROM words WHERE library_id = 9"
                                     " AND word_en = 'cup, large' AND transcription = '/kʌp/'"_s),
            1);

        // The same exporter is used again, so the failure also has to replace the earlier success
        // message.
        exporter.exportTo(QUrl::fromLocalFile(fixture.dir.filePath(u"no/such/folder/x.csv"_s)));
        QTRY_VERIFY(exporter.hasFailed());
        QVERIFY(exporter.message().startsWith(u"Export failed"_s));
    }

    // Each character that is not allowed in a file name becomes one "-", so "A1: Beginner/Basics"
    // gives "A1- Beginner-Basics.csv". A blank name falls back to "words", and a leading dot gets
    // "words" in front so that the file is not hidden.
    void exportTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << u"Kitchen"_s << u"Kitchen.csv"_s;
        QTest::newRow("path characters") << u"A1: Beginner/Basics"_s << u"A1- Beginner-Basics.csv"_s;
        QTest::newRow("blank") << u"  "_s << u"words.csv"_s;
        QTest::newRow("hidden") << u".rc"_s << u"words.rc.csv"_s;
    }
    void exportTarget()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        // Only the file name is compared, as the folder depends on the machine.
        QCOMPARE(WordListExporter::exportTarget(name).fileName(), file);
    }
};

QTEST_MAIN(TestWordListImport)
#include "tst_wordlistimport.moc"
