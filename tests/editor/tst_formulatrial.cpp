// The editor's trial line against the main window's calculation: a
// parameter in P computes there as it will in the window, and what the
// calculation refuses (t+b not above zero, a division by zero, P or t not
// above zero) the line refuses with the same words.

#include "FormulaTrial.h"

#include "IntensityAt.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFormulaTrial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trialText_data();
    void trialText();
};

void TestFormulaTrial::trialText_data()
{
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("expected");

    QTest::newRow("成都's b in P computes") << u"12.8*P^0.231"_s << 2.0 << u"试算（P=2年，t=10分钟）：q=293.896 L/s·ha"_s;
    QTest::newRow("b written against P multiplies it")
        << u"12.8P^0.231"_s << 2.0 << u"试算（P=2年，t=10分钟）：q=293.896 L/s·ha"_s;
    // The evaluator's x/0 = 0 showed q=0 here.
    QTest::newRow("t+b of zero is refused")
        << u"-10"_s << 2.0 << u"试算（P=2年，t=10分钟）：公式在P=2、t=10时分母(t+b)不大于0，无法计算"_s;
    QTest::newRow("a parameter dividing by zero is refused")
        << u"10/(P-2)"_s << 2.0 << u"试算（P=2年，t=10分钟）：公式在P=2、t=10时有分母为0，无法计算"_s;
    QTest::newRow("P below zero is refused in Chinese")
        << u"12.8"_s << -1.0 << u"试算（P=-1年，t=10分钟）：重现期P=-1年不大于0，无法计算"_s;
    QTest::newRow("the evaluator's own words keep their prefix")
        << u"1.2.3"_s << 2.0
        << u"试算（P=2年，t=10分钟）：无法计算，无法识别的数值!：“2806*(1+0.803*(10g2))/(10+1.2.3)^(0.768)”第27个字符“1”"_s;
    // A blank between a number and P multiplies, as in the window.
    QTest::newRow("b with a blank before P multiplies")
        << u"12.8 P^0.231"_s << 2.0 << u"试算（P=2年，t=10分钟）：q=293.896 L/s·ha"_s;
    QTest::newRow("P below the range of 1+C·lgP is refused")
        << u"12.8"_s << 0.05 << u"试算（P=0.05年，t=10分钟）：重现期P=0.05年低于公式的适用范围（1+C·lgP=-0.04473，不大于0），无法计算"_s;
}

void TestFormulaTrial::trialText()
{
    QFETCH(QString, b);
    QFETCH(double, p);
    QFETCH(QString, expected);
    TFormulaObject formula;
    formula.Formula_Type = 4369;
    formula.a1 = u"2806"_s;
    formula.c = u"0.803"_s;
    formula.b = b;
    formula.n = u"0.768"_s;
    QCOMPARE(FormulaTrialText(formula, IntensityInputs(p, 10)), expected);
}

QTEST_GUILESS_MAIN(TestFormulaTrial)
#include "tst_formulatrial.moc"
