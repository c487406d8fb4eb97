// The main window: province and city lists, the formula box and panel, the
// five inputs and the report.
//
// Creation fixes the folders, seeds the picture folder and extracts the
// catalogue to a private temporary file; the first idle moment opens the
// catalogue and lists the provinces; destruction closes and deletes it. The
// window asks the core what to show and shows it: it holds widgets and
// wiring, not rules.
#pragma once

#include "data/AppPaths.h"
#include "data/FormulaDatabase.h"
#include "data/TemporaryDatabase.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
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

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void placeControls();
    int scaled(int pixels) const;

    void FormCreate();
    void FirstIdle();
    void FormDestroy();
    void OpenFormulaDatabase();
    void fillProvinceList(const QStringList &provinces);

    TAppPaths m_paths;
    QString m_catalogueResource;
    TTemporaryDatabase m_temporaryDatabase;
    TFormulaDatabase m_database;
    bool m_created = false;
    bool m_idleScheduled = false;
    bool m_started = false;

    struct Placement
    {
        QWidget *widget;
        QRect designed;
        bool anchoredRight;
    };
    std::vector<Placement> m_placements;
};
