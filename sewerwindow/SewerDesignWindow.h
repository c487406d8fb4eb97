// The "雨水管渠设计" window: the network typed or pasted into a table, its
// design by the core as the table changes, the 雨水管渠水力计算表 with its
// warnings, the longitudinal profile along a flow path, and the exports.
//
// It is given what it needs and nothing of the main window: a TIntensityAt
// answering q as the report does, the caption (place and formula) its
// exports carry, and the options.ini it remembers its inputs and the last
// network file in. Every number it shows comes from the core: the table is
// read by ReadSewerNetworkTable, designed by DesignSewerNetwork, printed by
// SewerDesignRows, drawn from SewerProfile and exported by the core's CSV
// and SWMM writers and the workbook's Excel writer. Files and errors go through TSewerWindowFiles, whose
// dialogs and error box the tests replace.
#pragma once

#include "DesignStormCaption.h"
#include "IntensityAt.h"
#include "SewerDesign.h"
#include "SewerNetworkFile.h"
#include "SewerWindowFiles.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TSewerNetworkModel;
class TSewerParameterInputs;
class TSewerProfileView;
class TSewerResultModel;

class TFormSewerDesign : public QWidget
{
    Q_OBJECT

public:
    TFormSewerDesign(TIntensityAt intensityAt, TDesignStormCaption caption, QString optionsIniPath,
                     QWidget *parent = nullptr);

    TSewerWindowFiles &files() { return m_files; }
    TSewerNetworkModel *networkModel() const { return m_network; }
    TSewerResultModel *resultModel() const { return m_result; }
    QTableView *networkTable() const { return TableNetwork; }
    QTableView *resultTable() const { return TableResult; }
    TSewerParameterInputs *parameterInputs() const { return Parameters; }
    TSewerProfileView *profileView() const { return ChartProfile; }
    QComboBox *profileHeads() const { return ComboBoxProfileHead; }
    QTabWidget *tabs() const { return TabWidgetResult; }
    QLabel *statusLabel() const { return LabelStatus; }
    // The last design; none while nothing designs.
    const std::optional<TSewerDesign> &design() const { return m_design; }
    const QString &networkFile() const { return m_networkFile; }
    // Whether the table holds other than the file (or, without one, anything).
    bool hasUnsavedEdits() const;

    void ButtonOpenClick();
    void openNetworkFile(const QString &path);
    void ButtonSaveClick();
    void ButtonSaveAsClick();
    void ButtonAddRowClick();
    void ButtonInsertRowClick();
    void ButtonDeleteRowClick();
    void pasteClipboard();
    void ButtonCopyClick();
    void ButtonExportCsvClick();
    void ButtonExportExcelClick();
    void ButtonSaveSwmmClick();
    void ButtonExportPngClick();
    void ButtonExportSvgClick();
    // Reads the table and the inputs and designs; runs on every change.
    void designNetwork();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildNetworkPane();
    QWidget *buildResultTab();
    QWidget *buildProfileTab();
    void drawProfile();
    void showProfileTab();
    // Whether it was saved.
    bool saveNetworkTo(const QString &path);
    // Raises OmbrolexError while a segment is left out or nothing designs.
    const TSewerDesign &completeDesign() const;
    QString suggestedName(const QString &suffix) const;
    void rememberSettings();

    TIntensityAt m_intensityAt;
    TDesignStormCaption m_caption;
    QString m_optionsIniPath;
    TSewerWindowFiles m_files;
    QString m_networkFile;
    // The file as read or last saved; none before one is.
    std::optional<TSewerFile> m_file;
    std::optional<TSewerDesign> m_design;
    QStringList m_leftOut;

    TSewerNetworkModel *m_network;
    TSewerResultModel *m_result;
    QLabel *LabelCaption;
    TSewerParameterInputs *Parameters;
    QTableView *TableNetwork;
    QTabWidget *TabWidgetResult;
    QTableView *TableResult;
    QComboBox *ComboBoxProfileHead;
    TSewerProfileView *ChartProfile;
    QLabel *LabelStatus;
};
