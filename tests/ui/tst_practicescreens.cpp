#include "screentesting.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::testing;

class TestPracticeScreens : public QObject
{
    Q_OBJECT

    // The main page on a store whose library 7 has a few words of its own.
    struct MainPage : MainWindowPage
    {
        explicit MainPage(const QString& folder)
            : MainWindowPage(folder, u"practice-"_s, [](store::DatabaseBridge& db) {
                wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Kitchen', 1)"_s));
                const QList<QStringList> words{{u"knife"_s, u"нож"_s, u"/naɪf/"_s},
                    {u"spoon"_s, u"ложка"_s, u""_s}, {u"plate"_s, u"тарелка"_s, u"/pleɪt/"_s},
                    {u"cup"_s, u"чашка"_s, u"/kʌp/"_s}};
                for (const QStringList& word : words)
                    wait(db.execute(u"INSERT INTO words (library_id, word_en, word_ru, transcription)"
                                    " VALUES (7, $1, $2, NULLIF($3, ''))"_s,
                        word.at(0), word.at(1), word.at(2)));
                wait(db.execute(u"UPDATE settings SET value = '7' WHERE key = 'active_library_id'"_s));
            })
        { }
    };

private slots:
    void flashcardsThroughTheScreen()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));
        QTRY_VERIFY(shows(page.root(), u"4 DUE"_s));
        QVERIFY(shows(page.root(), u"0%"_s));
        page.shoot(u"select"_s);

        QVERIFY(press(page.root(), u"Review Learned"_s)); // nothing learned: stays
        QVERIFY(shows(page.root(), u"Active library: Kitchen"_s));
        QVERIFY(press(page.root(), u"Flashcards"_s));
        QTRY_VERIFY(shows(page.root(), u"Flashcard Review"_s));
        page.shoot(u"flashcard-intro"_s);
        QVERIFY(pressSoon(page.root(), u"Start Review"_s));
        QTRY_VERIFY(shows(page.root(), u"1 / 4"_s));
        QTRY_VERIFY(shows(page.root(), u"Tap to reveal"_s));
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Know"_s)); // hidden on the front
        page.shoot(u"flashcard-front"_s);

        // Turn the card: the card itself is a button named by its word.
        QVERIFY(std::ranges::any_of(QStringList{u"knife"_s, u"spoon"_s, u"plate"_s, u"cup"_s},
            [&page](const QString& word) { return press(page.root(), word); }));
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Know"_s));
        page.shoot(u"flashcard-back"_s);
        QVERIFY(press(page.root(), u"Know"_s));
        QTRY_VERIFY(shows(page.root(), u"2 / 4"_s));
        // "Know" makes the word known: three repetitions, next look in 36,500 days.
        QCOMPARE(
            page.store.count(u"SELECT COUNT(*) FROM progress WHERE repetitions = 3 AND interval = 36500"_s),
            1);

        // Leaving the tab discards the mode: the selection view returns with fresh counts.
        QVERIFY(press(page.root(), u"Libraries"_s));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"3 DUE"_s));
    }

    void quizAndReviewThroughTheScreen()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"4 NEW"_s));
        QVERIFY(press(page.root(), u"Quick Quiz"_s));
        QTRY_VERIFY(shows(page.root(), u"0 / 2 correct"_s));
        QVERIFY(shows(page.root(), u"0 / 4"_s));
        page.shoot(u"quiz-question"_s);
        QVERIFY(press(page.root(), u"тарелка"_s) || press(page.root(), u"нож"_s));
        QTRY_VERIFY(!accessible(page.root(), QAccessible::Button, u"чашка"_s)
            || !accessible(page.root(), QAccessible::Button, u"чашка"_s)->isEnabled());
        page.shoot(u"quiz-answered"_s);
        QVERIFY(press(page.root(), u"Exit"_s));
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));

        // Two words learned long ago make the review open.
        wait(page.store.db.execute(
            u"UPDATE progress SET repetitions = 3, interval = 36500,"
            " last_review = datetime('now', '-3 days')"
            " WHERE word_id IN (SELECT id FROM words WHERE word_en IN ('knife', 'cup'))"_s));
        QVERIFY(press(page.root(), u"Libraries"_s));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"2 LEARNED"_s));
        QVERIFY(press(page.root(), u"Review Learned"_s));
        QTRY_VERIFY(shows(page.root(), u"1 / 2"_s));
        QVERIFY(shows(page.root(), u"LEARNED WORD"_s));
        page.shoot(u"review-card"_s);
        QVERIFY(press(page.root(), u"ложка"_s) || press(page.root(), u"тарелка"_s));
        QTRY_VERIFY(shows(page.root(), u"2 / 2"_s));
        QVERIFY(press(page.root(), u"ложка"_s) || press(page.root(), u"тарелка"_s));
        QTRY_VERIFY(shows(page.root(), u"Review Finished!"_s));
        QVERIFY(shows(page.root(),
            u"You've reviewed 2 learned words. 2 words were forgotten and returned to the learning queue."_s));
        page.shoot(u"review-finished"_s);
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM progress WHERE repetitions >= 3"_s), 0);
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM progress WHERE language <> 'ru'"_s), 0);
    }
};

QTEST_MAIN(TestPracticeScreens)
#include "tst_practicescreens.moc"
