// Number formats of the report and the standard text-to-real conversion.

#include "NumberFormat.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"

#include <QTest>

#include <QLocale>

class TestNumberFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void general_data();
    void general();
    void fiveDecimals_data();
    void fiveDecimals();
    void roundHalfUp_data();
    void roundHalfUp();
    void converts_data();
    void converts();
    void conversionFails_data();
    void conversionFails();
};

// Runs once before any row, so every function below works under the German default locale; the
// "0.65" rows and the "0,65" failure row depend on that setting being in force.
void TestNumberFormat::initTestCase()
{
    // A default locale with a decimal comma must not change any text.
    QLocale::setDefault(QLocale(QLocale::German));
}

// Each row gives one value and the text both formatters must produce. In these rows they differ
// only in the exponent: FormatGeneral writes at least three exponent digits ("E-005", "E015"),
// while FormatShortGeneral writes the digits as they are ("E-5", "E15"). Neither writes a plus
// sign.
void TestNumberFormat::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("shortGeneral");

    QTest::newRow("whole number") << 2.0 << "2" << "2";
    QTest::newRow("decimal point, never a comma") << 0.65 << "0.65" << "0.65";
    // 256.34567890123456 has seventeen significant digits; keeping fifteen leaves
    // 256.34567890123|456, and the dropped 456 rounds the last kept digit up to give
    // 256.345678901235.
    QTest::newRow("fifteen significant digits") << 256.34567890123456 << "256.345678901235" << "256.345678901235";
    QTest::newRow("negative value") << -8.25 << "-8.25" << "-8.25";
    QTest::newRow("zero") << 0.0 << "0" << "0";
    // 0.0001 is the smallest magnitude shown here in fixed notation; the next row, 0.00005,
    // switches to scientific.
    QTest::newRow("0.0001 is still fixed") << 0.0001 << "0.0001" << "0.0001";
    QTest::newRow("below 0.0001 is scientific") << 0.00005 << "5E-005" << "5E-5";
    QTest::newRow("scientific mantissa keeps its digits") << 0.0000123 << "1.23E-005" << "1.23E-5";
    QTest::newRow("fifteen integer digits are fixed") << 123456789012345.0 << "123456789012345" << "123456789012345";
    QTest::newRow("sixteen integer digits are scientific") << 1234567890123456.0 << "1.23456789012346E015"
                                                           << "1.23456789012346E15";
    // Rounding to fifteen significant digits turns 999999999999999.9 into 1000000000000000. That
    // has sixteen integer digits, so the scientific form "1E015" is chosen after rounding, not
    // before.
    QTest::newRow("rounding up to a sixteenth digit turns scientific") << 999999999999999.9 << "1E015" << "1E15";
    QTest::newRow("large exponent has no plus sign") << 1e100 << "1E100" << "1E100";
    QTest::newRow("three-digit exponent") << 2.5e-300 << "2.5E-300" << "2.5E-300";
}

void TestNumberFormat::general()
{
    QFETCH(double, value);
    QFETCH(QString, general);
    QFETCH(QString, shortGeneral);
    QCOMPARE(FormatGeneral(value), general);
    QCOMPARE(FormatShortGeneral(value), shortGeneral);
}

// FormatFiveDecimals rounds to five decimals, then drops trailing zeros and a bare point, with no
// grouping of thousands.
void TestNumberFormat::fiveDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("five decimals kept, sixth rounds up") << 2011.123456 << "2011.12346";
    QTest::newRow("a written tie rounds away from zero") << 2.000005 << "2.00001";
    QTest::newRow("a negative tie rounds away from zero") << -2.000005 << "-2.00001";
    QTest::newRow("trailing zeros and point dropped") << 8.5 << "8.5";
    QTest::newRow("whole number has no point") << 12.0 << "12";
    // 9.999996 rounds to 10.00000; every decimal is then a trailing zero, so the point goes too,
    // leaving "10".
    QTest::newRow("carry through nines") << 9.999996 << "10";
    QTest::newRow("below half of the last decimal is zero") << 0.000004 << "0";
    QTest::newRow("half of the last decimal rounds up") << 0.000005 << "0.00001";
    // -0.000001 rounds to zero, and the expected text carries no minus sign.
    QTest::newRow("small negative rounds to unsigned zero") << -0.000001 << "0";
    QTest::newRow("leading zero before the point") << 0.711 << "0.711";
    QTest::newRow("no thousands separator") << 1234567.5 << "1234567.5";
}

void TestNumberFormat::fiveDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatFiveDecimals(value), text);
}

// The first column gives the number of decimals RoundHalfUp keeps; the third is the exact double
// the result must compare equal to.
void TestNumberFormat::roundHalfUp_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("q to three decimals rounds up") << 3 << 256.3456 << 256.346;
    QTest::newRow("q to three decimals rounds down") << 3 << 123.4567 << 123.457;
    QTest::newRow("Q to two decimals") << 2 << 8.331245 << 8.33;
    // 0.125 is exactly representable in binary, so this is a true tie, and it must go up to 0.13.
    QTest::newRow("half rounds up") << 2 << 0.125 << 0.13;
    QTest::newRow("a negative value is cut toward zero") << 3 << -1.2349 << -1.234;
    // With zero decimals, 2.5 rounds to the whole number 3.
    QTest::newRow("zero decimals") << 0 << 2.5 << 3.0;
}

void TestNumberFormat::roundHalfUp()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfUp(decimals, value), expected);
}

// StrToFloat accepts blanks around the number, a leading + or -, a signed exponent, and a point
// with digits on only one side.
void TestNumberFormat::converts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("decimal point") << "0.65" << 0.65;
    QTest::newRow("whole number") << "500" << 500.0;
    QTest::newRow("blanks around are allowed") << "  2 " << 2.0;
    QTest::newRow("leading sign") << "-2.5" << -2.5;
    QTest::newRow("plus sign") << "+3" << 3.0;
    QTest::newRow("signed exponent") << "1e-5" << 1e-5;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    // An underflowing exponent gives zero rather than an error, whereas the overflowing "1e400" in
    // the failure rows is rejected.
    QTest::newRow("a value too small becomes zero") << "1e-400" << 0.0;
}

void TestNumberFormat::converts()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(StrToFloat(text), value);
}

// Every message quotes the input exactly as given, the empty text included.
void TestNumberFormat::conversionFails_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty text") << "" << "'' is not a valid floating point value";
    QTest::newRow("decimal comma") << "0,65" << "'0,65' is not a valid floating point value";
    QTest::newRow("greater-or-equal written with two characters") << "=3" << "'=3' is not a valid floating point value";
    QTest::newRow("letters") << "abc" << "'abc' is not a valid floating point value";
    QTest::newRow("point alone") << "." << "'.' is not a valid floating point value";
    QTest::newRow("exponent without digits") << "2e" << "'2e' is not a valid floating point value";
    QTest::newRow("infinity is no number") << "inf" << "'inf' is not a valid floating point value";
    QTest::newRow("hexadecimal is no number") << "0x10" << "'0x10' is not a valid floating point value";
    QTest::newRow("too large for a double") << "1e400" << "'1e400' is not a valid floating point value";
    QTest::newRow("full-width digit") << "２" << "'２' is not a valid floating point value";
    // Blanks are allowed around a number (see the converts rows), but a tab is not.
    QTest::newRow("tab around the number") << "\t2" << "'\t2' is not a valid floating point value";
}

// Both entry points are checked on the same text: TryStrToFloat must give an empty result, and
// StrToFloat must raise an error whose message ErrorMessageOf captures from the lambda.
void TestNumberFormat::conversionFails()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(!TryStrToFloat(text));
    QCOMPARE(ErrorMessageOf([&] { StrToFloat(text); }), message);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
