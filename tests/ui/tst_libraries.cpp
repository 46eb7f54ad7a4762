/*
 * Checks the models behind the library screens without a window: the cards and their counts, the
 * table of words, deletion and the steps that create a library. Each test that needs a database
 * builds a Store, which opens a seeded database in a temporary folder and adds custom library 7.
 * Changes go through the model under test, or through SQL where it must meet data it did not
 * write, and are then compared both in the model and in the tables. LibraryWords holds the rows
 * loaded so far and WordWindow shows a short stretch of them, so a test that scrolls may have to
 * wait for a page to arrive.
 */
#include "main/libraries/librarycatalog.h"
#include "main/libraries/librarycounts.h"
#include "main/libraries/librarycreation.h"
#include "main/libraries/librarywords.h"
#include "store/learned.h"
#include "storetesting.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::store::DatabaseBridge;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

class TestLibraries : public QObject
{
    Q_OBJECT

    // The seeded store plus a custom library 7 of `count` words "w1".."wN" (translations "с1"...).
    struct Store
    {
        // The order of these members matters: the fixture needs the folder's path and `db` comes
        // from the opened fixture. Destruction runs backwards, so the fixture is gone before its
        // folder is deleted.
        QTemporaryDir dir;
        StoreFixture fixture{dir.path()};
        DatabaseBridge& db = fixture.open();

        explicit Store(int count)
        {
            exec(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Mine', 1)"_s);
            // One insert after the other gives ascending ids, so in id order "w1" is at position 0
            // and "wN" at N-1. The position checks below rest on this.
            for (int i = 1; i <= count; ++i)
                exec(u"INSERT INTO words (library_id, word_en, word_ru) VALUES (7, $1, $2)"_s,
                    {u"w%1"_s.arg(i), u"с%1"_s.arg(i)});
        }
        // Blocks until the statement has finished, so the next line of a test can rely on its
        // effect.
        void exec(const QString& sql, const QVariantList& params = {}) { wait(db.execute(sql, params)); }
        // Gives the first `count` words of library 7 a progress row with these repetitions.
        void progress(int count, int repetitions, const QString& language = u"ru"_s)
        {
            // ORDER BY id makes "first" mean w1, w2 and so on. A count of 0 becomes LIMIT 0 and
            // adds no row, which the "no words" case uses.
            exec(u"INSERT OR REPLACE INTO progress (word_id, language, repetitions)"
                 " SELECT id, $2, $3 FROM words WHERE library_id = 7 ORDER BY id LIMIT $1"_s,
                {count, language, repetitions});
        }
    };

private slots:
    void cardsOfTheList()
    {
        // Each pair of hex digits becomes a decimal number: 58 is 88, A6 is 166, FF is 255.
        QCOMPARE(rgbComponents(u"#58A6FF"), u"88, 166, 255"_s);
        QCOMPARE(rgbComponents(u"#3FB950"), u"63, 185, 80"_s);

        const QVariantList rows{
            QVariantMap{
                {u"id"_s, 1}, {u"name"_s, u"A1: Beginner"_s}, {u"level"_s, u"A1"_s}, {u"is_custom"_s, 0}},
            QVariantMap{
                {u"id"_s, 5}, {u"name"_s, u"C1: Advanced"_s}, {u"level"_s, u"C1"_s}, {u"is_custom"_s, 0}},
            QVariantMap{{u"id"_s, 9}, {u"name"_s, u"Trip"_s}, {u"is_custom"_s, 1}},
            QVariantMap{{u"id"_s, 12}, {u"name"_s, u"Trip"_s}, {u"is_custom"_s, 1}}, // names may repeat
        };
        const QList<LibraryCardEntry> cards = libraryCards(rows);
        struct Expected
        {
            QString badge, label, colour;
        };
        // A built-in card takes its badge from the level and its label from the name after the
        // colon. Custom cards are numbered by their place among the custom rows, not by id: ids 9
        // and 12 become "#1" and "#2", which also tells two libraries of the same name apart.
        const Expected expected[] = {
            {u"A1"_s, u"Beginner"_s, u"#3FB950"_s},
            {u"C1"_s, u"Advanced"_s, u"#F85149"_s},
            {u"#1"_s, u"Custom library"_s, u"#58A6FF"_s},
            {u"#2"_s, u"Custom library"_s, u"#58A6FF"_s},
        };
        for (int i = 0; i < 4; ++i) {
            const LibraryCardEntry& card = cards.at(i);
            QCOMPARE(card.badge, expected[i].badge);
            QCOMPARE(card.levelLabel, expected[i].label);
            QCOMPARE(card.colour, expected[i].colour);
        }
    }

    void cardCounts_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("learned");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("complete");
        // Zero words must not lead to a division by zero, nor count as complete although learned
        // equals words.
        QTest::newRow("no words") << 0 << 0 << u"0%"_s << false;
        QTest::newRow("some") << 3 << 1 << u"33%"_s << false;
        // 249 of 250 is 99.6 %, which rounds to "100%" while one word is still open. So
        // completeness has to come from the counts and not from the text.
        QTest::newRow("99.6 %") << 250 << 249 << u"100%"_s << false;
        QTest::newRow("all") << 2 << 2 << u"100%"_s << true;
    }

    void cardCounts()
    {
        QFETCH(int, words);
        QFETCH(int, learned);
        QFETCH(QString, percent);
        QFETCH(bool, complete);
        Store store(words);
        store.progress(learned, 3);
        store.progress(words, 5, u"de"_s); // another language never counts
        LibraryCounts counts(*store.fixture.page, 7, u"ru"_s);
        QCOMPARE(counts.percentText(), u"0%"_s); // until the counts arrive
        QTRY_COMPARE(counts.words(), words); // the card's own first load
        QCOMPARE(counts.learned(), learned);
        QCOMPARE(counts.percentText(), percent);
        QCOMPARE(counts.complete(), complete);

        QSignalSpy changed(&counts, &LibraryCounts::countsChanged);
        counts.setLanguage(u"de"_s);
        QTRY_COMPARE(changed.count(), 1);
        // Every word has a German row with 5 repetitions, so after the change of language all of
        // them count as learned.
        QCOMPARE(counts.learned(), words);
    }

    void detailTableAndItsChanges()
    {
        Store store(4);
        store.exec(u"UPDATE words SET transcription = '/wʌn/' WHERE word_en = 'w1'"_s);
        store.progress(1, 3);
        store.exec(
            u"INSERT INTO progress (word_id, language, repetitions) SELECT id, 'ru', 2 FROM words WHERE word_en = 'w2'"_s);
        store.progress(4, 1, u"es"_s);
        store.exec(
            u"INSERT INTO daily_activity (date, words_reviewed, words_learned) VALUES ('2026-12-01', 9, 2)"_s);

        LibraryWords words(*store.fixture.page, 7, u"ru"_s);
        wait(words.reloadAsync());
        QCOMPARE(words.rowCount(), 4);
        // In Russian w1 has 3 repetitions and is learned, w2 has 2 and is in progress, w3 and w4
        // have no row and are new. The Spanish rows given to all four words must not show.
        const QStringList statuses{u"learned"_s, u"progress"_s, u"new"_s, u"new"_s};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(words.word(i).status, statuses.at(i));
        QCOMPARE(words.word(0).transcription, u"/wʌn/"_s);
        // A word stored without a transcription shows a dash in the table.
        QCOMPARE(words.word(1).transcription, u"—"_s);
        QCOMPARE(words.word(0).translation, u"с1"_s);
        QCOMPARE(words.summary(), u"4 words · 1 learned"_s);

        // Deleting a word takes its progress in every language with it.
        const qint64 second = words.word(1).id;
        // The id was read beforehand because row 1 is another word afterwards. The word deleted is
        // w2, with a Russian and a Spanish progress row to remove.
        wait(words.deleteWordAsync(second));
        QCOMPARE(words.rowCount(), 3);
        QCOMPARE(store.fixture.count(u"SELECT COUNT(*) FROM progress WHERE word_id = %1"_s.arg(second)), 0);

        // Reset: every language's rows go, the activity history stays.
        wait(words.resetProgressAsync());
        QCOMPARE(words.summary(), u"3 words · 0 learned"_s);
        QCOMPARE(store.fixture.count(u"SELECT COUNT(*) FROM progress"_s), 0);
        QCOMPARE(store.fixture.count(u"SELECT words_reviewed FROM daily_activity"_s), 9);
    }

    // The table's window of rows stays at its position through a delete, an addition, a
    // reset and a move, and always holds the words at that position.
    void wordWindowFollowsTheWords()
    {
        Store store(300);
        LibraryWords words(*store.fixture.page, 7, u"ru"_s);
        wait(words.reloadAsync());
        WordWindow window;
        window.setSource(&words);
        window.setSize(10);
        window.setFirst(200);
        // Reads the window as a view would. PositionRole is the position in the whole library, so
        // it must equal first() plus the row; a mismatch adds an extra text, which makes the
        // comparison fail and shows where.
        const auto shown = [&window] {
            QStringList texts;
            for (int row = 0; row < window.rowCount(); ++row) {
                const QModelIndex index = window.index(row);
                if (window.data(index, WordWindow::PositionRole).toInt() != window.first() + row)
                    texts.append(u"(misplaced)"_s);
                texts.append(window.data(index, LibraryWords::EnglishRole).toString());
            }
            return texts;
        };
        const auto expected = [](const QList<int>& numbers) {
            QStringList texts;
            for (int n : numbers)
                texts.append(u"w%1"_s.arg(n));
            return texts;
        };
        QCOMPARE(window.total(), 300);
        QTRY_COMPARE(shown(), expected({201, 202, 203, 204, 205, 206, 207, 208, 209, 210})); // its page loads

        QSignalSpy resets(&window, &QAbstractItemModel::modelReset);
        // Position 203 lies inside the window, at its row 3. The rows after it move up and w211
        // comes in at the end. The comparison does not retry, so the new last row must be there as
        // soon as the delete has finished.
        wait(words.deleteWordAsync(words.word(203).id)); // w204
        QCOMPARE(shown(), expected({201, 202, 203, 205, 206, 207, 208, 209, 210, 211}));
        QCOMPARE(window.total(), 299);
        // Above the window, outside the rows loaded.
        wait(words.deleteWordAsync(store.fixture.count(u"SELECT id FROM words WHERE word_en = 'w1'"_s)));
        QCOMPARE(shown(), expected({202, 203, 205, 206, 207, 208, 209, 210, 211, 212}));
        store.exec(u"INSERT INTO words (library_id, word_en, word_ru) VALUES (7, 'added', 'x')"_s);
        // The word above was inserted behind the model's back; the reset brings it in. Two deletes
        // and one addition turn 300 into 299.
        wait(words.resetProgressAsync());
        QCOMPARE(window.total(), 299);
        QCOMPARE(resets.count(), 0); // the rows stay where they are: changed, never rebuilt

        window.setFirst(295); // the end: fewer rows than the window holds
        // Positions 295 to 298 are left of 299 words, hence four rows.
        QCOMPARE(shown().size(), 4);
        QCOMPARE(shown().last(), u"added"_s);
        // A start beyond the last word gives an empty window, not a negative row count.
        window.setFirst(400);
        QCOMPARE(window.rowCount(), 0);
    }

    // Pages of any size, read one after the other, list every word once, in id order, each
    // with its status in the language asked for.
    void wordPagesListEveryWordOnce_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("one word") << 1;
        // 97 does not divide 250, so the pages hold 97, 97 and 56 words: a short last page must
        // neither repeat nor lose a word.
        QTest::newRow("uneven") << 97;
        QTest::newRow("all at once") << 250;
        QTest::newRow("beyond the end") << 400;
    }
    void wordPagesListEveryWordOnce()
    {
        QFETCH(int, size);
        Store store(250);
        store.progress(30, 3);
        // These words now have a progress row in two languages. If the query did not filter by
        // language, they would be listed twice or lose their learned status.
        store.progress(10, 1, u"de"_s);
        QStringList listed;
        int learned = 0;
        // The bound goes one page size past the words, so the last request starts at or after the
        // end. With 97 the offsets are 0, 97, 194 and 291, and the page at 291 must be empty.
        for (int offset = 0; offset < 250 + size; offset += size) {
            const QList<store::ListedWord> page
                = wait(store::fetchWordPage(store.db, 7, u"ru"_s, offset, size));
            QVERIFY(page.size() <= size);
            for (const store::ListedWord& word : page) {
                listed.append(word.english);
                learned += store::isLearned(word.repetitions);
            }
        }
        QStringList all;
        for (int i = 1; i <= 250; ++i)
            all.append(u"w%1"_s.arg(i));
        QCOMPARE(listed, all);
        QCOMPARE(learned, 30);
        const store::WordListFigures figures = wait(store::fetchWordListFigures(store.db, 7, u"ru"_s));
        QCOMPARE(figures.words, 250);
        QCOMPARE(figures.learned, 30);
        // The library's words were inserted last, so the highest id in the whole table is theirs.
        QCOMPARE(figures.lastId, store.fixture.count(u"SELECT MAX(id) FROM words"_s));
    }

    // A table scrolled from the first row to the last shows every word where it belongs, and
    // never holds more than the rows around the window.
    void tableLoadsOnlyThePagesItShows()
    {
        Store store(1000);
        LibraryWords words(*store.fixture.page, 7, u"ru"_s);
        WordWindow window;
        window.setSource(&words);
        window.setSize(20);
        // Here the window is attached before the first load, in wordWindowFollowsTheWords() after
        // it; both orders have to work.
        wait(words.reloadAsync());
        QCOMPARE(words.count(), 1000);
        QVERIFY(words.isLoaded(0));
        // The window covers positions 0 to 19 and the margin the rows after it, so margin + 20 is
        // the first position that must not be loaded.
        QVERIFY(!words.isLoaded(LibraryWords::margin + 20));
        for (int first = 0; first < 1000; first += 20) {
            window.setFirst(first);
            for (int row = 0; row < 20; ++row) {
                const QModelIndex index = window.index(row);
                // The page may still be on its way after a scroll, so the text is retried until it
                // arrives.
                QTRY_COMPARE(
                    window.data(index, LibraryWords::EnglishRole).toString(), u"w%1"_s.arg(first + row + 1));
            }
            // Near both ends these positions fall outside the library, at the first step even
            // below zero; isLoaded() must answer false for them too. Twice the margin leaves room
            // for rows kept from the previous steps.
            QVERIFY(!words.isLoaded(first - 2 * LibraryWords::margin));
            QVERIFY(!words.isLoaded(first + 20 + 2 * LibraryWords::margin));
        }
        // A jump to the end reads one page there, not the rows between.
        window.setFirst(0);
        // The first page must be back before the statements are counted, or its query would add to
        // the difference below.
        QTRY_VERIFY(words.isLoaded(0));
        const quint64 before = store.db.statementCount();
        window.setFirst(980);
        // Row 19 of a window at 980 is position 999, which holds w1000.
        QTRY_COMPARE(window.data(window.index(19), LibraryWords::EnglishRole).toString(), u"w1000"_s);
        QCOMPARE(store.db.statementCount() - before, 1u);
    }

    // Deleting a shown word and adding one change the rows in place: no reload of the
    // library, no reset of the model, and the counts follow.
    void addAndDeleteChangeRowsInPlace()
    {
        Store store(500);
        store.progress(5, 3);
        LibraryWords words(*store.fixture.page, 7, u"ru"_s);
        WordWindow window;
        window.setSource(&words);
        window.setSize(10);
        wait(words.reloadAsync());
        QCOMPARE(words.summary(), u"500 words · 5 learned"_s);
        // The spies start after the first load, so they record just the changes made from here on.
        QSignalSpy resets(&words, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&words, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&words, &QAbstractItemModel::rowsInserted);

        quint64 statements = store.db.statementCount();
        wait(words.deleteWordAsync(words.word(2).id)); // w3, learned
        QCOMPARE(store.db.statementCount() - statements, 2u); // its progress and the word
        QCOMPARE(removed.count(), 1);
        // Argument 1 of rowsRemoved is the first row removed, here position 2, where w3 was.
        QCOMPARE(removed.first().at(1).toInt(), 2);
        QCOMPARE(words.summary(), u"499 words · 4 learned"_s);
        QCOMPARE(window.data(window.index(2), LibraryWords::EnglishRole).toString(), u"w4"_s);

        window.setFirst(495); // the end
        // With w3 gone, w500 is at position 498, row 3 of a window that starts at 495.
        QTRY_COMPARE(window.data(window.index(3), LibraryWords::EnglishRole).toString(), u"w500"_s);
        store::WordStore adder(*store.fixture.page, 7);
        // Without a list of its own the adder has nothing to read again after an insert. That
        // keeps the statement count at 2 and words() empty below.
        adder.setListsWords(false);
        statements = store.db.statementCount();
        QTRY_VERIFY(!adder.loading());
        wait(adder.addWordAsync(u"added"_s, u"добавлено"_s, {}));
        // Run after the insert has finished, as it reads rows stored since the table was loaded.
        // One that came later would be missed until the next call.
        wait(words.loadAddedAsync());
        QCOMPARE(store.db.statementCount() - statements, 2u); // the insert, then the new rows
        QVERIFY(adder.words().isEmpty());
        QCOMPARE(inserted.count(), 1);
        // The table had 499 rows, so the new one goes to position 499, the end: row 4 of the
        // window at 495.
        QCOMPARE(inserted.first().at(1).toInt(), 499);
        QCOMPARE(words.summary(), u"500 words · 4 learned"_s);
        QCOMPARE(window.data(window.index(4), LibraryWords::EnglishRole).toString(), u"added"_s);
        QCOMPARE(window.data(window.index(4), LibraryWords::StatusRole).toString(), u"new"_s);
        wait(words.loadAddedAsync()); // nothing new: nothing changes
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(resets.count(), 0);
    }

    void deletingALibrary()
    {
        Store store(2);
        store.progress(2, 3);
        store.exec(u"UPDATE settings SET value = '7' WHERE key = 'active_library_id'"_s);
        store.exec(
            u"INSERT INTO daily_activity (date, words_reviewed, words_learned) VALUES ('2026-12-01', 4, 1)"_s);
        store::LibraryStore libraries(*store.fixture.page);
        // The store must have loaded before the catalog gets it, as the counts below are compared
        // without a retry.
        QTRY_VERIFY(!libraries.loading());
        LibraryCatalog catalog;
        catalog.setStore(&libraries);
        QCOMPARE(catalog.custom()->count(), 1);
        QCOMPARE(catalog.builtin()->count(), 6);
        // The grids hand each card its fields by role name.
        LibraryCardModel& custom = *catalog.custom();
        // QML delegates bind to these names as text, so renaming a role breaks the cards without a
        // compile error.
        QCOMPARE(custom.roleNames().value(LibraryCardModel::LibraryIdRole), "libraryId");
        QCOMPARE(custom.rowCount(), 1);
        QCOMPARE(custom.data(custom.index(0), LibraryCardModel::LibraryIdRole).toLongLong(), 7);
        QCOMPARE(custom.data(custom.index(0), LibraryCardModel::NameRole).toString(), u"Mine"_s);
        QCOMPARE(custom.data(custom.index(0), LibraryCardModel::BadgeRole).toString(), u"#1"_s);
        QCOMPARE(custom.data(custom.index(0), LibraryCardModel::IsCustomRole).toBool(), true);
        // The model has one row, so this index is invalid and the answer must be an empty value,
        // not a read past the end.
        QVERIFY(!custom.data(custom.index(1), LibraryCardModel::NameRole).isValid());
        QSignalSpy counted(&custom, &LibraryCardModel::countChanged);

        wait(libraries.deleteLibraryAsync(1)); // built-in: refused by the statement itself
        wait(libraries.deleteLibraryAsync(7));
        QCOMPARE(catalog.custom()->count(), 0);
        QCOMPARE(catalog.builtin()->count(), 6);
        // One signal for two calls: the refused delete of the built-in library changes nothing and
        // announces nothing.
        QCOMPARE(counted.count(), 1);
        QCOMPARE(store.fixture.count(u"SELECT COUNT(*) FROM words WHERE library_id = 7"_s), 0);
        QCOMPARE(store.fixture.count(u"SELECT COUNT(*) FROM progress"_s), 0);
        QCOMPARE(store.fixture.count(u"SELECT words_reviewed FROM daily_activity"_s), 4);
        // The delete leaves the setting alone, so it still names library 7. Code that reads it can
        // meet an id without a library.
        QCOMPARE(store.fixture.count(u"SELECT value FROM settings WHERE key = 'active_library_id'"_s), 7);
    }

    void creationFlow()
    {
        Store store(0);
        store::LibraryStore libraries(*store.fixture.page);
        // The store starts without a library; creation gives it the new id, checked further down,
        // so that words added in the second step land there.
        store::WordStore words(*store.fixture.page, std::nullopt);
        LibraryCreation creation;
        // Set by name through the property system, as a QML binding would do it.
        creation.setProperty("libraries", QVariant::fromValue(&libraries));
        creation.setProperty("words", QVariant::fromValue(&words));

        QVERIFY(!LibraryCreation::acceptsName(u"   "_s));
        wait(creation.createAsync(u"  "_s));
        QCOMPARE(creation.step(), u"name"_s);
        // Six built-in libraries and "Mine" make 7: the blank name created nothing and the flow
        // stayed at its first step.
        QCOMPARE(store.fixture.count(u"SELECT COUNT(*) FROM libraries"_s), 7);

        // The spaces around the name are trimmed before it is stored and shown.
        wait(creation.createAsync(u"  Travel  "_s));
        QCOMPARE(creation.step(), u"words"_s);
        QCOMPARE(creation.name(), u"Travel"_s);
        QCOMPARE(
            store.fixture.count(u"SELECT COUNT(*) FROM libraries WHERE name = 'Travel' AND is_custom = 1"_s),
            1);
        QCOMPARE(words.libraryId(), creation.libraryId());
        QCOMPARE(creation.doneText(), u"Done (0 words added)"_s);
        wait(words.addWordAsync(u"ticket"_s, u"билет"_s, QString()));
        // Storing a word and counting it are separate steps: the insert above goes to the word
        // store, and this call raises the number in the "Done" text.
        creation.recordAdded(u"ticket"_s, u"билет"_s);
        QCOMPARE(creation.doneText(), u"Done (1 words added)"_s);
        // The null QString passed as transcription must be stored as NULL and not as an empty
        // text.
        QCOMPARE(store.fixture.count(
                     u"SELECT COUNT(*) FROM words WHERE library_id = %1 AND transcription IS NULL"_s.arg(
                         creation.libraryId())),
            1);
    }
};

// These are models without a window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestLibraries)
#include "tst_libraries.moc"
