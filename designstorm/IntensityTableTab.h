// The table tab of the design-storm window: intensities for a list of return
// periods × a list of durations in a chosen unit, and, where the catalogue
// holds them, the publication's own values beside the computed ones.
#pragma once

#include "DesignStormExporter.h"
#include "CheckComparison.h"
#include "IntensityTable.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

class TIntensityTableTab : public QWidget
{
    Q_OBJECT

public:
    TIntensityTableTab(TIntensityAt intensityAt, std::vector<TFormulaDatabase::CheckValue> checks,
                       const TDesignStormExporter &exporter, QWidget *parent = nullptr);

    // Reads the lists and fills the table; an error goes to the error box.
    void ButtonCalculateClick();
    void ButtonExportXlsxClick();
    void ButtonExportCsvClick();
    void ButtonCopyClick();

    const TIntensityTable &table() const { return m_table; }
    // The rows the exports write: the captioned table, then the published
    // values when they are shown.
    TTextRows exportRows() const;

private:
    void fillTable();
    void fillChecks();

    TIntensityAt m_intensityAt;
    std::vector<TFormulaDatabase::CheckValue> m_checks;
    const TDesignStormExporter &m_exporter;
    TIntensityTable m_table;
    std::vector<TCheckComparison> m_comparisons;

    QLineEdit *EditPeriods;
    QLineEdit *EditDurations;
    QComboBox *ComboBoxUnit;
    QCheckBox *CheckBoxPublished;
    QTableWidget *TableIntensity;
    QTableWidget *TablePublished;
    QLabel *LabelCaption;
};
