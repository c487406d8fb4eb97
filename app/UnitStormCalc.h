// The main window: province and city lists, the formula box and panel, the
// five inputs and the report.
//
// Creation fixes the folders, seeds the picture folder and extracts the
// catalogue to a private temporary file; the first idle moment opens the
// catalogue and lists the provinces; destruction closes and deletes it. The
// window asks the core what to show and shows it: it holds widgets and
// wiring, not rules.
#pragma once

#include "calc/CalculationContext.h"
#include "data/AppPaths.h"
#include "data/OmbrolexError.h"
#include "data/CustomFormulaFile.h"
#include "data/FormulaDatabase.h"
#include "data/FormulaList.h"
#include "data/FormulaNavigator.h"
#include "data/LastData.h"
#include "data/TemporaryDatabase.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TBalloonHint;
class TFormulaPanel;

class TFormStormCalc : public QMainWindow
{
    Q_OBJECT

public:
    // The resource holding the enciphered catalogue.
    static inline const QString CatalogueResource = QStringLiteral(":/STORM");

    explicit TFormStormCalc(const TAppPaths &paths = TAppPaths::standard(),
                            const QString &catalogueResource = CatalogueResource, QWidget *parent = nullptr);
    ~TFormStormCalc() override;

    const TAppPaths &paths() const { return m_paths; }
    const QString &TempDatabasePath() const { return m_temporaryDatabase.path(); }
    // True once the first idle moment has run.
    bool isStarted() const { return m_started; }

    QGroupBox *GroupBoxMain;
    QListWidget *ListBoxProvince;
    QListWidget *ListBoxCity;
    QPushButton *buttonAdd;
    QPushButton *ButtonModify;
    QComboBox *ComboBoxFormulaInCity;
    TFormulaPanel *PanelFormula;
    QLabel *Label_Notice;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    QToolButton *SpeedButton5;
    QLineEdit *EditRepeatYear;
    QLineEdit *EditStormTime;
    QLineEdit *EditFlowK;
    QLineEdit *EditFlowArea;
    QLineEdit *EditRunoffCoefficient;
    QComboBox *ComboBoxRepeatYear;
    QPlainTextEdit *Memo_Result;

    QAction *menu_ShowAreaDefine;
    QAction *Menu_Exit;
    QAction *BMP2;
    QAction *mniJPG2;
    QAction *mniPNG2;
    QAction *Menu_AddNew;
    QAction *menu_modify;
    QAction *menu_Del;
    QAction *Menu_help1;
    QAction *Menu_CheckUpdate;
    QAction *Menu_AddQQ;
    QAction *Menu_About;
    QMenu *PopupMenu1;
    QAction *BMP1;
    QAction *JPG1;
    QAction *PNG1;
    QAction *Menu_DelCurrentFormula;

    // Adding, modifying and deleting formulas come with the formula editor;
    // until then their commands stay disabled.
    static constexpr bool MaintenanceAvailable = false;

    // The records of the selected city and what is being calculated.
    TFormulaList FormulaList;
    TFormulaObject ScratchFormula;
    TCalculationContext &Calculation() { return m_calculation; }
    TCustomFormulaLines &CustomFormulaLines() { return m_customLines; }
    TBalloonHint *BalloonHint1;

    void ListBoxProvinceClick();
    void ListBoxCityClick();
    void ComboBoxFormulaInCityChange();
    void ComboBoxRepeatYearChange();
    void EditRepeatYearKeyUp();
    void Recalculate();
    void SaveLastData();
    void LoadLastData();
    TLastData lastDataOnScreen() const;
    // The picture export of the six save entries; tag 1 BMP, 2 JPG, 3 PNG.
    void BMP1Click(int tag);

    // The save dialog and the desktop's viewer; tests put their own in.
    struct SaveDialogResult
    {
        QString fileName;
        int type = 0; // 1-based index of the file type chosen
    };
    std::function<SaveDialogResult(const QString &suggestedName, int type)> saveDialog;
    std::function<void(const QString &fileName)> openFile;
    static QString pictureFileName(const QString &chosen, int type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool ReadInputValue(QLineEdit *edit, double &target, const QString &label);
    std::array<QLineEdit *, 5> inputEdits() const;
    void applyOutcome(const TCalculationOutcome &outcome);
    SaveDialogResult runSaveDialog(const QString &suggestedName, int type);
    void buildControls();
    void buildMenu();
    void placeControls();
    int scaled(int pixels) const;

    void FormCreate();
    void FirstIdle();
    void FormDestroy();
    // False when the catalogue cannot be used and the program is ending.
    bool OpenFormulaDatabase();
    // Runs a handler the user started; an error it raises is shown in the
    // application's standard error box.
    template<typename Handler>
    void guarded(Handler handler)
    {
        try {
            handler();
        } catch (const OmbrolexError &error) {
            showUncaughtError(error.message());
        }
    }
    static void showUncaughtError(const QString &message);
    static void selectRow(QListWidget *list, int row);
    void watchListMouse(QListWidget *list, QEvent *event);
    void listClicked(QListWidget *list);

    TAppPaths m_paths;
    QString m_catalogueResource;
    TTemporaryDatabase m_temporaryDatabase;
    TFormulaDatabase m_database;
    TCustomFormulaLines m_customLines;
    TFormulaNavigator m_navigator;
    TCalculationContext m_calculation;
    bool m_created = false;
    bool m_idleScheduled = false;
    bool m_started = false;
    // Whether LoadLastData put the saved state on screen, and what the
    // screen showed when start-up ended; SaveLastData writes by these.
    bool m_lastDataRestored = false;
    std::optional<TLastData> m_lastDataBaseline;
    // The list a left mouse button was pressed in, until its release.
    QListWidget *m_listPressed = nullptr;
    int m_rowAtPress = -1;

    struct Placement
    {
        QWidget *widget;
        QRect designed;
        bool anchoredRight;
    };
    std::vector<Placement> m_placements;
};
