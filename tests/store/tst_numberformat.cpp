/*
 * Checks that counts are written as whole numbers with the digit grouping of a given locale, and
 * that the object QML uses takes the default locale instead.
 */
#include "store/numberformat.h"

#include <QTest>

using namespace Qt::StringLiterals;
using mirvo::store::formatCount;

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void countsAreGroupedWholeNumbers_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // Qt's C locale leaves out group separators by default, so "1,000" comes out only if the
        // formatter turns grouping on itself.
        const QLocale c = QLocale::c();
        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("C 0") << c << qint64(0) << u"0"_s;
        QTest::newRow("C 999") << c << qint64(999) << u"999"_s;
        QTest::newRow("C 1000") << c << qint64(1000) << u"1,000"_s;
        QTest::newRow("C 100000") << c << qint64(100000) << u"100,000"_s;
        QTest::newRow("C 1234567") << c << qint64(1234567) << u"1,234,567"_s;
        QTest::newRow("en 100000") << english << qint64(100000) << u"100,000"_s;
        QTest::newRow("de 0") << german << qint64(0) << u"0"_s;
        QTest::newRow("de 999") << german << qint64(999) << u"999"_s;
        QTest::newRow("de 1000") << german << qint64(1000) << u"1.000"_s;
        QTest::newRow("de 100000") << german << qint64(100000) << u"100.000"_s;
        QTest::newRow("de 1234567") << german << qint64(1234567) << u"1.234.567"_s;
        // Larger than 4,294,967,295, so a 32-bit step anywhere on the way would change the number.
        QTest::newRow("beyond 32 bits") << c << qint64(5'000'000'000) << u"5,000,000,000"_s;
    }
    void countsAreGroupedWholeNumbers()
    {
        QFETCH(QLocale, locale);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(formatCount(count, locale), expected);
    }

    // QML's entry point follows the default locale.
    void singletonUsesTheDefaultLocale()
    {
        // The default locale is shared by the whole process. It is put back before the compare,
        // because a failing QCOMPARE returns at once and would leave German set for whatever runs
        // next.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = mirvo::store::NumberFormat().count(100000);
        QLocale::setDefault(before);
        QCOMPARE(text, u"100.000"_s);
    }
};

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
