// The user's own formulas calculated as the window, the editor's trial line
// and the design-storm tools calculate them, from a real custom file beside
// a real catalogue: parameters that are expressions in P and t, and the
// inputs and denominators no formula is defined for, refused in Chinese
// instead of answered with an English error or a q of 0.

#include "CoreSession.h"
#include "DesignStormCaption.h"
#include "IntensityAt.h"
#include "CustomFormulaCodec.h"
#include "OmbrolexError.h"
#include "support/ProcedureCatalogue.h"

#include <QFile>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Tests a user's custom formula line end to end: each row writes one GBK-encoded line for 成都 into
// its own custom file, opens a TCoreSession on it beside the shared catalogue, and compares what
// three callers get for the same inputs. The main window's calculate, the editor's
// CalculateFormula on the stored record and IntensityFromSession must agree on q, the report, the
// composed display or the refusal message. initTestCase builds the catalogue, which sessionWith
// needs before it can open any session. Parameters keeps each field as text, so a field may be a
// number or an expression in P and t.
const QString Province = u"四川"_s;
const QString City = u"成都"_s;

int TestWidth(const QString &text)
{
    // Text width given to the session: 7 units per UTF-16 code unit, so layout in the report
    // depends on character counts alone.
    return int(text.size()) * 7;
}

// The interval lines round each parameter to five decimals before q.
double FiveDecimals(double value)
{
    // Example: 12.345678 * 1e5 = 1234567.8, which rounds to 1234568 and gives 12.34568.
    return std::round(value * 1e5) / 1e5;
}

// 成都's published formula, q = 2806(1+0.803lgP)/(t+b)^0.768, with b given.
double ChengduQ(double b, double p, double t)
{
    // b is rounded like the report's interval line, so the expected q uses the same b as the
    // calculation it is compared with.
    return 2806 * (1 + 0.803 * std::log10(p)) / std::pow(t + FiveDecimals(b), 0.768);
}

struct Parameters
{
    // Formula code, written as the line's fourth field; rows change it to 4386 for an i-formula
    // and 4625 for style two.
    int code = 4369;
    QString a1 = u"2806"_s;
    QString c = u"0.803"_s;
    // Empty by default; the free-form and style-two rows fill it.
    QString a1c;
    QString b = u"12.8"_s;
    QString n = u"0.768"_s;
};

} // namespace

// Registers Parameters with Qt's metatype system so it can serve as a QTest column and be fetched
// with QFETCH.
Q_DECLARE_METATYPE(Parameters)

class TestUserFormulaCalculation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void expressionParameters_data();
    void expressionParameters();
    void shownAsWritten_data();
    void shownAsWritten();
    void refusedBeforeCalculating_data();
    void refusedBeforeCalculating();

private:
    // A session whose custom file holds the one formula line of 成都.
    std::unique_ptr<TCoreSession> sessionWith(const Parameters &parameters);

    CatalogueFixture m_catalogue;
    QString m_cataloguePath;
    // Counts the custom files written so far, giving each session a new file name.
    int m_files = 0;
};

void TestUserFormulaCalculation::initTestCase()
{
    m_cataloguePath = BuildProcedureCatalogue(m_catalogue);
}

std::unique_ptr<TCoreSession> TestUserFormulaCalculation::sessionWith(const Parameters &p)
{
    // ++m_files numbers each file, so no row reads a file written for another row.
    const QString path = m_catalogue.folder() + u"/自定义暴雨强度公式%1.txt"_s.arg(++m_files);
    // Fields are joined with '|' in this order: an identifier, province, city, code, then the five
    // parameters; an empty a1c leaves two bars next to each other.
    const QString line = QStringList{u"50001"_s, Province, City, QString::number(p.code), p.a1, p.c, p.a1c, p.b, p.n}
                             .join(u'|');
    QFile file(path);
    // A failed open or write returns null, which the callers' QVERIFY(session) reports as a
    // failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(CustomFormulaCodec::encode({TCustomFileEncoding::Gbk, {line}}, path)) < 0)
        return nullptr;
    file.close();
    auto session = std::make_unique<TCoreSession>(path, TestWidth);
    // Both the catalogue and the custom file must load without error; loadCity then loads 成都,
    // which the later calls at index 0 rely on.
    if (session->openCatalogueFile(m_cataloguePath).status != TFormulaDatabase::OpenStatus::Opened
        || !session->customLines().loadError().isEmpty())
        return nullptr;
    session->loadCity(Province, City);
    return session;
}

void TestUserFormulaCalculation::expressionParameters_data()
{
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("q");
    QTest::addColumn<QString>("line"); // the parameter's line in the report

    Parameters chengdu;
    chengdu.b = u"12.8*P^0.231"_s;
    // With P = 2, b = 12.8*2^0.231 shows as 15.0227 in the report line, and the expected q uses
    // that b rounded to five decimals.
    QTest::newRow("b in P as 成都 publishes it") << chengdu << 2.0 << 10.0 << ChengduQ(12.8 * std::pow(2.0, 0.231), 2, 10)
                                              << u"      b = 12.8*P^0.231 = 15.0227"_s;
    QTest::newRow("b in P at other inputs") << chengdu << 20.0 << 45.0
                                           << ChengduQ(12.8 * std::pow(20.0, 0.231), 20, 45)
                                           << u"      b = 12.8*P^0.231 = 25.57101"_s;
    Parameters product = chengdu;
    product.b = u"12.8*P"_s;
    QTest::newRow("b a product with P") << product << 2.0 << 10.0 << ChengduQ(25.6, 2, 10) << u"      b = 12.8*P = 25.6"_s;
    Parameters bracketed = chengdu;
    bracketed.b = u"(12.8*P)"_s;
    QTest::newRow("b a bracketed product") << bracketed << 2.0 << 10.0 << ChengduQ(25.6, 2, 10)
                                          << u"      b = (12.8*P) = 25.6"_s;
    // Substituted as written, 12.8P would be the number 12.82.
    Parameters written = chengdu;
    written.b = u"12.8P^0.231"_s;
    QTest::newRow("a number written against P multiplies it")
        << written << 2.0 << 10.0 << ChengduQ(12.8 * std::pow(2.0, 0.231), 2, 10) << u"      b = 12.8P^0.231 = 15.0227"_s;
    // A blank between two factors multiplies as writing them together does;
    // it never glues 12.8 and P's digits into 12.82.
    const struct
    {
        const char *name;
        const char16_t *b;
        double value;
        const char16_t *shown;
    } spaced[] = {
        {"b with a blank before P", u"12.8 P^0.231", 12.8 * std::pow(2.0, 0.231), u"15.0227"},
        {"b a product with a blank", u"12.8 P", 25.6, u"25.6"},
        {"b with P before the number", u"P 12.8", 25.6, u"25.6"},
        {"b with a blank before a bracket", u"12.8 (P)", 25.6, u"25.6"},
        {"b with ** as power", u"12.8*P**0.231", 12.8 * std::pow(2.0, 0.231), u"15.0227"},
        {"b with a negative exponent", u"30*P^-0.2", 30 * std::pow(2.0, -0.2), u"26.11652"},
        {"b with a bracketed negative exponent", u"30*P^(-0.2)", 30 * std::pow(2.0, -0.2), u"26.11652"},
        {"b with lg()", u"10+lg(P)", 10 + std::log10(2.0), u"10.30103"},
        {"b with a leading minus", u"-P+20", 18, u"18"},
    };
    // Each table row becomes a full test row at P = 2, t = 10, whose expected report line is the
    // written b followed by its shown value.
    for (const auto &row : spaced) {
        Parameters spacedB = chengdu;
        spacedB.b = QString::fromUtf16(row.b);
        QTest::newRow(row.name) << spacedB << 2.0 << 10.0 << ChengduQ(row.value, 2, 10)
                                << u"      b = "_s + spacedB.b + u" = "_s + QString::fromUtf16(row.shown);
    }
    Parameters inT = chengdu;
    inT.b = u"12.8+0.1*t"_s;
    // At t = 10, b = 12.8+0.1*10 = 13.8.
    QTest::newRow("b in t") << inT << 2.0 << 10.0 << ChengduQ(13.8, 2, 10) << u"      b = 12.8+0.1*t = 13.8"_s;
    // An i-formula holds A, not 167A: the line must not call it 167A.
    Parameters intensity = chengdu;
    intensity.code = 4386;
    intensity.a1 = u"16.8"_s;
    // For an i-formula the expected q is the 成都 value rescaled: 16.8/0.006 = 2800 takes the place
    // of the numerator 2806.
    QTest::newRow("an i-formula's A is named A")
        << intensity << 2.0 << 10.0 << ChengduQ(12.8 * std::pow(2.0, 0.231), 2, 10) * 16.8 / 2806 / 0.006
        << u"      A = 16.8 = 16.8"_s;
    // The free form's numerator and denominator are expressions in P and t
    // by design: they are calculated whole, not evaluated as parameters.
    Parameters freeForm;
    freeForm.a1 = u"@"_s;
    freeForm.c = u"2806(1+0.803*lgP)"_s;
    freeForm.a1c = u"(t+12.8)^0.768"_s;
    // The empty line tells expressionParameters to skip the report checks, since no parameter is
    // evaluated on its own.
    QTest::newRow("the free form is calculated whole") << freeForm << 2.0 << 10.0 << ChengduQ(12.8, 2, 10) << QString();
}

void TestUserFormulaCalculation::expressionParameters()
{
    QFETCH(Parameters, parameters);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(double, q);
    QFETCH(QString, line);
    const auto session = sessionWith(parameters);
    QVERIFY(session);
    const TInputData inputs{Province, City, p, t, 1, 500, 0.65};

    // The main window's calculation.
    const TCalculationOutcome outcome = session->calculate(inputs, 0);
    QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
    QVERIFY(outcome.numbers);
    // Relative tolerance of 1e-9 of q; on failure the message shows q to 17 digits.
    QVERIFY2(std::abs(outcome.numbers->q - q) < 1e-9 * q, qPrintable(QString::number(outcome.numbers->q, 'g', 17)));
    // The report lines are split on CRLF, so each expected line must match one whole line.
    const QStringList report = outcome.report.split(u"\r\n"_s);
    if (!line.isEmpty()) {
        QVERIFY2(report.contains(u"区间变量计算："_s), qPrintable(outcome.report));
        QVERIFY2(report.contains(line), qPrintable(outcome.report));
    }

    // The editor's trial line calculates the record by itself, the same way.
    const TFormulaObject *record = session->formulaAt(0);
    QVERIFY(record);
    // The trial line gets the record alone, without the session, and must still give the same q
    // and the same report text.
    const TCalculationOutcome trial = CalculateFormula(*record, inputs, TestWidth);
    QVERIFY(trial.numbers);
    QCOMPARE(trial.numbers->q, outcome.numbers->q);
    QCOMPARE(trial.report, outcome.report);

    // The design-storm tools take q from the same calculation.
    const TIntensityAt intensityAt = IntensityFromSession(*session, inputs, 0);
    // IntensityFromSession returns a callable of P and t; for the row's own inputs it must give
    // the main window's q.
    QCOMPARE(intensityAt(p, t), std::optional<double>(outcome.numbers->q));
}

// A parameter in P is shown as written wherever the formula is shown for
// more than the one P it was evaluated at: the formula panel (and so its
// picture) and the design-storm caption above columns of many P.
void TestUserFormulaCalculation::shownAsWritten_data()
{
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<QStringList>("pieces"); // top, bottom1, bottom2
    QTest::addColumn<QString>("display");

    Parameters chengdu;
    chengdu.b = u"12.8*P^0.231"_s;
    QTest::newRow("b in P") << chengdu << QStringList{u"2806(1+0.803lgP)"_s, u"(t+12.8*P^0.231)"_s, u"0.768"_s}
                            << u"q=2806(1+0.803lgP)/(t+12.8*P^0.231)^0.768 (L/s.ha)"_s;
    Parameters spaced = chengdu;
    spaced.b = u"12.8 P^0.231"_s;
    QTest::newRow("b in P with a blank") << spaced << QStringList{u"2806(1+0.803lgP)"_s, u"(t+12.8 P^0.231)"_s, u"0.768"_s}
                                         << u"q=2806(1+0.803lgP)/(t+12.8 P^0.231)^0.768 (L/s.ha)"_s;
    Parameters exponent = chengdu;
    exponent.b = u"12.8"_s;
    exponent.n = u"0.7+0.01P"_s;
    QTest::newRow("n in P is bracketed") << exponent << QStringList{u"2806(1+0.803lgP)"_s, u"(t+12.8)"_s, u"(0.7+0.01P)"_s}
                                         << u"q=2806(1+0.803lgP)/(t+12.8)^(0.7+0.01P) (L/s.ha)"_s;
    Parameters coefficient = chengdu;
    coefficient.b = u"12.8"_s;
    coefficient.a1 = u"2806+10P"_s;
    QTest::newRow("167A1 in P is bracketed")
        << coefficient << QStringList{u"(2806+10P)(1+0.803lgP)"_s, u"(t+12.8)"_s, u"0.768"_s}
        << u"q=(2806+10P)(1+0.803lgP)/(t+12.8)^0.768 (L/s.ha)"_s;
}

void TestUserFormulaCalculation::shownAsWritten()
{
    QFETCH(Parameters, parameters);
    QFETCH(QStringList, pieces);
    QFETCH(QString, display);
    const auto session = sessionWith(parameters);
    QVERIFY(session);
    const TInputData inputs{Province, City, 2, 10, 1, 500, 0.65};

    const TCalculationOutcome outcome = session->calculate(inputs, 0);
    QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
    QVERIFY(outcome.composed);
    // The composed formula is split into top, bottom1 and bottom2, the pieces of the formula
    // panel's fraction.
    QCOMPARE((QStringList{outcome.composed->top, outcome.composed->bottom1, outcome.composed->bottom2}), pieces);
    QCOMPARE(outcome.composed->display, display);
    // The report keeps the values it calculated with.
    QVERIFY2(!outcome.report.contains(display), qPrintable(outcome.report));

    const TCalculationOutcome trial = CalculateFormula(*session->formulaAt(0), inputs, TestWidth);
    QCOMPARE(trial.composed, outcome.composed);

    const TDesignStormCaption caption = session->designStormCaption(inputs, 0);
    // The caption names the formula after a full-width colon, ending with the same display text.
    QVERIFY2(caption.formula.endsWith(u"："_s + display), qPrintable(caption.formula));
}

void TestUserFormulaCalculation::refusedBeforeCalculating_data()
{
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("message");

    const Parameters chengdu;
    // P must be above 0 before lgP is taken, and the refusal quotes the P given.
    QTest::newRow("P of zero, whose logarithm is none") << chengdu << 0.0 << 10.0 << u"重现期P=0年不大于0，无法计算"_s;
    QTest::newRow("P below zero") << chengdu << -1.0 << 10.0 << u"重现期P=-1年不大于0，无法计算"_s;
    QTest::newRow("t of zero") << chengdu << 2.0 << 0.0 << u"降雨历时t=0分钟不大于0，无法计算"_s;

    // The evaluator takes x/0 as 0: these gave "暴雨强度q = 0".
    Parameters minusTen = chengdu;
    minusTen.b = u"-10"_s;
    // b = -10 with t = 10 makes t+b = 0, which would have divided to 0 and given q = 0; it is
    // refused with the inputs named.
    QTest::newRow("t+b of zero") << minusTen << 2.0 << 10.0 << u"公式在P=2、t=10时分母(t+b)不大于0，无法计算"_s;
    // At t = 7.5, t+b = -2.5, also refused.
    QTest::newRow("t+b below zero") << minusTen << 5.0 << 7.5 << u"公式在P=5、t=7.5时分母(t+b)不大于0，无法计算"_s;
    Parameters styleTwo = minusTen;
    styleTwo.code = 4625;
    styleTwo.c.clear();
    styleTwo.a1c = u"2253"_s;
    QTest::newRow("style two with t+b of zero")
        << styleTwo << 2.0 << 10.0 << u"公式在P=2、t=10时分母(t+b)不大于0，无法计算"_s;
    Parameters inP = chengdu;
    inP.b = u"0-5*P"_s;
    // At P = 2, b = 0-5*2 = -10, so t+b = 10-10 = 0.
    QTest::newRow("b in P reaching minus t") << inP << 2.0 << 10.0 << u"公式在P=2、t=10时分母(t+b)不大于0，无法计算"_s;
    Parameters dividing = chengdu;
    dividing.b = u"10/(P-2)"_s;
    // At P = 2 the parameter divides by P-2 = 0; this is refused with its own message, different
    // from the (t+b) one.
    QTest::newRow("a parameter expression dividing by zero")
        << dividing << 2.0 << 10.0 << u"公式在P=2、t=10时有分母为0，无法计算"_s;
    Parameters numerator = chengdu;
    numerator.a1 = u"2806/0"_s;
    QTest::newRow("a parameter dividing by zero in the formula")
        << numerator << 2.0 << 10.0 << u"公式在P=2、t=10时有分母为0，无法计算"_s;
    Parameters freeForm;
    freeForm.a1 = u"@"_s;
    freeForm.c = u"2806"_s;
    freeForm.a1c = u"t-10"_s;
    QTest::newRow("a free-form denominator of zero") << freeForm << 2.0 << 10.0 << u"公式在P=2、t=10时有分母为0，无法计算"_s;
    // Two numbers side by side are no product and no 2806.
    Parameters apart = chengdu;
    apart.a1 = u"28 06"_s;
    QTest::newRow("167A1 of two numbers apart")
        << apart << 2.0 << 10.0 << u"两个数值之间缺少运算符：“28 06*(1+0.803*(10g2))/(10+12.8)^…”第4个字符“0”"_s;
    Parameters apartInP = chengdu;
    apartInP.b = u"12.8 2*P"_s;
    QTest::newRow("b of two numbers apart beside P")
        << apartInP << 2.0 << 10.0 << u"两个数值之间缺少运算符：“12.8 2*2”第6个字符“2”"_s;
    QTest::newRow("P below 1+C·lgP's range")
        << chengdu << 0.05 << 10.0 << u"重现期P=0.05年低于公式的适用范围（1+C·lgP=-0.04473，不大于0），无法计算"_s;
    Parameters vanishing = chengdu;
    vanishing.n = u"9"_s;
    QTest::newRow("q vanishing with n of 9")
        << vanishing << 2.0 << 10.0
        << u"公式在P=2、t=10时暴雨强度q=2.09266734987273E-009(L/s.ha)小于0.0005，计算下溢，P、t或参数超出公式的适用范围，无法计算"_s;
    Parameters hugeB = chengdu;
    hugeB.b = u"10*P^0.231*2^100"_s;
    QTest::newRow("q vanishing with a huge b")
        << hugeB << 2.0 << 10.0
        << u"公式在P=2、t=10时暴雨强度q=3.99581179915244E-021(L/s.ha)小于0.0005，计算下溢，P、t或参数超出公式的适用范围，无法计算"_s;
}

void TestUserFormulaCalculation::refusedBeforeCalculating()
{
    QFETCH(Parameters, parameters);
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(QString, message);
    const auto session = sessionWith(parameters);
    QVERIFY(session);
    const TInputData inputs{Province, City, p, t, 1, 500, 0.65};

    const TCalculationOutcome outcome = session->calculate(inputs, 0);
    // A refusal carries the exact message, no numbers and an empty report.
    QCOMPARE(outcome.error, std::optional<QString>(message));
    QVERIFY(!outcome.numbers);
    QCOMPARE(outcome.report, QString());

    const TFormulaObject *record = session->formulaAt(0);
    QVERIFY(record);
    const TCalculationOutcome trial = CalculateFormula(*record, inputs, TestWidth);
    QCOMPARE(trial.error, std::optional<QString>(message));
    QVERIFY(!trial.numbers);

    const TIntensityAt intensityAt = IntensityFromSession(*session, inputs, 0);
    // The design-storm callable throws OmbrolexError for refused inputs rather than returning an
    // empty optional.
    QVERIFY_THROWS_EXCEPTION(OmbrolexError, intensityAt(p, t));
}

QTEST_GUILESS_MAIN(TestUserFormulaCalculation)
#include "tst_userformulacalculation.moc"
