// Formula selection by conditions and the evaluation of interval variables.

#include "ConditionProcedures.h"
#include "UnitFormula.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"
#include "support/ProcedureFixture.h"

#include <QTest>

// Each test builds a fixture of formulas with given conditions at a given P and t, runs one
// procedure on its context, and checks the context's selection, report or thrown message.
class TestConditionProcedures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void matchFails_data();
    void matchFails();
    void intervalVariablesAreEvaluatedIntoScratch();
    void parameterReadsAsWrittenOut_data();
    void parameterReadsAsWrittenOut();
    void parameterProblem_data();
    void parameterProblem();
    void parameterExpression_data();
    void parameterExpression();
    void parameterExpressionFails_data();
    void parameterExpressionFails();
    void noMatchShowsTheMessageState();
};

// One 北京-like formula per condition.
struct ConditionFixture : ProcedureFixture
{
    // One record per condition, in order, so a condition's position is also its formula's index in
    // the list. P and t default to 2 and 10.
    explicit ConditionFixture(const QStringList &conditions, double p = 2, double t = 10)
        : ProcedureFixture(p, t)
    {
        for (const QString &condition : conditions)
            add(4369, QStringLiteral("2011"), QStringLiteral("0.811"), QStringLiteral("8"), QStringLiteral("0.711"),
                condition);
    }
};

// Conditions are tried in list order and the first one that holds wins. Matching stops there, so a
// malformed later item is never read. An empty condition holds for any P and t, and equality
// compares the numbers exactly.
void TestConditionProcedures::matches_data()
{
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("matched"); // -1: none

    const QStringList split{"P≤10", "P>10"};
    QTest::newRow("P=10 is within P≤10") << split << 10.0 << 10.0 << 0;
    QTest::newRow("P=10.5 falls to P>10") << split << 10.5 << 10.0 << 1;
    QTest::newRow("P≥3|T≤120 holds at both bounds") << QStringList{"P≥3|T≤120"} << 3.0 << 120.0 << 0;
    QTest::newRow("P≥3|T≤120 fails for t=121") << QStringList{"P≥3|T≤120"} << 3.0 << 121.0 << -1;
    QTest::newRow("the earlier of two holding conditions wins") << QStringList{"P<5", "P<3"} << 2.0 << 10.0 << 0;
    QTest::newRow("lower-case p=2 works as P=2") << QStringList{"p=3", "p=2"} << 2.0 << 10.0 << 1;
    QTest::newRow("lower-case t item") << QStringList{"t>5|t<20"} << 2.0 << 10.0 << 0;
    QTest::newRow("an empty condition after conditional ones catches the rest")
        << QStringList{"P=2", "P=3", ""} << 7.0 << 10.0 << 2;
    QTest::newRow("an empty condition first matches everything") << QStringList{"", "P=7"} << 7.0 << 10.0 << 0;
    QTest::newRow("an item without P or T operator never holds") << QStringList{"X=3"} << 3.0 << 10.0 << -1;
    QTest::newRow("equality is exact") << QStringList{"P=2"} << 2.0000001 << 10.0 << -1;
    QTest::newRow("blanks after the number are allowed") << QStringList{"P=2 "} << 2.0 << 10.0 << 0;
    QTest::newRow("a malformed item after a matching formula is not read")
        << QStringList{"P=2", "T<x"} << 2.0 << 10.0 << 0;
}

// With no match, both the current formula and the selected item stay empty. With a match, both
// name the same index.
void TestConditionProcedures::matches()
{
    QFETCH(QStringList, conditions);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(int, matched);
    ConditionFixture fixture(conditions, p, t);
    MatchFormulaConditions(fixture.context);
    if (matched < 0) {
        QVERIFY(!fixture.context.CurrentFormula);
        QVERIFY(!fixture.context.Outcome.selectItem);
    } else {
        QCOMPARE(fixture.context.CurrentFormula, fixture.list.at(matched));
        QCOMPARE(fixture.context.Outcome.selectItem, std::optional<int>(matched));
    }
}

// The message quotes the upper-cased text read as the number after the operator. For example,
// "P>=3" reads the operator ">" and then "=3", "p=two" gives 'TWO', and the empty item after
// "P=2|" gives ''.
void TestConditionProcedures::matchFails_data()
{
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<QString>("message");

    QTest::newRow("greater-than followed by an equals sign is no operator")
        << QStringList{"P>=3"} << "'=3' is not a valid floating point value";
    QTest::newRow("a text in place of the number, upper-cased")
        << QStringList{"p=two"} << "'TWO' is not a valid floating point value";
    QTest::newRow("a trailing bar makes an empty item")
        << QStringList{"P=2|"} << "'' is not a valid floating point value";
    QTest::newRow("a malformed item of a later formula is read when no earlier one matches")
        << QStringList{"P=9", "T<x"} << "'X' is not a valid floating point value";
}

void TestConditionProcedures::matchFails()
{
    QFETCH(QStringList, conditions);
    QFETCH(QString, message);
    ConditionFixture fixture(conditions);
    QCOMPARE(ErrorMessageOf([&] { MatchFormulaConditions(fixture.context); }), message);
}

// A record whose parameters are expressions is evaluated at P = 2 and t = 10 into the scratch
// record, leaving the stored record as written. For example, b = 8 + 0.01·10 = 8.1 and a1 = 2000 +
// 100·ln 2 ≈ 2069.31476.
void TestConditionProcedures::intervalVariablesAreEvaluatedIntoScratch()
{
    ConditionFixture fixture({"P≤10"}, 2, 10);
    TFormulaObject &record = *fixture.list.at(0);
    record.a1 = QStringLiteral("2000+100LNP");
    record.c = QStringLiteral("0");
    record.a1c = QStringLiteral("0");
    record.b = QStringLiteral("8+0.01*T");
    record.A_title = QStringLiteral("P不大于10年");
    record.A_source = QStringLiteral("某市");
    // A copy taken before the calculation, so the checks below can prove the stored expressions
    // were not overwritten.
    const TFormulaObject before = record;

    CalculateByConditions(fixture.context);

    // The calculation runs on the scratch record, not on the list's record.
    QCOMPARE(fixture.context.CurrentFormula, &fixture.scratch);
    QCOMPARE(fixture.context.Outcome.selectItem, std::optional<int>(0));
    QCOMPARE(record.a1, before.a1);
    QCOMPARE(record.b, before.b);
    // The computed value is stored as text rounded to five decimals.
    QCOMPARE(fixture.scratch.a1, QStringLiteral("2069.31476"));
    QCOMPARE(fixture.scratch.b, QStringLiteral("8.1"));
    QCOMPARE(fixture.scratch.A_source, QStringLiteral("某市"));
    // The report lists each interval variable as its expression and value, then the formula built
    // from those values, its source and its condition.
    const QString expectedStart = QStringLiteral("计算过程：\r\n"
                                                 "区间变量计算：\r\n"
                                                 "      167A = 2000+100LNP = 2069.31476\r\n"
                                                 "      Ac = 0 = 0\r\n"
                                                 "      b = 8+0.01*T = 8.1\r\n"
                                                 "      n = 0.711 = 0.711\r\n"
                                                 "暴雨强度公式：\r\n"
                                                 "      q=2069.31476/(t+8.1)^0.711 (L/s.ha)\r\n"
                                                 "      公式出处：某市\r\n"
                                                 "      适用条件：P不大于10年\r\n"
                                                 "其中：\r\n");
    QVERIFY2(fixture.context.CalcReport.startsWith(expectedStart), qPrintable(fixture.context.CalcReport));
    QVERIFY(fixture.context.Outcome.composed);
    // The panel shows the formula as written, right for every P and t; the
    // report above lists the values used.
    QCOMPARE(fixture.context.Outcome.composed->top, QStringLiteral("(2000+100LNP)"));
    QCOMPARE(fixture.context.Outcome.composed->bottom1, QStringLiteral("(t+8+0.01*T)"));
    QCOMPARE(fixture.context.Outcome.formula->A_显示公式, QStringLiteral("q=(2000+100LNP)/(t+8+0.01*T)^0.711 (L/s.ha)"));
    QVERIFY(!fixture.context.Outcome.panelMessage);
}

// A blank between two factors multiplies, as writing them together does;
// signs, lg()/ln() and ** read as their written-out forms.
void TestConditionProcedures::parameterReadsAsWrittenOut_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("writtenOut");

    QTest::newRow("blank between number and P") << "12.8 P^0.231" << "12.8*P^0.231";
    QTest::newRow("number against P") << "12.8P^0.231" << "12.8*P^0.231";
    QTest::newRow("blank, P alone") << "12.8 P" << "12.8*P";
    QTest::newRow("P before a number") << "P 12.8" << "P*12.8";
    QTest::newRow("blank before a bracket") << "12.8 (P)" << "12.8*(P)";
    QTest::newRow("blank between P and t") << "P T" << "P*T";
    QTest::newRow("blank before lg") << "0.5+0.12 LGP" << "0.5+0.12*LGP";
    // A minus that starts a bracket or an exponent is read as zero minus the value.
    QTest::newRow("negative exponent in brackets") << "10*P^(-0.2)" << "10*P^(0-0.2)";
    QTest::newRow("negative exponent") << "10*P^-0.2" << "10*P^(0-0.2)";
    QTest::newRow("leading minus") << "-P" << "0-P";
    QTest::newRow("bracketed minus") << "(-2)+20" << "18";
    QTest::newRow("minus of a bracket") << "10-(-5)" << "15";
    QTest::newRow("lg with brackets") << "lg(P)" << "LGP";
    QTest::newRow("ln with brackets") << "ln(P)" << "LNP";
    QTest::newRow("ln of an expression") << "0.856-0.057*ln(P-0.120)" << "0.856-0.057*(EG(P-0.120))";
    QTest::newRow("coefficient before ln()") << "0.856-0.057ln(P-0.120)" << "0.856-0.057*(EG(P-0.120))";
    QTest::newRow("power written as **") << "12.8*P**0.231" << "12.8*P^0.231";
}

// Both forms are evaluated at P = 5 and t = 20 and must give the same value. A thrown error
// becomes a named test failure rather than an uncaught exception.
void TestConditionProcedures::parameterReadsAsWrittenOut()
{
    QFETCH(QString, written);
    QFETCH(QString, writtenOut);
    // ln's base is the stored e, which the parameter's upper case cannot
    // name; "EG" stands for it in the written-out form.
    const double expected = writtenOut.contains(QLatin1String("EG"))
        ? TFormula().Calc(QString(writtenOut).replace(QLatin1String("EG"), QLatin1String("eg")).replace(QLatin1Char('P'), QLatin1String("5")))
        : EvaluateParameterAt(writtenOut, 5, 20);
    double value = 0;
    try {
        value = EvaluateParameterAt(written, 5, 20);
    } catch (const OmbrolexError &error) {
        QFAIL(qPrintable(error.message()));
    }
    // QCOMPARE on doubles allows for rounding in the last digits.
    QCOMPARE(value, expected);
}

// The editor's check of a parameter: what no calculation can read is named,
// what reads is not.
void TestConditionProcedures::parameterProblem_data()
{
    // A problem reads: reason, the upper-cased text, then the 1-based position and the character
    // found there. For example, "28 06" fails at its 4th character, "0". P already reads as 2 in
    // the bracket row. An empty string means the parameter reads.
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("problem");

    QTest::newRow("two numbers side by side") << "28 06" << "两个数值之间缺少运算符：“28 06”第4个字符“0”";
    QTest::newRow("digit group") << "2 806" << "两个数值之间缺少运算符：“2 806”第3个字符“8”";
    QTest::newRow("unclosed bracket") << "12.8*(P" << "括号没有闭合：“12.8*(2”第6个字符“(”";
    QTest::newRow("stray letter") << "0.7x" << "无法识别的数值!：“0.7X”第4个字符“X”";
    QTest::newRow("b with a blank before P") << "12.8 P^0.231" << "";
    QTest::newRow("signed b") << "-2" << "";
    QTest::newRow("negative exponent") << "10*P^-0.2" << "";
    QTest::newRow("ln()") << "0.856-0.057*ln(P-0.120)" << "";
}

void TestConditionProcedures::parameterProblem()
{
    QFETCH(QString, parameter);
    QFETCH(QString, problem);
    QCOMPARE(ParameterProblem(parameter), problem);
}

// For example, 0.5 + 0.12·lg 100 = 0.74, and 3·100 + 45 = 345. Trailing zeros are dropped, so
// "0.7110" gives "0.711", and 2/3 gives "0.66667".
void TestConditionProcedures::parameterExpression_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("value");

    QTest::newRow("LG after a coefficient is a common logarithm") << "0.5+0.12LGP" << 100.0 << 10.0 << "0.74";
    QTest::newRow("lower-case letters are upper-cased first") << "0.5+0.12lgp" << 100.0 << 10.0 << "0.74";
    QTest::newRow("t is substituted after P") << "P*100+T" << 3.0 << 45.0 << "345";
    QTest::newRow("a plain number is its own value") << "0.7110" << 2.0 << 10.0 << "0.711";
    QTest::newRow("value rounded to five decimals") << "2/3" << 2.0 << 10.0 << "0.66667";
    QTest::newRow("pi stays usable") << "∏" << 2.0 << 10.0 << "3.14159";
}

// The fixture has no formulas. The value is both returned and added to the report, followed by
// CRLF.
void TestConditionProcedures::parameterExpression()
{
    QFETCH(QString, parameter);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(QString, value);
    ConditionFixture fixture({}, p, t);
    QCOMPARE(EvaluateParameterExpression(fixture.context, parameter), value);
    QCOMPARE(fixture.context.CalcReport, value + QStringLiteral("\r\n"));
}

void TestConditionProcedures::parameterExpressionFails_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("message");

    // Upper-casing turns e into E, which is not a recognised value. lg of P = 0 gives the
    // division-by-zero message.
    QTest::newRow("the constant e is no longer reachable") << "2*e" << 2.0 << "无法识别的数值!：“2*E”第3个字符“E”";
    QTest::newRow("logarithm of P=0") << "1+0.5LGP" << 0.0 << "Floating point division by zero";
}

void TestConditionProcedures::parameterExpressionFails()
{
    QFETCH(QString, parameter);
    QFETCH(double, p);
    QFETCH(QString, message);
    ConditionFixture fixture({}, p, 10);
    QCOMPARE(ErrorMessageOf([&] { EvaluateParameterExpression(fixture.context, parameter); }), message);
}

// P = 4 matches neither P = 3 nor P = 5. The selected item is then 2, one past the two formulas,
// which is the item whose text is set to the no-match message. The report left from before is
// cleared, and no formula is composed.
void TestConditionProcedures::noMatchShowsTheMessageState()
{
    ConditionFixture fixture({"P=3", "P=5"}, 4, 10);
    fixture.context.CalcReport = QStringLiteral("left over");
    CalculateByConditions(fixture.context);
    const TCalculationOutcome &outcome = fixture.context.Outcome;
    QVERIFY(!fixture.context.CurrentFormula);
    QCOMPARE(outcome.lastItemText, std::optional<QString>(QStringLiteral("没有对应的公式")));
    QCOMPARE(outcome.selectItem, std::optional<int>(2));
    QCOMPARE(outcome.panelMessage, std::optional<QString>(QStringLiteral("没有对应的公式")));
    QVERIFY(!outcome.composed);
    QCOMPARE(fixture.context.CalcReport, QString());
}

QTEST_GUILESS_MAIN(TestConditionProcedures)
#include "tst_conditionprocedures.moc"
