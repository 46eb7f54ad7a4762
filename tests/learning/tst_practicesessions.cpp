/*
 * Runs the flashcard, quiz and review sessions and the view that selects between them against an
 * SQLite store in a temporary directory, and checks both what the objects report and which rows
 * end up in the progress and daily_activity tables. A test builds a Library with its words, binds
 * a session to it together with a replaceable wait and random source, and then steps it. The
 * awaitable calls are run to their end with wait(), while the plain calls and key presses return
 * early and are followed by polling. Time is controlled by the wait function: noWait lets a
 * session run on by itself, and HeldWaits stops it between a graded answer and the next question.
 */
#include "learning/flashcardsession.h"
#include "learning/practiceoverview.h"
#include "learning/quizsession.h"
#include "learning/reviewsession.h"
#include "learning/scheduler.h"
#include "storetesting.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo::learning;
using namespace mirvo::store;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;
using std::chrono::milliseconds;
using Phase = PracticeSession::Phase;
using Grade = PracticeSession::Grade;

namespace {

// Finishes without suspending, so an awaited answer returns with the next question or the end of
// the batch already in place. Tests that must look at the answered question use HeldWaits instead.
QCoro::Task<> noWait(milliseconds)
{
    // This statement makes the function a coroutine; without it there would be no returned task.
    co_return;
}

// Always the first candidate; shuffles leave the order as it is.
qint64 firstPick(qint64)
{
    // Index 0 is valid for any bound above zero, so the bound needs no look.
    return 0;
}

} // namespace

// Holds every wait until the test releases it, and remembers how long each was.
class HeldWaits : public QObject
{
    Q_OBJECT

public:
    // An entry appears once a session has reached its pause, so tests poll the size of this list
    // to learn that an answer is graded. They take out or clear entries when the next pause should
    // count from one again.
    QList<milliseconds> asked;
    // The returned function keeps a plain pointer to this object, so a HeldWaits has to outlive
    // the session it is bound to. The tests get this by declaring it before the session.
    Sleep sleep()
    {
        // This lambda is no coroutine itself. It hands everything over as arguments, so nothing
        // depends on its captures once hold() is suspended.
        return [this](milliseconds duration) { return hold(this, duration); };
    }

signals:
    // One emission wakes all the waits pending at that moment; a wait that starts later needs
    // another one.
    void released();

private:
    // Static with its state passed as parameters, because parameters are copied into the coroutine
    // frame and stay valid while it is suspended.
    static QCoro::Task<> hold(QPointer<HeldWaits> waits, milliseconds duration)
    {
        // A QCoro task starts running at the call, so the duration is recorded before the session
        // is suspended and before anything is released.
        waits->asked.append(duration);
        co_await qCoro(waits.data(), &HeldWaits::released);
    }
};

// Each slot that needs a store makes its own Library, so no rows pass from one test to another and
// a test can run alone or in any order.
class TestPracticeSessions : public QObject
{
    Q_OBJECT

    // A store with one custom library of the given words (English, Russian), learned in "ru".
    struct Library
    {
        // The member order matters: the directory has to exist before the fixture uses its path,
        // and the store refers to the fixture's page. Destruction runs the other way, so the
        // directory goes last.
        QTemporaryDir dir;
        StoreFixture fixture{dir.path()};
        qint64 id = 0;
        PracticeStore practice{*fixture.page, std::nullopt, u"ru"_s};

        // Adds the library and its words but no progress rows. Those appear when the store first
        // looks at the words for a language, so a test that wants to UPDATE progress beforehand
        // has to call ensureProgressRowsAsync() first, or the statement would match nothing.
        explicit Library(const QList<std::pair<QString, QString>>& words)
        {
            DatabaseBridge& db = fixture.open();
            wait(db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ('Mine', 1)"_s));
            // Nothing else adds libraries at this point, so the highest id belongs to the row just
            // inserted.
            id = fixture.count(u"SELECT MAX(id) FROM libraries"_s);
            for (const auto& [en, ru] : words)
                wait(db.execute(
                    u"INSERT INTO words (library_id, word_en, word_ru) VALUES ($1, $2, $3)"_s, id, en, ru));
            // The store was constructed before the row existed and therefore without an id; it
            // gets the real one here.
            practice.setLibraryId(id);
        }

        // Reads the row straight from the database, past the store and session under test. A word
        // without a row gives an empty map, whose values read as 0, so a check for 0 repetitions
        // alone does not prove that the row exists.
        QVariantMap progressOf(const QString& en)
        {
            const Rows rows
                = wait(fixture.db.select(u"SELECT p.* FROM progress p JOIN words w ON w.id = p.word_id"
                                         " WHERE w.word_en = $1 AND p.language = 'ru'"_s,
                    en));
            return rows.isEmpty() ? QVariantMap() : toMaps(rows).first().toMap();
        }
        qint64 reviewedToday()
        {
            // There is no date filter: the database is new for each test, so the sum over the
            // whole table is what this run has reviewed. COALESCE turns the NULL that SUM gives
            // for an empty table into 0.
            return fixture.count(u"SELECT COALESCE(SUM(words_reviewed), 0) FROM daily_activity"_s);
        }
    };

    // Gives word1 to wordN with слово1 to словоN. The translations are all different, so the
    // number of words is also the number of possible choices.
    static QList<std::pair<QString, QString>> numbered(int count)
    {
        QList<std::pair<QString, QString>> words;
        for (int i = 1; i <= count; ++i)
            words.append({u"word%1"_s.arg(i), u"слово%1"_s.arg(i)});
        return words;
    }

    // Has to run before the first load, as a session needs its store by then. A test that wants
    // another random source calls setRandom() after this, because bind() would replace it with
    // firstPick.
    template <typename Session> static void bind(Session& session, Library& library, Sleep sleep = noWait)
    {
        session.setStore(&library.practice);
        session.setSleep(std::move(sleep));
        session.setRandom(firstPick);
    }

    static QStringList texts(const QList<PracticeChoice>& choices)
    {
        QStringList list;
        for (const PracticeChoice& choice : choices)
            list.append(choice.text);
        return list;
    }

    // Finds the choice by its text, which is unique within a question. A text that is not offered
    // gives an empty string, which matches none of the states "open", "correct" and "wrong", so
    // the comparison fails instead of passing by accident.
    static QString stateOf(const ChoiceSession& session, const QString& text)
    {
        for (const PracticeChoice& choice : session.choices()) {
            if (choice.text == text)
                return choice.state;
        }
        return {};
    }

private slots:
    void overviewCountsAndModes()
    {
        Library library(numbered(3));
        LibraryStore libraries(*library.fixture.page);
        PracticeOverview overview;
        overview.setLibraries(&libraries);
        overview.setStore(&library.practice);
        // setStore() starts a load that ends later in the event loop, so the counts are polled
        // for; until then stats() holds no value.
        QTRY_VERIFY(overview.stats().has_value());
        QTRY_COMPARE(overview.libraryName(), u"Mine"_s);
        QCOMPARE(overview.stats()->due, 3); // rows made on first sight are due at once
        QCOMPARE(overview.progress(), u"0%"_s);
        // The positions count: the quiz is at 1 and the review at 2, the same order that the arrow
        // keys follow in overviewKeys().
        const QList<PracticeMode> modes = overview.modes();
        QCOMPARE(modes.at(0).badge, u"3 DUE"_s);
        QCOMPARE(modes.at(1).badge, u"3 NEW"_s);
        QCOMPARE(modes.at(2).badge, u"0 LEARNED"_s);
        QCOMPARE(modes.at(2).enabled, false);
        overview.choose(u"review"_s); // disabled: stays
        QCOMPARE(overview.mode(), u"select"_s);
        overview.choose(u"quiz"_s);
        QCOMPARE(overview.mode(), u"quiz"_s);

        // A word learned elsewhere shows after returning to the selection view.
        wait(
            library.fixture.db.execute(u"UPDATE progress SET repetitions = 3, interval = 36500,"
                                       " next_review = datetime('now', '+1 year')"
                                       " WHERE word_id = (SELECT MIN(id) FROM words WHERE library_id = $1)"_s,
                library.id));
        overview.back();
        QCOMPARE(overview.mode(), u"select"_s);
        // One learned word of three is 33.3 percent, shown as 33%. The mode changes at once in
        // back(), but the counts come from a new load and have to be polled for.
        QTRY_COMPARE(overview.progress(), u"33%"_s);
        QCOMPARE(overview.modes().at(2).badge, u"1 LEARNED"_s);

        // An id that names no library: a dash, zero counts, nothing to choose.
        library.practice.setLibraryId(999);
        // No reload() is called here: the overview notices the store's change of library by
        // itself.
        QTRY_COMPARE(overview.stats()->total, 0);
        QCOMPARE(overview.libraryName(), u"—"_s);
        for (const PracticeMode& mode : overview.modes())
            QVERIFY(!mode.enabled);
    }

    // The selection view's counts: a failed load leaves its message, the next one clears it.
    void overviewShowsAFailedLoad()
    {
        Library library(numbered(3));
        LibraryStore libraries(*library.fixture.page);
        PracticeOverview overview;
        overview.setLibraries(&libraries);
        // With the table renamed, queries on words fail with SQLite's general error, code 1. It
        // has to happen before setStore(), which starts the first load.
        wait(library.fixture.db.execute(u"ALTER TABLE words RENAME TO words_away"_s));
        overview.setStore(&library.practice);
        QTRY_VERIFY(!overview.loading() && !overview.error().isEmpty());
        QCOMPARE(overview.error(), u"no such table: words (code 1)"_s);
        // After a failure there are no stats at all, so it can be told apart from a library with
        // zero words.
        QVERIFY(!overview.stats());

        wait(library.fixture.db.execute(u"ALTER TABLE words_away RENAME TO words"_s));
        // Created after the failure so that it counts just the clearing of the message. A count of
        // 2 would mean that the error changed more than once on the way to a good load.
        QSignalSpy errors(&overview, &PracticeOverview::errorChanged);
        overview.reload();
        QTRY_VERIFY(overview.stats().has_value());
        QVERIFY(overview.error().isEmpty());
        QCOMPARE(errors.count(), 1);
    }

    void noLanguageYetMakesNoRows()
    {
        // QML binds the library before the language: nothing may be written for "".
        Library library(numbered(2));
        // The fixture starts with "ru", so the language is cleared before the first call that
        // could create rows. The calls below would otherwise add a progress row for each of the
        // two words.
        library.practice.setLanguage(QString());
        QCOMPARE(wait(library.practice.getStatsAsync()).total, 0);
        QVERIFY(wait(library.practice.fetchDueCardsAsync()).isEmpty());
        QCOMPARE(library.fixture.count(u"SELECT COUNT(*) FROM progress"_s), 0);
    }

    void choicesComeFromThePool()
    {
        // The result is the highest index allowed for the bound, so it stays in range for any list
        // that is not empty.
        const auto identity = [](qint64 bound) { return bound - 1; }; // keeps every order
        const QStringList pool{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s};
        // The number passed counts the wrong choices, and the answer comes on top: 4 gives 5 texts
        // and 3 gives 4. A pool that is too small gives what it has, so {c, x} yields two texts
        // and a pool with just the answer yields one.
        QCOMPARE(buildChoices(u"c"_s, pool, 4, identity).size(), 5);
        QCOMPARE(buildChoices(u"c"_s, pool, 3, identity).size(), 4);
        QCOMPARE(buildChoices(u"c"_s, {u"c"_s, u"x"_s}, 4, identity), QStringList({u"c"_s, u"x"_s}));
        QCOMPARE(buildChoices(u"only"_s, {u"only"_s}, 4, identity), QStringList{u"only"_s});
        const QStringList drawn = buildChoices(u"a"_s, pool, 4, firstPick);
        QVERIFY(drawn.contains(u"a"_s));
        // A random source that returns the same index again and again must still not draw a text
        // twice; a duplicate would make the set smaller than the list.
        QCOMPARE(QSet<QString>(drawn.begin(), drawn.end()).size(), drawn.size());
    }

    // Follows one word through its two correct answers. The first stores an ordinary step and the
    // second marks the word learned, which the repetitions and the interval in the row show.
    void quizGradesFourThenFiveAndLearns()
    {
        Library library({{u"cat"_s, u"кот"_s}});
        QuizSession quiz;
        bind(quiz, library);
        wait(quiz.beginAsync());
        QCOMPARE(quiz.phase(), Phase::Asking);
        QCOMPARE(quiz.word(), u"cat"_s);
        QCOMPARE(texts(quiz.choices()), QStringList{u"кот"_s}); // one word: a single choice

        // Grading, the pause and the move to the next question all happen within this call because
        // the wait is noWait. What is read below is therefore the state after the move.
        wait(quiz.answerAsync(u"кот"_s));
        QVariantMap row = library.progressOf(u"cat"_s);
        QCOMPARE(row.value(u"repetitions"_s).toInt(), 1);
        QCOMPARE(row.value(u"interval"_s).toInt(), 1);
        QCOMPARE(quiz.phase(), Phase::Asking); // asked again: the only word left
        QCOMPARE(quiz.hint(), u"1 / 2 correct — one more to learn!"_s);

        wait(quiz.answerAsync(u"кот"_s));
        row = library.progressOf(u"cat"_s);
        // The second correct answer goes from 1 repetition straight to 3, with an interval of
        // 36500 days. It does not pass through 2 as a count of answers would.
        QCOMPARE(row.value(u"repetitions"_s).toInt(), 3);
        QCOMPARE(row.value(u"interval"_s).toInt(), 36500);
        QCOMPARE(quiz.learned(), 1);
        QCOMPARE(quiz.mastered(), 1);
        QCOMPARE(library.fixture.count(u"SELECT SUM(words_learned) FROM daily_activity"_s), 1);
        // Both answers count as reviews, while the word counts as learned once, hence 2 here and 1
        // above.
        QCOMPARE(library.reviewedToday(), 2);
        QCOMPARE(quiz.phase(), Phase::BatchComplete);
        QCOMPARE(quiz.completeLine(), u"1 words learned in this batch"_s);

        wait(quiz.nextBatchAsync()); // nothing left: the run's answers give the second text
        QCOMPARE(quiz.phase(), Phase::Finished);
        QCOMPARE(quiz.completeLine(), u"Great job! You've learned all the words in this session."_s);
    }

    void quizWrongAnswerStartsTheWordOver()
    {
        Library library({{u"cat"_s, u"кот"_s}, {u"dog"_s, u"пёс"_s}});
        HeldWaits waits;
        QuizSession quiz;
        bind(quiz, library, waits.sleep());
        wait(quiz.beginAsync());
        // The test does not assume which word comes first; the right and the wrong text are
        // derived from the one asked.
        const QString first = quiz.word();
        const QString right = first == u"cat" ? u"кот"_s : u"пёс"_s;
        const QString wrong = first == u"cat" ? u"пёс"_s : u"кот"_s;
        // Read after beginAsync(), because the row does not exist before the batch is loaded.
        const double ease = library.progressOf(first).value(u"ease_factor"_s).toDouble();

        // Answers to one word, each seen while the question is still shown: 4, 1, 4.
        struct Step
        {
            bool correct;
            int repetitions;
            QString hint;
        };
        const Step steps[] = {
            {true, 1, u"1 / 2 correct — one more to learn!"_s},
            {false, 0, u"0 / 2 correct"_s},
            {true, 1, u"1 / 2 correct — one more to learn!"_s},
        };
        // Each round answers the first word, lets the session move on, answers the other word
        // wrong and moves on again. With two words in play and no word asked twice in a row, the
        // first word must come back at the end of the round.
        for (const Step& step : steps) {
            QCOMPARE(quiz.word(), first);
            // The plain answer() is used because answerAsync() would not finish while the wait is
            // held.
            quiz.answer(step.correct ? right : wrong);
            QTRY_COMPARE(waits.asked.size(), 1); // graded; the 1200 ms wait is held
            QCOMPARE(quiz.hint(), step.hint);
            QCOMPARE(library.progressOf(first).value(u"repetitions"_s).toInt(), step.repetitions);
            QCOMPARE(stateOf(quiz, right), u"correct"_s);
            if (!step.correct)
                QCOMPARE(stateOf(quiz, wrong), u"wrong"_s);
            quiz.answer(right); // a second answer to the same question is ignored
            QCOMPARE(waits.asked.size(), 1);
            // Taking the entry out empties the list, so the poll for size 1 after the next answer
            // waits for a new entry and does not succeed on this one.
            QCOMPARE(waits.asked.takeFirst(), milliseconds(1200));
            // The other word comes next; answering it wrong keeps both in play, and the
            // first one is asked again after it.
            emit waits.released();
            QTRY_VERIFY(quiz.word() != first);
            // A text that matches no choice is graded as a wrong answer.
            quiz.answer(u"none of them"_s);
            QTRY_COMPARE(waits.asked.size(), 1);
            waits.asked.clear();
            emit waits.released();
            QTRY_COMPARE(quiz.word(), first);
        }
        // The third grade started from the batch's copy: ease as fetched, no drop from the 1.
        QCOMPARE(library.progressOf(first).value(u"ease_factor"_s).toDouble(), ease);
        // The six answers run right, wrong, wrong, wrong, right, wrong, with the first word in the
        // odd places. That makes 2 correct and 4 wrong, a best streak of 1 because a wrong answer
        // follows each right one, and a current streak of 0 because the last was wrong.
        QCOMPARE(quiz.correctCount(), 2);
        QCOMPARE(quiz.wrong(), 4);
        QCOMPARE(quiz.streak(), 0);
        QCOMPARE(quiz.bestStreak(), 1);
        QCOMPARE(library.reviewedToday(), 6);
    }

    void quizNeverAsksTheSameWordTwiceInARow()
    {
        Library library({{u"cat"_s, u"кот"_s}, {u"dog"_s, u"пёс"_s}, {u"owl"_s, u"сова"_s}});
        QuizSession quiz;
        bind(quiz, library);
        // Picks the last candidate each time. With a fixed choice like this, the same word would
        // come up again if the one just asked were still among the candidates.
        quiz.setRandom([](qint64 bound) { return bound - 1; });
        wait(quiz.beginAsync());
        QString last;
        int questions = 0;
        // The limit stops a session that never ends. Six wrong answers and then two right ones for
        // each of the three words make 12 questions, well below it.
        while (quiz.phase() == Phase::Asking && ++questions < 40) {
            // When a single word is left it has to be asked again, so the rule is checked only
            // while two or more are unmastered.
            const int left = quiz.batchSize() - quiz.mastered();
            if (left > 1)
                QVERIFY2(quiz.word() != last, qPrintable(last));
            last = quiz.word();
            // Wrong answers first keep every word in play for a while.
            wait(quiz.answerAsync(questions > 6 ? translationOf(last) : u"none"_s));
        }
        QCOMPARE(quiz.phase(), Phase::BatchComplete);
        QCOMPARE(quiz.learned(), 3);
        // A finished batch leaves no choices behind from its last question.
        QVERIFY(quiz.choices().isEmpty());
    }

    void quizPoolHoldsSharedTranslationsOnce()
    {
        // Three distinct translations among four words; two words share one.
        Library library({{u"big"_s, u"большой"_s}, {u"large"_s, u"большой"_s}, {u"red"_s, u"красный"_s},
            {u"old"_s, u"старый"_s}});
        QuizSession quiz;
        bind(quiz, library);
        quiz.setRandom(systemRandom); // wrong answers keep all four in play until one comes up
        wait(quiz.beginAsync());
        // Wrong answers master nothing, so the four words stay in the batch. Half of them have the
        // shared translation, which makes 60 questions without one practically impossible.
        for (int asked = 0; asked < 60; ++asked) {
            QStringList choices = texts(quiz.choices());
            // The quiz offers up to four wrong choices, but three distinct translations exist in
            // all. A fourth entry would mean that "большой" was listed twice.
            QCOMPARE(choices.size(), 3);
            choices.sort();
            QCOMPARE(choices, QStringList({u"большой"_s, u"красный"_s, u"старый"_s}));
            if (quiz.word() == u"big" || quiz.word() == u"large") {
                wait(quiz.answerAsync(u"большой"_s));
                // Everything answered before this was wrong, so a count of 1 shows that the shared
                // text was accepted for whichever of the two words was asked.
                QCOMPARE(quiz.correctCount(), 1);
                return;
            }
            wait(quiz.answerAsync(u"none"_s));
        }
        // Without this the test would pass without having checked a shared translation.
        QFAIL("no word with the shared translation was asked");
    }

    void quizEmptyFirstBatch()
    {
        Library library({{u"cat"_s, u"кот"_s}});
        // The rows have to exist before the UPDATE can mark the word learned, since the session
        // that would make them has not started yet.
        wait(library.practice.ensureProgressRowsAsync());
        wait(library.fixture.db.execute(u"UPDATE progress SET repetitions = 3"_s));
        QuizSession quiz;
        bind(quiz, library);
        wait(quiz.beginAsync());
        QCOMPARE(quiz.phase(), Phase::Finished);
        // No answer was given in this run, which selects this text. After at least one answer the
        // same phase shows the text checked in quizGradesFourThenFiveAndLearns().
        QCOMPARE(quiz.completeLine(), u"All words in this library are already learned!"_s);
    }

    // An answer whose grade the store refuses is taken back with its counts: the question
    // stays open, the message shows, and once the cause is gone the answer is stored.
    void quizFailedRatingReopensTheQuestion()
    {
        Library library({{u"cat"_s, u"кот"_s}, {u"dog"_s, u"пёс"_s}});
        HeldWaits waits;
        QuizSession quiz;
        bind(quiz, library, waits.sleep());
        wait(quiz.beginAsync());
        // Set up after the batch is loaded, so that the failure hits the grade and not the load.
        failRatings(library);
        const QString word = quiz.word();
        quiz.answer(translationOf(word));
        QTRY_COMPARE(quiz.error(), fullDisk);
        QVERIFY(!quiz.answered());
        QCOMPARE(quiz.word(), word);
        QCOMPARE(quiz.phase(), Phase::Asking);
        QCOMPARE(quiz.correctCount(), 0);
        QCOMPARE(quiz.streak(), 0);
        QCOMPARE(quiz.hint(), u"0 / 2 correct"_s);
        QCOMPARE(stateOf(quiz, translationOf(word)), u"open"_s);
        QCOMPARE(waits.asked.size(), 0); // no next question scheduled
        // The daily count has to stay untouched as well; a refused grade must not leave a review
        // behind.
        QCOMPARE(library.reviewedToday(), 0);

        allowRatings(library);
        quiz.answer(translationOf(word));
        // The new entry shows that this grade went through and the session has reached its pause,
        // so the counts below are final for this question.
        QTRY_COMPARE(waits.asked.size(), 1);
        QVERIFY(quiz.error().isEmpty());
        QCOMPARE(quiz.correctCount(), 1);
        QCOMPARE(quiz.hint(), u"1 / 2 correct — one more to learn!"_s);
        QCOMPARE(library.progressOf(word).value(u"repetitions"_s).toInt(), 1);
        QCOMPARE(library.reviewedToday(), 1);
    }

    void reviewFailedRatingReopensTheCard()
    {
        Library library({{u"cat"_s, u"кот"_s}, {u"dog"_s, u"пёс"_s}});
        wait(library.practice.ensureProgressRowsAsync());
        // Three repetitions with an interval of 36500 make the words learned, and a last review
        // two days ago lets them into the session. reviewOfWordsRatedToday() shows that a rating
        // an hour ago keeps a word out.
        wait(library.fixture.db.execute(u"UPDATE progress SET repetitions = 3, interval = 36500,"
                                        " last_review = datetime('now', '-2 days')"_s));
        HeldWaits waits;
        ReviewSession review;
        bind(review, library, waits.sleep());
        wait(review.beginAsync());
        failRatings(library);
        const QString word = review.word();
        // A wrong answer is used on purpose: it would raise the forgotten count, so the check for
        // 0 below covers taking that count back.
        review.answer(u"none"_s);
        QTRY_COMPARE(review.error(), fullDisk);
        QVERIFY(!review.answered());
        QCOMPARE(review.forgotten(), 0);
        QCOMPARE(review.phase(), Phase::Asking);
        QCOMPARE(review.progressText(), u"1 / 2"_s);
        QCOMPARE(library.reviewedToday(), 0);

        allowRatings(library);
        review.answer(translationOf(word));
        QTRY_COMPARE(waits.asked.size(), 1);
        QVERIFY(review.error().isEmpty());
        QCOMPARE(review.correctCount(), 1);
        QCOMPARE(library.reviewedToday(), 1);
    }

    // "Know" that the store refuses keeps the card, its back up, to be rated again.
    void flashcardFailedRatingKeepsTheCard()
    {
        Library library(numbered(3));
        FlashcardSession cards;
        bind(cards, library);
        wait(cards.startReviewAsync());
        const PracticeCard card = cards.card();
        failRatings(library);
        // The card has to be turned first, because a rating on its front is ignored and would
        // never reach the store.
        cards.turn();
        cards.rate(Grade::Know);
        QTRY_COMPARE(cards.error(), fullDisk);
        QVERIFY(!cards.rating());
        QVERIFY(cards.revealed()); // the rating buttons show again
        QCOMPARE(cards.card(), card);
        QCOMPARE(cards.counter(), u"1 / 3"_s);
        QCOMPARE(cards.ratedCount(), 0);
        QCOMPARE(library.reviewedToday(), 0);

        allowRatings(library);
        cards.rate(Grade::Know);
        QTRY_COMPARE(cards.counter(), u"2 / 3"_s);
        QVERIFY(cards.error().isEmpty());
        QCOMPARE(cards.ratedCount(), 1);
        // One "know" takes a new card from 0 repetitions straight to 3, the value that stands for
        // a learned word.
        QCOMPARE(library.progressOf(card.english).value(u"repetitions"_s).toInt(), 3);
    }

    // A load of cards that fails turns the mode to its error view with the store's message;
    // retry loads again once the cause is gone.
    void failedLoadShowsAndRetries_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Phase>("loaded"); // the phase after a good retry
        QTest::newRow("flashcard counts") << u"flashcard intro"_s << Phase::Intro;
        QTest::newRow("flashcard batch") << u"flashcard review"_s << Phase::Asking;
        QTest::newRow("quiz") << u"quiz"_s << Phase::Asking;
        // None of the three new words has been learned, so a review that loads properly has
        // nothing to ask and ends at once.
        QTest::newRow("review") << u"review"_s << Phase::Finished;
    }
    void failedLoadShowsAndRetries()
    {
        QFETCH(QString, mode);
        QFETCH(Phase, loaded);
        Library library(numbered(3));
        // Owns the session, while the load functions keep a plain pointer to it. It is declared
        // after the library and so destroyed first, while the store it is bound to still exists.
        std::unique_ptr<PracticeSession> session;
        std::function<void()> load;
        if (mode.startsWith(u"flashcard")) {
            auto* cards = new FlashcardSession;
            session.reset(cards);
            bind(*cards, library);
            // The two lambdas have different types, so each is wrapped in std::function to give
            // the conditional expression one type. The casts in the other branch serve the same
            // purpose.
            load = mode.endsWith(u"intro") ? std::function<void()>([cards] { cards->begin(); })
                                           : std::function<void()>([cards] { cards->startReview(); });
        } else {
            auto* choice = mode == u"quiz" ? static_cast<ChoiceSession*>(new QuizSession)
                                           : static_cast<ChoiceSession*>(new ReviewSession);
            session.reset(choice);
            bind(*choice, library);
            load = [choice] { choice->begin(); };
        }

        wait(library.fixture.db.execute(u"ALTER TABLE words RENAME TO words_away"_s));
        load();
        QTRY_COMPARE(session->phase(), Phase::Error);
        QVERIFY2(session->error().contains(u"no such table: words"_s), qPrintable(session->error()));
        QVERIFY(!session->loading());

        wait(library.fixture.db.execute(u"ALTER TABLE words_away RENAME TO words"_s));
        // retry() is not told what to load, so the session has to repeat the step that failed: the
        // counts lead back to the intro, and a batch leads to its first card.
        session->retry();
        QTRY_VERIFY(!session->loading() && session->error().isEmpty());
        QCOMPARE(session->phase(), loaded);
    }

    void closingTheViewCancelsThePendingStep()
    {
        Library library({{u"cat"_s, u"кот"_s}, {u"dog"_s, u"пёс"_s}});
        HeldWaits waits;
        auto quiz = std::make_unique<QuizSession>();
        bind(*quiz, library, waits.sleep());
        wait(quiz->beginAsync());
        quiz->answer(translationOf(quiz->word()));
        // Waits until the grade is stored and the session is suspended in its pause, which is the
        // moment this test wants to destroy it.
        QTRY_COMPARE(waits.asked.size(), 1);
        quiz.reset();
        emit waits.released(); // the step wakes to find its session gone
        // Runs the event loop for a while, so that a resumed step which still touched the
        // destroyed session would show up here and not after the test.
        QTest::qWait(20);
        // The answer was stored before the session went away and stays counted; the cancelled step
        // adds nothing.
        QCOMPARE(library.reviewedToday(), 1);
    }

    void reviewAsksEachLearnedWordOnce()
    {
        Library library({{u"cat"_s, u"кот"_s}, {u"dog"_s, u"пёс"_s}, {u"owl"_s, u"сова"_s}});
        wait(library.practice.ensureProgressRowsAsync());
        wait(library.fixture.db.execute(u"UPDATE progress SET repetitions = 3, interval = 36500,"
                                        " last_review = datetime('now', '-2 days')"_s));
        HeldWaits waits;
        ReviewSession review;
        bind(review, library, waits.sleep());
        wait(review.beginAsync());
        QCOMPARE(review.phase(), Phase::Asking);
        QCOMPARE(review.count(), 3);
        QCOMPARE(review.progressText(), u"1 / 3"_s);
        QCOMPARE(texts(review.choices()).size(), 3); // three distinct translations in all

        const QString forgottenWord = review.word();
        review.answer(u"none"_s);
        // The review pauses for 1000 ms after an answer, where the quiz pauses for 1200.
        QTRY_COMPARE(waits.asked, QList{milliseconds(1000)});
        QCOMPARE(library.progressOf(forgottenWord).value(u"repetitions"_s).toInt(), 0);
        // The list of waits is not emptied here, so it grows by one per answer. With i = 0 the
        // text is "2 / 3" and the second wait is expected, with i = 1 it is "3 / 3" and the third.
        for (int i = 0; i < 2; ++i) {
            emit waits.released();
            QTRY_COMPARE(review.progressText(), u"%1 / 3"_s.arg(i + 2));
            review.answer(translationOf(review.word()));
            QTRY_COMPARE(waits.asked.size(), i + 2);
        }
        emit waits.released();
        QTRY_COMPARE(review.phase(), Phase::Finished);
        QCOMPARE(review.correctCount(), 2);
        QCOMPARE(review.forgotten(), 1);
        // The forgotten word came first, so the two right answers after it form one streak of 2.
        QCOMPARE(review.bestStreak(), 2);
        QCOMPARE(review.finishedLine(),
            u"You've reviewed 3 learned words. 1 words were forgotten and returned to the learning queue."_s);
    }

    void reviewOfWordsRatedToday()
    {
        Library library({{u"cat"_s, u"кот"_s}});
        wait(library.practice.ensureProgressRowsAsync());
        // The word is learned but was rated an hour ago, so the session finds nothing to ask. It
        // ends as finished with a count of 0 instead of an error.
        wait(library.fixture.db.execute(
            u"UPDATE progress SET repetitions = 3, interval = 36500, last_review = datetime('now', '-1 hour')"_s));
        ReviewSession review;
        bind(review, library);
        wait(review.beginAsync());
        QCOMPARE(review.phase(), Phase::Finished);
        QCOMPARE(
            review.finishedLine(), u"You've reviewed 0 learned words. Everything is still in your memory!"_s);
    }

    void flashcardsRateOncePerCardAcrossBatches()
    {
        // The words fill one batch of 20 and leave 5 for a second one.
        Library library(numbered(25));
        HeldWaits waits;
        FlashcardSession cards;
        bind(cards, library, waits.sleep());
        // The counts have to be loaded before canStart() can tell that there are cards due.
        wait(cards.loadStatsAsync());
        QVERIFY(cards.canStart());
        wait(cards.startReviewAsync());
        QCOMPARE(cards.phase(), Phase::Asking);
        QCOMPARE(cards.counter(), u"1 / 20"_s);

        // On the front the rating buttons do nothing.
        wait(cards.rateAsync(Grade::Know));
        QVERIFY(!cards.rating());
        QCOMPARE(waits.asked.size(), 0);

        cards.turn();
        QVERIFY(cards.revealed());
        QCOMPARE(cards.translation(), library.practice.displayTranslation(cards.card()));
        const qint64 firstId = cards.card().id;
        // Both calls are made before the event loop runs again, so the first rating is still being
        // stored when the second arrives. A single wait and one review in the table show that the
        // second was dropped.
        cards.rate(Grade::Know);
        cards.rate(Grade::Know); // a double click
        QTRY_COMPARE(waits.asked.size(), 1);
        QCOMPARE(waits.asked.first(), milliseconds(150));
        cards.turn(); // the card is on its way out
        emit waits.released();
        QTRY_COMPARE(cards.counter(), u"2 / 20"_s);
        QVERIFY(!cards.revealed());
        QVERIFY(cards.card().id != firstId);
        QCOMPARE(library.reviewedToday(), 1);

        // From here the session runs through its pauses alone; with held waits each rateAsync() in
        // the loops would block.
        cards.setSleep(noWait);
        while (cards.phase() == Phase::Asking) {
            cards.turn();
            // One card is already rated when the loop starts, so the grades alternate from "don't
            // know" to "repeat". The batch has to end after 20 cards whichever grades were given.
            wait(cards.rateAsync(cards.ratedCount() % 2 ? Grade::DontKnow : Grade::Repeat));
        }
        QCOMPARE(cards.phase(), Phase::BatchComplete);
        QCOMPARE(cards.reviewedLine(), u"20 cards reviewed"_s);
        // The counts are loaded again at the end of a batch: 25 due cards less the 20 just rated
        // leave 5.
        QCOMPARE(cards.stats()->due, 5);

        wait(cards.nextBatchAsync());
        QCOMPARE(cards.counter(), u"1 / 5"_s);
        while (cards.phase() == Phase::Asking) {
            cards.turn();
            wait(cards.rateAsync(Grade::DontKnow));
        }
        // The line counts the cards of the whole run, 20 and 5, not just those of the last batch.
        QCOMPARE(cards.reviewedLine(), u"25 cards reviewed"_s);
        // Every rating moves the card a day ahead, whatever the grade.
        wait(cards.nextBatchAsync());
        QCOMPARE(cards.phase(), Phase::Finished);
        QCOMPARE(library.reviewedToday(), 25);
    }

    void flashcardsWithNothingDue()
    {
        Library library(numbered(2));
        wait(library.practice.ensureProgressRowsAsync());
        // Moves the cards' due time to tomorrow, so the library has words but none to show.
        wait(library.fixture.db.execute(u"UPDATE progress SET next_review = datetime('now', '+1 day')"_s));
        FlashcardSession cards;
        bind(cards, library);
        wait(cards.loadStatsAsync());
        QVERIFY(!cards.canStart());
        // Starting although canStart() is false must end in the finished phase, not in an asking
        // phase without a card.
        wait(cards.startReviewAsync());
        QCOMPARE(cards.phase(), Phase::Finished);
    }

    // Keys on a flashcard, per side of the card: what turns, what rates (and with which
    // grade, compared with the same grade given by call), and what must do nothing.
    void flashcardKeys_data()
    {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("used");
        // Compared just for rows that rate nothing. After a rating the next card is shown on its
        // front, which the test checks directly.
        QTest::addColumn<bool>("revealedAfter");
        QTest::addColumn<int>("grade"); // 0: nothing rated
        // Stored as an int because a test row's values must have exactly the column's type; the
        // enum value itself would not match.
        const int none = Qt::NoModifier;
        QTest::newRow("space turns") << false << int(Qt::Key_Space) << none << true << true << 0;
        QTest::newRow("return turns") << false << int(Qt::Key_Return) << none << true << true << 0;
        // Keypad keys arrive with a modifier of their own, which must not be treated like Ctrl or
        // Alt.
        QTest::newRow("keypad enter turns")
            << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << true << 0;
        QTest::newRow("space turns back") << true << int(Qt::Key_Space) << none << true << false << 0;
        QTest::newRow("1 on the front") << false << int(Qt::Key_1) << none << false << false << 0;
        QTest::newRow("3 on the front") << false << int(Qt::Key_3) << none << false << false << 0;
        QTest::newRow("1 rates don't know")
            << true << int(Qt::Key_1) << none << true << false << int(Grade::DontKnow);
        QTest::newRow("2 rates repeat")
            << true << int(Qt::Key_2) << none << true << false << int(Grade::Repeat);
        QTest::newRow("3 rates know") << true << int(Qt::Key_3) << none << true << false << int(Grade::Know);
        QTest::newRow("4 on the back") << true << int(Qt::Key_4) << none << false << true << 0;
        QTest::newRow("0 on the back") << true << int(Qt::Key_0) << none << false << true << 0;
        QTest::newRow("ctrl+1 is the window's")
            << true << int(Qt::Key_1) << int(Qt::ControlModifier) << false << true << 0;
        QTest::newRow("a letter") << false << int(Qt::Key_K) << none << false << false << 0;
    }
    void flashcardKeys()
    {
        QFETCH(bool, turned);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, used);
        QFETCH(bool, revealedAfter);
        QFETCH(int, grade);
        Library library(numbered(3));
        FlashcardSession cards;
        bind(cards, library);
        wait(cards.startReviewAsync());
        // Copied before the key is pressed, because a rating moves the session on to another card
        // and the expected result is computed from this one's old state.
        const PracticeCard card = cards.card();
        if (turned)
            cards.turn();
        QSignalSpy leaving(&cards, &PracticeSession::leaveRequested);

        QCOMPARE(cards.handleKey(key, modifiers), used);
        if (grade == 0) {
            QCOMPARE(cards.revealed(), revealedAfter);
            // Gives a rating that was started by mistake time to reach the store before the count
            // is read.
            QTest::qWait(20);
            QCOMPARE(library.reviewedToday(), 0);
            QCOMPARE(cards.counter(), u"1 / 3"_s);
        } else {
            QTRY_COMPARE(cards.counter(), u"2 / 3"_s);
            QVERIFY(!cards.revealed());
            // The expected values come from the same scheduler and the same starting state, so
            // this checks that the key passed on the right grade, not the scheduler's arithmetic.
            // The two calls happen at different moments, so no times are compared.
            const ReviewState expected
                = scheduleReview(grade, card.reviewState(), QDateTime::currentDateTime()).state;
            const QVariantMap row = library.progressOf(card.english);
            QCOMPARE(row.value(u"repetitions"_s).toInt(), expected.repetitions);
            QCOMPARE(row.value(u"interval"_s).toInt(), expected.interval);
            QCOMPARE(row.value(u"ease_factor"_s).toDouble(), expected.easeFactor);
        }
        QCOMPARE(leaving.count(), 0);
    }

    // Escape asks every mode's view to leave; the key is used whatever the phase.
    void escapeAsksToLeave()
    {
        Library library(numbered(3));
        FlashcardSession cards;
        QuizSession quiz;
        ReviewSession review;
        bind(cards, library);
        bind(quiz, library);
        bind(review, library);
        // Just the quiz is started. The other two sessions stay in their initial phase, so Escape
        // is tried both during a question and before anything is loaded.
        wait(quiz.beginAsync());
        for (PracticeSession* session : std::initializer_list<PracticeSession*>{&cards, &quiz, &review}) {
            QSignalSpy leaving(session, &PracticeSession::leaveRequested);
            QVERIFY(session->handleKey(Qt::Key_Escape, Qt::NoModifier));
            QVERIFY(!session->handleKey(Qt::Key_Escape, Qt::ControlModifier));
            // Counted after both key presses: the plain Escape asks to leave once, and the one
            // with Ctrl adds nothing.
            QCOMPARE(leaving.count(), 1);
        }
    }

    // Flashcards from the intro to the next batch without a click.
    void flashcardKeysThroughABatch()
    {
        Library library(numbered(2));
        FlashcardSession cards;
        bind(cards, library);
        // Brings the session to its intro with the counts loaded, from where Return can start the
        // batch.
        wait(cards.loadStatsAsync());
        QCOMPARE(cards.phase(), Phase::Intro);
        QVERIFY(cards.handleKey(Qt::Key_Return, Qt::NoModifier));
        QTRY_COMPARE(cards.phase(), Phase::Asking);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(cards.handleKey(Qt::Key_Space, Qt::NoModifier));
            QVERIFY(cards.handleKey(Qt::Key_1, Qt::NoModifier));
            // Pressed before the event loop can store the first rating, so the session itself has
            // to refuse the second one.
            QVERIFY(!cards.handleKey(Qt::Key_1, Qt::NoModifier)); // once per card
            QTRY_COMPARE(cards.ratedCount(), i + 1);
        }
        QTRY_COMPARE(cards.phase(), Phase::BatchComplete);
        // Digits rate only while a card is being asked; here the batch is over, and Return is the
        // key that goes on.
        QVERIFY(!cards.handleKey(Qt::Key_1, Qt::NoModifier));
        QVERIFY(cards.handleKey(Qt::Key_Return, Qt::NoModifier));
        QTRY_COMPARE(cards.phase(), Phase::Finished); // rated today: nothing due
        QVERIFY(!cards.handleKey(Qt::Key_Space, Qt::NoModifier));
        QCOMPARE(library.reviewedToday(), 2);
    }

    // Digits pick the n-th choice while the question is open: up to five in the quiz, four
    // in the review; the rest do nothing.
    void choiceKeys_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Counted from zero, so key 1 expects 0 and key 5 expects 4.
        QTest::addColumn<int>("picked"); // -1: nothing
        const int none = Qt::NoModifier;
        QTest::newRow("quiz 1") << u"quiz"_s << int(Qt::Key_1) << none << 0;
        QTest::newRow("quiz 3") << u"quiz"_s << int(Qt::Key_3) << none << 2;
        QTest::newRow("quiz 5") << u"quiz"_s << int(Qt::Key_5) << none << 4;
        QTest::newRow("quiz keypad 2") << u"quiz"_s << int(Qt::Key_2) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("quiz 6") << u"quiz"_s << int(Qt::Key_6) << none << -1;
        QTest::newRow("quiz 0") << u"quiz"_s << int(Qt::Key_0) << none << -1;
        QTest::newRow("quiz alt+1") << u"quiz"_s << int(Qt::Key_1) << int(Qt::AltModifier) << -1;
        // Enter gets a meaning in the quiz only after an answer, as quizEnterMovesOnAtOnce()
        // shows.
        QTest::newRow("quiz enter before an answer") << u"quiz"_s << int(Qt::Key_Return) << none << -1;
        QTest::newRow("review 1") << u"review"_s << int(Qt::Key_1) << none << 0;
        QTest::newRow("review 4") << u"review"_s << int(Qt::Key_4) << none << 3;
        QTest::newRow("review 5") << u"review"_s << int(Qt::Key_5) << none << -1;
        QTest::newRow("review space") << u"review"_s << int(Qt::Key_Space) << none << -1;
    }
    void choiceKeys()
    {
        QFETCH(QString, mode);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, picked);
        // Eight different translations are enough to fill both the five choices of the quiz and
        // the four of the review.
        Library library(numbered(8));
        if (mode == u"review") {
            wait(library.practice.ensureProgressRowsAsync());
            wait(library.fixture.db.execute(u"UPDATE progress SET repetitions = 3, interval = 36500,"
                                            " last_review = datetime('now', '-2 days')"_s));
        }
        HeldWaits waits;
        std::unique_ptr<ChoiceSession> session;
        if (mode == u"quiz")
            session = std::make_unique<QuizSession>();
        else
            session = std::make_unique<ReviewSession>();
        // The held wait keeps the answered question in place; with noWait the session could be on
        // the next one before the choice's state is read.
        bind(*session, library, waits.sleep());
        wait(session->beginAsync());
        QCOMPARE(session->phase(), Phase::Asking);
        QCOMPARE(session->choices().size(), mode == u"quiz" ? 5 : 4);
        // Taken before the key is pressed, as the position in this list is what the digit refers
        // to.
        const QStringList shown = session->choiceTexts();

        QCOMPARE(session->handleKey(key, modifiers), picked >= 0);
        if (picked < 0) {
            QTest::qWait(20);
            QVERIFY(!session->answered());
            QCOMPARE(library.reviewedToday(), 0);
            return;
        }
        // The question closes during handleKey(), before the grade is stored, which is why a
        // second digit can be refused without waiting.
        QVERIFY(session->answered());
        // The test does not assume where the right answer stands. The chosen text must be marked
        // one way or the other and may not remain "open".
        const QString state = stateOf(*session, shown.at(picked));
        QVERIFY2(state == u"correct" || state == u"wrong", qPrintable(state));
        QTRY_COMPARE(waits.asked.size(), 1);
        QCOMPARE(library.reviewedToday(), 1);
        QVERIFY(!session->handleKey(Qt::Key_1, Qt::NoModifier)); // one answer per question
    }

    // Enter after a quiz answer moves on at once; the wait that was running ends without
    // a second step. Enter while the answer is still being stored skips the wait.
    void quizEnterMovesOnAtOnce()
    {
        Library library({{u"cat"_s, u"кот"_s}, {u"dog"_s, u"пёс"_s}, {u"owl"_s, u"сова"_s}});
        HeldWaits waits;
        QuizSession quiz;
        bind(quiz, library, waits.sleep());
        wait(quiz.beginAsync());
        const QString first = quiz.word();
        QVERIFY(quiz.handleKey(Qt::Key_1, Qt::NoModifier));
        QTRY_COMPARE(waits.asked.size(), 1);
        // The move happens within this call, so the new word can be read right after it without
        // polling.
        QVERIFY(quiz.handleKey(Qt::Key_Return, Qt::NoModifier));
        QVERIFY(!quiz.answered());
        const QString second = quiz.word();
        QVERIFY(second != first);
        // The step that was waiting belongs to the first question. It has to notice that the
        // session has moved on, or it would skip the second question before it was answered.
        emit waits.released(); // the first wait ends: the question stays
        QTest::qWait(20);
        QCOMPARE(quiz.word(), second);
        QVERIFY(!quiz.answered());

        // Emptied so that the size of 0 at the end shows that the second answer asked for no wait.
        waits.asked.clear();
        QVERIFY(quiz.handleKey(Qt::Key_2, Qt::NoModifier));
        QVERIFY(quiz.handleKey(Qt::Key_Enter, Qt::KeypadModifier)); // still storing
        // Here the move has to wait until the grade is stored, so it is polled for, unlike the
        // first Enter.
        QTRY_VERIFY(quiz.word() != second);
        QVERIFY(!quiz.answered());
        QCOMPARE(waits.asked.size(), 0);
        // Skipping the wait does not skip the grade: both answers are in the table.
        QCOMPARE(library.reviewedToday(), 2);
    }

    // The selection view: arrows move between the three cards, Enter opens an enabled one.
    void overviewKeys()
    {
        Library library(numbered(3)); // due and new words, none learned
        LibraryStore libraries(*library.fixture.page);
        PracticeOverview overview;
        overview.setLibraries(&libraries);
        overview.setStore(&library.practice);
        QTRY_VERIFY(overview.stats().has_value());
        QCOMPARE(overview.current(), -1); // no card marked before a key
        struct Step
        {
            int key;
            bool used;
            int current;
            QString mode;
        };
        // The steps share one overview, so each row starts from the state the row before it left.
        // The first arrow marks card 0 even though it points left. The ends hold instead of
        // wrapping round, so Left at 0 stays at 0 and Right at 2 stays at 2, and the key still
        // counts as used.
        const Step steps[] = {
            {Qt::Key_Return, false, -1, u"select"_s}, {Qt::Key_Left, true, 0, u"select"_s},
            {Qt::Key_Left, true, 0, u"select"_s}, {Qt::Key_Right, true, 1, u"select"_s},
            {Qt::Key_Down, true, 2, u"select"_s}, {Qt::Key_Right, true, 2, u"select"_s},
            {Qt::Key_Return, false, 2, u"select"_s}, // review: nothing learned yet
            {Qt::Key_A, false, 2, u"select"_s}, {Qt::Key_Up, true, 1, u"select"_s},
            {Qt::Key_Enter, true, 1, u"quiz"_s},
            {Qt::Key_Left, false, 1, u"quiz"_s}, // the mode's view has the keys now
        };
        for (const Step& step : steps) {
            QCOMPARE(overview.handleKey(step.key, Qt::NoModifier), step.used);
            QCOMPARE(overview.current(), step.current);
            QCOMPARE(overview.mode(), step.mode);
        }
        overview.back();
        QVERIFY(!overview.handleKey(Qt::Key_Right, Qt::ControlModifier));
        // The mark stays on the quiz card after opening it and coming back, and an arrow with Ctrl
        // does not move it.
        QCOMPARE(overview.current(), 1);
    }

private:
    // The store's message for a refused rating.
    static inline const QString fullDisk = u"disk full (code 19)"_s;

    // The store refuses every rating, as a full disk would.
    static void failRatings(Library& library)
    {
        // The trigger acts on updates alone, so reading cards and inserting progress rows still
        // work. RAISE fails the statement with SQLite's constraint error, code 19, and the given
        // text, which makes up the message in fullDisk. A test's own UPDATE on progress has to
        // come before this call.
        wait(library.fixture.db.execute(u"CREATE TRIGGER full_disk BEFORE UPDATE ON progress"
                                        " BEGIN SELECT RAISE(FAIL, 'disk full'); END"_s));
    }
    static void allowRatings(Library& library)
    {
        // Expects failRatings() to have run before, since the statement names a trigger that must
        // exist.
        wait(library.fixture.db.execute(u"DROP TRIGGER full_disk"_s));
    }

    // Covers the words that the tests answer by name. Any other word gives an empty string, which
    // a session would take as a wrong answer, so a test with new words has to add them here.
    static QString translationOf(const QString& word)
    {
        static const QHash<QString, QString> known{{u"cat"_s, u"кот"_s}, {u"dog"_s, u"пёс"_s},
            {u"owl"_s, u"сова"_s}, {u"big"_s, u"большой"_s}, {u"large"_s, u"большой"_s}};
        return known.value(word);
    }
};

// The tests need an event loop for the store, the signals and the polling but no window, so they
// run without a display. The include below brings in the meta-object code for the Q_OBJECT classes
// defined in this source file.
QTEST_GUILESS_MAIN(TestPracticeSessions)
#include "tst_practicesessions.moc"
