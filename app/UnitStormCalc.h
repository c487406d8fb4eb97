// The main window: province and city lists, the formula box and panel, the
// five inputs and the report.
//
// Creation fixes the folders, seeds the picture folder and extracts the
// catalogue to a private temporary file; the first idle moment opens the
// catalogue and lists the provinces; destruction closes and deletes it. The
// window holds widgets and wiring, not rules: each handler hands the user's
// action to the presenter (TStormCalcPresenter), which decides what is
// selected, calculated and enabled, and showPresenter() puts what it says
// changed on screen.
#pragma once

#include "CoreSession.h"
#include "AppPaths.h"
#include "CatalogueResource.h"
#include "LastData.h"
#include "StormCalcPresenter.h"
#include "OmbrolexError.h"
#include "ReportMemo.h"

#include "UnitAbout.h"
#include "UnitAreaDefine.h"
#include "UnitMyHint.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>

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
    TReportMemo *Memo_Result;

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
    // The pop-up menu's modify entry, named as the main menu's.
    QAction *PopupModifyFormula;
    QAction *Menu_DelCurrentFormula;
    // Copy the report to the clipboard, in the edit menu and the pop-up menu.
    QAction *Menu_CopyReport;
    QAction *PopupCopyReport;
    // The design-storm window of the shown city and formula.
    QAction *Menu_DesignStorm;
    QAction *PopupDesignStorm;
    // The storm sewer design window of the shown city and formula.
    QAction *Menu_SewerDesign;
    QAction *PopupSewerDesign;
    // The developers' self-tests, hidden outside the client area; reached by
    // Ctrl+Alt+Shift+T ("全部测试") and Ctrl+Alt+Shift+N ("单个测试").
    QPushButton *Button1;
    QPushButton *Button2;

    // The catalogue, the custom file and the selected city's records.
    TCoreSession &Session() { return m_session; }
    // What the window shows and decides.
    TStormCalcPresenter &Presenter() { return m_presenter; }
    // What the last calculation gave.
    const TCalculationOutcome &lastOutcome() const { return m_presenter.outcome(); }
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
    void restoreWindowPlace(const std::optional<QRect> &place, bool maximized);
    // The picture export of the six save entries.
    enum class PictureType { Bmp = 1, Jpg, Png };
    void BMP1Click(PictureType type);
    // The report as text on the clipboard.
    void CopyReportClick();
    void DesignStormClick();
    void SewerDesignClick();
    void Menu_CheckUpdateClick();
    // The open design-storm window, if any.
    QWidget *designStormWindow() const { return m_designStorm; }
    QWidget *sewerDesignWindow() const { return m_sewerDesign; }
    void Button1Click();
    void Button2Click();
    // Waits while handling events, so the window stays responsive.
    static void DelayWithMessages(int milliseconds);
    // How long "全部测试" shows each city; tests shorten it.
    int selfTestDelay = 300;
    TAreaDefine &AreaDefine() { return *m_areaDefine; }
    QPointer<TFormMyHint> FormMyHint;
    std::unique_ptr<TFormAbout> FormAbout;
    // The folder the save dialog starts in: the last one a picture was
    // saved to, else the user's pictures or documents folder.
    QString pictureFolder() const;
    void setPictureFolder(const QString &folder) { m_pictureFolder = folder; }
    // Adding and modifying a formula through the editor.
    enum class FormulaEdit { Add, Modify };
    void buttonAddClick(FormulaEdit edit);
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
    // The suggested name with the characters Windows and network shares
    // refuse in a file name replaced.
    static QString safeFileName(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The five input boxes in the order of InputFields().
    std::array<QLineEdit *, 5> inputBoxes() const;
    void showInputError(QLineEdit *edit, const QString &message);
    bool watchInputKeys(QLineEdit *edit, QEvent *event);
    void keepListSelection(QListWidget *list);
    void connectAuxiliary();
    // The selected province's and city's texts, empty when none.
    QString selectedProvince() const;
    QString selectedCity() const;
    // Puts on screen what the presenter says changed.
    void showPresenter(TStormCalcPresenter::Parts parts);
    void showCityFormulas();
    void showOutcome();
    // The five numbers as the boxes read, or none when one does not.
    std::optional<TInputData> currentInputs() const;
    // The inputs of the shown city for the tools that take q from it; a box
    // that does not read counts with its initial text.
    TInputData inputsOfShownCity() const;
    // Opens a tool window modally over this one; it deletes itself on close.
    void showToolWindow(QWidget *window);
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
    // True when the event must go no further.
    bool watchListMouse(QListWidget *list, QEvent *event);
    void listClicked(QListWidget *list);

    TAppPaths m_paths;
    QString m_catalogueResource;
    TCoreSession m_session;
    TStormCalcPresenter m_presenter;
    // Keys pressed in an input box and not yet released there: only their
    // releases recalculate (a release whose press went to a message box or
    // to another box does not).
    QSet<std::pair<QObject *, int>> m_keysDown;
    // While typing, a failed calculation is shown in the report, not in a
    // box the next key would open again.
    bool m_typing = false;
    // The box the balloon names.
    QLineEdit *m_balloonBox = nullptr;
    QString m_pictureFolder;
    std::unique_ptr<TAreaDefine> m_areaDefine;
    QPointer<QWidget> m_designStorm;
    QPointer<QWidget> m_sewerDesign;
    bool m_created = false;
    bool m_idleScheduled = false;
    bool m_started = false;
    bool m_destroyed = false;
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
