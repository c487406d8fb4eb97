/*
 * Reads a list of return periods and a duration range, and samples the range with CurveDurations.
 * BuildIntensityTable then computes every period at every sampled duration into m_points, and
 * drawCurves plots one coloured line per period. A change of unit recomputes the table, while the
 * log-axes box only redraws the points already held. On logarithmic axes the series hold log10 of
 * both duration and intensity, and LogAxis places its labels in that same log10 space. The exports
 * all read m_points, so they write what was last calculated.
 */
#include "IntensityCurvesTab.h"

#include "DesignStormControls.h"
#include "DesignStormWorkbook.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

using namespace DesignStormControls;

namespace {

// Enough points for a smooth curve at any range; each is one calculation.
constexpr int MostPointsPerCurve = 240;

// Distinct colours for up to a dozen return periods; the chart theme has
// only five and would repeat them in the legend.
const QColor CurveColours[] = {
    QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),  QColor(214, 39, 40),
    QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(127, 127, 127),
    QColor(188, 189, 34), QColor(23, 190, 207), QColor(0, 0, 128),    QColor(128, 0, 0),
};

QList<double> CurveDurations(double from, double to)
{
    // The step is a whole number of minutes, at least 1, so that no more than about
    // MostPointsPerCurve steps fit. For example, 5 to 180 gives ceil(175/240) = 1, so 5, 6, …,
    // 180; 5 to 1440 gives ceil(1435/240) = 6, so 5, 11, 17, ….
    const double step = std::max(1.0, std::ceil((to - from) / MostPointsPerCurve));
    QList<double> durations;
    for (double t = from; t < to; t += step)
        durations.append(t);
    // The end is appended after the loop because the last step usually stops short of it; the
    // strict less-than in the loop keeps it from appearing twice.
    durations.append(to);
    return durations;
}

// A logarithmic axis drawn on log10 of the values, labelled at 1, 2, 3 and 5
// of every decade as log paper is: QLogValueAxis labels the decades only,
// and a range such as 5–180 min would show just 10 and 100.
// Widened, the axis runs out to the marks at or beyond its ends, so every
// value drawn lies between two labels.
QCategoryAxis *LogAxis(double low, double high, bool widened = false)
{
    if (widened) {
        // Snaps a value to a mark of 1, 2, 3, 5 or 10 times its decade, upward or downward. The
        // 1e-9 slack lets a value that floating point leaves just off a mark count as that mark.
        // Upward, 180 becomes 200; downward, 37 becomes 30.
        const auto markAt = [](double value, bool up) {
            const double decade = std::pow(10.0, std::floor(std::log10(value)));
            const double steps[] = {1, 2, 3, 5, 10};
            if (up) {
                for (const double step : steps)
                    if (step * decade >= value * (1 - 1e-9))
                        return step * decade;
            }
            double below = decade;
            for (const double step : steps)
                if (step * decade <= value * (1 + 1e-9))
                    below = step * decade;
            return below;
        };
        low = markAt(low, false);
        high = markAt(high, true);
    }
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(std::log10(low), std::log10(high));
    QList<double> marks;
    // Decades run from the one holding low to the one past high, and only marks inside the range
    // are kept: unwidened, 5 to 180 gives 5, 10, 20, 30, 50 and 100. A range of 6 to 9 keeps no
    // mark at all and falls to the fallback below.
    for (int decade = int(std::floor(std::log10(low))); decade <= int(std::ceil(std::log10(high))); ++decade) {
        for (const double mantissa : {1.0, 2.0, 3.0, 5.0}) {
            const double mark = mantissa * std::pow(10.0, decade);
            if (mark >= low * (1 - 1e-9) && mark <= high * (1 + 1e-9))
                marks.append(mark);
        }
    }
    // A range inside one step of the marks still gets its ends.
    if (marks.size() < 2)
        marks = {low, high};
    // Each label sits at the log10 of its mark, matching the log10 coordinates the series are
    // given.
    for (const double mark : marks)
        axis->append(FormatGeneral(RoundHalfUp(3, mark)), std::log10(mark));
    return axis;
}

} // namespace

// Lays out the inputs, the chart and the export buttons. A unit change reruns the whole
// calculation because the stored values are in the chosen unit; toggling the log axes only calls
// drawCurves, which reuses m_points.
TIntensityCurvesTab::TIntensityCurvesTab(TIntensityAt intensityAt, const TDesignStormExporter &exporter,
                                         QWidget *parent)
    : QWidget(parent), m_intensityAt(std::move(intensityAt)), m_exporter(exporter)
{
    auto *inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("重现期P(年)："), this));
    EditPeriods = new QLineEdit(QStringLiteral("1, 2, 3, 5, 10, 20, 50, 100"), this);
    EditPeriods->setObjectName(QStringLiteral("EditPeriods"));
    inputs->addWidget(EditPeriods, 2);
    inputs->addWidget(new QLabel(QStringLiteral("历时t从"), this));
    EditDurationFrom = new QLineEdit(QStringLiteral("5"), this);
    EditDurationFrom->setObjectName(QStringLiteral("EditDurationFrom"));
    EditDurationFrom->setMaximumWidth(60);
    inputs->addWidget(EditDurationFrom);
    inputs->addWidget(new QLabel(QStringLiteral("到"), this));
    EditDurationTo = new QLineEdit(QStringLiteral("180"), this);
    EditDurationTo->setObjectName(QStringLiteral("EditDurationTo"));
    EditDurationTo->setMaximumWidth(60);
    inputs->addWidget(EditDurationTo);
    inputs->addWidget(new QLabel(QStringLiteral("min　单位："), this));
    ComboBoxUnit = UnitBox(this, QStringLiteral("ComboBoxUnit"));
    inputs->addWidget(ComboBoxUnit);
    CheckBoxLogAxes = new QCheckBox(QStringLiteral("对数坐标"), this);
    CheckBoxLogAxes->setObjectName(QStringLiteral("CheckBoxLogAxes"));
    inputs->addWidget(CheckBoxLogAxes);
    AddButton(this, inputs, QStringLiteral("ButtonCalculate"), QStringLiteral("绘制"), [this] { ButtonCalculateClick(); });
    connect(ComboBoxUnit, &QComboBox::currentIndexChanged, this, [this] { ButtonCalculateClick(); });
    connect(CheckBoxLogAxes, &QCheckBox::toggled, this, [this] { drawCurves(); });

    ChartViewCurves = NewChartView(this, QStringLiteral("ChartViewCurves"));

    auto *exports = new QHBoxLayout;
    exports->addStretch();
    AddTableExports(this, exports, [this] { ButtonExportXlsxClick(); }, [this] { ButtonExportCsvClick(); }, [this] { ButtonCopyClick(); });
    AddChartExports(this, exports, [this] { ButtonExportPngClick(); }, [this] { ButtonExportSvgClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addWidget(ChartViewCurves, 1);
    layout->addLayout(exports);
}

void TIntensityCurvesTab::ButtonCalculateClick()
{
    // Anything thrown inside, from parsing or from the range check below, is left to
    // m_exporter.guarded. m_points is only replaced once BuildIntensityTable returns, so a failed
    // calculation keeps the previous data and chart.
    m_exporter.guarded(this, [this] {
        const QList<double> periods = ParseNumberList(EditPeriods->text(), QStringLiteral("重现期P"));
        const double from = ReadNumber(EditDurationFrom->text(), QStringLiteral("历时t从"));
        const double to = ReadNumber(EditDurationTo->text(), QStringLiteral("历时t到"));
        // The comparisons are negated so that a NaN at either end also fails. The durations must
        // be positive because the log axes take their log10.
        if (!(from > 0) || !(to > from))
            throw OmbrolexError(QStringLiteral("历时t的范围须大于0且“到”大于“从”"));
        m_points = BuildIntensityTable(m_intensityAt, periods, CurveDurations(from, to), SelectedUnit(ComboBoxUnit),
                                       m_exporter.caption().conversion);
        drawCurves();
    });
}

void TIntensityCurvesTab::drawCurves()
{
    QChart *chart = ChartViewCurves->chart();
    ClearChart(chart);
    const TDesignStormCaption &caption = m_exporter.caption();
    // The title is rich text, so the formula is escaped to make characters such as < show as
    // typed.
    chart->setTitle(QStringLiteral("%1　暴雨强度–历时曲线<br><span style='font-size:small'>%2</span>")
                        .arg(caption.city, caption.formula.toHtmlEscaped()));

    const bool logarithmic = CheckBoxLogAxes->isChecked();
    // low and high track only the values actually plotted; if high stays 0, no point was drawn.
    double low = INFINITY;
    double high = 0;
    for (qsizetype c = 0; c < m_points.periods.size(); ++c) {
        auto *series = new QLineSeries(chart);
        series->setName(QStringLiteral("P=%1年").arg(FormatGeneral(m_points.periods[c])));
        // Colours cycle after twelve periods, so the thirteenth period reuses the first colour.
        QPen pen(CurveColours[c % std::size(CurveColours)]);
        pen.setWidthF(1.8);
        series->setPen(pen);
        for (qsizetype r = 0; r < m_points.durations.size(); ++r) {
            const std::optional<double> v = m_points.value(r, c);
            // A log axis cannot show zero or less; no formula: no point.
            if (!v || (logarithmic && *v <= 0))
                continue;
            if (logarithmic)
                series->append(std::log10(m_points.durations[r]), std::log10(*v));
            else
                series->append(m_points.durations[r], *v);
            low = std::min(low, *v);
            high = std::max(high, *v);
        }
        chart->addSeries(series);
    }

    QAbstractAxis *x;
    QAbstractAxis *y;
    // Log axes need at least one positive plotted value; otherwise linear axes are used even with
    // the box ticked. The duration axis spans exactly the sampled range, while the intensity axis
    // is widened out to the surrounding marks.
    if (logarithmic && !m_points.durations.isEmpty() && high > 0) {
        x = LogAxis(m_points.durations.first(), m_points.durations.last());
        y = LogAxis(low, high, true);
    } else {
        auto *valueX = new QValueAxis;
        valueX->setLabelFormat(QStringLiteral("%g"));
        // With no durations or no values, ranges of 0 to 1 keep the axes valid; applyNiceNumbers
        // then rounds the ends outward to tidy tick values.
        valueX->setRange(0, m_points.durations.isEmpty() ? 1 : m_points.durations.last());
        valueX->applyNiceNumbers();
        auto *valueY = new QValueAxis;
        valueY->setLabelFormat(QStringLiteral("%g"));
        valueY->setRange(0, high > 0 ? high : 1);
        valueY->applyNiceNumbers();
        x = valueX;
        y = valueY;
    }
    x->setTitleText(QStringLiteral("降雨历时 t (min)"));
    y->setTitleText(QStringLiteral("暴雨强度 ") + UnitLabel(m_points.unit));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Each series is attached to the axes only after they have been added to the chart.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart->legend()->setAlignment(Qt::AlignRight);
}

void TIntensityCurvesTab::ButtonExportXlsxClick()
{
    m_exporter.guarded(this, [this] {
        m_exporter.saveWorkbook(this, QStringLiteral("%1暴雨强度曲线.xlsx").arg(m_exporter.caption().city),
                                [this] { return IntensityCurvesWorkbook(m_points, m_exporter.caption()); });
    });
}

void TIntensityCurvesTab::ButtonExportCsvClick()
{
    m_exporter.guarded(this, [this] {
        m_exporter.saveCsv(this, QStringLiteral("%1暴雨强度曲线.csv").arg(m_exporter.caption().city),
                           CaptionedIntensityTableRows(m_points, m_exporter.caption()));
    });
}

void TIntensityCurvesTab::ButtonCopyClick()
{
    // Copies the same captioned rows that the CSV export writes.
    m_exporter.copyRows(CaptionedIntensityTableRows(m_points, m_exporter.caption()));
}

void TIntensityCurvesTab::ButtonExportPngClick()
{
    m_exporter.guarded(this, [this] {
        // Saves the chart as it is currently drawn, so the image follows the log-axes box even
        // without a recalculation.
        m_exporter.saveChartPng(ChartViewCurves, QStringLiteral("%1暴雨强度曲线.png").arg(m_exporter.caption().city));
    });
}

void TIntensityCurvesTab::ButtonExportSvgClick()
{
    m_exporter.guarded(this, [this] {
        m_exporter.saveChartSvg(ChartViewCurves, QStringLiteral("%1暴雨强度曲线.svg").arg(m_exporter.caption().city));
    });
}
