// Formula composition: panel pieces, display formula and calculation
// expression for each form, and the expression's value where it matters.

#include "FormulaComposer.h"
#include "UnitFormula.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"

#include <QTest>

#include <cmath>

class TestFormulaComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workedExample();
    void composes_data();
    void composes();
    void expressionValue_data();
    void expressionValue();
    void expressionFails_data();
    void expressionFails();
    void composeIntoStoresBothTexts();
};

// Fields left unset, such as c for a style-two formula, keep TFormulaObject's defaults.
static TFormulaObject Formula(int type, const QString &a1, const QString &c, const QString &a1c, const QString &b,
                              const QString &n)
{
    TFormulaObject formula;
    formula.Formula_Type = type;
    formula.a1 = a1;
    formula.c = c;
    formula.a1c = a1c;
    formula.b = b;
    formula.n = n;
    return formula;
}

void TestFormulaComposer::workedExample()
{
    const TComposedFormula composed = ComposeFormula(Formula(4369, "2011", "0.811", "", "8", "0.711"));
    QCOMPARE(composed.left, QStringLiteral("q="));
    QCOMPARE(composed.top, QStringLiteral("2011(1+0.811lgP)"));
    QCOMPARE(composed.bottom1, QStringLiteral("(t+8)"));
    QCOMPARE(composed.bottom2, QStringLiteral("0.711"));
    QCOMPARE(composed.right, QStringLiteral("(L/s.ha)"));
    QCOMPARE(composed.display, QStringLiteral("q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"));
    // lg is written (10gP) and ln (egP). TFormula evaluates these as logarithms of P to the base
    // on their left, as expressionValue checks. An implied product before a bracket gets an
    // explicit *.
    QCOMPARE(composed.calculation, QStringLiteral("2011*(1+0.811*(10gP))/(t+8)^(0.711)"));
}

void TestFormulaComposer::composes_data()
{
    QTest::addColumn<TFormulaObject>("formula");
    QTest::addColumn<QStringList>("pieces"); // left, top, bottom1, bottom2, right
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("calculation");

    QTest::newRow("style one, ln, mm/min") << Formula(8482, "9.686", "0.887", "", "11.23", "0.658")
                                           << QStringList{"i=", "9.686(1+0.887lnP)", "(t+11.23)", "0.658", "(mm/min)"}
                                           << "i=9.686(1+0.887lnP)/(t+11.23)^0.658 (mm/min)"
                                           << "9.686*(1+0.887*(egP))/(t+11.23)^(0.658)";
    // c counts as zero only when its trimmed text is "0", so " 0 " drops the (1+c·lgP) bracket
    // while "0.0" in the next row keeps it.
    QTest::newRow("style one with c of 0 drops the bracket")
        << Formula(4369, "2011", " 0 ", "", "8", "0.711") << QStringList{"q=", "2011", "(t+8)", "0.711", "(L/s.ha)"}
        << "q=2011/(t+8)^0.711 (L/s.ha)" << "2011/(t+8)^(0.711)";
    QTest::newRow("style one with c of 0.0 keeps the full form")
        << Formula(4369, "2011", "0.0", "", "8", "0.711")
        << QStringList{"q=", "2011(1+0.0lgP)", "(t+8)", "0.711", "(L/s.ha)"}
        << "q=2011(1+0.0lgP)/(t+8)^0.711 (L/s.ha)" << "2011*(1+0.0*(10gP))/(t+8)^(0.711)";
    // A signed b keeps its own sign, so "-2" gives t-2 and "+3" gives t+3, never t+-2 or t++3.
    QTest::newRow("style one b with minus sign shows t-2")
        << Formula(4369, "2011", "0.811", "", "-2", "0.711")
        << QStringList{"q=", "2011(1+0.811lgP)", "(t-2)", "0.711", "(L/s.ha)"}
        << "q=2011(1+0.811lgP)/(t-2)^0.711 (L/s.ha)" << "2011*(1+0.811*(10gP))/(t-2)^(0.711)";
    QTest::newRow("style one b with plus sign shows t+3")
        << Formula(4369, "2011", "0.811", "", "+3", "0.711")
        << QStringList{"q=", "2011(1+0.811lgP)", "(t+3)", "0.711", "(L/s.ha)"}
        << "q=2011(1+0.811lgP)/(t+3)^0.711 (L/s.ha)" << "2011*(1+0.811*(10gP))/(t+3)^(0.711)";
    QTest::newRow("style two, lg, mm/h") << Formula(4658, "35.5", "", "28.2", "12", "0.72")
                                         << QStringList{"i=", "35.5+28.2lgP", "(t+12)", "0.72", "(mm/h)"}
                                         << "i=(35.5+28.2lgP)/(t+12)^0.72 (mm/h)"
                                         << "(35.5+28.2*(10gP))/(t+12)^(0.72)";
    // With a1c of "0" the top is just A1, but the display still wraps it as (1600).
    QTest::newRow("style two with a1c of 0 puts A1 in parentheses")
        << Formula(4625, "1600", "", "0", "10", "0.7") << QStringList{"q=", "1600", "(t+10)", "0.7", "(L/s.ha)"}
        << "q=(1600)/(t+10)^0.7 (L/s.ha)" << "(1600)/(t+10)^(0.7)";
    QTest::newRow("style two b with minus sign shows t-2")
        << Formula(4625, "1600", "", "900", "-2", "0.7")
        << QStringList{"q=", "1600+900lgP", "(t-2)", "0.7", "(L/s.ha)"} << "q=(1600+900lgP)/(t-2)^0.7 (L/s.ha)"
        << "(1600+900*(10gP))/(t-2)^(0.7)";
    // The c value 0.5 is ignored once style two applies.
    QTest::newRow("both style bits use style two")
        << Formula(0x1311, "1600", "0.5", "900", "10", "0.7")
        << QStringList{"q=", "1600+900lgP", "(t+10)", "0.7", "(L/s.ha)"} << "q=(1600+900lgP)/(t+10)^0.7 (L/s.ha)"
        << "(1600+900*(10gP))/(t+10)^(0.7)";
    // The calculation is empty; expressionFails shows that evaluating it fails.
    QTest::newRow("no style bit and no marker leaves the fraction empty")
        << Formula(0x1011, "2011", "0.811", "", "8", "0.711") << QStringList{"q=", "", "", "", "(L/s.ha)"}
        << "q= (L/s.ha)" << "";
    QTest::newRow("no unit bit ends the display with one blank")
        << Formula(0x1101, "2011", "0.811", "", "8", "0.711")
        << QStringList{"q=", "2011(1+0.811lgP)", "(t+8)", "0.711", ""} << "q=2011(1+0.811lgP)/(t+8)^0.711 "
        << "2011*(1+0.811*(10gP))/(t+8)^(0.711)";
    QTest::newRow("i bit wins over q bit") << Formula(0x1123, "9.686", "0.887", "", "11.23", "0.658")
                                           << QStringList{"i=", "9.686(1+0.887lgP)", "(t+11.23)", "0.658", "(mm/min)"}
                                           << "i=9.686(1+0.887lgP)/(t+11.23)^0.658 (mm/min)"
                                           << "9.686*(1+0.887*(10gP))/(t+11.23)^(0.658)";
    // "@" in a1, with or without blanks, marks a free form: c is the top and a1c the bottom. The
    // calculation wraps each in brackets around the '/'.
    QTest::newRow("free form with the marker between blanks")
        << Formula(4369, " @ ", "2011(1+0.811*lgP)", "(t+8)^0.711", "", "")
        << QStringList{"q=", "2011(1+0.811*lgP)", "(t+8)^0.711", "", "(L/s.ha)"}
        << "q=2011(1+0.811*lgP)/(t+8)^0.711 (L/s.ha)" << "(2011*(1+0.811*(10gP)))/((t+8)^0.711)";
    QTest::newRow("free form coefficient directly before lg multiplies")
        << Formula(17, "@", "2011(1+0.811lgP)", "(t+8)^0.711", "", "")
        << QStringList{"q=", "2011(1+0.811lgP)", "(t+8)^0.711", "", "(L/s.ha)"}
        << "q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)" << "(2011*(1+0.811*(10gP)))/((t+8)^0.711)";
    // The display joins top and bottom without brackets, so it reads 12.5lnP+3/t, while the
    // calculation divides the whole top: (12.5*(egP)+3)/(t).
    QTest::newRow("free form coefficient directly before ln multiplies")
        << Formula(34, "@", "12.5lnP+3", "t", "", "") << QStringList{"i=", "12.5lnP+3", "t", "", "(mm/min)"}
        << "i=12.5lnP+3/t (mm/min)" << "(12.5*(egP)+3)/(t)";
    // LGP in capitals still becomes (10gP), and a digit before any bracket gains a '*'.
    QTest::newRow("every bracket after a digit, every P and every logarithm is rewritten, in either case")
        << Formula(17, "@", "2(p)3(LGP)1lnP", "t", "", "") << QStringList{"q=", "2(p)3(LGP)1lnP", "t", "", "(L/s.ha)"}
        << "q=2(p)3(LGP)1lnP/t (L/s.ha)" << "(2*(p)3*((10gP))1*(egP))/(t)";
}

void TestFormulaComposer::composes()
{
    QFETCH(TFormulaObject, formula);
    QFETCH(QStringList, pieces);
    QFETCH(QString, display);
    QFETCH(QString, calculation);
    const TComposedFormula composed = ComposeFormula(formula);
    QCOMPARE((QStringList{composed.left, composed.top, composed.bottom1, composed.bottom2, composed.right}), pieces);
    QCOMPARE(composed.display, display);
    QCOMPARE(composed.calculation, calculation);
}

// The composed expression with t and P substituted, as the calculation does.
static double Evaluate(const TFormulaObject &formula, const QString &t, const QString &p)
{
    // Replaces every t and then every p, in either case, with the given text. The P inside (10gP)
    // is replaced too, so with P=2, (10gP) becomes (10g2).
    QString expression = ComposeFormula(formula).calculation;
    expression.replace(QLatin1Char('t'), t, Qt::CaseInsensitive);
    expression.replace(QLatin1Char('p'), p, Qt::CaseInsensitive);
    // Throws on a malformed expression, which expressionFails catches as a message.
    return TFormula().Calc(expression);
}

void TestFormulaComposer::expressionValue_data()
{
    QTest::addColumn<TFormulaObject>("formula");
    QTest::addColumn<double>("expected");

    // At P=2 and t=10 the denominator is (10+8)^0.711.
    const double beijing = 2011 * (1 + 0.811 * std::log10(2.0)) / std::pow(18.0, 0.711);
    QTest::newRow("style one at P=2, t=10") << Formula(4369, "2011", "0.811", "", "8", "0.711") << beijing;
    QTest::newRow("free form coefficient before lg gives the same value")
        << Formula(17, "@", "2011(1+0.811lgP)", "(t+8)^0.711", "", "") << beijing;
    QTest::newRow("style two b of -2 calculates t-2")
        << Formula(4625, "1600", "", "900", "-2", "0.7") << (1600 + 900 * std::log10(2.0)) / std::pow(8.0, 0.7);
    // A blank before the sign still reads as minus: 10-2 = 8.
    QTest::newRow("style one b with a blank before its sign reads t-2")
        << Formula(4369, "2011", "0.811", "", " -2", "0.711") << 2011 * (1 + 0.811 * std::log10(2.0)) / std::pow(8.0, 0.711);
    // A blank between a number and P or a bracket still multiplies: 12.8 P^0.231 gives
    // 12.8·2^0.231.
    QTest::newRow("free form with a blank before P and before a bracket")
        << Formula(17, "@", "2011 (1+0.811 lgP)", "(t+12.8 P^0.231)^0.711", "", "")
        << 2011 * (1 + 0.811 * std::log10(2.0)) / std::pow(10 + 12.8 * std::pow(2.0, 0.231), 0.711);
    // 12.8*P is 12.8·2 = 25.6, so the base is 10+25.6.
    QTest::newRow("free form 12.8*P keeps a product, not a power")
        << Formula(17, "@", "2011", "(t+12.8*P)^0.711", "", "") << 2011 / std::pow(10 + 12.8 * 2, 0.711);
    QTest::newRow("free form lg(P)")
        << Formula(17, "@", "2011*(1+0.811*lg(P))", "(t+8)^0.711", "", "") << 2011 * (1 + 0.811 * std::log10(2.0)) / std::pow(18.0, 0.711);
    // The expected ln uses e as 2.71828 rather than the exact constant, through
    // log2(2)/log2(2.71828).
    QTest::newRow("ln uses the stored e")
        << Formula(8465, "2011", "0.811", "", "8", "0.711")
        << 2011 * (1 + 0.811 * (std::log2(2.0) / std::log2(2.71828))) / std::pow(18.0, 0.711);
}

void TestFormulaComposer::expressionValue()
{
    QFETCH(TFormulaObject, formula);
    QFETCH(double, expected);
    // QCOMPARE on doubles is a fuzzy, relative comparison, so the last bits of rounding are
    // tolerated.
    QCOMPARE(Evaluate(formula, "10", "2"), expected);
}

void TestFormulaComposer::expressionFails_data()
{
    QTest::addColumn<TFormulaObject>("formula");
    QTest::addColumn<QString>("message");

    // Evaluating the empty calculation fails with this message.
    QTest::newRow("no style bit leaves the expression empty")
        << Formula(0x1011, "2011", "0.811", "", "8", "0.711") << "无效的表达式";
    // A blank between two numbers is not a product. The position counts from the expression's
    // first character: "(2011 2)" puts the second number at the 7th.
    QTest::newRow("free-form coefficient apart from a number")
        << Formula(17, "@", "2011 2", "t", "", "") << "两个数值之间缺少运算符：“(2011 2)/(10)”第7个字符“2”";
}

void TestFormulaComposer::expressionFails()
{
    QFETCH(TFormulaObject, formula);
    QFETCH(QString, message);
    QCOMPARE(ErrorMessageOf([&] { Evaluate(formula, "10", "2"); }), message);
}

void TestFormulaComposer::composeIntoStoresBothTexts()
{
    TFormulaObject formula = Formula(4369, "2011", "0.811", "", "8", "0.711");
    // Holds a stale value so the test can show ComposeFormulaInto overwrites it.
    formula.A_计算公式 = QStringLiteral("left over from an earlier calculation");
    const TComposedFormula composed = ComposeFormulaInto(formula);
    // Both texts stored on the formula equal those ComposeFormulaInto returns.
    QCOMPARE(formula.A_显示公式, composed.display);
    QCOMPARE(formula.A_计算公式, composed.calculation);
}

QTEST_GUILESS_MAIN(TestFormulaComposer)
#include "tst_formulacomposer.moc"
