// The hyetograph tab of the design-storm window: the Chicago design storm of
// a return period, its blocks as bars of intensity and the cumulative depth,
// with exports for spreadsheets and for SWMM.
#pragma once

#include "DesignStormExporter.h"
#include "ChicagoHyetograph.h"

#include <QWidget>

#include <optional>

class QChartView;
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

    // None until a hyetograph has been built, and after a failed build.
    const std::optional<THyetograph> &hyetograph() const { return m_hyetograph; }
    QChartView *chartView() const { return ChartViewHyetograph; }

private:
    void drawHyetograph();
    const THyetograph &built() const;

    TIntensityAt m_intensityAt;
    const TDesignStormExporter &m_exporter;
    std::optional<THyetograph> m_hyetograph;

    QLineEdit *EditPeriod;
    QLineEdit *EditDuration;
    QLineEdit *EditStep;
    QLineEdit *EditPeak;
    QDateTimeEdit *EditStart;
    QLabel *LabelParameters;
    QChartView *ChartViewHyetograph;
};
