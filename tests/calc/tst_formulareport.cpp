// The single-formula calculation and its report, laid out with a
// deterministic text-width measure: 6 pixels per ASCII character, 12 for
// every other character.

#include "FormulaReport.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"
#include "support/ProcedureFixture.h"

#include <QTest>

class TestFormulaReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample();
    void formulaBlockLines_data();
    void formulaBlockLines();
    void unitConversion_data();
    void unitConversion();
    void padToWidth_data();
    void padToWidth();
    void columnPadding_data();
    void columnPadding();
    void flowLines_data();
    void flowLines();
    void refusesUnusableIntensity_data();
    void refusesUnusableIntensity();
    void smallInputsAreReadNumbers_data();
    void smallInputsAreReadNumbers();
    void evaluationFailureKeepsEarlierLines_data();
    void evaluationFailureKeepsEarlierLines();
};

// Builds a run of count spaces, used to spell out the padding that the report puts between its two
// columns.
static QString Blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

struct ReportFixture : ProcedureFixture
{
    // The fixture starts with P = 2, t = 10 and the fixed text measure; the worked report shows
    // these together with k = 1, F = 500 m2 and ψ = 0.65, which Input can replace.
    ReportFixture()
        : ProcedureFixture(2, 10, FixedTextWidth)
    {
    }

    // The argument order is P, t, k, F, ψ, the same order the report prints its inputs in.
    void Input(double p, double t, double k, double f, double psi) { setInputs(p, t, k, f, psi); }

    // Calculates a free-form formula whose value is the given number.
    QString CalculateConstant(const QString &value, int type)
    {
        formula.Formula_Type = type;
        // An a1 of "@" selects the free-form formula, whose expression is c. The report prints it
        // as c/a1c, so an a1c of "1" keeps the value as given (q=256.3456/1 in workedExample).
        formula.a1 = QStringLiteral("@");
        formula.c = value;
        formula.a1c = QStringLiteral("1");
        // CalculateByFormula is given only the context, so the formula reaches it through this
        // pointer.
        context.CurrentFormula = &formula;
        ComposeFormulaInto(formula);
        // The report is reset to its header before every calculation, so each call starts from the
        // same prefix. A refused formula leaves exactly this line, as
        // evaluationFailureKeepsEarlierLines checks.
        context.CalcReport = QStringLiteral("计算过程：\r\n");
        CalculateByFormula(context);
        return context.CalcReport;
    }

    // Calculates a formula of the given code and parameters (a1, c, a1c, b,
    // n) and gives the error message, "(no error)" if none.
    QString CalculateFormula(int type, const QStringList &parameters)
    {
        formula.Formula_Type = type;
        formula.a1 = parameters[0];
        formula.c = parameters[1];
        formula.a1c = parameters[2];
        formula.b = parameters[3];
        formula.n = parameters[4];
        context.CurrentFormula = &formula;
        ComposeFormulaInto(formula);
        context.CalcReport = QStringLiteral("计算过程：\r\n");
        // ErrorMessageOf runs the lambda and turns a thrown error into its text. Whatever report
        // was written stays in context.CalcReport for the caller to inspect.
        return ErrorMessageOf([&] { CalculateByFormula(context); });
    }

    // The formula is a member because context.CurrentFormula keeps its address after the call
    // returns, and tests read fields such as A_计算公式 afterwards.
    TFormulaObject formula;
};

// The parameters are in CalculateFormula's order a1, c, a1c, b, n, with a1c empty. With code 4369
// the report prints them as q=2011(1+0.811lgP)/(t+8)^0.711.
static const QStringList Beijing{"2011", "0.811", "", "8", "0.711"};

void TestFormulaReport::workedExample()
{
    ReportFixture fixture;
    // A value of 256.3456 rounds to q = 256.346. Then Q = 1*0.65*256.346*500/10000 = 8.331, which
    // prints as 8.33.
    const QString report = fixture.CalculateConstant(QStringLiteral("256.3456"), 0x0011);
    // 168 and 138 pixels wide before padding: 9 and 14 blanks reach 220.
    const QString expected = QStringLiteral("计算过程：\r\n"
                                            "暴雨强度公式：\r\n"
                                            "      q=256.3456/1 (L/s.ha)\r\n"
                                            "其中：\r\n")
        + QStringLiteral("      重现期         P = 2年") + Blanks(9) + QStringLiteral("  降雨历时 t = 10分钟\r\n")
        + QStringLiteral("      流量校正系数k = 1") + Blanks(14) + QStringLiteral("汇水面积 F = 500m2 \r\n")
        + QStringLiteral("      综合径流系数ψ = 0.65 \r\n"
                         "计算 ： \r\n"
                         "      暴雨强度q = 256.346(L/S.ha)\r\n"
                         "      雨水流量Q = K*ψ*q*F/10000\r\n"
                         "      =1*0.65*256.346*500/10000\r\n"
                         "      =8.33(L/s)\r\n");
    QCOMPARE(report, expected);
}

void TestFormulaReport::formulaBlockLines_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("block");

    // Every row shares this head. The block ends after the source, area and condition lines, and
    // the test cuts the report at 其中：.
    const QString head = QStringLiteral("暴雨强度公式：\r\n      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n");
    QTest::newRow("empty source, area and condition omit their lines") << "" << "" << "" << head;
    // Text made only of spaces or a tab is treated like empty text, and its line is left out.
    QTest::newRow("blank-only texts omit their lines") << "  " << " \t" << "   " << head;
    // The source keeps its surrounding spaces when printed, even though blank-only text is tested
    // for.
    QTest::newRow("source and area are printed untrimmed")
        << " 北京市水务局 " << "北京市" << "" << head + QStringLiteral("      公式出处： 北京市水务局 \r\n      适用地区：北京市\r\n");
    // The condition P≤10 only decides whether the line appears; the printed text is A_title.
    QTest::newRow("a condition prints the title, not the condition")
        << "" << "" << "P≤10" << head + QStringLiteral("      适用条件：重现期不大于10年\r\n");
}

void TestFormulaReport::formulaBlockLines()
{
    QFETCH(QString, source);
    QFETCH(QString, area);
    QFETCH(QString, condition);
    QFETCH(QString, block);
    ReportFixture fixture;
    TFormulaObject &formula = fixture.formula;
    formula.Formula_Type = 4369;
    formula.a1 = QStringLiteral("2011");
    formula.c = QStringLiteral("0.811");
    formula.b = QStringLiteral("8");
    formula.n = QStringLiteral("0.711");
    formula.A_source = source;
    formula.A_Area = area;
    formula.A_condition = condition;
    formula.A_title = QStringLiteral("重现期不大于10年");
    fixture.context.CurrentFormula = &formula;
    ComposeFormulaInto(formula);
    CalculateByFormula(fixture.context);
    const QString &report = fixture.context.CalcReport;
    QCOMPARE(report.left(report.indexOf(QStringLiteral("其中："))), block);
    // The composed expression has the fixture's P = 2 and t = 10 put in for P and t.
    QCOMPARE(formula.A_计算公式, QStringLiteral("2011*(1+0.811*(10g2))/(10+8)^(0.711)"));
}

void TestFormulaReport::unitConversion_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("qLine");

    // 100 / 0.006 / 60 = 277.777… prints as 277.778, and 1.5 / 0.006 = 250.
    QTest::newRow("mm/h is divided by 0.006 and by 60") << "100" << 0x0032 << "      暴雨强度q = 277.778(L/S.ha)";
    QTest::newRow("mm/min is divided by 0.006") << "1.5" << 0x0022 << "      暴雨强度q = 250(L/S.ha)";
    QTest::newRow("no unit bit takes the value as q") << "1.5" << 0x0001 << "      暴雨强度q = 1.5(L/S.ha)";
    QTest::newRow("q is rounded half up to three decimals") << "123.4567" << 0x0011
                                                            << "      暴雨强度q = 123.457(L/S.ha)";
}

void TestFormulaReport::unitConversion()
{
    QFETCH(QString, value);
    QFETCH(int, type);
    QFETCH(QString, qLine);
    ReportFixture fixture;
    // The report is split on CRLF and the q line is looked for anywhere, so no row depends on how
    // many lines come before it.
    const QStringList lines = fixture.CalculateConstant(value, type).split(QStringLiteral("\r\n"));
    QVERIFY(lines.contains(qLine));
}

void TestFormulaReport::padToWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");

    // "abc" is 18 px wide. Blanks are added until the width is at least 40: four blanks give 42,
    // while three would give only 36.
    QTest::newRow("padded until at least the width") << "abc" << 40 << "abc    ";
    QTest::newRow("exact width needs no pad") << "abcd" << 24 << "abcd";
    // Twenty-one wide characters measure 252 px, which is more than 220, so the text comes back as
    // is and nothing is cut.
    QTest::newRow("a text wider than the width is unchanged") << "重现期重现期重现期重现期重现期重现期重现期" << 220
                                                              << "重现期重现期重现期重现期重现期重现期重现期";
}

void TestFormulaReport::padToWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);
    QCOMPARE(PadToWidth(text, width, QLatin1Char(' '), FixedTextWidth), padded);
}

// The two padded lines of the report under a measure of 5 pixels a character
// plus 100: the P column of a one-digit P is exactly 220 wide, the k column of
// a one-digit k 185.
void TestFormulaReport::columnPadding_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("k");
    QTest::addColumn<QString>("periodLine");
    QTest::addColumn<QString>("coefficientLine");

    // The P line has 6+3+9+5+1 = 24 characters, and 5*24+100 = 220, so the two-blank separator
    // follows at once. The k line has 17 characters (185 px); seven blanks bring it to 24
    // characters and 220 px. This shows the whole padded line is measured, so the 100 counts once.
    QTest::newRow("a P column exactly 220 wide gets no padding, the k column stops at 220")
        << 2.0 << 1.0 << "      重现期         P = 2年  降雨历时 t = 10分钟"
        << "      流量校正系数k = 1" + Blanks(7) + "汇水面积 F = 500m2 ";
    QTest::newRow("a P column wider than 220 gets no padding")
        << 123456.0 << 0.85 << "      重现期         P = 123456年  降雨历时 t = 10分钟"
        << "      流量校正系数k = 0.85" + Blanks(4) + "汇水面积 F = 500m2 ";
}

void TestFormulaReport::columnPadding()
{
    QFETCH(double, p);
    QFETCH(double, k);
    QFETCH(QString, periodLine);
    QFETCH(QString, coefficientLine);
    ReportFixture fixture;
    // The measure is replaced after construction, and WriteResultReport pads with whatever measure
    // the context holds.
    fixture.context.TextWidth = [](const QString &text) { return int(text.size()) * 5 + 100; };
    fixture.Input(p, 10, k, 500, 0.65);
    WriteResultReport(fixture.context, 256.3456);
    const QStringList lines = fixture.context.CalcReport.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(1), periodLine);
    QCOMPARE(lines.value(2), coefficientLine);
}

void TestFormulaReport::flowLines_data()
{
    QTest::addColumn<double>("q");
    QTest::addColumn<QList<double>>("inputs"); // k, F, ψ
    QTest::addColumn<QString>("productLine");
    QTest::addColumn<QString>("flowLine");

    // Unrounded, 0.12351 would give Q = 12.35.
    QTest::newRow("Q is calculated from q rounded to three decimals")
        << 0.12351 << QList<double>{1, 1000000, 1} << "      =1*1*0.124*1000000/10000" << "      =12.4(L/s)";
    // 1*0.6*46*10/10000 = 0.0276, which rounds to 0.03 at two decimals.
    QTest::newRow("Q is rounded half up to two decimals")
        << 46.0 << QList<double>{1, 10, 0.6} << "      =1*0.6*46*10/10000" << "      =0.03(L/s)";
}

void TestFormulaReport::flowLines()
{
    QFETCH(double, q);
    QFETCH(QList<double>, inputs);
    QFETCH(QString, productLine);
    QFETCH(QString, flowLine);
    ReportFixture fixture;
    // The list holds k, F, ψ, while the product line prints the inputs as K*ψ*q*F.
    fixture.Input(2, 10, inputs[0], inputs[1], inputs[2]);
    WriteResultReport(fixture.context, q);
    const QStringList lines = fixture.context.CalcReport.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(7), productLine);
    QCOMPARE(lines.value(8), flowLine);
}

void TestFormulaReport::evaluationFailureKeepsEarlierLines_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("message");

    // lg 0.00005 = -4.30103, and 1 + 0.811 × -4.30103 = -2.48814, so the range check refuses P. P
    // is printed as 5E-005.
    QTest::newRow("P below 0.0001 is read and refused for the formula's range")
        << 0.00005 << "重现期P=5E-005年低于公式的适用范围（1+C·lgP=-2.48814，不大于0），无法计算";
    // A P of zero fails its own check with a shorter message and never reaches the logarithm.
    QTest::newRow("P of zero is refused before its logarithm") << 0.0 << "重现期P=0年不大于0，无法计算";
}

void TestFormulaReport::evaluationFailureKeepsEarlierLines()
{
    QFETCH(double, p);
    QFETCH(QString, message);
    ReportFixture fixture;
    fixture.Input(p, 10, 1, 500, 0.65);
    QCOMPARE(fixture.CalculateFormula(4369, Beijing), message);
    // The report still equals the header set by CalculateFormula: a refused formula adds no lines,
    // not even its formula block.
    QCOMPARE(fixture.context.CalcReport, QStringLiteral("计算过程：\r\n"));
}

// No negative, zero or vanishing q is ever printed as a result: the formula
// is refused with the reason.
void TestFormulaReport::refusesUnusableIntensity_data()
{
    QTest::addColumn<QStringList>("parameters"); // a1, c, a1c, b, n
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("message");

    const QStringList &beijing = Beijing;
    // lg 0.05 = -1.30103, and × 0.811 that is -1.05514; adding 1 gives -0.05514.
    QTest::newRow("style one with 1+C·lgP below zero")
        << beijing << 4369 << 0.05 << 10.0 << "重现期P=0.05年低于公式的适用范围（1+C·lgP=-0.05514，不大于0），无法计算";
    QTest::newRow("style one with C=0.7 at P=0.03")
        << QStringList{"2011", "0.7", "", "8", "0.711"} << 4369 << 0.03 << 10.0
        << "重现期P=0.03年低于公式的适用范围（1+C·lgP=-0.06602，不大于0），无法计算";
    // Code 8465 takes ln: ln 0.3 = -1.20397, and with C = 1 the sum is -0.20397.
    QTest::newRow("style one with 1+C·lnP below zero")
        << QStringList{"2011", "1", "", "8", "0.711"} << 8465 << 0.3 << 10.0
        << "重现期P=0.3年低于公式的适用范围（1+C·lnP=-0.20397，不大于0），无法计算";
    QTest::newRow("P of 0.00001 is read, then refused for the range")
        << beijing << 4369 << 0.00001 << 10.0 << "重现期P=1E-005年低于公式的适用范围（1+C·lgP=-3.055，不大于0），无法计算";
    // Code 4625 uses a1c: 1600 + 1500 × lg 0.03 = 1600 − 2284.31812 = −684.31812.
    QTest::newRow("style two with A1+A1C·lgP below zero")
        << QStringList{"1600", "", "1500", "8", "0.7"} << 4625 << 0.03 << 10.0
        << "重现期P=0.03年低于公式的适用范围（A1+A1C·lgP=-684.31812，不大于0），无法计算";
    QTest::newRow("free form below zero")
        << QStringList{"@", "(0-1.2349)", "1", "", ""} << 0x0011 << 2.0 << 10.0
        << "公式在P=2、t=10时暴雨强度q=-1.2349不大于0，P或t超出公式的适用范围，无法计算";
    // A q of exactly zero is refused with the same message as a negative q.
    QTest::newRow("free form of zero")
        << QStringList{"@", "0", "1", "", ""} << 0x0011 << 2.0 << 10.0
        << "公式在P=2、t=10时暴雨强度q=0不大于0，P或t超出公式的适用范围，无法计算";
    // A positive q below 0.0005 is refused as underflow, and the message prints q at full
    // precision.
    QTest::newRow("t of 1e12 underflows")
        << beijing << 4369 << 2.0 << 1e12 << "公式在P=2、t=1000000000000时暴雨强度q=7.34987058842994E-006(L/s.ha)小于0.0005，计算下溢，P、t或参数超出公式的适用范围，无法计算";
    QTest::newRow("n of 9 underflows")
        << QStringList{"2011", "0.811", "", "8", "9"} << 4369 << 2.0 << 10.0
        << "公式在P=2、t=10时暴雨强度q=1.26132541456295E-008(L/s.ha)小于0.0005，计算下溢，P、t或参数超出公式的适用范围，无法计算";
    QTest::newRow("a huge b underflows")
        << QStringList{"2011", "0.811", "", "1e30", "0.711"} << 4369 << 2.0 << 10.0
        << "公式在P=2、t=10时暴雨强度q=1.17025280936615E-018(L/s.ha)小于0.0005，计算下溢，P、t或参数超出公式的适用范围，无法计算";
    // The code 0x0111 appears in the message in decimal, as 273.
    QTest::newRow("a code without logarithm bit")
        << beijing << 0x0111 << 2.0 << 10.0 << "公式类型代码273没有指定对数lg或ln，无法计算";
}

void TestFormulaReport::refusesUnusableIntensity()
{
    QFETCH(QStringList, parameters);
    QFETCH(int, type);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(QString, message);
    ReportFixture fixture;
    fixture.Input(p, t, 1, 500, 0.65);
    QCOMPARE(fixture.CalculateFormula(type, parameters), message);
    // A refused formula leaves no result numbers in the outcome.
    QVERIFY(!fixture.context.Outcome.numbers);
}

// A P or t below 0.0001 is written into the expression as 1E-5: a number
// like any other, calculated where the formula holds.
void TestFormulaReport::smallInputsAreReadNumbers_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("qLine");

    // With t = 0.00001, q = 2011 × 1.24414 / 8.00001^0.711 ≈ 570.404. With t = 0.00005 it is
    // 570.402, so the small t changes the value rather than being read as zero.
    QTest::newRow("t of 0.00001") << 0.00001 << "      暴雨强度q = 570.404(L/S.ha)";
    QTest::newRow("t of 0.00005") << 0.00005 << "      暴雨强度q = 570.402(L/S.ha)";
}

void TestFormulaReport::smallInputsAreReadNumbers()
{
    QFETCH(double, t);
    QFETCH(QString, qLine);
    ReportFixture fixture;
    fixture.Input(2, t, 1, 500, 0.65);
    const QString message = fixture.CalculateFormula(4369, Beijing);
    // On failure the message is printed, so a refusal shows its reason.
    QVERIFY2(message == QLatin1String("(no error)"), qPrintable(message));
    QVERIFY2(fixture.context.CalcReport.split(QStringLiteral("\r\n")).contains(qLine), qPrintable(fixture.context.CalcReport));
}

QTEST_GUILESS_MAIN(TestFormulaReport)
#include "tst_formulareport.moc"
