/*
 * Builds and runs the main window. The constructor records each control's designed 96-dpi
 * rectangle in m_placements; placeControls() scales and stretches these rectangles on every
 * resize. The constructor then centres the window and runs FormCreate(). Start-up is staged:
 * FormCreate() prepares the folders and the temporary catalogue and sets m_created. The first
 * showEvent() then schedules FirstIdle() once; FirstIdle() opens the catalogue, restores the last
 * data and sets m_started, and after that each activation refreshes the presenter. User actions
 * run through guarded(), and FormDestroy() runs once, from the destructor or, on Windows, from
 * aboutToQuit.
 */
#include "UnitStormCalc.h"

#include "BalloonHint.h"
#include "CentredTopItemDelegate.h"
#include "ElidingComboBox.h"
#include "FocusFrame.h"
#include "FormulaPanel.h"
#include "ItemHintFilter.h"
#include "MessageBoxes.h"
#include "NumericKeyFilter.h"
#include "OmbrolexApplication.h"
#include "OwnerDrawnRowDelegate.h"
#include "WindowFont.h"
#include "InputFields.h"
#include "OmbrolexError.h"
#include "PictureFolder.h"
#include "Version.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {

// Designed client sizes in pixels at 96 dpi; scaled() converts them to the screen's logical dpi.
constexpr int DesignedClientWidth = 459;
constexpr int DesignedClientHeight = 591;
constexpr int DesignedMargin = 4;
constexpr int DesignedGroupHeight = 270;
// One margin on each side: 459 − 2 × 4 = 451.
constexpr int DesignedGroupWidth = DesignedClientWidth - 2 * DesignedMargin;

} // namespace

// m_presenter is built on m_session, and the header declares m_session first, so the session
// exists before the presenter takes it.
TFormStormCalc::TFormStormCalc(const TAppPaths &paths, const QString &catalogueResource, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint)
    , m_paths(paths)
    , m_catalogueResource(catalogueResource)
    , m_session(paths.CustomFormulaPath, ReportTextWidth(MainWindowFont(scaled(12))))
    , m_presenter(m_session)
{
    // Connected before the controls are built and FormCreate() runs, so no later change the
    // presenter reports is missed.
    connect(&m_presenter, &TStormCalcPresenter::changed, this, &TFormStormCalc::showPresenter);
    setFont(MainWindowFont(scaled(12)));

    buildControls();
    buildMenu();
    setCentralWidget(new QWidget);
    // Both were created before the central widget existed and are moved into it here;
    // placeControls() positions them relative to it.
    GroupBoxMain->setParent(centralWidget());
    Memo_Result->setParent(centralWidget());
    // The fixed size makes adjustSize() fit the window, menu bar included, around exactly the
    // designed client area. At 144 dpi that area is 459 × 144 / 96 = 688 by 591 × 144 / 96 = 886
    // pixels.
    centralWidget()->setFixedSize(scaled(DesignedClientWidth), scaled(DesignedClientHeight));
    adjustSize();
    // Smaller than designed, inputs would leave the window; larger is free.
    centralWidget()->setMinimumSize(scaled(DesignedClientWidth), scaled(DesignedClientHeight));
    centralWidget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Centred with its frame, which the native window knows once created.
    winId();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        const QSize outer = frameGeometry().size();
        // For example, an available area 1920 wide at left 0 and a frame 470 wide give x = (1920 −
        // 470) / 2 = 725.
        move(desktop.left() + (desktop.width() - outer.width()) / 2,
             desktop.top() + (desktop.height() - outer.height()) / 2);
    }

    // Runs after the layout, so a failure it reports still leaves a complete, placed window.
    FormCreate();
#ifdef Q_OS_WIN
    // At log-off Windows ends the process as soon as Qt has said goodbye
    // (aboutToQuit), before any destructor: the shut-down runs there.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TFormStormCalc::FormDestroy);
#endif
}

TFormStormCalc::~TFormStormCalc()
{
    // Does nothing if aboutToQuit has already run it, because FormDestroy() checks m_destroyed.
    FormDestroy();
}

int TFormStormCalc::scaled(int pixels) const
{
    // Multiplies before dividing and truncates. At 120 dpi, 12 becomes 12 × 120 / 96 = 15; at 144
    // dpi, 459 becomes 688.
    return pixels * logicalDpiX() / 96;
}

void TFormStormCalc::buildControls()
{
    // In the window from the start, so that every control is measured in
    // the window's font, never first in the application's.
    GroupBoxMain = new QGroupBox(this);
    // Only records the designed rectangle; widgets get their real geometry in placeControls().
    // anchoredRight marks controls that widen with the window.
    auto place = [this](QWidget *widget, int left, int top, int width, int height, bool anchoredRight = false) {
        widget->setParent(GroupBoxMain);
        m_placements.push_back({widget, QRect(left, top, width, height), anchoredRight});
    };
    // A caption's designed size is its own size hint in the window's font, not a fixed number.
    auto label = [&](const QString &text, int left, int top) {
        auto *caption = new QLabel(text, GroupBoxMain);
        caption->adjustSize();
        place(caption, left, top, caption->sizeHint().width(), caption->sizeHint().height());
    };

    label(QStringLiteral("省/直辖市："), 8, 8);
    label(QStringLiteral("市/地："), 105, 8);
    label(QStringLiteral("暴雨强度："), 210, 30);

    ListBoxProvince = new QListWidget;
    ListBoxProvince->setObjectName(QStringLiteral("ListBoxProvince"));
    place(ListBoxProvince, 8, 26, 90, 235);
    ListBoxCity = new QListWidget;
    ListBoxCity->setObjectName(QStringLiteral("ListBoxCity"));
    place(ListBoxCity, 105, 26, 90, 209);
    for (QListWidget *list : {ListBoxProvince, ListBoxCity}) {
        list->setItemDelegate(new TOwnerDrawnRowDelegate(list));
        list->setUniformItemSizes(true);
        TItemHintFilter::install(list);
        // Mouse events reach the viewport, not the list itself, so eventFilter() hands them to
        // watchListMouse() from there.
        list->viewport()->installEventFilter(this);
        // Code selects rows with signals blocked, so this is the user: the
        // keyboard, or a mouse press whose click its release completes.
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
            // While the left button is still down in this list, the change is left to
            // watchListMouse(), which runs the handler on release. A row of −1 (nothing selected)
            // runs nothing.
            const bool pressing = m_listPressed == list && QGuiApplication::mouseButtons() & Qt::LeftButton;
            if (row >= 0 && !pressing)
                listClicked(list);
        });
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] { keepListSelection(list); });
    }

    buttonAdd = new QPushButton(QStringLiteral("添加"));
    place(buttonAdd, 105, 239, 43, 22);
    ButtonModify = new QPushButton(QStringLiteral("修改"));
    place(ButtonModify, 152, 239, 43, 22);

    ComboBoxFormulaInCity = new TElidingComboBox;
    ComboBoxFormulaInCity->setObjectName(QStringLiteral("ComboBoxFormulaInCity"));
    place(ComboBoxFormulaInCity, 266, 26, 172, 25, true);
    // activated fires only for the user's choice, and also when the item already shown is picked
    // again.
    connect(ComboBoxFormulaInCity, &QComboBox::activated, this, [this] { guarded([this] { ComboBoxFormulaInCityChange(); }); });

    PanelFormula = new TFormulaPanel;
    place(PanelFormula, 210, 56, 228, 42, true);

    Label_Notice = new QLabel(QStringLiteral("出处："));
    Label_Notice->setObjectName(QStringLiteral("Label_Notice"));
    Label_Notice->setFrameShape(QFrame::Panel);
    Label_Notice->setFrameShadow(QFrame::Plain);
    place(Label_Notice, 210, 104, 228, 20, true);

    const struct
    {
        QToolButton **button;
        const char16_t *caption;
        int top;
    } buttons[] = {
        {&SpeedButton1, u"重现期P(年)：", 132},   {&SpeedButton2, u"降雨历时t(分钟)：", 159},
        {&SpeedButton3, u"流量校正系数k：", 186}, {&SpeedButton4, u"汇水面积F(m2)：", 212},
        {&SpeedButton5, u"综合径流系数ψ：", 239},
    };
    // Tags run 1 to 5 in the array's order: SpeedButton1 gets 1, SpeedButton5 gets 5.
    int tag = 1;
    for (const auto &entry : buttons) {
        auto *button = new QToolButton;
        button->setText(QString::fromUtf16(entry.caption));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("tag", tag++);
        place(button, 210, entry.top, 116, 22);
        *entry.button = button;
    }

    // In the order of InputFields(), whose initial texts they start with.
    const struct
    {
        QLineEdit **edit;
        const char *name;
        const char16_t *prompt;
        int top;
    } edits[] = {
        {&EditRepeatYear, "EditRepeatYear", u"重现期P", 133},
        {&EditStormTime, "EditStormTime", u"输入暴雨历时t", 160},
        {&EditFlowK, "EditFlowK", u"流量矫正系数k", 186},
        {&EditFlowArea, "EditFlowArea", u"汇水面积F", 213},
        {&EditRunoffCoefficient, "EditRunoffCoefficient", u"综合径流系数ψ", 240},
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        const auto &entry = edits[i];
        // The initial text is set before textChanged is connected, so this connection does not
        // report it to the presenter.
        auto *edit = new QLineEdit(InputFields()[i].initialText);
        edit->setObjectName(QString::fromLatin1(entry.name));
        edit->setPlaceholderText(QString::fromUtf16(entry.prompt));
        edit->setAlignment(Qt::AlignCenter);
        // Numbers only: no input method composing Chinese text here.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        place(edit, 333, entry.top, 105, 25, true);
        edit->installEventFilter(new TNumericKeyFilter(edit));
        // Qt calls the filter installed last first, so the window's eventFilter() sees each event
        // before TNumericKeyFilter does.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this, edit, i](const QString &text) {
            // i is the box's position in InputFields(), which is also the index the presenter
            // expects.
            m_presenter.setInputText(int(i), text);
            // Editing the box the balloon names makes the balloon's message stale, so it is
            // hidden.
            if (m_balloonBox == edit)
                BalloonHint1->hide();
        });
        *entry.edit = edit;
    }

    ComboBoxRepeatYear = new QComboBox;
    ComboBoxRepeatYear->setObjectName(QStringLiteral("ComboBoxRepeatYear"));
    ComboBoxRepeatYear->setMaxVisibleItems(10);
    ComboBoxRepeatYear->setItemDelegate(new TCentredTopItemDelegate(ComboBoxRepeatYear));
    // Its designed rectangle supplies only its height; placeControls() lays it over
    // EditRepeatYear.
    place(ComboBoxRepeatYear, 333, 134, 145, 22, true);
    ComboBoxRepeatYear->hide();
    connect(ComboBoxRepeatYear, &QComboBox::activated, this, [this] { guarded([this] { ComboBoxRepeatYearChange(); }); });

    // Parented to the window, not the group box, and not in m_placements, so placeControls() never
    // moves it.
    BalloonHint1 = new TBalloonHint(this);
    BalloonHint1->hide();

    // Not passed to place(): placeControls() sets its geometry directly, under the group box.
    Memo_Result = new TReportMemo;
    Memo_Result->setObjectName(QStringLiteral("Memo_Result"));
    // Read-only text still takes the focus for selecting and copying.
    Memo_Result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo_Result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Where the keyboard is shows on the lists and the report too.
    for (QFrame *frame : std::initializer_list<QFrame *>{ListBoxProvince, ListBoxCity, Memo_Result})
        TFocusFrame::install(frame);
}

void TFormStormCalc::buildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    menu_ShowAreaDefine = file->addAction(QStringLiteral("显示适用范围图示"));
    menu_ShowAreaDefine->setCheckable(true);
    menu_ShowAreaDefine->setChecked(true);
    Menu_Exit = file->addAction(QStringLiteral("退出"));
    connect(Menu_Exit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    BMP2 = edit->addAction(QStringLiteral("保存公式图片(BMP格式)"));
    mniJPG2 = edit->addAction(QStringLiteral("保存公式图片(JPG格式)"));
    mniPNG2 = edit->addAction(QStringLiteral("保存公式图片(PNG格式)"));
    // All six save entries share BMP1Click(); only the PictureType differs.
    const auto connectPicture = [this](QAction *action, PictureType type) {
        connect(action, &QAction::triggered, this, [this, type] { guarded([this, type] { BMP1Click(type); }); });
    };
    connectPicture(BMP2, PictureType::Bmp);
    connectPicture(mniJPG2, PictureType::Jpg);
    connectPicture(mniPNG2, PictureType::Png);
    Menu_CopyReport = edit->addAction(QStringLiteral("复制计算过程"));
    // Ctrl+Shift+C leaves plain Ctrl+C to the focused box's own copy.
    Menu_CopyReport->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(Menu_CopyReport, &QAction::triggered, this, [this] { guarded([this] { CopyReportClick(); }); });
    Menu_DesignStorm = edit->addAction(QStringLiteral("设计暴雨..."));
    connect(Menu_DesignStorm, &QAction::triggered, this, [this] { guarded([this] { DesignStormClick(); }); });
    Menu_SewerDesign = edit->addAction(QStringLiteral("雨水管渠设计..."));
    connect(Menu_SewerDesign, &QAction::triggered, this, [this] { guarded([this] { SewerDesignClick(); }); });
    edit->addSeparator();
    Menu_AddNew = edit->addAction(QStringLiteral("添加新公式"));
    menu_modify = edit->addAction(QStringLiteral("修改公式"));
    menu_Del = edit->addAction(QStringLiteral("删除公式"));

    // One pop-up menu is shared by the five formula labels below.
    PopupMenu1 = new QMenu(this);
    BMP1 = PopupMenu1->addAction(QStringLiteral("保存公式图片(BMP格式)"));
    JPG1 = PopupMenu1->addAction(QStringLiteral("保存公式图片(JPG格式)"));
    PNG1 = PopupMenu1->addAction(QStringLiteral("保存公式图片(PNG格式)"));
    connectPicture(BMP1, PictureType::Bmp);
    connectPicture(JPG1, PictureType::Jpg);
    connectPicture(PNG1, PictureType::Png);
    PopupCopyReport = PopupMenu1->addAction(QStringLiteral("复制计算过程"));
    connect(PopupCopyReport, &QAction::triggered, this, [this] { guarded([this] { CopyReportClick(); }); });
    PopupDesignStorm = PopupMenu1->addAction(QStringLiteral("设计暴雨..."));
    connect(PopupDesignStorm, &QAction::triggered, this, [this] { guarded([this] { DesignStormClick(); }); });
    PopupSewerDesign = PopupMenu1->addAction(QStringLiteral("雨水管渠设计..."));
    connect(PopupSewerDesign, &QAction::triggered, this, [this] { guarded([this] { SewerDesignClick(); }); });
    PopupMenu1->addSeparator();
    PopupModifyFormula = PopupMenu1->addAction(QStringLiteral("修改公式"));
    Menu_DelCurrentFormula = PopupMenu1->addAction(QStringLiteral("删除公式"));
    for (QLabel *label : {PanelFormula->LabelFormulaLeft, PanelFormula->LabelFormulaTop, PanelFormula->LabelFormulaBottom1,
                          PanelFormula->LabelFormulaBottom2, PanelFormula->LabelFormulaRight}) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        // pos is in the label's coordinates, and popup() takes global ones.
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint &pos) { PopupMenu1->popup(label->mapToGlobal(pos)); });
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    Menu_help1 = help->addAction(QStringLiteral("帮助"));
    Menu_CheckUpdate = help->addAction(QStringLiteral("检查更新..."));
    Menu_AddQQ = help->addAction(QStringLiteral("加QQ讨论群"));
    Menu_About = help->addAction(QStringLiteral("关于"));

    // The button and the menu entries share these lambdas, so each way of adding or modifying runs
    // the same guarded handler.
    const auto add = [this] { guarded([this] { buttonAddClick(FormulaEdit::Add); }); };
    const auto modify = [this] { guarded([this] { buttonAddClick(FormulaEdit::Modify); }); };
    connect(buttonAdd, &QPushButton::clicked, this, add);
    connect(Menu_AddNew, &QAction::triggered, this, add);
    connect(ButtonModify, &QPushButton::clicked, this, modify);
    connect(menu_modify, &QAction::triggered, this, modify);
    connect(PopupModifyFormula, &QAction::triggered, this, modify);
    for (QAction *action : {menu_Del, Menu_DelCurrentFormula})
        connect(action, &QAction::triggered, this, [this] { guarded([this] { Menu_DelCurrentFormulaClick(); }); });

    // Nothing to modify or delete until a formula is shown.
    for (QAction *action : {menu_modify, PopupModifyFormula, menu_Del, Menu_DelCurrentFormula})
        action->setEnabled(false);
    // Only Modify starts disabled; Add is usable at once.
    ButtonModify->setEnabled(false);
    connectAuxiliary();
}

void TFormStormCalc::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Runs on every resize, including the first sizing by adjustSize() in the constructor.
    placeControls();
}

// Designed positions at 96 pixels per inch, scaled; anchored controls keep
// their designed distance to the group box's right edge.
void TFormStormCalc::placeControls()
{
    QWidget *client = centralWidget();
    // Resize events can arrive before setCentralWidget(); there is nothing to place then.
    if (!client)
        return;
    const int margin = scaled(DesignedMargin);
    const int groupWidth = client->width() - 2 * margin;
    GroupBoxMain->setGeometry(margin, margin, groupWidth, scaled(DesignedGroupHeight));
    // bottom() is top + height − 1, hence the + 1. At 96 dpi the group spans 4 to 273, so memoTop
    // = 274 + 4 = 278 and the memo's height is 591 − 278 − 4 = 309.
    const int memoTop = GroupBoxMain->geometry().bottom() + 1 + margin;
    Memo_Result->setGeometry(margin, memoTop, groupWidth, qMax(0, client->height() - memoTop - margin));

    // How much wider the group is than designed. Widening the window by 100 pixels at 96 dpi gives
    // extra = 100, and each anchored control grows by 100, keeping its right edge's distance to
    // the group's edge.
    const int extra = groupWidth - scaled(DesignedGroupWidth);
    int repeatYearHeight = 0;
    for (const Placement &placement : m_placements) {
        QRect r(scaled(placement.designed.left()), scaled(placement.designed.top()), scaled(placement.designed.width()),
                scaled(placement.designed.height()));
        if (placement.anchoredRight)
            r.setWidth(qMax(0, r.width() + extra));
        if (placement.widget == ComboBoxRepeatYear) {
            repeatYearHeight = r.height(); // lies over EditRepeatYear when shown
            continue;
        }
        placement.widget->setGeometry(r);
    }
    // Must follow the loop, which has just given EditRepeatYear its geometry. The combo takes the
    // edit's left, top and width, with its own scaled height.
    ComboBoxRepeatYear->setGeometry(EditRepeatYear->geometry().left(), EditRepeatYear->geometry().top(),
                                    EditRepeatYear->width(), repeatYearHeight);
}

bool TFormStormCalc::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
        // Only a true result stops the event; otherwise the lists and the base class still get
        // their turn.
        if (watchInputKeys(edit, event))
            return true;
    }
    for (QListWidget *list : {ListBoxProvince, ListBoxCity}) {
        // A list's own events are not filtered; only its viewport's are.
        if (watched == list->viewport() && watchListMouse(list, event))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// A click runs the list's handler also on the row already selected; a press
// dragged to another row and released away from the items still loads it.
bool TFormStormCalc::watchListMouse(QListWidget *list, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A press below the last row would clear the highlight while the
    // selection stays: as a Windows list box, it does nothing.
    if (type != QEvent::MouseButtonRelease && !list->itemAt(mouse->position().toPoint()))
        return true;
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (type != QEvent::MouseButtonRelease) {
        // Recorded before Qt's own press handling moves the current row, so the row at release can
        // be compared with the row before the press.
        m_listPressed = list;
        m_rowAtPress = list->currentRow();
        return false;
    }
    // A release whose press went elsewhere, for example to another list or a message box, does
    // nothing.
    if (m_listPressed != list)
        return false;
    m_listPressed = nullptr;
    const bool onItem = list->itemAt(mouse->position().toPoint()) != nullptr;
    // A release on an item runs the handler even if the row did not change. A release off the
    // items runs it only if the row moved: for example, press on row 2, drag to row 5 and release
    // below the last row, and 5 ≠ 2 loads row 5.
    if (list->currentRow() >= 0 && (onItem || list->currentRow() != m_rowAtPress))
        listClicked(list);
    return false;
}

void TFormStormCalc::listClicked(QListWidget *list)
{
    guarded([this, list] { list == ListBoxProvince ? ListBoxProvinceClick() : ListBoxCityClick(); });
}

void TFormStormCalc::FormCreate()
{
    try {
        // On any failure m_created stays false, so showEvent() never schedules FirstIdle().
        if (!m_paths.createOptionsFolder())
            throw OmbrolexError(QStringLiteral("无法创建文件夹：%1").arg(m_paths.OptionsIniPath));
        PictureFolder::seed(m_paths);
        m_session.extractCatalogue(m_catalogueResource);
        m_created = true;
    } catch (const OmbrolexError &error) {
        // Without the idle handler the catalogue is never opened; the
        // window still opens.
        QTimer::singleShot(0, this, [this, message = error.message()] {
            MessageBoxes::showErrorWithCaption(this, QApplication::applicationName(), message);
        });
    }
}

void TFormStormCalc::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Another window may have changed the user's formulas meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_started)
        guarded([this] { m_presenter.refreshIfChanged(); });
}

void TFormStormCalc::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_idleScheduled makes FirstIdle() run at most once, however often the window is shown again.
    if (m_created && !m_idleScheduled) {
        m_idleScheduled = true;
        QTimer::singleShot(0, this, &TFormStormCalc::FirstIdle);
    }
}

void TFormStormCalc::FirstIdle()
{
    try {
        // When the catalogue cannot be used, the last data is not loaded.
        if (OpenFormulaDatabase())
            LoadLastData();
    } catch (const OmbrolexError &error) {
        // Even on failure, the baseline is taken and m_started is set, so SaveLastData() and the
        // activation refresh still work; the caption is then left unset.
        m_lastDataBaseline = lastDataOnScreen();
        MessageBoxes::showError(this, error.message());
        m_started = true;
        return;
    }
    m_lastDataBaseline = lastDataOnScreen();
    // Without its custom file the catalogue still works; the caption keeps
    // saying why the user's formulas are missing, the box says where to mend.
    const QString customFileError = m_session.customLines().loadError();
    QString caption = QStringLiteral("霁川衡流(Ver%1)").arg(Ombrolex::Version);
    if (!customFileError.isEmpty())
        caption += QStringLiteral(" [自定义公式文件有误，未载入]");
    setWindowTitle(caption);
    m_started = true;
    // Shown only after m_started and the caption are set, so the window is complete behind the
    // box.
    if (!customFileError.isEmpty())
        MessageBoxes::showError(this, customFileError);
}

void TFormStormCalc::showUncaughtError(const QString &message)
{
    OmbrolexApplication::showUncaughtError(message);
}

void TFormStormCalc::selectRow(QListWidget *list, int row)
{
    // With signals blocked, currentRowChanged never reaches listClicked(), so a row selected by
    // code runs no handler.
    const QSignalBlocker blocker(list);
    list->setCurrentRow(row);
}

void TFormStormCalc::FormDestroy()
{
    // m_destroyed makes every later call, such as the destructor's after aboutToQuit, return at
    // once.
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_session.closeCatalogue();
    try {
        SaveLastData();
    } catch (const OmbrolexError &error) {
        // A failed save is reported but does not stop the temporary catalogue from being removed
        // below.
        showUncaughtError(error.message());
    }
    // Deleted whether or not the settings could be saved.
    if (!m_session.removeTemporaryCatalogue())
        showUncaughtError(QStringLiteral("无法删除临时文件：%1").arg(m_session.temporaryCataloguePath()));
}
