// The hyetograph tab of the design-storm window: the design storm (Chicago,
// alternating block or uniform) of one return period, its blocks as bars of
// intensity and the cumulative depth, or of several return periods, one
// stepped line each; with exports for spreadsheets and for SWMM.
#pragma once

#include "DesignStormExporter.h"
#include "ChicagoHyetograph.h"

#include <QWidget>

#include <optional>
#include <vector>

class QChartView;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

class THyetographTab : public QWidget
{
    Q_OBJECT

public:
    THyetographTab(TIntensityAt intensityAt, const TDesignStormExporter &exporter, QWidget *parent = nullptr);

    void ButtonCalculateClick();
    void ButtonExportXlsxClick();
    void ButtonExportCsvClick();
    void ButtonCopyClick();
    void ButtonExportPngClick();
    void ButtonExportSvgClick();
    void ButtonExportSwmmClick();
    void ButtonExportRainGaugeClick();

    // None until a hyetograph has been built, and after a failed build; the
    // first return period's where several are asked.
    const std::optional<THyetograph> &hyetograph() const { return m_hyetograph; }
    // Every return period's storm, in the order asked; empty as above.
    const std::vector<THyetograph> &storms() const { return m_storms; }
    QChartView *chartView() const { return ChartViewHyetograph; }

private:
    void drawHyetograph();
    void drawSeveral();
    const THyetograph &built() const;
    QString fileStem() const;
    TTextRows rows() const;

    TIntensityAt m_intensityAt;
    const TDesignStormExporter &m_exporter;
    std::optional<THyetograph> m_hyetograph;
    std::vector<THyetograph> m_storms;

    QLineEdit *EditPeriod;
    QLineEdit *EditDuration;
    QLineEdit *EditStep;
    QLineEdit *EditPeak;
    QComboBox *ComboPattern;
    QDateTimeEdit *EditStart;
    QLabel *LabelParameters;
    QChartView *ChartViewHyetograph;
};
