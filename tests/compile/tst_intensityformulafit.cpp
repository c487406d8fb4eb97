// The formula fits on tables made from known formulas, which must come
// back, and the accuracy check against deviations worked by hand.

#include "FormulaAccuracy.h"
#include "IntensityFormulaFit.h"

#include <QTest>

#include <cmath>

namespace {

const std::vector<double> Periods{2, 3, 5, 10, 20, 30, 50, 100};
const std::vector<double> Durations{5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};

std::vector<TIntensityCell> TableOf(const TTotalFormula &formula)
{
    std::vector<TIntensityCell> cells;
    for (const double p : Periods) {
        for (const double t : Durations)
            cells.push_back({p, t, formula.intensity(p, t)});
    }
    return cells;
}

bool Near(double value, double expected, double tolerance)
{
    return std::abs(value - expected) <= tolerance * std::max(1.0, std::abs(expected));
}

} // namespace

Q_DECLARE_METATYPE(TTotalFormula)

class TestIntensityFormulaFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownFormulaComesBack_data();
    void knownFormulaComesBack();
    void accuracy();
};

void TestIntensityFormulaFit::knownFormulaComesBack_data()
{
    QTest::addColumn<TTotalFormula>("formula");
    QTest::newRow("成都-like") << TTotalFormula{16.8, 0.803, 12.8, 0.768, 0};
    QTest::newRow("large b, steep n") << TTotalFormula{40.0, 0.6, 38.5, 1.05, 0};
    QTest::newRow("b on its bound") << TTotalFormula{5.2, 1.1, 0.0, 0.55, 0};
    QTest::newRow("b between grid points") << TTotalFormula{9.3, 0.72, 7.37, 0.6123, 0};
}

void TestIntensityFormulaFit::knownFormulaComesBack()
{
    QFETCH(TTotalFormula, formula);
    const std::vector<TIntensityCell> table = TableOf(formula);
    const TTotalFormula fitted = FitTotalFormula(table);
    const QString shown = QStringLiteral("A1 %1 C %2 b %3 n %4")
                              .arg(fitted.a1, 0, 'g', 12).arg(fitted.c, 0, 'g', 12).arg(fitted.b, 0, 'g', 12).arg(fitted.n, 0, 'g', 12);
    QVERIFY2(Near(fitted.a1, formula.a1, 1e-5), qPrintable(shown));
    QVERIFY2(Near(fitted.c, formula.c, 1e-5), qPrintable(shown));
    QVERIFY2(Near(fitted.b, formula.b, 1e-5), qPrintable(shown));
    QVERIFY2(Near(fitted.n, formula.n, 1e-5), qPrintable(shown));
    QVERIFY(fitted.b >= 0);

    for (const double p : Periods) {
        std::vector<TIntensityCell> row;
        for (const TIntensityCell &cell : table) {
            if (cell.period == p)
                row.push_back(cell);
        }
        const TSingleFormula single = FitSingleFormula(p, row);
        QVERIFY2(Near(single.a, formula.a1 * (1 + formula.c * std::log10(p)), 1e-5), qPrintable(QString::number(single.a)));
        QVERIFY(Near(single.b, formula.b, 1e-5));
        QVERIFY(Near(single.n, formula.n, 1e-5));
    }
    QVERIFY(CheckFormulaAccuracy(fitted, table).absolute < 1e-7);
}

void TestIntensityFormulaFit::accuracy()
{
    // i = 10/(t + 10)^1 at P = 2 and 10 for t = 10 and 40: 0.5 and 0.2 for
    // either P (C = 0). The table is off by +0.03 and −0.05 at P = 2, by +0.1
    // and +0.1 at P = 10, and 0.4, 0.4 at P = 50, outside the check.
    //   P = 2:  absolute √((0.03² + 0.05²)/2) = √0.0017 = 0.0412311,
    //           mean table i (0.53 + 0.15)/2 = 0.34, relative 0.1212680
    //   P = 10: absolute 0.1, mean (0.6 + 0.3)/2 = 0.45, relative 0.2222222
    //   averages over 2–20 a: 0.0706155 and 0.1717451: neither passes.
    const TTotalFormula formula{10, 0, 10, 1, 0};
    const std::vector<TIntensityCell> table{{2, 10, 0.53}, {2, 40, 0.15}, {10, 10, 0.6},
                                            {10, 40, 0.3},  {50, 10, 0.9}, {50, 40, 0.6}};
    const TFormulaAccuracy accuracy = CheckFormulaAccuracy(formula, table);
    QCOMPARE(accuracy.perPeriod.size(), size_t(3));
    QVERIFY(Near(accuracy.perPeriod[0].absolute, 0.0412311, 1e-6));
    QVERIFY(Near(accuracy.perPeriod[0].relative, 0.1212680, 1e-6));
    QVERIFY(Near(accuracy.perPeriod[1].absolute, 0.1, 1e-9));
    QVERIFY(Near(accuracy.perPeriod[1].relative, 0.2222222, 1e-6));
    QVERIFY(Near(accuracy.absolute, 0.0706155, 1e-6));
    QVERIFY(Near(accuracy.relative, 0.1717451, 1e-6));
    QVERIFY(!accuracy.passes());

    // Only P = 2 checked: 0.0412311 ≤ 0.05 passes on the absolute deviation.
    const TFormulaAccuracy narrow = CheckFormulaAccuracy(formula, table, 2, 5);
    QVERIFY(narrow.absolutePasses());
    QVERIFY(!narrow.relativePasses());
    QVERIFY(narrow.passes());
}

QTEST_GUILESS_MAIN(TestIntensityFormulaFit)
#include "tst_intensityformulafit.moc"
