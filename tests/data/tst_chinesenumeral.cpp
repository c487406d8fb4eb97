// The numerals that number the formulas of a city in the formula box.

#include "ChineseNumeral.h"

#include <QTest>

class TestChineseNumeral : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numeral_data();
    void numeral();
};

// The rows run from one to four digits. They fix these rules: the teens start with a bare 十, a 一
// is kept before 十 once there are hundreds (110 gives 一百一十), a run of inner zeros is spoken as one
// 零 (1001 gives 一千零一), and trailing zeros are silent (120 gives 一百二十).
void TestChineseNumeral::numeral_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one is the first digit") << 1 << QStringLiteral("一");
    QTest::newRow("ten is 十 alone") << 10 << QStringLiteral("十");
    QTest::newRow("the teens begin with 十, not 一十") << 11 << QStringLiteral("十一");
    QTest::newRow("a whole ten is its digit and 十") << 20 << QStringLiteral("二十");
    QTest::newRow("tens and units") << 21 << QStringLiteral("二十一");
    QTest::newRow("the 25th formula") << 25 << QStringLiteral("二十五");
    QTest::newRow("the largest two-digit number") << 99 << QStringLiteral("九十九");
    QTest::newRow("a hundred is 一百") << 100 << QStringLiteral("一百");
    QTest::newRow("a zero inside is spoken as 零") << 101 << QStringLiteral("一百零一");
    QTest::newRow("the tens after a hundred keep their 一") << 110 << QStringLiteral("一百一十");
    QTest::newRow("every place spoken") << 111 << QStringLiteral("一百一十一");
    QTest::newRow("trailing zero is silent") << 120 << QStringLiteral("一百二十");
    QTest::newRow("two hundred") << 200 << QStringLiteral("二百");
    QTest::newRow("the largest three-digit number") << 999 << QStringLiteral("九百九十九");
    QTest::newRow("a thousand") << 1000 << QStringLiteral("一千");
    QTest::newRow("a run of zeros is one 零") << 1001 << QStringLiteral("一千零一");
    // For 1010 the zero hundreds place gives one 零, and the tens that follow keep their 一: 一千零一十.
    QTest::newRow("a zero hundreds place before tens") << 1010 << QStringLiteral("一千零一十");
}

void TestChineseNumeral::numeral()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    // ChineseNumeral takes the number as an int and returns the whole numeral as text.
    QCOMPARE(ChineseNumeral(number), expected);
}

QTEST_GUILESS_MAIN(TestChineseNumeral)
#include "tst_chinesenumeral.moc"
