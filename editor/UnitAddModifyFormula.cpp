/*
 * Builds the formula editor dialog in code and places every control from designed 96-dpi
 * rectangles, scaled by the screen's logical DPI. Changing a type box rewrites the template's
 * labels and placeholders. Changing a type box or typing a parameter recomputes the trial line
 * from m_trialInputs. OK checks the boxes in order, may ask about a formula that does not
 * calculate, then hands the values to storeFormula before accepting. The share checkbox shows or
 * hides its group and resizes the window to one of two fixed heights.
 */
#include "UnitAddModifyFormula.h"

#include "BalloonHint.h"
#include "MessageBoxes.h"
#include "FormulaType.h"
#include "InputFields.h"
#include "FormulaTrial.h"
#include "ConditionProcedures.h"
#include "CoreSession.h"
#include "OmbrolexError.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The owner window's font (the main window's), at a size of the dialog's.
QFont pixelFont(const QWidget *parent, int pixels)
{
    // Without a parent the application font is used, so the dialog still gets a pixel-sized font.
    QFont font = parent ? parent->font() : QApplication::font();
    font.setPixelSize(pixels);
    return font;
}

// Designed rectangles at 96 pixels per inch.
constexpr int Margin = 8;
constexpr int LabelColumn = 8;
constexpr int BoxColumn = 76;
constexpr int SecondLabelColumn = 162;
constexpr int SecondBoxColumn = 206;
constexpr int RowHeight = 22;
constexpr int RowTops[] = {8, 35, 62};
constexpr int SeparatorTop = 92;
constexpr int TemplateTop = 98;
constexpr int TemplateHeight = 70;
constexpr int TrialTop = 170;
constexpr int TrialHeight = 32;
constexpr int ButtonHeight = 25;
constexpr int ButtonWidth = 70;

} // namespace

TFormAddModifyFormula::TFormAddModifyFormula(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormAddModifyFormula"));
    // Scaled like every designed size: 12 pixels at 96 dpi become 18 at 144 dpi.
    setFont(pixelFont(parent, scaled(12)));
    buildControls();
    // The hint must exist before FormShow, which hides it; FormShow also applies the closed height
    // through CheckBoxShareClick.
    BalloonHint1 = new TBalloonHint(this);
    BalloonHint1->setHideAfter(1500);
    BalloonHint1->hide();
    // prepareNew ends in refreshTrial; m_trialInputs is still empty, so the trial line first shows
    // the hint about P and t.
    prepareNew();
    FormShow();
}

int TFormAddModifyFormula::scaled(int pixels) const
{
    // The multiplication comes before the integer division, which truncates: 70 at 120 dpi gives
    // 8400 / 96 = 87.
    return pixels * logicalDpiY() / 96;
}

void TFormAddModifyFormula::buildControls()
{
    auto caption = [](const QString &text, QWidget *owner) {
        auto *label = new QLabel(text, owner);
        // The label's object name is its own text; placeControls finds it by that exact text, so
        // the two strings must stay identical.
        label->setObjectName(text);
        return label;
    };
    auto edit = [](const char *name, QWidget *owner) {
        auto *box = new QLineEdit(owner);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    auto combo = [](const char *name, const QStringList &items, QWidget *owner) {
        auto *box = new QComboBox(owner);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        box->setCurrentIndex(0);
        return box;
    };

    caption(QStringLiteral("省/直辖市："), this);
    EditProvince = edit("EditProvince", this);
    caption(QStringLiteral("市/地："), this);
    EditCity = edit("EditCity", this);
    caption(QStringLiteral("公式类型："), this);
    ComboBoxType_DanWei = combo("ComboBoxType_DanWei",
                                {QStringLiteral("暴雨强度 q (L/s·ha)"), QStringLiteral("暴雨强度 i (mm/min)"),
                                 QStringLiteral("暴雨强度 i (mm/h)")},
                                this);
    caption(QStringLiteral("公式样式："), this);
    ComboBoxType_YangShi = combo("ComboBoxType_YangShi", {QStringLiteral("样式一"), QStringLiteral("样式二")}, this);
    caption(QStringLiteral("对数："), this);
    ComboBoxType_DuiShu = combo("ComboBoxType_DuiShu", {QStringLiteral("   lg"), QStringLiteral("   ln")}, this);
    // All three boxes share one handler, so any change rebuilds the template and the trial line.
    for (QComboBox *box : {ComboBoxType_DanWei, ComboBoxType_YangShi, ComboBoxType_DuiShu})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ComboBoxType_YangShiChange(); });

    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Separator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    PanelExpression_1 = new QWidget(this);
    PanelExpression_1->setObjectName(QStringLiteral("PanelExpression_1"));
    // The template font is the owner's font at 14 designed pixels, set on each piece and parameter
    // box.
    const QFont formulaFont = pixelFont(parentWidget(), scaled(14));
    auto piece = [&](const char *name, const QString &text, Qt::Alignment alignment) {
        auto *label = new QLabel(text, PanelExpression_1);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(formulaFont);
        label->setAlignment(alignment);
        return label;
    };
    auto parameter = [&](const char *name, const QString &placeholder) {
        QLineEdit *box = edit(name, PanelExpression_1);
        box->setFont(formulaFont);
        box->setAlignment(Qt::AlignCenter);
        box->setPlaceholderText(placeholder);
        // Every edit in a parameter box recalculates the trial line.
        connect(box, &QLineEdit::textChanged, this, [this] { refreshTrial(); });
        return box;
    };
    Label_qi_1 = piece("Label_qi_1", QStringLiteral("q="), Qt::AlignLeft | Qt::AlignVCenter);
    Edit_a1_1 = parameter("Edit_a1_1", QStringLiteral("167A1"));
    Label_LeftBracket_1 = piece("Label_LeftBracket_1", QStringLiteral("(1+"), Qt::AlignCenter);
    Edit_c_1 = parameter("Edit_c_1", QStringLiteral("C"));
    Label_LGLN_1 = piece("Label_LGLN_1", QStringLiteral("lgP"), Qt::AlignCenter);
    Label_RightBracket_1 = piece("Label_RightBracket_1", QStringLiteral(")"), Qt::AlignLeft | Qt::AlignVCenter);
    Bevel1 = new QFrame(PanelExpression_1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label17 = piece("Label17", QStringLiteral("(t+"), Qt::AlignRight | Qt::AlignVCenter);
    Edit_b_1 = parameter("Edit_b_1", QStringLiteral("b"));
    Label7 = piece("Label7", QStringLiteral(")"), Qt::AlignLeft | Qt::AlignVCenter);
    Edit_n_1 = parameter("Edit_n_1", QStringLiteral("n"));

    LabelTrial = new QLabel(this);
    LabelTrial->setObjectName(QStringLiteral("LabelTrial"));
    LabelTrial->setWordWrap(true);
    LabelTrial->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelTrial->setTextInteractionFlags(Qt::TextSelectableByMouse);

    CheckBoxShare = new QCheckBox(QStringLiteral("分享更健康"), this);
    CheckBoxShare->setObjectName(QStringLiteral("CheckBoxShare"));
    CheckBoxShare->setToolTip(QStringLiteral("分享帮助更多的网友"));
    // FormShow unchecks this box with its signal blocked and then calls CheckBoxShareClick itself,
    // so the handler runs once.
    connect(CheckBoxShare, &QCheckBox::toggled, this, [this] { CheckBoxShareClick(); });
    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    ButtonCancle = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancle->setObjectName(QStringLiteral("ButtonCancle"));
    // Cancel closes without any of the checks OK makes.
    connect(ButtonCancle, &QPushButton::clicked, this, &QDialog::reject);

    GroupBox_Share = new QGroupBox(this);
    GroupBox_Share->setObjectName(QStringLiteral("GroupBox_Share"));
    caption(QStringLiteral("留言："), GroupBox_Share);
    EditMemo = edit("EditMemo", GroupBox_Share);
    caption(QStringLiteral("出处："), GroupBox_Share);
    EditFormulaSourth = edit("EditFormulaSourth", GroupBox_Share);
    caption(QStringLiteral("附件："), GroupBox_Share);
    ListBoxAboutFiles = new QListWidget(GroupBox_Share);
    ListBoxAboutFiles->setObjectName(QStringLiteral("ListBoxAboutFiles"));
    ListBoxAboutFiles->setToolTip(QStringLiteral("公式有关的图片、文件等"));
    ButtonAdd = new QPushButton(QStringLiteral("+"), GroupBox_Share);
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ButtonAdd->setToolTip(QStringLiteral("添加公式相关的文件，如图片、WORD、PDF等"));
    // Without auto-default these buttons would take Enter from OK, the dialog's default button.
    ButtonAdd->setAutoDefault(false);
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    ButtonDel = new QPushButton(QStringLiteral("-"), GroupBox_Share);
    ButtonDel->setObjectName(QStringLiteral("ButtonDel"));
    ButtonDel->setToolTip(QStringLiteral("删除列表中选中的文件"));
    ButtonDel->setAutoDefault(false);
    connect(ButtonDel, &QPushButton::clicked, this, [this] { ButtonDelClick(); });
    GroupBox_Share->hide();

    // The place, then the numbers as the formula reads, then its form.
    const QList<QWidget *> order{EditProvince, EditCity, Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1,
                                 ComboBoxType_DanWei, ComboBoxType_YangShi, ComboBoxType_DuiShu, CheckBoxShare,
                                 ButtonOK, ButtonCancle};
    // Each widget is linked to the one before it; the share group's boxes are not in the chain.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void TFormAddModifyFormula::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Placement follows every resize, including those that setFixedSize causes in applyHeight.
    placeControls();
}

void TFormAddModifyFormula::placeControls()
{
    auto at = [this](QWidget *widget, int left, int top, int width, int height) {
        widget->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
    };
    auto captionAt = [&](QWidget *owner, const QString &text, int left, int top, int width) {
        // Only direct children are searched, so the share group's captions must be looked up on
        // GroupBox_Share; a caption not found is skipped.
        if (auto *label = owner->findChild<QLabel *>(text, Qt::FindDirectChildrenOnly))
            at(label, left, top, width, RowHeight);
    };

    captionAt(this, QStringLiteral("省/直辖市："), LabelColumn, RowTops[0], BoxColumn - LabelColumn);
    at(EditProvince, BoxColumn, RowTops[0], 78, RowHeight);
    captionAt(this, QStringLiteral("市/地："), SecondLabelColumn, RowTops[0], SecondBoxColumn - SecondLabelColumn);
    at(EditCity, SecondBoxColumn, RowTops[0], 80, RowHeight);
    captionAt(this, QStringLiteral("公式类型："), LabelColumn, RowTops[1], BoxColumn - LabelColumn);
    at(ComboBoxType_DanWei, BoxColumn, RowTops[1], 210, RowHeight);
    captionAt(this, QStringLiteral("公式样式："), LabelColumn, RowTops[2], BoxColumn - LabelColumn);
    at(ComboBoxType_YangShi, BoxColumn, RowTops[2], 78, RowHeight);
    captionAt(this, QStringLiteral("对数："), SecondLabelColumn, RowTops[2], SecondBoxColumn - SecondLabelColumn);
    at(ComboBoxType_DuiShu, SecondBoxColumn, RowTops[2], 80, RowHeight);
    // The separator has no member and is found by its object name.
    at(findChild<QFrame *>(QStringLiteral("Separator")), Margin, SeparatorTop, DesignedWidth - 2 * Margin, 2);

    // The template: the numerator row, the 2-pixel bar under it, and the
    // denominator centred under the numerator with the exponent raised to
    // the top of the denominator row.
    at(PanelExpression_1, Margin, TemplateTop, DesignedWidth - 2 * Margin, TemplateHeight);
    at(Label_qi_1, 0, 0, 24, TemplateHeight);
    at(Edit_a1_1, 24, 4, 80, 20);
    at(Label_LeftBracket_1, 104, 4, 26, 20);
    at(Edit_c_1, 130, 4, 80, 20);
    at(Label_LGLN_1, 210, 4, 30, 20);
    at(Label_RightBracket_1, 240, 4, 10, 20);
    at(Bevel1, 24, 30, 226, 2);
    // b is wider: many cities publish it as an expression in P.
    const int denominatorLeft = 24 + (226 - (26 + 116 + 10 + 68)) / 2;
    at(Label17, denominatorLeft, 46, 26, 20);
    at(Edit_b_1, denominatorLeft + 26, 46, 116, 20);
    at(Label7, denominatorLeft + 142, 46, 10, 20);
    // Ten pixels above the b row, starting at 27 + 152 = 179 and ending at 247, inside the bar's
    // right end at 250.
    at(Edit_n_1, denominatorLeft + 152, 36, 68, 20);
    at(LabelTrial, Margin, TrialTop, DesignedWidth - 2 * Margin, TrialHeight);

    // The buttons stand at the bottom of the part above the share group,
    // which is docked at the bottom of the window with 8-pixel margins.
    const int shareHeight = GroupBox_Share->isVisibleTo(this) ? scaled(HeightOpen) - scaled(HeightClosed) : 0;
    const int mainBottom = height() - shareHeight;
    // Measured up from the client bottom, or from the group's top when the group is shown: one
    // margin and one button height.
    const int buttonTop = mainBottom - scaled(Margin) - scaled(ButtonHeight);
    CheckBoxShare->setGeometry(scaled(Margin), buttonTop, scaled(120), scaled(ButtonHeight));
    // At 96 dpi and width 294, Cancel spans 216–286 and OK 138–208, which leaves an 8-pixel gap
    // between them.
    ButtonCancle->setGeometry(width() - scaled(Margin + ButtonWidth), buttonTop, scaled(ButtonWidth), scaled(ButtonHeight));
    ButtonOK->setGeometry(width() - scaled(2 * Margin + 2 * ButtonWidth), buttonTop, scaled(ButtonWidth),
                          scaled(ButtonHeight));
    if (shareHeight > 0) {
        // The group fills the reserved height less one bottom margin: 142 − 8 = 134 at 96 dpi.
        GroupBox_Share->setGeometry(scaled(Margin), mainBottom, width() - 2 * scaled(Margin),
                                    shareHeight - scaled(Margin));
        // These rectangles are relative to the group, not to the dialog.
        captionAt(GroupBox_Share, QStringLiteral("留言："), 8, 10, 40);
        at(EditMemo, 48, 10, 222, RowHeight);
        captionAt(GroupBox_Share, QStringLiteral("出处："), 8, 36, 40);
        at(EditFormulaSourth, 48, 36, 222, RowHeight);
        captionAt(GroupBox_Share, QStringLiteral("附件："), 8, 62, 40);
        at(ListBoxAboutFiles, 48, 62, 186, 64);
        at(ButtonAdd, 240, 62, 30, 30);
        at(ButtonDel, 240, 96, 30, 30);
    }
}

// The heights are of the whole window; the frame's share, known once the
// window system has framed it, comes off the client area.
void TFormAddModifyFormula::applyHeight()
{
    // The outer height is scaled as in scaled(). Before the window is shown the frame is unknown
    // and counts as 0. Once shown, an outer 276 with a 31-pixel frame leaves a client height of
    // 245.
    const int outer = logicalDpiY() * (CheckBoxShare->isChecked() ? HeightOpen : HeightClosed) / 96;
    const int frame = isVisible() ? frameGeometry().height() - geometry().height() : 0;
    setFixedSize(scaled(DesignedWidth), outer - frame);
    placeControls();
}

void TFormAddModifyFormula::showEvent(QShowEvent *event)
{
    // The share part is cleared on every show; the place and the parameters are left as the caller
    // prepared them.
    FormShow();
    QDialog::showEvent(event);
    // Each time from the top, as the form reads; where the place is fixed,
    // the first number.
    (EditProvince->isEnabled() ? EditProvince : Edit_a1_1)->setFocus(Qt::OtherFocusReason);
    // Centres on the owner's whole window frame; without a parent the window system's placement is
    // kept.
    if (QWidget *owner = parentWidget()) {
        const QRect over = owner->window()->frameGeometry();
        move(over.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

void TFormAddModifyFormula::setVisible(bool visible)
{
    // The base call may focus the first box with its text selected, so the fix-up has to come
    // after it.
    QDialog::setVisible(visible);
    // Shown, a dialog hands its first box a tab's focus, which selects the
    // whole text: the first key would replace the number being modified.
    if (visible) {
        if (auto *box = qobject_cast<QLineEdit *>(focusWidget())) {
            box->deselect();
            // Moves the cursor to the end without selecting anything.
            box->end(false);
        }
    }
}

void TFormAddModifyFormula::FormShow()
{
    EditMemo->clear();
    EditFormulaSourth->clear();
    ListBoxAboutFiles->clear();
    {
        // Blocked so that toggled does not run CheckBoxShareClick; the explicit call below then
        // applies the height even when the box was already unchecked.
        const QSignalBlocker blocker(CheckBoxShare);
        CheckBoxShare->setChecked(false);
    }
    CheckBoxShareClick();
    BalloonHint1->hide();
}

void TFormAddModifyFormula::prepareNew()
{
    setWindowTitle(QStringLiteral("添加"));
    for (QLineEdit *box : {EditProvince, EditCity}) {
        box->setEnabled(true);
        box->clear();
    }
    // All three boxes go to their first item without signals; the refresh comes once, after the
    // parameters are cleared.
    setTypeItems({});
    PanelExpression_1->show();
    for (QLineEdit *box : {Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1})
        box->clear();
    ComboBoxType_YangShiChange();
}

void TFormAddModifyFormula::prepareModify(const TFormulaObject &formula, const QString &province, const QString &city)
{
    setWindowTitle(QStringLiteral("修改"));
    EditProvince->setText(province);
    EditCity->setText(city);
    for (QLineEdit *box : {EditProvince, EditCity})
        box->setEnabled(false);
    // Passing the current items means a box whose bits are absent from the code keeps what it
    // shows.
    setTypeItems(FormulaTypeItems(formula.Formula_Type, typeItems()));
    // The template is set before the texts; each setText below fires refreshTrial, so the last one
    // shows the complete record.
    ComboBoxType_YangShiChange();
    Edit_a1_1->setText(formula.a1);
    // Style two shows a1c in the C box; formulaValues writes it back to a1c under the same test.
    Edit_c_1->setText(formula.Formula_Type & FormulaType::StyleTwo ? formula.a1c : formula.c);
    Edit_b_1->setText(formula.b);
    Edit_n_1->setText(formula.n);
}

void TFormAddModifyFormula::setTrialInputs(const std::optional<TInputData> &inputs)
{
    m_trialInputs = inputs;
    refreshTrial();
}

TFormulaTypeItems TFormAddModifyFormula::typeItems() const
{
    return {ComboBoxType_DanWei->currentIndex(), ComboBoxType_YangShi->currentIndex(),
            ComboBoxType_DuiShu->currentIndex()};
}

// Quietly: the caller refreshes the template once afterwards.
void TFormAddModifyFormula::setTypeItems(const TFormulaTypeItems &items)
{
    // The three blockers hold until the function returns, so the three changes fire no handler;
    // the caller refreshes once.
    const QSignalBlocker unit(ComboBoxType_DanWei);
    const QSignalBlocker style(ComboBoxType_YangShi);
    const QSignalBlocker logarithm(ComboBoxType_DuiShu);
    ComboBoxType_DanWei->setCurrentIndex(items.unit);
    ComboBoxType_YangShi->setCurrentIndex(items.style);
    ComboBoxType_DuiShu->setCurrentIndex(items.logarithm);
}

TCustomFormulaValues TFormAddModifyFormula::formulaValues() const
{
    TCustomFormulaValues values;
    values.province = EditProvince->text().trimmed();
    values.city = EditCity->text().trimmed();
    values.formCode = FormulaTypeCode(typeItems());
    values.a1 = Edit_a1_1->text().trimmed();
    // Index 1 is style two: the C box fills a1c and leaves c empty, so only one of the two fields
    // is set.
    if (ComboBoxType_YangShi->currentIndex() == 1)
        values.a1c = Edit_c_1->text().trimmed();
    else
        values.c = Edit_c_1->text().trimmed();
    values.b = Edit_b_1->text().trimmed();
    values.n = Edit_n_1->text().trimmed();
    return values;
}

QStringList TFormAddModifyFormula::attachedFiles() const
{
    QStringList files;
    for (int i = 0; i < ListBoxAboutFiles->count(); ++i)
        files << ListBoxAboutFiles->item(i)->data(Qt::UserRole).toString();
    return files;
}

TFormAddModifyFormula::ShareData TFormAddModifyFormula::shareData() const
{
    return {CheckBoxShare->isChecked(), EditMemo->text(), EditFormulaSourth->text(), attachedFiles()};
}

void TFormAddModifyFormula::ComboBoxType_YangShiChange()
{
    const bool styleOne = ComboBoxType_YangShi->currentIndex() == 0;
    const bool q = ComboBoxType_DanWei->currentIndex() == 0;
    Label_qi_1->setText(q ? QStringLiteral("q=") : QStringLiteral("i="));
    const QString first = q ? QStringLiteral("167A1") : QStringLiteral("A1");
    // For a q formula, style two's second coefficient is "167A1C"; every i formula uses "A1" and
    // "C".
    const QString second = styleOne || !q ? QStringLiteral("C") : QStringLiteral("167A1C");
    Edit_a1_1->setPlaceholderText(first);
    Edit_c_1->setPlaceholderText(second);
    // Only the q forms name their coefficients in the tool tips.
    if (q) {
        Edit_a1_1->setToolTip(first);
        Edit_c_1->setToolTip(second);
    }
    // Style two drops the brackets and joins the terms with " + ".
    Label_LeftBracket_1->setText(styleOne ? QStringLiteral("(1+") : QStringLiteral(" + "));
    Label_RightBracket_1->setText(styleOne ? QStringLiteral(")") : QString());
    Label_LGLN_1->setText(ComboBoxType_DuiShu->currentIndex() == 0 ? QStringLiteral("lgP") : QStringLiteral("lnP"));
    refreshTrial();
}

TFormulaObject TFormAddModifyFormula::trialFormula() const
{
    return FormulaOfValues(formulaValues());
}

void TFormAddModifyFormula::refreshTrial()
{
    // The record is rebuilt from the boxes on every call, so the line always matches what is
    // typed.
    const QString text = FormulaTrialText(trialFormula(), m_trialInputs);
    LabelTrial->setText(text);
    LabelTrial->setToolTip(text);
}

bool TFormAddModifyFormula::ButtonOKClick()
{
    // Parameter labels come from the current placeholders, so an error names the coefficient as
    // the template shows it, such as "[167A1]".
    const struct
    {
        QLineEdit *box;
        QString label;
    } boxes[] = {
        {EditProvince, QStringLiteral("[省/直辖市]")},
        {EditCity, QStringLiteral("[市/地]")},
        {Edit_a1_1, QLatin1Char('[') + Edit_a1_1->placeholderText() + QLatin1Char(']')},
        {Edit_c_1, QLatin1Char('[') + Edit_c_1->placeholderText() + QLatin1Char(']')},
        {Edit_b_1, QLatin1Char('[') + Edit_b_1->placeholderText() + QLatin1Char(']')},
        {Edit_n_1, QLatin1Char('[') + Edit_n_1->placeholderText() + QLatin1Char(']')},
    };
    const std::array<QLineEdit *, 4> parameters{Edit_a1_1, Edit_c_1, Edit_b_1, Edit_n_1};
    // Boxes are checked in listed order, and the first problem stops the check and focuses that
    // box; the place boxes skip ParameterProblem.
    for (const auto &entry : boxes) {
        const QString value = entry.box->text().trimmed();
        // A value the custom file cannot hold is stopped here, before
        // anything is stored, like a blank one.
        QString problem = value.isEmpty() ? QStringLiteral("不能为空") : QString();
        // The blank check comes first, so valueProblem and ParameterProblem only see non-empty
        // text.
        if (problem.isEmpty() && valueProblem)
            problem = valueProblem(value);
        // A parameter the calculation could not read would be stored and
        // fail in the main window.
        if (problem.isEmpty() && std::find(parameters.begin(), parameters.end(), entry.box) != parameters.end())
            problem = ParameterProblem(value);
        if (!problem.isEmpty()) {
            showBoxError(entry.box, entry.label, problem);
            return false;
        }
    }
    // With no valid P or t there is nothing to try, and the formula goes straight to storing.
    if (m_trialInputs) {
        const TCalculationOutcome trial = CalculateFormula(trialFormula(), *m_trialInputs, [](const QString &) { return 0; });
        // Declining the question keeps the dialog open with everything typed.
        if (trial.error
            && !MessageBoxes::ask(this, QStringLiteral("公式在当前P、t下无法计算（%1），仍然保存吗？").arg(*trial.error)))
            return false;
    }
    if (storeFormula) {
        try {
            // A false from storeFormula, or an OmbrolexError it throws, keeps the dialog open; the
            // error is shown first.
            if (!storeFormula(formulaValues()))
                return false;
        } catch (const OmbrolexError &error) {
            MessageBoxes::showError(this, error.message());
            return false;
        }
    }
    // The dialog is accepted only after every check and the store have passed.
    accept();
    return true;
}

void TFormAddModifyFormula::showBoxError(QLineEdit *box, const QString &label, const QString &problem)
{
    box->setFocus();
    BalloonHint1->setText(QStringLiteral("出错：") + label + problem);
    // The hint's rectangle is the box's own, with both corners mapped to screen coordinates.
    BalloonHint1->showAt(QRect(box->mapToGlobal(box->rect().topLeft()), box->mapToGlobal(box->rect().bottomRight())));
}

void TFormAddModifyFormula::CheckBoxShareClick()
{
    // Visibility is set before applyHeight, because placeControls decides from it whether to
    // reserve the group's height.
    GroupBox_Share->setVisible(CheckBoxShare->isChecked());
    applyHeight();
}

void TFormAddModifyFormula::ButtonAddClick()
{
    QStringList chosen;
    if (openFiles) {
        // When openFiles is set it replaces the file dialog.
        chosen = openFiles();
    } else {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(QStringLiteral("暴雨强度公式相关文件(*.*) (*)"));
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles();
    }
    for (const QString &path : chosen) {
        // attachedFiles is read anew for each path, so a path already listed, or repeated in the
        // same choice, is added once; the match is case-sensitive.
        if (attachedFiles().contains(path, Qt::CaseSensitive))
            continue;
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), ListBoxAboutFiles);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
}

void TFormAddModifyFormula::ButtonDelClick()
{
    QListWidgetItem *item = ListBoxAboutFiles->currentItem();
    // An item must be current and also selected; a current item whose selection was cleared is not
    // deleted.
    if (!item || !item->isSelected())
        return;
    // Deleting the item also removes it from the list.
    if (MessageBoxes::ask(this, QStringLiteral("确认删除\"%1\"吗？").arg(item->text())))
        delete item;
}
