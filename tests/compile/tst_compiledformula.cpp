// A whole compilation of the sample in docs/, and its total formula saved as
// a formula of the user's: the main window's calculation and the design
// storms' q then give what the compiled formula gives.

#include "CompiledFormulaRecord.h"
#include "CoreSession.h"
#include "IntensityAt.h"
#include "StormFormulaCompilation.h"
#include "support/ProcedureCatalogue.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Counts every character as 7 units wide ("abc" gives 21), so the session gets a text width
// without needing a display.
int TestWidth(const QString &text)
{
    return int(text.size()) * 7;
}

// Reads a coefficient back from the text that the saved formula holds, so the check uses the
// rounded value the file keeps.
double Stored(const QString &text)
{
    return text.toDouble();
}

} // namespace

class TestCompiledFormula : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bestOfThree();
    void savedAsUserFormula_data();
    void savedAsUserFormula();

private:
    // initTestCase fills these three members once, and every later test reads them.
    CatalogueFixture m_catalogue;
    std::unique_ptr<TCoreSession> m_session;
    TCompilationResult m_result;
};

void TestCompiledFormula::initTestCase()
{
    const QString path = BuildProcedureCatalogue(m_catalogue);
    // The custom formula file lives in the fixture's folder, so formulas added here never touch a
    // user's file.
    m_session = std::make_unique<TCoreSession>(m_catalogue.folder() + u"/自定义暴雨强度公式.txt"_s, TestWidth);
    QCOMPARE(m_session->openCatalogueFile(path).status, TFormulaDatabase::OpenStatus::Opened);
    TCompileOptions options;
    // With the distribution cleared, bestOfThree expects three compilations and takes the best of
    // them.
    options.distribution.reset();
    m_result = CompileStormFormula(ReadAnnualMaxima(QStringLiteral(OMBROLEX_SAMPLE_FILE)), options);
}

void TestCompiledFormula::bestOfThree()
{
    QCOMPARE(m_result.sample.years.size(), size_t(32));
    QCOMPARE(m_result.sample.durations, DefaultCompileDurations());
    QCOMPARE(m_result.compilations.size(), size_t(3));
    for (const TCompilation &compilation : m_result.compilations) {
        // result() must be the compilation with the lowest absolute deviation; none of the three
        // may beat it.
        QVERIFY(m_result.result().accuracy.absolute <= compilation.accuracy.absolute);
        // The table holds 8 periods × 11 durations, period by period, so cell = period index × 11
        // + duration index. For example, cell 12 is the second period at the second duration.
        QCOMPARE(compilation.table.size(), size_t(8 * 11));
        QCOMPARE(compilation.single.size(), size_t(8));
        QCOMPARE(compilation.frequency.size(), size_t(11));
        // i grows with P and falls with t in every table.
        for (size_t cell = 0; cell < compilation.table.size(); ++cell) {
            // cell % 11 == 0 is each period's first duration, which has no shorter duration before
            // it to compare with.
            if (cell % 11 != 0)
                QVERIFY(compilation.table[cell].intensity < compilation.table[cell - 1].intensity);
            // The first 11 cells belong to the lowest period, so only cells from 11 onward have a
            // cell 11 back at the same duration.
            if (cell >= 11)
                QVERIFY(compilation.table[cell].intensity > compilation.table[cell - 11].intensity);
        }
    }
    QVERIFY(m_result.result().accuracy.passes());
}

void TestCompiledFormula::savedAsUserFormula_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::newRow("2 a, 10 min") << 2.0 << 10.0;
    QTest::newRow("5 a, 20 min") << 5.0 << 20.0;
    QTest::newRow("50 a, 120 min") << 50.0 << 120.0;
}

void TestCompiledFormula::savedAsUserFormula()
{
    QFETCH(double, p);
    QFETCH(double, t);
    const TTotalFormula &formula = m_result.result().total;
    const QString province = u"试验省"_s;
    const QString city = u"编制市"_s;
    // The slot runs once per data row, so only the first row adds the formula; later rows find the
    // province already there. reload() makes the new formula visible to provinceNames().
    if (!m_session->provinceNames().contains(province)) {
        m_session->addFormula(CompiledFormulaValues(formula, province, city));
        m_session->reload();
    }
    QVERIFY(m_session->provinceNames().contains(province));
    m_session->loadCity(province, city);
    const TInputData inputs{province, city, p, t, 1, 500, 0.65};
    const TCalculationOutcome outcome = m_session->calculate(inputs, 0);
    QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
    QVERIFY(outcome.numbers);

    // The stored coefficients give the session's q to the last digits; the
    // unrounded formula within their six digits.
    const TCustomFormulaValues values = CompiledFormulaValues(formula, province, city);
    // Rebuilds q from the saved text as A1(1 + C lg P) / (t + b)^n, which must equal the session's
    // q to 1e-9 relative.
    const double stored = Stored(values.a1) * (1 + Stored(values.c) * std::log10(p)) / std::pow(t + Stored(values.b), Stored(values.n));
    QVERIFY2(std::abs(outcome.numbers->q - stored) < 1e-9 * stored, qPrintable(QString::number(outcome.numbers->q, 'g', 17)));
    const double unrounded = 167 * formula.intensity(p, t);
    QVERIFY2(std::abs(outcome.numbers->q - unrounded) < 1e-4 * unrounded, qPrintable(QString::number(unrounded, 'g', 17)));

    // The design storms take q from the same calculation.
    QCOMPARE(IntensityFromSession(*m_session, inputs, 0)(p, t), std::optional<double>(outcome.numbers->q));
}

QTEST_GUILESS_MAIN(TestCompiledFormula)
#include "tst_compiledformula.moc"
