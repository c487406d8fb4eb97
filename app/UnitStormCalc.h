// The main window: province and city lists, the formula box and panel, the
// five inputs and the report.
//
// Creation fixes the folders, seeds the picture folder and extracts the
// catalogue to a private temporary file; the first idle moment opens the
// catalogue and lists the provinces; destruction closes and deletes it. The
// window asks the core what to show and shows it: it holds widgets and
// wiring, not rules.
#pragma once

#include "calc/CoreSession.h"
#include "data/AppPaths.h"
#include "data/CatalogueResource.h"
#include "data/OmbrolexError.h"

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
class TFormAddModifyFormula;
class TFormulaPanel;

class TFormStormCalc : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormStormCalc(const TAppPaths &paths = TAppPaths::standard(),
                            const QString &catalogueResource = CatalogueResourcePath, QWidget *parent = nullptr);
    ~TFormStormCalc() override;

    const TAppPaths &paths() const { return m_paths; }
    const QString &TempDatabasePath() const { return m_session.temporaryCataloguePath(); }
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

    // The catalogue, the custom file and the selected city's records.
    TCoreSession &Session() { return m_session; }
    // What the last calculation gave.
    const TCalculationOutcome &lastOutcome() const { return m_lastOutcome; }
    TBalloonHint *BalloonHint1;

    void ListBoxProvinceClick();
    void ListBoxCityClick();
    void ComboBoxFormulaInCityChange();
    void ComboBoxRepeatYearChange();
    void EditRepeatYearKeyUp();
    void Recalculate();
    void SaveLastData();
    void LoadLastData();
    // The picture export of the six save entries; tag 1 BMP, 2 JPG, 3 PNG.
    void BMP1Click(int tag);
    // Adding (tag 1) and modifying (tag 2) a formula through the editor.
    void buttonAddClick(int tag);
    void Menu_DelCurrentFormulaClick();
    // The record of the selected formula-box item, or none.
    const TFormulaObject *CurrentFormula() const;

    // The editor, made on first use and kept.
    TFormAddModifyFormula *FormAddModifyFormula = nullptr;
    // Shows the editor modally and returns its result; tests put their own in.
    std::function<int(TFormAddModifyFormula &editor)> showEditor;
    // The sharing upload, run after a formula is stored while the editor's
    // share box is ticked. What it reports changes nothing: the formula stays
    // stored and the window goes on to show it.
    std::function<void(const TFormAddModifyFormula &editor, const QString &id)> shareFormula;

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
    // The five input boxes in the order of InputFields().
    std::array<QLineEdit *, 5> inputBoxes() const;
    void showInputError(QLineEdit *edit, const QString &label);
    void applyOutcome(const TCalculationOutcome &outcome);
    // Modify and delete for the formula shown; the formula box for a city
    // whose formulas the user picks.
    void enableFormulaCommands();
    // The five numbers as the boxes read, or none when one does not.
    std::optional<TInputData> currentInputs() const;
    // After a store: the catalogue and file reopened, the place and the
    // formula selected again, the user's inputs kept.
    void showStoredFormula(const QString &province, const QString &city, const QString &id);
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
    TCoreSession m_session;
    TCalculationOutcome m_lastOutcome;
    bool m_created = false;
    bool m_idleScheduled = false;
    bool m_started = false;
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
