// The evaluator: grammar, left-associativity, constants, and every failure
// with its exact message, arithmetic faults included.

#include "UnitFormula.h"
#include "OmbrolexError.h"

#include <QTest>

#include <cmath>

// Tests TFormula::Calc with Qt's data-driven tests: each *_data method fills a table of named
// rows, and its partner slot fetches one row at a time, evaluates it on a fresh TFormula and
// compares the result or the OmbrolexError message. evaluates compares with QCOMPARE's tolerance
// for doubles, while exactValues and readsWrittenNotation demand the identical double. In the
// notation rows, each unusual spelling has to give the same value as a plain spelling evaluated
// beside it. The last two slots reuse one const TFormula, so Calc and dividedByZero must work on a
// const object and no error or division state may carry over from one call to the next.
class TestUnitFormula : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void evaluates_data();
    void evaluates();
    void exactValues_data();
    void exactValues();
    void readsWrittenNotation_data();
    void readsWrittenNotation();
    void fails_data();
    void fails();
    void objectCanBeReused();
    void divisionByZeroIsNoted_data();
    void divisionByZeroIsNoted();
};

void TestUnitFormula::evaluates_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("expected");

    // Traced: 4^2 = 16, then 3*16 = 48, then 2+48 = 50.
    QTest::newRow("multiplication before addition, power before both") << "2+3*4^2" << 50.0;
    // Left to right, (2^3)^2 = 8^2 = 64; grouping from the right would give 2^9 = 512, so the row
    // tells the two readings apart.
    QTest::newRow("power is left-associative") << "2^3^2" << 64.0;
    // g is a binary logarithm with the base on its left: 10g100 = 2, then 2*2 = 4; a looser g
    // would give log10(200) instead.
    QTest::newRow("logarithm binds tighter than a product on its right") << "10g100*2" << 4.0;
    QTest::newRow("logarithm binds tighter than a product on its left") << "2*10g100" << 4.0;
    QTest::newRow("common logarithm of 1000") << "10g1000" << 3.0;
    // 2g16 = 4, then 4g4 = 1; grouped from the right it would be 2g(16g4) = 2g0.5 = -1.
    QTest::newRow("logarithm is left-associative") << "2g16g4" << 1.0;
    QTest::newRow("subtraction is left-associative") << "10-4-3" << 3.0;
    QTest::newRow("division is left-associative") << "64/4/2" << 8.0;
    QTest::newRow("exponent without sign stays one number") << "1e5" << 100000.0;
    // The minus after E belongs to the literal, so 1E-5 is one number and the product is 2e-5.
    QTest::newRow("a signed exponent is part of the number") << "1E-5*2" << 2e-5;
    QTest::newRow("blanks around operators") << " 2 + 3 * 4 " << 14.0;
    QTest::newRow("capital exponent letter") << "2.5E2" << 250.0;
    QTest::newRow("number with a leading point") << ".5*4" << 2.0;
    // x/0 yields 0 instead of throwing; divisionByZeroIsNoted checks that such a result is
    // flagged.
    QTest::newRow("division by zero gives zero") << "5/0" << 0.0;
    QTest::newRow("zero divided by zero gives zero") << "0/0" << 0.0;
    QTest::newRow("negative whole exponent is a reciprocal") << "2^(3-5)" << 0.25;
    QTest::newRow("exponent zero gives one, also for base zero") << "0^0" << 1.0;
    QTest::newRow("fractional exponent") << "16^0.5" << 4.0;
    QTest::newRow("zero to a fractional power is zero") << "0^0.5" << 0.0;
    QTest::newRow("negative base to an odd whole power") << "(0-2)^3" << -8.0;
    // 0.1^400 is near 1e-400, below the smallest double; the expected plain 0 sets underflow apart
    // from the overflow rows in fails_data, which must throw.
    QTest::newRow("underflow to zero is no fault") << "0.1^400" << 0.0;
    // 10^(0-200) = 1e-200, and its reciprocal 1e200 still fits in a double, so no overflow is
    // reported.
    QTest::newRow("negative power of a small base stays finite") << "(10^(0-200))^(0-1)" << 1e200;
    // The expected value comes from std::log10 and std::pow, so this row relies on QCOMPARE's
    // tolerance rather than bit equality.
    QTest::newRow("composed style-one formula")
        << "2011*(1+0.811*(10g2))/(10+8)^(0.711)" << 2011 * (1 + 0.811 * std::log10(2.0)) / std::pow(18.0, 0.711);
}

void TestUnitFormula::evaluates()
{
    QFETCH(QString, expression);
    QFETCH(double, expected);
    // A new TFormula per row keeps an earlier row's state out of this one.
    const double value = TFormula().Calc(expression);
    if (expected == 0)
        QCOMPARE(value, 0.0);
    else
        QCOMPARE(value, expected);
}

// Results that must come out bit for bit, not only within rounding.
void TestUnitFormula::exactValues_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("expected");

    // The pi symbol stands for exactly 3.1415926, so the result must equal 2*3.1415926 to the bit,
    // not 2 times a more precise pi.
    QTest::newRow("pi constant is the short decimal 3.1415926") << "∏*2" << 2 * 3.1415926;
    QTest::newRow("e is the short decimal 2.71828") << "e" << 2.71828;
    QTest::newRow("natural logarithm of 1 is zero") << "eg1" << 0.0;
    // The expected value is the change-of-base quotient log2(10)/log2(2.71828), compared bit for
    // bit against eg10.
    QTest::newRow("natural logarithm uses the stored e")
        << "eg10" << std::log2(10.0) / std::log2(2.71828);
    // The expected value is the left-to-right product 1.1*1.1*1.1, so a whole exponent is held to
    // repeated multiplication, not to std::pow.
    QTest::newRow("whole power by repeated multiplication") << "1.1^3" << 1.1 * 1.1 * 1.1;
}

void TestUnitFormula::exactValues()
{
    QFETCH(QString, expression);
    QFETCH(double, expected);
    // On a mismatch the message prints the actual result to 17 significant digits, enough to tell
    // apart any two doubles; Calc is run a second time for it.
    QVERIFY2(TFormula().Calc(expression) == expected, qPrintable(QString::number(TFormula().Calc(expression), 'g', 17)));
}

// Notation engineers write reads as its written-out form, to the last bit.
void TestUnitFormula::readsWrittenNotation_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("writtenOut");

    QTest::newRow("negative exponent in brackets") << "10*2^(-0.2)" << "10*2^(0-0.2)";
    QTest::newRow("negative exponent after ^") << "10*2^-0.2" << "10*2^(0-0.2)";
    QTest::newRow("leading minus") << "-2" << "0-2";
    QTest::newRow("leading plus") << "+2" << "2";
    QTest::newRow("minus after a bracket") << "(-2)+20" << "18";
    QTest::newRow("minus of a bracket") << "10-(-5)" << "15";
    QTest::newRow("minus after an operator") << "10+-2" << "8";
    QTest::newRow("minus after a product") << "3*-2" << "0-6";
    // -2^2 must equal 0-(2^2) = -4, not (0-2)^2 = 4: the sign applies after the power.
    QTest::newRow("minus binds looser than a power") << "-2^2" << "0-(2^2)";
    QTest::newRow("double minus") << "--3" << "3";
    QTest::newRow("lg with brackets") << "lg(2)" << "10g2";
    QTest::newRow("ln with brackets") << "ln(2)" << "eg2";
    QTest::newRow("lg of an expression") << "0.856-0.057*ln(2-0.120)" << "0.856-0.057*(eg(2-0.120))";
    QTest::newRow("lg written in capitals") << "LG(100)" << "10g100";
    // lg takes just the 2 and the power comes after, giving (10g2)^2 of about 0.0906, not lg 4.
    QTest::newRow("lg before a power takes the operand only") << "lg2^2" << "(10g2)^2";
    QTest::newRow("power written as **") << "12.8*2**0.231" << "12.8*2^0.231";
    QTest::newRow("** with a signed exponent") << "2**-1" << "2^(0-1)";
    QTest::newRow("signed exponent of a number") << "1e-5" << "0.00001";
    QTest::newRow("signed exponent with plus") << "1E+3" << "1000";
}

void TestUnitFormula::readsWrittenNotation()
{
    QFETCH(QString, written);
    QFETCH(QString, writtenOut);
    // Evaluated outside the try block: the message from a failing plain spelling is not turned
    // into the QFAIL below.
    const double expected = TFormula().Calc(writtenOut);
    double value = 0;
    try {
        value = TFormula().Calc(written);
    } catch (const OmbrolexError &error) {
        // The evaluator's message becomes the test failure, so a notation that is not accepted
        // shows why.
        QFAIL(qPrintable(error.message()));
    }
    QVERIFY2(value == expected, qPrintable(QStringLiteral("%1 against %2").arg(value, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestUnitFormula::fails_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty text is invalid") << "" << "无效的表达式";
    QTest::newRow("blanks only") << "   " << "无效的表达式";
    // A blank never joins digits: "28 06" is no 2806.
    QTest::newRow("two numbers apart") << "28 06" << "两个数值之间缺少运算符：“28 06”第4个字符“0”";
    QTest::newRow("digit group with a blank") << "1 000+1" << "两个数值之间缺少运算符：“1 000+1”第3个字符“0”";
    QTest::newRow("a number after a bracket") << "(2)3" << "两个数值之间缺少运算符：“(2)3”第4个字符“3”";
    QTest::newRow("a bracket after a number") << "2(3+4)" << "两个数值之间缺少运算符：“2(3+4)”第2个字符“(”";
    QTest::newRow("two brackets") << "(3)(4)" << "两个数值之间缺少运算符：“(3)(4)”第4个字符“(”";
    QTest::newRow("a number inside a bracket") << "(2 3)" << "两个数值之间缺少运算符：“(2 3)”第4个字符“3”";
    QTest::newRow("empty brackets") << "()" << "缺少数值：“()”第2个字符“)”";
    QTest::newRow("two operators in a row") << "2*/3" << "缺少数值：“2*/3”第3个字符“/”";
    QTest::newRow("three stars") << "2***3" << "缺少数值：“2***3”第4个字符“*”";
    QTest::newRow("an operator at the end") << "2+" << "缺少数值：“2+”在末尾";
    QTest::newRow("a lone operator") << "+" << "缺少数值：“+”在末尾";
    QTest::newRow("an open parenthesis") << "(1+2" << "括号没有闭合：“(1+2”第1个字符“(”";
    QTest::newRow("a closing parenthesis too many") << "1+2)" << "多余的右括号：“1+2)”第4个字符“)”";
    QTest::newRow("a letter that was not replaced") << "2+x" << "无法识别的数值!：“2+x”第3个字符“x”";
    QTest::newRow("only lower-case g is the logarithm") << "10GP" << "无法识别的数值!：“10GP”第3个字符“G”";
    QTest::newRow("constants are case-sensitive") << "E*2" << "无法识别的数值!：“E*2”第1个字符“E”";
    QTest::newRow("a number written before a constant") << "2∏" << "两个数值之间缺少运算符：“2∏”第2个字符“∏”";
    QTest::newRow("a tab is no blank") << "1\t+2" << "无法识别的数值!：“1\t+2”第2个字符“\t”";
    // For an unreadable literal the message points at the literal's first character, not at the
    // second point.
    QTest::newRow("two decimal points") << "1.2.3" << "无法识别的数值!：“1.2.3”第1个字符“1”";
    QTest::newRow("a number too large for a double") << "1e400" << "无法识别的数值!：“1e400”第1个字符“1”";
    QTest::newRow("lg without an operand") << "lg" << "缺少数值：“lg”在末尾";
    // 300 nested brackets: the expected message quotes a 60-bracket excerpt between ellipses and
    // names character 201, the first bracket past a depth of 200.
    QTest::newRow("brackets nested too deep") << QString(300, QLatin1Char('(')) + "1" + QString(300, QLatin1Char(')'))
                                              << "括号或正负号嵌套过深：“…" + QString(60, QLatin1Char('(')) + "…”第201个字符“(”";
    // From here on the faults are arithmetic ones, reported in English messages named after
    // floating-point exceptions rather than in the parse messages above.
    QTest::newRow("logarithm of zero") << "10g0" << "Floating point division by zero";
    QTest::newRow("logarithm to base zero") << "0g10" << "Floating point division by zero";
    QTest::newRow("logarithm to base one") << "1g10" << "Floating point division by zero";
    QTest::newRow("logarithm of one to base one is a logarithm to base one") << "1g1" << "Floating point division by zero";
    QTest::newRow("logarithm of a negative number") << "10g(0-5)" << "Invalid floating point operation";
    QTest::newRow("logarithm to a negative base") << "(0-10)g5" << "Invalid floating point operation";
    QTest::newRow("zero to a negative whole power") << "0^(0-1)" << "Floating point division by zero";
    QTest::newRow("negative base to a fractional power") << "(0-8)^0.5" << "Invalid floating point operation";
    QTest::newRow("whole power too large") << "10^400" << "Floating point overflow";
    QTest::newRow("fractional power too large") << "10^400.5" << "Floating point overflow";
    // The exponent is the largest 32-bit int; the expected outcome is an overflow error, not a
    // wrapped exponent or a long run.
    QTest::newRow("huge whole exponent") << "1.5^2147483647" << "Floating point overflow";
    QTest::newRow("product too large") << "1e300*1e300" << "Floating point overflow";
    QTest::newRow("sum too large") << "1e308+1e308" << "Floating point overflow";
    QTest::newRow("difference too large") << "0-1e308-1e308" << "Floating point overflow";
    // 1/1e300 = 1e-300 is a normal nonzero double, so the quotient near 1e600 overflows instead of
    // falling under the x/0 = 0 rule.
    QTest::newRow("quotient too large") << "1e300/(1/1e300)" << "Floating point overflow";
}

void TestUnitFormula::fails()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    try {
        const double value = TFormula().Calc(expression);
        // Getting here means Calc returned; the row fails and shows the value it produced.
        QFAIL(qPrintable(QStringLiteral("no error, value %1").arg(value)));
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestUnitFormula::objectCanBeReused()
{
    const TFormula formula;
    // The const object throws on the unclosed bracket and then evaluates the next expression to 3,
    // so a failure leaves nothing behind.
    QVERIFY_THROWS_EXCEPTION(OmbrolexError, formula.Calc(QStringLiteral("(1+")));
    QCOMPARE(formula.Calc(QStringLiteral("1+2")), 3.0);
}

void TestUnitFormula::divisionByZeroIsNoted_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("noted");

    QTest::newRow("x/0 gives 0 and is noted") << "5/0" << 0.0 << true;
    // 2-2 = 0, so 1/0 becomes 0, the product is 0 and the sum 3; the flag still records the hidden
    // division.
    QTest::newRow("a zero quotient hidden in a sum is noted") << "3+(1/(2-2))*7" << 3.0 << true;
    // A zero dividend with a nonzero divisor leaves the flag unset.
    QTest::newRow("zero divided is no division by zero") << "0/5" << 0.0 << false;
    QTest::newRow("an ordinary quotient") << "5/2" << 2.5 << false;
}

// Callers that must not print a value they did not compute ask whether the
// x/0 = 0 rule was used.
void TestUnitFormula::divisionByZeroIsNoted()
{
    QFETCH(QString, expression);
    QFETCH(double, expected);
    QFETCH(bool, noted);
    const TFormula formula;
    // One const formula serves both calls, so the flag is read from the same object that evaluated
    // the expression.
    QCOMPARE(formula.Calc(expression), expected);
    QCOMPARE(formula.dividedByZero(), noted);
    // The next evaluation starts afresh.
    formula.Calc(QStringLiteral("1+1"));
    QVERIFY(!formula.dividedByZero());
}

QTEST_GUILESS_MAIN(TestUnitFormula)
#include "tst_unitformula.moc"
