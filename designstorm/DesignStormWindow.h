// The "设计暴雨" window: design storms of the current city and formula in
// three tabs, a table of intensities (with the publication's own values
// beside them), intensity–duration curves and the Chicago hyetograph.
//
// It is given what it needs and nothing of the main window: a TIntensityAt
// answering q as the report does, the caption (city-list entry and formula
// display text) that every export carries, and the published check values of
// the entry. Exports go through a TDesignStormExporter, whose save dialog
// and error box tests replace.
#pragma once

#include "DesignStormExporter.h"
#include "IntensityAt.h"
#include "FormulaDatabase.h"

#include <QWidget>

#include <vector>

class QTabWidget;
class TIntensityTableTab;
class TIntensityCurvesTab;
class THyetographTab;

class TFormDesignStorm : public QWidget
{
    Q_OBJECT

public:
    TFormDesignStorm(TIntensityAt intensityAt, TDesignStormCaption caption,
                     std::vector<TFormulaDatabase::CheckValue> checks = {}, QWidget *parent = nullptr);

    TDesignStormExporter &exporter() { return m_exporter; }
    QTabWidget *tabs() const { return TabWidgetDesignStorm; }
    TIntensityTableTab *tableTab() const { return TabTable; }
    TIntensityCurvesTab *curvesTab() const { return TabCurves; }
    THyetographTab *hyetographTab() const { return TabHyetograph; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDesignStormExporter m_exporter;
    bool m_placed = false;
    QTabWidget *TabWidgetDesignStorm;
    TIntensityTableTab *TabTable;
    TIntensityCurvesTab *TabCurves;
    THyetographTab *TabHyetograph;
};
