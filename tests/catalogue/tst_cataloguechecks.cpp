// The catalogue the program carries against the values its publications
// print, calculated the way the program calculates.
//
// Every check value whose formula is shipped comes out of Recalculate for its
// city entry, and, where the entry's table lookup answers first (深圳), out
// of its own formula as well. Every shipped formula gives a finite, positive
// q wherever its condition admits (P, t), and a zone's single-return-period
// and interval formulas agree where their ranges meet. The check values are
// the committed copy tests/catalogue/checks/check-values.tsv, written by
// tools/catalogue/export_check_values.py.

#include "CatalogueCalculation.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

class TestCatalogueChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void publishedValueThroughRecalculate_data();
    void publishedValueThroughRecalculate();
    void publishedValueByItsOwnFormula_data();
    void publishedValueByItsOwnFormula();
    void everyFormulaGivesAPositiveIntensity_data();
    void everyFormulaGivesAPositiveIntensity();
    void singlePeriodFormulaMeetsIntervalFormula_data();
    void singlePeriodFormulaMeetsIntervalFormula();
    void intervalSegmentsMeetAtTenYears_data();
    void intervalSegmentsMeetAtTenYears();

private:
    std::unique_ptr<ShippedCatalogue> m_catalogue;
};

namespace {

// The publications convert intensities with q = 167·i (i in mm/min).
constexpr double QPerIntensity = 167;

// Return periods: the tabulated ones and some between them, where the
// interval formulas serve.
const double Periods[] = {1, 1.5, 2, 3, 4, 5, 7, 10, 15, 20, 30, 40, 50, 70, 100};

// Durations: the short-duration range, then the long-duration family's
// (广州 publishes one for 180 to 1440 min).
std::vector<double> Durations()
{
    std::vector<double> durations{1};
    for (int t = 5; t <= 180; t += 5)
        durations.push_back(t);
    durations.push_back(185);
    for (int t = 240; t <= 1440; t += 60)
        durations.push_back(t);
    return durations;
}

struct CheckValue
{
    QString province;
    QString city;
    QString id;
    double period = 0;
    double duration = 0;
    QString quantity;
    QString value;
};

std::vector<CheckValue> ReadCheckValues()
{
    std::vector<CheckValue> values;
    QFile file(QFINDTESTDATA("checks/check-values.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line names the columns.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        if (cells.size() != 7)
            throw OmbrolexError(QStringLiteral("check-values.tsv, line %1: 7 cells expected").arg(i + 1));
        values.push_back({cells[0], cells[1], cells[2], StrToFloat(cells[3]), StrToFloat(cells[4]), cells[5], cells[6]});
    }
    return values;
}

void AddCheckValueColumns()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("value");
}

void AddCheckValueRow(const CheckValue &check)
{
    QTest::addRow("%s P=%s t=%s %s %s", qPrintable(check.city), qPrintable(FormatGeneral(check.period)),
                  qPrintable(FormatGeneral(check.duration)), qPrintable(check.quantity), qPrintable(check.value))
        << check.province << check.city << check.id << check.period << check.duration << check.quantity
        << check.value;
}

// The printed value as q in L/s·ha, by the publication's own constant.
double PublishedQ(const QString &quantity, double value, double duration)
{
    if (quantity == QLatin1String("depth") || quantity == QLatin1String("total"))
        return value * QPerIntensity / duration;
    if (quantity == QLatin1String("i"))
        return value * QPerIntensity;
    return value;
}

// How far q may stray from the published value: 0.3 % for the 广州 design-storm
// totals (sums of 1-minute values printed rounded), 0.1 % for the 深圳 table
// values; never less than half a unit of the printed value's last digit (an
// i of 0.313 mm/min is known to 0.16 % only); plus the half thousandth the
// report rounds q to.
double AllowedDeviation(const QString &quantity, const QString &printed, double q)
{
    const double relative = quantity == QLatin1String("total") ? 0.003 : 0.001;
    const qsizetype point = printed.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(printed.size() - point - 1);
    const double printedHalfUnit = 0.5 * std::pow(10.0, -decimals) / StrToFloat(printed);
    return std::max(relative, printedHalfUnit) * q + 0.0005;
}

const TFormulaObject *RecordWithId(const TFormulaList &list, const QString &id)
{
    const int index = list.indexOf(id);
    return index < 0 ? nullptr : list.at(index);
}

QString Describe(const TFormulaObject &record)
{
    return QStringLiteral("id %1 (%2)").arg(record.id, record.A_title);
}

// q of the record by itself; none where its condition does not admit (P, t).
// A failure of the calculation is a test failure naming the record.
std::optional<double> FormulaAloneQ(const TFormulaObject &record, double period, double duration, QString &failure)
{
    const auto outcome = FormulaAlone(record, period, duration);
    if (!outcome)
        return std::nullopt;
    if (outcome->error)
        failure = QStringLiteral("%1 at P=%2, t=%3: %4").arg(Describe(record)).arg(period).arg(duration).arg(*outcome->error);
    else if (!outcome->numbers)
        failure = QStringLiteral("%1 at P=%2, t=%3 reports no q").arg(Describe(record)).arg(period).arg(duration);
    else
        return outcome->numbers->reportedQ;
    return std::nullopt;
}

bool Admits(const TFormulaObject &record, double period, double duration)
{
    QString failure;
    return FormulaAloneQ(record, period, duration, failure).has_value();
}

bool IsIntervalFormula(const TFormulaObject &record)
{
    return record.a1.contains(QLatin1Char('P'), Qt::CaseInsensitive);
}

// The return period of a single-return-period condition ("P=5|T≥1|T≤180").
std::optional<double> SinglePeriod(const TFormulaObject &record)
{
    const QString first = record.A_condition.section(QLatin1Char('|'), 0, 0);
    if (!first.startsWith(QLatin1String("P=")))
        return std::nullopt;
    return StrToFloat(first.mid(2));
}

// The excluded upper end of a condition's return periods ("P<10"), if any.
std::optional<double> ExcludedUpperPeriod(const TFormulaObject &record)
{
    for (const QString &item : record.A_condition.split(QLatin1Char('|'))) {
        if (item.startsWith(QLatin1String("P<")))
            return StrToFloat(item.mid(2));
    }
    return std::nullopt;
}

struct Deviation
{
    double worst = 0;
    double duration = 0;
    int durations = 0;
};

// The largest relative gap between two records over the durations both admit
// at the given return periods.
Deviation LargestGap(const TFormulaObject &reference, double referencePeriod, const TFormulaObject &other,
                     double otherPeriod, QString &failure)
{
    Deviation deviation;
    for (const double t : Durations()) {
        const auto expected = FormulaAloneQ(reference, referencePeriod, t, failure);
        const auto got = FormulaAloneQ(other, otherPeriod, t, failure);
        if (!failure.isEmpty())
            return deviation;
        if (!expected || !got)
            continue;
        ++deviation.durations;
        const double gap = std::abs(*got / *expected - 1);
        if (gap > deviation.worst)
            deviation = {gap, t, deviation.durations};
    }
    return deviation;
}

} // namespace

void TestCatalogueChecks::initTestCase()
{
    try {
        m_catalogue = std::make_unique<ShippedCatalogue>();
        QVERIFY2(!ReadCheckValues().empty(), "checks/check-values.tsv is missing or empty");
    } catch (const OmbrolexError &error) {
        QFAIL(qPrintable(error.message()));
    }
}

void TestCatalogueChecks::publishedValueThroughRecalculate_data()
{
    AddCheckValueColumns();
    for (const CheckValue &check : ReadCheckValues())
        AddCheckValueRow(check);
}

void TestCatalogueChecks::publishedValueThroughRecalculate()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, id);
    QFETCH(double, period);
    QFETCH(double, duration);
    QFETCH(QString, quantity);
    QFETCH(QString, value);

    CityCalculation calculation(*m_catalogue, province, city);
    QVERIFY2(RecordWithId(calculation.formulas(), id), qPrintable(QStringLiteral("the entry has no id %1").arg(id)));
    const TCalculationOutcome outcome = calculation.recalculate(period, duration);

    // The answer comes from the value's own formula or from the entry's table.
    const bool fromTable = outcome.lastItemText == QStringLiteral("直接查表");
    if (!fromTable) {
        QVERIFY(outcome.selectItem.has_value());
        QCOMPARE(calculation.formulas().idAt(*outcome.selectItem), id);
    }
    QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
    QVERIFY2(outcome.numbers, qPrintable(outcome.report));
    const auto q = std::optional<double>(outcome.numbers->reportedQ);
    const double expected = PublishedQ(quantity, StrToFloat(value), duration);
    QVERIFY2(std::abs(*q - expected) <= AllowedDeviation(quantity, value, expected),
             qPrintable(QStringLiteral("q %1, published %2").arg(*q).arg(expected)));
}

void TestCatalogueChecks::publishedValueByItsOwnFormula_data()
{
    // Where the table answers, the formula the value belongs to is checked by
    // itself; elsewhere Recalculate already ends in that formula.
    AddCheckValueColumns();
    for (const CheckValue &check : ReadCheckValues()) {
        const auto entry = m_catalogue->session().autoCity(check.province, check.city);
        if (entry && entry->calc_type == 3)
            AddCheckValueRow(check);
    }
}

void TestCatalogueChecks::publishedValueByItsOwnFormula()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, id);
    QFETCH(double, period);
    QFETCH(double, duration);
    QFETCH(QString, quantity);
    QFETCH(QString, value);

    CityCalculation calculation(*m_catalogue, province, city);
    const TFormulaObject *record = RecordWithId(calculation.formulas(), id);
    QVERIFY2(record, qPrintable(QStringLiteral("the entry has no id %1").arg(id)));
    QString failure;
    const auto q = FormulaAloneQ(*record, period, duration, failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(q, qPrintable(QStringLiteral("the condition %1 does not admit the value").arg(record->A_condition)));
    const double expected = PublishedQ(quantity, StrToFloat(value), duration);
    QVERIFY2(std::abs(*q - expected) <= AllowedDeviation(quantity, value, expected),
             qPrintable(QStringLiteral("q %1, published %2").arg(*q).arg(expected)));
}

void TestCatalogueChecks::everyFormulaGivesAPositiveIntensity_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("id");
    for (const auto &[province, city] : m_catalogue->cities()) {
        CityCalculation calculation(*m_catalogue, province, city);
        const TFormulaList &formulas = calculation.formulas();
        for (int i = 0; i < formulas.count(); ++i) {
            QTest::addRow("%s id %s %s", qPrintable(city), qPrintable(formulas.idAt(i)),
                          qPrintable(formulas.at(i)->A_title))
                << province << city << formulas.idAt(i);
        }
    }
}

void TestCatalogueChecks::everyFormulaGivesAPositiveIntensity()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, id);

    CityCalculation calculation(*m_catalogue, province, city);
    const TFormulaObject &record = *RecordWithId(calculation.formulas(), id);
    int admitted = 0;
    for (const double period : Periods) {
        for (const double duration : Durations()) {
            QString failure;
            const auto q = FormulaAloneQ(record, period, duration, failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            if (!q)
                continue;
            ++admitted;
            QVERIFY2(std::isfinite(*q) && *q > 0,
                     qPrintable(QStringLiteral("q %1 at P=%2, t=%3").arg(*q).arg(period).arg(duration)));
        }
    }
    QVERIFY2(admitted > 0, qPrintable(QStringLiteral("the condition %1 admits none of the inputs tried").arg(record.A_condition)));
}

void TestCatalogueChecks::singlePeriodFormulaMeetsIntervalFormula_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("singleId");
    QTest::addColumn<QString>("intervalId");
    QTest::addColumn<double>("period");
    for (const auto &[province, city] : m_catalogue->cities()) {
        CityCalculation calculation(*m_catalogue, province, city);
        const TFormulaList &formulas = calculation.formulas();
        for (int s = 0; s < formulas.count(); ++s) {
            const TFormulaObject &single = *formulas.at(s);
            const auto period = SinglePeriod(single);
            if (!period)
                continue;
            for (int v = 0; v < formulas.count(); ++v) {
                const TFormulaObject &interval = *formulas.at(v);
                if (!IsIntervalFormula(interval))
                    continue;
                const auto durations = Durations();
                const bool meet = std::any_of(durations.begin(), durations.end(), [&](double t) {
                    return Admits(single, *period, t) && Admits(interval, *period, t);
                });
                if (meet) {
                    QTest::addRow("%s %s meets %s", qPrintable(city), qPrintable(single.A_title),
                                  qPrintable(interval.A_title))
                        << province << city << single.id << interval.id << *period;
                }
            }
        }
    }
}

void TestCatalogueChecks::singlePeriodFormulaMeetsIntervalFormula()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, singleId);
    QFETCH(QString, intervalId);
    QFETCH(double, period);

    // Inside its own range an interval formula reproduces the single-P
    // formulas to 0.37 % at worst (广州(番禺、南沙), long durations, P = 5): the
    // fit the publications report, and the tightest whole bound it meets.
    constexpr double Bound = 0.004;
    CityCalculation calculation(*m_catalogue, province, city);
    const TFormulaObject &single = *RecordWithId(calculation.formulas(), singleId);
    const TFormulaObject &interval = *RecordWithId(calculation.formulas(), intervalId);
    QString failure;
    const Deviation gap = LargestGap(single, period, interval, period, failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(gap.durations > 0);
    QVERIFY2(gap.worst <= Bound, qPrintable(QStringLiteral("%1 % apart at t=%2").arg(gap.worst * 100).arg(gap.duration)));
}

void TestCatalogueChecks::intervalSegmentsMeetAtTenYears_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("lowerId");
    QTest::addColumn<QString>("upperId");
    QTest::addColumn<double>("end");
    for (const auto &[province, city] : m_catalogue->cities()) {
        CityCalculation calculation(*m_catalogue, province, city);
        const TFormulaList &formulas = calculation.formulas();
        for (int l = 0; l < formulas.count(); ++l) {
            const TFormulaObject &lower = *formulas.at(l);
            const auto end = ExcludedUpperPeriod(lower);
            if (!IsIntervalFormula(lower) || !end)
                continue;
            // The formulas that take over at the segment's end: the single
            // formula of that return period and the next segment.
            for (int u = 0; u < formulas.count(); ++u) {
                const TFormulaObject &upper = *formulas.at(u);
                if (u == l || (!IsIntervalFormula(upper) && SinglePeriod(upper) != end))
                    continue;
                const auto durations = Durations();
                const bool meet = std::any_of(durations.begin(), durations.end(), [&](double t) {
                    return Admits(lower, *end - 0.001, t) && Admits(upper, *end, t);
                });
                if (meet) {
                    QTest::addRow("%s %s ends at %s", qPrintable(city), qPrintable(lower.A_title),
                                  qPrintable(upper.A_title))
                        << province << city << lower.id << upper.id << *end;
                }
            }
        }
    }
}

void TestCatalogueChecks::intervalSegmentsMeetAtTenYears()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, lowerId);
    QFETCH(QString, upperId);
    QFETCH(double, end);

    // The publications state that the 1–10 segment deviates by up to 7.6 % at
    // P = 10, which is why the 10–100 segment takes over there. Just below 10
    // the data reaches 7.7 % (深圳(西部), t = 70 min): the 8 % the catalogue
    // generator allows is the tightest round bound it meets.
    constexpr double Bound = 0.08;
    CityCalculation calculation(*m_catalogue, province, city);
    const TFormulaObject &lower = *RecordWithId(calculation.formulas(), lowerId);
    const TFormulaObject &upper = *RecordWithId(calculation.formulas(), upperId);
    QString failure;
    const Deviation gap = LargestGap(upper, end, lower, end - 0.001, failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(gap.durations > 0);
    QVERIFY2(gap.worst <= Bound, qPrintable(QStringLiteral("%1 % apart at t=%2").arg(gap.worst * 100).arg(gap.duration)));
}

QTEST_GUILESS_MAIN(TestCatalogueChecks)
#include "tst_cataloguechecks.moc"
