// The formula editor: the dialog in which the user enters a formula of their
// own or changes the one shown.
//
// The upper part holds the place (province, city) and the form (three type
// boxes); below a separator the four parameters are typed into boxes laid
// out as the formula itself, a numerator over a bar and a denominator with a
// raised exponent, whose placeholders name what goes where. Under it a trial
// line shows what the typed formula gives for the main window's P and t. The
// optional share group collects a message, a source and attached files.
//
// The dialog only edits and checks: the caller prepares it (prepareNew,
// prepareModify), shows it modally and after OK reads formulaValues() and
// shareData(); it writes nothing itself. One instance is kept and reused, so
// the share part is reset each time it is shown and the rest is the caller's.
#pragma once

#include "CustomFormulaFile.h"
#include "FormulaObject.h"
#include "FormulaTypeBoxes.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TBalloonHint;

class TFormAddModifyFormula : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAddModifyFormula(QWidget *parent = nullptr);

    // For a new formula: caption "添加", place boxes enabled and empty, the
    // first item of each type box, empty parameters.
    void prepareNew();
    // For changing a formula shown for a province and city: caption "修改",
    // the place fixed, the type boxes and parameters from the record.
    void prepareModify(const TFormulaObject &formula, const QString &province, const QString &city);
    // The main window's numbers for the trial line; none when its P or t is
    // not a number.
    void setTrialInputs(const std::optional<TInputData> &inputs);

    // The trimmed texts and the form code, as they are stored.
    TCustomFormulaValues formulaValues() const;
    TFormulaTypeItems typeItems() const;
    void setTypeItems(const TFormulaTypeItems &items);

    struct ShareData
    {
        bool share = false;
        QString memo;
        QString source;
        QStringList files; // full paths, in list order
    };
    ShareData shareData() const;
    QStringList attachedFiles() const;

    // Why a value cannot be written to the custom file, in words for the
    // user, or empty; the main window asks its file. Without it every value
    // that is not blank passes.
    std::function<QString(const QString &value)> valueProblem;
    // Stores the formula the boxes hold; raises OmbrolexError when it cannot,
    // and returns false when the user chose not to store it after all: the
    // dialog then stays open with everything typed. Without it the dialog
    // closes and the caller takes formulaValues().
    std::function<bool(const TCustomFormulaValues &values)> storeFormula;
    // The open dialog of ButtonAddClick (OpenDialog1); tests put their own in.
    std::function<QStringList()> openFiles;

    // The check on "确定": true when every box passed, the formula was stored
    // and the dialog closed. A parameter must be a number or an expression in
    // P and t; a formula that does not calculate at the main window's P and
    // t is stored only when the user says so.
    bool ButtonOKClick();
    void ComboBoxType_YangShiChange();
    void CheckBoxShareClick();
    void ButtonAddClick();
    void ButtonDelClick();

    QLineEdit *EditProvince;
    QLineEdit *EditCity;
    QComboBox *ComboBoxType_DanWei;
    QComboBox *ComboBoxType_YangShi;
    QComboBox *ComboBoxType_DuiShu;
    QWidget *PanelExpression_1;
    QLabel *Label_qi_1;
    QLineEdit *Edit_a1_1;
    QLabel *Label_LeftBracket_1;
    QLineEdit *Edit_c_1;
    QLabel *Label_LGLN_1;
    QLabel *Label_RightBracket_1;
    QFrame *Bevel1;
    QLabel *Label17;
    QLineEdit *Edit_b_1;
    QLabel *Label7;
    QLineEdit *Edit_n_1;
    QLabel *LabelTrial;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancle;
    QCheckBox *CheckBoxShare;
    QGroupBox *GroupBox_Share;
    QLineEdit *EditMemo;
    QLineEdit *EditFormulaSourth;
    QListWidget *ListBoxAboutFiles;
    QPushButton *ButtonAdd;
    QPushButton *ButtonDel;
    TBalloonHint *BalloonHint1;

    // The outer heights at 96 pixels per inch, share group hidden and shown.
    static constexpr int HeightClosed = 276;
    static constexpr int HeightOpen = 418;
    static constexpr int DesignedWidth = 294;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void placeControls();
    void applyHeight();
    void refreshTrial();
    void showBoxError(QLineEdit *box, const QString &label, const QString &problem);
    TFormulaObject trialFormula() const;
    void FormShow();
    int scaled(int pixels) const;

    std::optional<TInputData> m_trialInputs;
};
