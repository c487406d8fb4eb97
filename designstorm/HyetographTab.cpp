#include "HyetographTab.h"

#include "DesignStormControls.h"
#include "DesignStormWorkbook.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

using namespace DesignStormControls;

namespace {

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
    for (const double interval : {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360})
        if (duration / interval <= 12)
            return interval;
    return std::ceil(duration / 12 / 60) * 60;
}

QString FileStem(const THyetograph &storm)
{
    return QStringLiteral("芝加哥雨型_P%1_T%2").arg(FormatGeneral(storm.request.period),
                                                  FormatGeneral(storm.request.duration));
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
    m_hyetograph.reset();
    LabelParameters->clear();
    m_exporter.guarded(this, [this] {
        const THyetographRequest request{ReadNumber(EditPeriod->text(), QStringLiteral("重现期P")),
                                         ReadNumber(EditDuration->text(), QStringLiteral("总历时T")),
                                         ReadNumber(EditStep->text(), QStringLiteral("时间步长Δt")),
                                         ReadNumber(EditPeak->text(), QStringLiteral("雨峰位置r")),
                                         m_exporter.caption().conversion};
        m_hyetograph = BuildChicagoHyetograph(m_intensityAt, request);
    });
    drawHyetograph();
}

void THyetographTab::drawHyetograph()
{
    QChart *chart = ChartViewHyetograph->chart();
    ClearChart(chart);
    const TDesignStormCaption &caption = m_exporter.caption();
    if (!m_hyetograph) {
        chart->setTitle(QStringLiteral("%1　芝加哥雨型（未能推求）").arg(caption.city));
        return;
    }
    const THyetograph &storm = *m_hyetograph;
    LabelParameters->setText(HyetographParameterText(storm));
    chart->setTitle(QStringLiteral("%1　芝加哥雨型 P=%2年 T=%3min<br><span style='font-size:small'>%4</span>")
                        .arg(caption.city, FormatGeneral(storm.request.period), FormatGeneral(storm.request.duration),
                             caption.formula.toHtmlEscaped()));

    // Bars drawn as one stepped area: a thousand blocks stay light and legible.
    auto *top = new QLineSeries(chart);
    auto *cumulative = new QLineSeries(chart);
    cumulative->append(0, 0);
    double highest = 0;
    for (const THyetographBlock &block : storm.blocks) {
        top->append(block.start, 0);
        top->append(block.start, block.intensityPerHour());
        top->append(block.end, block.intensityPerHour());
        top->append(block.end, 0);
        cumulative->append(block.end, block.cumulative);
        highest = std::max(highest, block.intensityPerHour());
    }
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
    intensity->setRange(0, highest > 0 ? highest * 1.05 : 1);
    intensity->applyNiceNumbers();
    auto *depth = new QValueAxis;
    depth->setTitleText(QStringLiteral("累计雨量 H (mm)"));
    depth->setLabelFormat(QStringLiteral("%g"));
    depth->setRange(0, storm.totalDepth > 0 ? storm.totalDepth * 1.05 : 1);
    depth->applyNiceNumbers();
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(intensity, Qt::AlignLeft);
    chart->addAxis(depth, Qt::AlignRight);
    bars->attachAxis(time);
    bars->attachAxis(intensity);
    cumulative->attachAxis(time);
    cumulative->attachAxis(depth);
    chart->legend()->setAlignment(Qt::AlignTop);
}

const THyetograph &THyetographTab::built() const
{
    if (!m_hyetograph)
        throw OmbrolexError(QStringLiteral("还没有推求出芝加哥雨型，请先计算"));
    return *m_hyetograph;
}

void THyetographTab::ButtonExportXlsxClick()
{
    m_exporter.guarded(this, [this] {
        m_exporter.saveWorkbook(this, FileStem(built()) + QStringLiteral(".xlsx"),
                                [this] { return HyetographWorkbook(built(), m_exporter.caption()); });
    });
}

void THyetographTab::ButtonExportCsvClick()
{
    m_exporter.guarded(this, [this] {
        m_exporter.saveCsv(this, FileStem(built()) + QStringLiteral(".csv"),
                           CaptionedHyetographRows(built(), m_exporter.caption()));
    });
}

void THyetographTab::ButtonCopyClick()
{
    m_exporter.guarded(this, [this] { m_exporter.copyRows(CaptionedHyetographRows(built(), m_exporter.caption())); });
}

void THyetographTab::ButtonExportPngClick()
{
    m_exporter.guarded(this, [this] { m_exporter.saveChartPng(ChartViewHyetograph, FileStem(built()) + ".png"); });
}

void THyetographTab::ButtonExportSvgClick()
{
    m_exporter.guarded(this, [this] { m_exporter.saveChartSvg(ChartViewHyetograph, FileStem(built()) + ".svg"); });
}

void THyetographTab::ButtonExportSwmmClick()
{
    m_exporter.guarded(this, [this] {
        // Made before the dialog: a step SWMM cannot take is refused first.
        const QByteArray text = SwmmTimeseries(built(), m_exporter.caption()).toUtf8();
        m_exporter.saveFile(this, FileStem(built()) + QStringLiteral("_TIMESERIES.inp"),
                            QStringLiteral("SWMM 输入片段 (*.inp *.txt)"), [&text](const QString &) { return text; });
    });
}

void THyetographTab::ButtonExportRainGaugeClick()
{
    m_exporter.guarded(this, [this] {
        // Checked before the dialog: a step SWMM's rain file cannot take is refused first.
        const QDateTime start = EditStart->dateTime();
        SwmmRainGaugeFile(built(), m_exporter.caption(), start, QString());
        // An ASCII name: SWMM reads the path in the model as bytes of the system's code page.
        const QString suggested = SwmmStormNames(built(), m_exporter.caption()).gaugeName + QStringLiteral(".dat");
        m_exporter.saveFile(this, suggested, QStringLiteral("SWMM 雨量计数据 (*.dat *.txt)"), [&](const QString &path) {
            return SwmmRainGaugeFile(built(), m_exporter.caption(), start, QFileInfo(path).fileName()).toUtf8();
        });
    });
}
