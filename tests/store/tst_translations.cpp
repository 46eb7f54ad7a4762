/*
 * Checks how a translation is chosen for an English word and a language code, and how often the
 * tables behind it are built. A TranslationLookup takes a function that returns the tables of a
 * language; fakeTables() plays that part and counts its calls in builds, which lets a test see
 * whether a map was kept. The last test passes its own function to check the order of precedence
 * between tables.
 */
#include "store/translations.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo::store;

namespace {

// Shared by the whole program and raised by each test that reaches fakeTables(), so a test that
// counts has to reset it first.
int builds = 0;

// Two small tables per language stand in for the built-in ones.
QList<QList<TranslationEntry>> fakeTables(const QString& code)
{
    ++builds;
    if (code == u"es")
        return {{{u"I"_s, u"yo"_s}, {u"you"_s, u"tú"_s}}, {{u"airport"_s, u"aeropuerto"_s}}};
    if (code == u"de")
        return {{{u"I"_s, u"ich"_s}}, {{u"airport"_s, u"Flughafen"_s}, {u"blank"_s, QString()}}};
    if (code == u"ua")
        return {{{u"I"_s, u"я"_s}}};
    // A code without tables gives an empty list, for which the lookup finds nothing and the word's
    // own text is shown.
    return {};
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void display_data()
    {
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("wordRu");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        QTest::newRow("ru uses word_ru") << u"I"_s << u"я"_s << u"ru"_s << u"я"_s;
        QTest::newRow("es table") << u"I"_s << u"я"_s << u"es"_s << u"yo"_s;
        QTest::newRow("ua table") << u"I"_s << u"я"_s << u"ua"_s << u"я"_s;
        // A built-in text wins over the user's own in a language with tables, while the next row
        // shows that "ru" keeps the user's text.
        QTest::newRow("custom word with a built-in text")
            << u"airport"_s << u"my own"_s << u"de"_s << u"Flughafen"_s;
        QTest::newRow("custom word in ru keeps its text")
            << u"airport"_s << u"my own"_s << u"ru"_s << u"my own"_s;
        QTest::newRow("custom word without a built-in")
            << u"kite"_s << u"воздушный змей"_s << u"es"_s << u"воздушный змей"_s;
        // English words match exactly: neither a capital letter nor a trailing blank is forgiven,
        // so the stored text is shown.
        QTest::newRow("case differs") << u"Airport"_s << u"stored"_s << u"de"_s << u"stored"_s;
        QTest::newRow("blank differs") << u"airport "_s << u"stored"_s << u"es"_s << u"stored"_s;
        QTest::newRow("empty translation counts as none")
            << u"blank"_s << u"stored"_s << u"de"_s << u"stored"_s;
        QTest::newRow("language without tables") << u"I"_s << u"я"_s << u"xx"_s << u"я"_s;
    }

    void display()
    {
        QFETCH(QString, en);
        QFETCH(QString, wordRu);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        TranslationLookup lookup(&fakeTables);
        QCOMPARE(lookup.displayTranslation(en, wordRu, code), expected);
    }

    void mapsAreBuiltOncePerLanguage()
    {
        TranslationLookup lookup(&fakeTables);
        builds = 0;
        // For "ru" the lookup must answer without asking for tables, hence the count of 0.
        QCOMPARE(lookup.lookupTranslation(u"I"_s, u"ru"_s), std::nullopt);
        QCOMPARE(builds, 0);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(lookup.lookupTranslation(u"you"_s, u"es"_s), std::optional(u"tú"_s));
        QCOMPARE(builds, 1);
        QCOMPARE(lookup.lookupTranslation(u"I"_s, u"xx"_s), std::nullopt);
        QCOMPARE(lookup.lookupTranslation(u"I"_s, u"xx"_s), std::nullopt);
        // The "es" map was built once for 100 lookups, and each of the two "xx" lookups called the
        // function again: 1 + 2 = 3.
        QCOMPARE(builds, 3); // an empty map is not kept
    }

    void laterEntryWins()
    {
        // The same word stands in both tables, so the result shows that the later table overrides
        // the earlier one.
        TranslationLookup lookup([](const QString&) -> QList<QList<TranslationEntry>> {
            return {{{u"light"_s, u"first"_s}}, {{u"light"_s, u"second"_s}}};
        });
        QCOMPARE(lookup.lookupTranslation(u"light"_s, u"fr"_s), std::optional(u"second"_s));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
