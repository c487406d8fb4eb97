/*
 * Runs the design-hyetograph tab. The inputs give one request per return period typed in the
 * period box, BuildHyetograph turns each into a storm, and the results are kept in m_storms with
 * the first also copied to m_hyetograph. drawHyetograph shows a single storm as bars with its
 * cumulative depth, or hands several to drawSeveral as stepped lines. Exports read the kept storms
 * through built(), which raises an error until a calculation has succeeded. Each export runs
 * inside the exporter's guarded so its errors reach the error box, and file names come from
 * fileStem.
 */
#include "HyetographTab.h"

#include "DesignHyetograph.h"
#include "DesignStormControls.h"
#include "DesignStormWorkbook.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRegularExpression>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

using namespace DesignStormControls;

namespace {

// Puts a label and a narrow line edit into the row; the edit is returned so the tab can read its
// text later.
QLineEdit *AddInput(QWidget *owner, QHBoxLayout *row, const QString &label, const QString &objectName,
                    const QString &text)
{
    row->addWidget(new QLabel(label, owner));
    auto *edit = new QLineEdit(text, owner);
    edit->setObjectName(objectName);
    edit->setMaximumWidth(70);
    row->addWidget(edit);
    return edit;
}

// Ticks on whole minutes that end on T when they can: at most about a dozen.
double TimeTickInterval(double duration)
{
    // The first interval giving at most 12 ticks is used, e.g. T=120 gives 10 and T=1440 gives
    // 120; beyond 4320 minutes it rounds up to whole hours, so T=6000 gives ceil(6000/720)×60 =
    // 540.
    for (const double interval : {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360})
        if (duration / interval <= 12)
            return interval;
    return std::ceil(duration / 12 / 60) * 60;
}

// A name the file system takes: the city-list entry's own brackets stay.
QString FileNamePart(QString text)
{
    // Each run of backslashes, slashes, colons, wildcards, quotes, angle brackets, pipes or
    // whitespace becomes one underscore, e.g. "a b/c" gives "a_b_c"; everything else is kept.
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\s]+)"));
    return text.replace(unsafe, QStringLiteral("_"));
}

} // namespace

THyetographTab::THyetographTab(TIntensityAt intensityAt, const TDesignStormExporter &exporter, QWidget *parent)
    : QWidget(parent), m_intensityAt(std::move(intensityAt)), m_exporter(exporter)
{
    auto *inputs = new QHBoxLayout;
    EditPeriod = AddInput(this, inputs, QStringLiteral("重现期P(年)："), QStringLiteral("EditPeriod"), QStringLiteral("5"));
    EditDuration = AddInput(this, inputs, QStringLiteral("总历时T(min)："), QStringLiteral("EditDuration"),
                            QStringLiteral("120"));
    EditStep = AddInput(this, inputs, QStringLiteral("时间步长Δt(min)："), QStringLiteral("EditStep"), QStringLiteral("5"));
    EditPeak = AddInput(this, inputs, QStringLiteral("雨峰位置r："), QStringLiteral("EditPeak"), QStringLiteral("0.4"));
    EditPeriod->setToolTip(QStringLiteral("一个重现期，或以逗号分隔的几个（如 2,5,10），画在同一图中"));
    ComboPattern = new QComboBox(this);
    ComboPattern->setObjectName(QStringLiteral("ComboPattern"));
    for (const THyetographPattern pattern :
         {THyetographPattern::Chicago, THyetographPattern::AlternatingBlock, THyetographPattern::Uniform})
        ComboPattern->addItem(HyetographPatternName(pattern), int(pattern));
    ComboPattern->setToolTip(QStringLiteral("各雨型的总雨量均为公式在总历时T时的雨量"));
    inputs->addWidget(ComboPattern);
    inputs->addWidget(new QLabel(QStringLiteral("开始："), this));
    // The rain-gauge file's clock: the model's start date must match it.
    EditStart = new QDateTimeEdit(QDateTime(QDate::currentDate(), QTime(0, 0)), this);
    EditStart->setObjectName(QStringLiteral("EditStart"));
    EditStart->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    EditStart->setToolTip(QStringLiteral("SWMM雨量计文件中降雨的开始日期和时间；模型的开始时间须与之相同"));
    inputs->addWidget(EditStart);
    inputs->addStretch();
    AddButton(this, inputs, QStringLiteral("ButtonCalculate"), QStringLiteral("计算"), [this] { ButtonCalculateClick(); });

    LabelParameters = new QLabel(this);
    LabelParameters->setObjectName(QStringLiteral("LabelParameters"));
    LabelParameters->setWordWrap(true);

    ChartViewHyetograph = NewChartView(this, QStringLiteral("ChartViewHyetograph"));

    auto *exports = new QHBoxLayout;
    exports->addStretch();
    AddTableExports(this, exports, [this] { ButtonExportXlsxClick(); }, [this] { ButtonExportCsvClick(); }, [this] { ButtonCopyClick(); });
    AddChartExports(this, exports, [this] { ButtonExportPngClick(); }, [this] { ButtonExportSvgClick(); });
    AddButton(this, exports, QStringLiteral("ButtonExportSwmm"), QStringLiteral("SWMM时间序列…"),
              [this] { ButtonExportSwmmClick(); });
    AddButton(this, exports, QStringLiteral("ButtonExportRainGauge"), QStringLiteral("SWMM雨量计文件…"),
              [this] { ButtonExportRainGaugeClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addWidget(LabelParameters);
    layout->addWidget(ChartViewHyetograph, 1);
    layout->addLayout(exports);
}

void THyetographTab::ButtonCalculateClick()
{
    // The old storm goes before the new one is tried: a failure must not
    // leave it standing behind the message.
    m_hyetograph.reset();
    m_storms.clear();
    LabelParameters->clear();
    // Drawing with no storm clears the chart and titles it as not obtained, which is what stays on
    // screen if the calculation below fails.
    drawHyetograph();
    // Collected locally and moved into m_storms only when it is not empty after guarded returns.
    std::vector<THyetograph> storms;
    m_exporter.guarded(this, [&] {
        const QList<double> periods = ParseNumberList(EditPeriod->text(), QStringLiteral("重现期P"));
        if (periods.size() > 12)
            throw OmbrolexError(QStringLiteral("重现期最多12个"));
        // The period is set per period in the loop below; T, Δt and r are read in that order, so
        // the first bad box is the one the error names.
        THyetographRequest request{0, ReadNumber(EditDuration->text(), QStringLiteral("总历时T")),
                                   ReadNumber(EditStep->text(), QStringLiteral("时间步长Δt")),
                                   ReadNumber(EditPeak->text(), QStringLiteral("雨峰位置r")),
                                   m_exporter.caption().conversion};
        request.pattern = THyetographPattern(ComboPattern->currentData().toInt());
        for (const double period : periods) {
            request.period = period;
            storms.push_back(BuildHyetograph(m_intensityAt, request));
        }
    });
    if (storms.empty())
        return;
    m_storms = std::move(storms);
    // m_hyetograph holds a copy of the first storm, whose request supplies the pattern and
    // duration for the title and the file stem.
    m_hyetograph = m_storms.front();
    drawHyetograph();
}

void THyetographTab::drawHyetograph()
{
    QChart *chart = ChartViewHyetograph->chart();
    ClearChart(chart);
    const TDesignStormCaption &caption = m_exporter.caption();
    // The combo's current pattern is used only for the failure title; a drawn storm is titled with
    // the pattern it was built with.
    const QString pattern = HyetographPatternName(THyetographPattern(ComboPattern->currentData().toInt()));
    if (!m_hyetograph) {
        chart->setTitle(QStringLiteral("%1　%2（未能推求）").arg(caption.city, pattern));
        return;
    }
    const THyetograph &storm = *m_hyetograph;
    QStringList lines;
    // One parameter line per storm, then the formula rows of the first storm only, each row's
    // cells joined by a full-width colon.
    for (const THyetograph &each : m_storms)
        lines.append(HyetographParameterText(each));
    for (const QStringList &row : HyetographFormulaRows(storm))
        lines.append(row.join(QStringLiteral("：")));
    LabelParameters->setText(lines.join(QLatin1Char('\n')));
    // The caption's formula, followed by the formula the pattern used when the storm names one; it
    // is HTML-escaped because the title is rich text.
    const QString formula = storm.formulaText.isEmpty() ? caption.formula
                                                        : caption.formula + QStringLiteral("；雨型所用公式 ") + storm.formulaText;
    QStringList periods;
    for (const THyetograph &each : m_storms)
        periods.append(FormatGeneral(each.request.period));
    chart->setTitle(QStringLiteral("%1　%2 P=%3年 T=%4min<br><span style='font-size:small'>%5</span>")
                        .arg(caption.city, HyetographPatternName(storm.request.pattern), periods.join(QLatin1Char(',')),
                             FormatGeneral(storm.request.duration), formula.toHtmlEscaped()));
    // With several periods the title set above stays and drawSeveral draws the lines in place of
    // the bars.
    if (m_storms.size() > 1) {
        drawSeveral();
        return;
    }

    // Bars drawn as one stepped area: a thousand blocks stay light and legible.
    auto *top = new QLineSeries(chart);
    auto *cumulative = new QLineSeries(chart);
    // The cumulative curve starts at the origin and gains one point at the end of each block.
    cumulative->append(0, 0);
    double highest = 0;
    // Each block adds four points that rise at its start, run flat at its average intensity and
    // drop at its end, e.g. a block from 5 to 10 min at 60 mm/h gives (5,0), (5,60), (10,60),
    // (10,0).
    for (const THyetographBlock &block : storm.blocks) {
        top->append(block.start, 0);
        top->append(block.start, block.intensityPerHour());
        top->append(block.end, block.intensityPerHour());
        top->append(block.end, 0);
        cumulative->append(block.end, block.cumulative);
        highest = std::max(highest, block.intensityPerHour());
    }
    // With no lower series the area fills from the stepped line down to zero.
    auto *bars = new QAreaSeries(top);
    bars->setName(QStringLiteral("时段平均雨强 (mm/h)"));
    bars->setColor(QColor(70, 130, 200));
    bars->setBorderColor(QColor(40, 90, 150));
    cumulative->setName(QStringLiteral("累计雨量 (mm)"));
    QPen pen(QColor(200, 60, 40));
    pen.setWidthF(2);
    cumulative->setPen(pen);
    chart->addSeries(bars);
    chart->addSeries(cumulative);

    auto *time = new QValueAxis;
    time->setTitleText(QStringLiteral("时间 (min)"));
    time->setLabelFormat(QStringLiteral("%g"));
    time->setRange(0, storm.request.duration);
    time->setTickType(QValueAxis::TicksDynamic);
    time->setTickAnchor(0);
    time->setTickInterval(TimeTickInterval(storm.request.duration));
    auto *intensity = new QValueAxis;
    intensity->setTitleText(QStringLiteral("雨强 i (mm/h)"));
    intensity->setLabelFormat(QStringLiteral("%g"));
    // Both value axes get 5% headroom over their highest value, or a 0–1 range when everything is
    // zero, before applyNiceNumbers rounds them.
    intensity->setRange(0, highest > 0 ? highest * 1.05 : 1);
    intensity->applyNiceNumbers();
    auto *depth = new QValueAxis;
    depth->setTitleText(QStringLiteral("累计雨量 H (mm)"));
    depth->setLabelFormat(QStringLiteral("%g"));
    depth->setRange(0, storm.totalDepth > 0 ? storm.totalDepth * 1.05 : 1);
    depth->applyNiceNumbers();
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(intensity, Qt::AlignLeft);
    // Intensity is read on the left axis and cumulative depth on the right, both against the one
    // time axis.
    chart->addAxis(depth, Qt::AlignRight);
    bars->attachAxis(time);
    bars->attachAxis(intensity);
    cumulative->attachAxis(time);
    cumulative->attachAxis(depth);
    chart->legend()->setAlignment(Qt::AlignTop);
}

// Each return period as a stepped line of its blocks' intensity.
void THyetographTab::drawSeveral()
{
    QChart *chart = ChartViewHyetograph->chart();
    auto *time = new QValueAxis;
    time->setTitleText(QStringLiteral("时间 (min)"));
    time->setLabelFormat(QStringLiteral("%g"));
    // The time axis takes the first storm's duration, since every storm here came from one request
    // that differs only in its period.
    const double duration = m_storms.front().request.duration;
    time->setRange(0, duration);
    time->setTickType(QValueAxis::TicksDynamic);
    time->setTickAnchor(0);
    time->setTickInterval(TimeTickInterval(duration));
    auto *intensity = new QValueAxis;
    intensity->setTitleText(QStringLiteral("雨强 i (mm/h)"));
    intensity->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(intensity, Qt::AlignLeft);
    // highest runs over all periods, so a single intensity range fits every line.
    double highest = 0;
    for (const THyetograph &storm : m_storms) {
        auto *line = new QLineSeries(chart);
        line->setName(QStringLiteral("P=%1年（H=%2mm）")
                          .arg(FormatGeneral(storm.request.period), FormatGeneral(RoundHalfUp(1, storm.totalDepth))));
        for (const THyetographBlock &block : storm.blocks) {
            line->append(block.start, block.intensityPerHour());
            line->append(block.end, block.intensityPerHour());
            highest = std::max(highest, block.intensityPerHour());
        }
        // Colours of their own: a pen set before the theme's would be black.
        static const QColor colours[] = {QColor(40, 90, 170), QColor(200, 60, 40), QColor(40, 150, 70),
                                         QColor(150, 80, 170), QColor(220, 140, 20), QColor(20, 150, 160)};
        // The colour index is the number of series already added, so the first line takes the
        // first colour and the seventh wraps back to it.
        QPen pen(colours[size_t(chart->series().size()) % std::size(colours)]);
        pen.setWidthF(1.8);
        line->setPen(pen);
        chart->addSeries(line);
        line->attachAxis(time);
        line->attachAxis(intensity);
    }
    intensity->setRange(0, highest > 0 ? highest * 1.05 : 1);
    intensity->applyNiceNumbers();
    chart->legend()->setAlignment(Qt::AlignTop);
}

const THyetograph &THyetographTab::built() const
{
    // Raised when no storm has been built, naming the pattern the combo shows; the exports reach
    // this through fileStem or rows before any dialog opens.
    if (!m_hyetograph)
        throw OmbrolexError(QStringLiteral("还没有推求出%1，请先计算")
                                .arg(HyetographPatternName(THyetographPattern(ComboPattern->currentData().toInt()))));
    return *m_hyetograph;
}

// "北京_芝加哥雨型_P5_T120", the periods joined where there are several.
QString THyetographTab::fileStem() const
{
    const THyetograph &storm = built();
    QStringList periods;
    for (const THyetograph &each : m_storms)
        periods.append(FormatGeneral(each.request.period));
    QString city = m_exporter.caption().city;
    // The province is the list's, the city-list entry names the place.
    city = city.section(QLatin1Char(' '), -1);
    // Periods are joined with hyphens here, e.g. 2, 5 and 10 give P2-5-10, while the chart title
    // joins them with commas.
    return FileNamePart(QStringLiteral("%1_%2_P%3_T%4")
                            .arg(city, HyetographPatternName(storm.request.pattern), periods.join(QLatin1Char('-')),
                                 FormatGeneral(storm.request.duration)));
}

void THyetographTab::ButtonExportXlsxClick()
{
    m_exporter.guarded(this, [this] {
        // The workbook bytes are made from all the kept storms, and only once a path has been
        // chosen.
        m_exporter.saveWorkbook(this, fileStem() + QStringLiteral(".xlsx"),
                                [this] { return HyetographsWorkbook(m_storms, m_exporter.caption()); });
    });
}

// One storm's captioned blocks, or every period's intensities side by side.
TTextRows THyetographTab::rows() const
{
    if (m_storms.size() > 1)
        return CaptionedHyetographSummaryRows(m_storms, m_exporter.caption());
    return CaptionedHyetographRows(built(), m_exporter.caption());
}

void THyetographTab::ButtonExportCsvClick()
{
    m_exporter.guarded(this, [this] {
        m_exporter.saveCsv(this, fileStem() + QStringLiteral(".csv"), rows());
    });
}

void THyetographTab::ButtonCopyClick()
{
    m_exporter.guarded(this, [this] { m_exporter.copyRows(rows()); });
}

void THyetographTab::ButtonExportPngClick()
{
    m_exporter.guarded(this, [this] { m_exporter.saveChartPng(ChartViewHyetograph, fileStem() + ".png"); });
}

void THyetographTab::ButtonExportSvgClick()
{
    m_exporter.guarded(this, [this] { m_exporter.saveChartSvg(ChartViewHyetograph, fileStem() + ".svg"); });
}

void THyetographTab::ButtonExportSwmmClick()
{
    m_exporter.guarded(this, [this] {
        // Made before the dialog: a step SWMM cannot take is refused first.
        built();
        // The text is made once, before the dialog, and the save callback returns those same
        // bytes.
        const QByteArray text = SwmmTimeseries(m_storms, m_exporter.caption()).toUtf8();
        m_exporter.saveFile(this, fileStem() + QStringLiteral("_TIMESERIES.inp"),
                            QStringLiteral("SWMM 输入片段 (*.inp *.txt)"), [&text](const QString &) { return text; });
    });
}

void THyetographTab::ButtonExportRainGaugeClick()
{
    m_exporter.guarded(this, [this] {
        // Several periods are refused because this file carries a single storm.
        if (m_storms.size() > 1)
            throw OmbrolexError(QStringLiteral("几个重现期的雨型请导出SWMM时间序列，每个重现期一个雨量计"));
        // Checked before the dialog: a step SWMM's rain file cannot take is refused first.
        const QDateTime start = EditStart->dateTime();
        // This call's result is discarded; it only lets SwmmRainGaugeFile raise its error before
        // the dialog opens, and the file is built again once the chosen name is known.
        SwmmRainGaugeFile(built(), m_exporter.caption(), start, QString());
        // An ASCII name: SWMM reads the path in the model as bytes of the system's code page.
        const QString suggested = SwmmStormNames(built(), m_exporter.caption()).gaugeName + QStringLiteral(".dat");
        m_exporter.saveFile(this, suggested, QStringLiteral("SWMM 雨量计数据 (*.dat *.txt)"), [&](const QString &path) {
            // The chosen file's name, without its folder, is passed into SwmmRainGaugeFile, and
            // start was read once so both calls use the same time.
            return SwmmRainGaugeFile(built(), m_exporter.caption(), start, QFileInfo(path).fileName()).toUtf8();
        });
    });
}
