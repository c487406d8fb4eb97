/*
 * The window in which a storm-sewer network is typed, pasted or opened from a file, designed anew
 * on each change, and exported as tables, a profile picture or a SWMM file. The constructor builds
 * the network table, the parameter inputs, the result table and the profile chart, restores the
 * remembered file and parameter texts, then designs once. designNetwork reads the rows, keeps the
 * design in m_design and the 1-based numbers of rows left out in m_leftOut, and refreshes the
 * result table, status line and profile chooser. Every export goes through completeDesign. m_file
 * holds the file as last read or written, and hasUnsavedEdits and closeEvent compare the rows
 * against it.
 */
#include "SewerDesignWindow.h"

#include "ButtonRow.h"

#include "ChartPicture.h"
#include "ChicagoHyetograph.h"
#include "DesignStormExport.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"
#include "SewerDesignTable.h"
#include "SewerDesignWorkbook.h"
#include "SewerNetworkModel.h"
#include "SewerNetworkTable.h"
#include "SewerParameterInputs.h"
#include "SewerProfile.h"
#include "SewerProfileView.h"
#include "SewerResultModel.h"
#include "SewerSwmmExport.h"
#include "SewerWindowSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Rows to type into before a file is opened.
constexpr int BlankRows = 5;
// The storm of the SWMM file: as the tool's defaults.
constexpr double StormDuration = 120;
constexpr double StormStep = 5;

// True when every cell is empty after trimming, and also for a row with no cells, so the blank
// starter rows count as blank.
bool IsBlank(const QStringList &cells)
{
    for (const QString &cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Row height is one text line plus 8 pixels, so cells do not crowd the text.
QTableView *NewTable(QWidget *owner, const QString &objectName)
{
    auto *table = new QTableView(owner);
    table->setObjectName(objectName);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return table;
}

} // namespace

// designNetwork reads TableResult, LabelStatus and ComboBoxProfileHead, so every widget is built
// before the first call at the end.
TFormSewerDesign::TFormSewerDesign(TIntensityAt intensityAt, TDesignStormCaption caption, QString optionsIniPath,
                                   QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_intensityAt(std::move(intensityAt))
    , m_caption(std::move(caption))
    , m_optionsIniPath(std::move(optionsIniPath))
    , m_network(new TSewerNetworkModel(this))
    , m_result(new TSewerResultModel(this))
{
    setWindowTitle(QStringLiteral("雨水管渠设计 - ") + m_caption.city);

    LabelCaption = new QLabel(QStringLiteral("<b>%1</b>　%2").arg(m_caption.city.toHtmlEscaped(), m_caption.formula.toHtmlEscaped()), this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelCaption->setWordWrap(true);
    LabelCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Parameters = new TSewerParameterInputs(this);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(buildNetworkPane());
    TabWidgetResult = new QTabWidget(splitter);
    TabWidgetResult->setObjectName(QStringLiteral("TabWidgetResult"));
    TabWidgetResult->addTab(buildResultTab(), QStringLiteral("水力计算表"));
    TabWidgetResult->addTab(buildProfileTab(), QStringLiteral("纵断面图"));
    splitter->addWidget(TabWidgetResult);
    // Ten rows of the network above the table of results.
    splitter->setSizes({360, 440});

    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelCaption);
    layout->addWidget(Parameters);
    layout->addWidget(splitter, 1);
    layout->addWidget(LabelStatus);
    resize(1240, 860);

    // Settings' texts and the blank rows are set before the two connections below, so filling them
    // in starts no design run; the single designNetwork call at the end computes once with
    // everything in place.
    const TSewerWindowSettings settings = TSewerWindowSettings::read(m_optionsIniPath);
    Parameters->setTexts(settings.parameterTexts);
    m_network->setRows(TTextRows(BlankRows, QStringList()));
    connect(m_network, &TSewerNetworkModel::edited, this, &TFormSewerDesign::designNetwork);
    connect(Parameters, &TSewerParameterInputs::changed, this, &TFormSewerDesign::designNetwork);
    if (!settings.networkFile.isEmpty() && QFileInfo::exists(settings.networkFile)) {
        // The last file comes back as it was; one that no longer reads is no
        // reason for an error box before the window is even seen.
        try {
            openNetworkFile(settings.networkFile);
        } catch (const OmbrolexError &) {
            // openNetworkFile assigns m_file and m_networkFile only after a successful parse, so a
            // file that fails leaves the window as if none had been remembered.
            m_network->setRows(TTextRows(BlankRows, QStringList()));
        }
    }
    designNetwork();
}

QWidget *TFormSewerDesign::buildNetworkPane()
{
    auto *pane = new QWidget(this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("<b>管网</b>（每行一个管段；可从Excel/WPS复制单元格后粘贴）"), pane));
    buttons->addStretch();
    AddButton(pane, buttons, QStringLiteral("ButtonOpen"), QStringLiteral("打开…"), [this] { ButtonOpenClick(); });
    AddButton(pane, buttons, QStringLiteral("ButtonSave"), QStringLiteral("保存"), [this] { ButtonSaveClick(); });
    AddButton(pane, buttons, QStringLiteral("ButtonSaveAs"), QStringLiteral("另存为…"), [this] { ButtonSaveAsClick(); });
    buttons->addSpacing(16);
    AddButton(pane, buttons, QStringLiteral("ButtonAddRow"), QStringLiteral("添加行"), [this] { ButtonAddRowClick(); });
    AddButton(pane, buttons, QStringLiteral("ButtonInsertRow"), QStringLiteral("插入行"), [this] { ButtonInsertRowClick(); });
    AddButton(pane, buttons, QStringLiteral("ButtonDeleteRow"), QStringLiteral("删除行"), [this] { ButtonDeleteRowClick(); });
    AddButton(pane, buttons, QStringLiteral("ButtonPaste"), QStringLiteral("粘贴"), [this] { pasteClipboard(); });

    TableNetwork = NewTable(pane, QStringLiteral("TableNetwork"));
    TableNetwork->setModel(m_network);
    // Typing into a cell starts editing it, as in a spreadsheet.
    TableNetwork->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    // The undo stack makes these actions itself and keeps their enabled state in step with what
    // can be undone or redone.
    QAction *undo = m_network->undoStack()->createUndoAction(TableNetwork, QStringLiteral("撤销"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_network->undoStack()->createRedoAction(TableNetwork, QStringLiteral("重做"));
    // Ctrl+Y as in Excel and WPS, and the platform's own redo keys.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    // Redo keys the platform also binds to Ctrl+Y are not added twice.
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(key))
            redoKeys.append(key);
    }
    redo->setShortcuts(redoKeys);
    // WidgetWithChildrenShortcut keeps the keys working while a cell editor, a child of the table,
    // has focus.
    for (QAction *action : {undo, redo})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    TableNetwork->addActions({undo, redo});
    TableNetwork->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto *paste = new QAction(QStringLiteral("粘贴"), TableNetwork);
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QAction::triggered, this, [this] { pasteClipboard(); });
    auto *clear = new QAction(QStringLiteral("清除"), TableNetwork);
    clear->setShortcut(QKeySequence::Delete);
    // WidgetShortcut instead, so Delete inside a cell editor deletes a character rather than
    // clearing the selected cells.
    clear->setShortcutContext(Qt::WidgetShortcut);
    connect(clear, &QAction::triggered, this, [this] {
        // Whatever commands setData pushes during the loop become one undo step, so a single
        // Ctrl+Z restores every cleared cell.
        m_network->undoStack()->beginMacro(QStringLiteral("清除"));
        for (const QModelIndex &index : TableNetwork->selectionModel()->selectedIndexes())
            m_network->setData(index, QString());
        m_network->undoStack()->endMacro();
    });
    TableNetwork->addActions({paste, clear});

    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(TableNetwork, 1);
    return pane;
}

QWidget *TFormSewerDesign::buildResultTab()
{
    auto *tab = new QWidget(this);
    TableResult = NewTable(tab, QStringLiteral("TableResult"));
    TableResult->setModel(m_result);
    TableResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableResult->horizontalHeader()->setStretchLastSection(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("黄色：有警告（见备注）；红色：本行或上游有误，未计算"), tab));
    buttons->addStretch();
    AddButton(tab, buttons, QStringLiteral("ButtonCopy"), QStringLiteral("复制"), [this] { ButtonCopyClick(); });
    AddButton(tab, buttons, QStringLiteral("ButtonExportCsv"), QStringLiteral("导出CSV…"), [this] { ButtonExportCsvClick(); });
    AddButton(tab, buttons, QStringLiteral("ButtonExportExcel"), QStringLiteral("导出Excel…"), [this] { ButtonExportExcelClick(); });
    AddButton(tab, buttons, QStringLiteral("ButtonSaveSwmm"), QStringLiteral("保存SWMM文件…"), [this] { ButtonSaveSwmmClick(); });
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(TableResult, 1);
    layout->addLayout(buttons);
    return tab;
}

QWidget *TFormSewerDesign::buildProfileTab()
{
    auto *tab = new QWidget(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("起点检查井（至出水口）："), tab));
    ComboBoxProfileHead = new QComboBox(tab);
    ComboBoxProfileHead->setObjectName(QStringLiteral("ComboBoxProfileHead"));
    ComboBoxProfileHead->setMinimumContentsLength(14);
    row->addWidget(ComboBoxProfileHead);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("滚轮缩放，拖动平移，双击看全程"), tab));
    row->addStretch();
    AddButton(tab, row, QStringLiteral("ButtonExportPng"), QStringLiteral("保存PNG…"), [this] { ButtonExportPngClick(); });
    AddButton(tab, row, QStringLiteral("ButtonExportSvg"), QStringLiteral("保存SVG…"), [this] { ButtonExportSvgClick(); });
    // designNetwork blocks this signal while it refills the list and calls drawProfile itself once
    // afterwards.
    connect(ComboBoxProfileHead, &QComboBox::currentIndexChanged, this, [this] { drawProfile(); });
    ChartProfile = new TSewerProfileView(tab);
    ChartProfile->setObjectName(QStringLiteral("ChartProfile"));
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(row);
    layout->addWidget(ChartProfile, 1);
    return tab;
}

void TFormSewerDesign::designNetwork()
{
    const TTextRows &rows = m_network->rows();
    const TSewerTableReading reading = ReadSewerNetworkTable(rows);
    m_network->setProblems(reading);
    // Reset before the attempt, so a failed design or an unreadable network leaves no stale result
    // behind.
    m_design.reset();
    QString error;
    try {
        // Reading the parameters may throw; its message goes to the status line like a design
        // failure.
        const TSewerDesignParameters parameters = Parameters->parameters();
        if (reading.network)
            m_design = DesignSewerNetwork(*reading.network, m_intensityAt, parameters);
    } catch (const OmbrolexError &failure) {
        error = failure.message();
    }
    m_result->showDesign(rows, reading, m_design);
    // Headers such as 管内流行时间累计(min) are wider than their numbers.
    TableResult->clearSpans();
    TableResult->resizeColumnsToContents();
    // The reasons of rows left out span the row and set no width.
    TableResult->setColumnWidth(TSewerResultModel::ReasonColumn,
                                TableResult->horizontalHeader()->sectionSizeHint(TSewerResultModel::ReasonColumn));
    for (int r = 0; r < m_result->rowCount(); ++r) {
        if (m_result->rowKind(r) == TSewerResultModel::RowKind::LeftOut)
            TableResult->setSpan(r, TSewerResultModel::ReasonColumn, 1, m_result->columnCount() - TSewerResultModel::ReasonColumn);
    }

    // 1-based numbers of rows carrying a remark; remarks on rows 2 and 6 (0-based) give 3 and 7,
    // shown as "3、7".
    m_leftOut.clear();
    for (int r = 0; r < int(rows.size()); ++r) {
        if (!reading.rowRemarks.value(r).isEmpty())
            m_leftOut.append(QString::number(r + 1));
    }
    int warned = 0;
    for (int r = 0; r < m_result->rowCount(); ++r)
        warned += m_result->rowKind(r) == TSewerResultModel::RowKind::Warned ? 1 : 0;

    QString status;
    // An error outranks everything else; without a design the text tells apart an empty table from
    // one whose every row was left out.
    if (!error.isEmpty()) {
        status = QStringLiteral("<span style='color:#c00000'>出错：%1</span>").arg(error.toHtmlEscaped());
    } else if (!m_design) {
        status = m_leftOut.isEmpty() ? QStringLiteral("请在上表中输入管段，或打开管网文件。")
                                     : QStringLiteral("<span style='color:#c00000'>没有可以计算的管段：请改正标红的格子"
                                                      "（鼠标停在格子上可看原因）。</span>");
    } else {
        status = QStringLiteral("已计算%1个管段").arg(m_design->segments.size());
        if (warned > 0)
            status += QStringLiteral("，其中%1个有警告（黄色，见备注）").arg(warned);
        if (!m_leftOut.isEmpty())
            status += QStringLiteral("；<span style='color:#c00000'>第%1行有误或在有误管段的下游，未计算"
                                     "（标红的格子上可看原因）</span>")
                          .arg(m_leftOut.join(QStringLiteral("、")));
        status += QStringLiteral("。");
        // With 7 segments beyond the series the first five are named, followed by "等7个管段"; with 3,
        // all three are named after "管段".
        if (const QStringList beyond = m_design->segmentsExceedingSeries(); !beyond.isEmpty()) {
            // A long list would push the table away; the rows say it each.
            const QString named = beyond.size() > 5 ? QStringLiteral("%1等%2个管段")
                                                          .arg(beyond.mid(0, 5).join(QStringLiteral("、")))
                                                          .arg(beyond.size())
                                                    : QStringLiteral("管段") + beyond.join(QStringLiteral("、"));
            status += QStringLiteral("<br><span style='color:#c00000'>%1超出管径系列：需双管、箱涵或调整管网；"
                                     "这些管段及其下游未定标高，纵断面图只画到其上游，不能保存SWMM文件。</span>")
                          .arg(named.toHtmlEscaped());
        }
        for (const QString &warning : std::as_const(m_design->warnings))
            status += QStringLiteral("<br><span style='color:#9c5700'>注意：%1。</span>").arg(warning.toHtmlEscaped());
    }
    LabelStatus->setText(status);

    // The head shown before is kept across recalculation by its item data; the blocker stops each
    // clear and addItem from redrawing.
    const QString shown = ComboBoxProfileHead->currentData().toString();
    const QSignalBlocker blocker(ComboBoxProfileHead);
    ComboBoxProfileHead->clear();
    if (m_design) {
        const QString longest = LongestFlowPathHead(m_design->network);
        for (const QString &head : SewerProfileHeads(m_design->network)) {
            // The outfall shown is the downstream node of the last segment on the head's flow
            // path.
            const QString outfall = m_design->network.segments()[size_t(SewerFlowPath(m_design->network, head).back())].to;
            ComboBoxProfileHead->addItem(head == longest ? QStringLiteral("%1→%2（最长流程）").arg(head, outfall)
                                                         : QStringLiteral("%1→%2").arg(head, outfall),
                                         head);
        }
        const int keep = ComboBoxProfileHead->findData(shown);
        // A head that has gone away falls back to the longest flow path's head.
        ComboBoxProfileHead->setCurrentIndex(keep >= 0 ? keep : ComboBoxProfileHead->findData(longest));
    }
    drawProfile();
}

void TFormSewerDesign::drawProfile()
{
    // Without a design or a chosen head the chart is emptied rather than left showing an old
    // profile.
    if (!m_design || ComboBoxProfileHead->currentIndex() < 0) {
        ChartProfile->clearProfile();
        return;
    }
    ChartProfile->showProfile(*m_design, ComboBoxProfileHead->currentData().toString(), m_caption);
}

void TFormSewerDesign::ButtonOpenClick()
{
    // A failing open throws out of the lambda before rememberSettings, so only a file that opened
    // is remembered.
    m_files.guarded(this, [this] {
        const QString path = m_files.askOpen(this, m_networkFile, QStringLiteral("管网文件 (*.csv);;所有文件 (*)"));
        if (path.isEmpty())
            return;
        openNetworkFile(path);
        rememberSettings();
    });
}

// Reads the bytes, then parses them; a parse error is raised again with the path in front, and the
// path, title and rows change only after a successful parse.
void TFormSewerDesign::openNetworkFile(const QString &path)
{
    const QByteArray bytes = TSewerWindowFiles::read(path);
    try {
        m_file = ReadSewerFile(bytes);
    } catch (const OmbrolexError &error) {
        throw OmbrolexError(QStringLiteral("管网文件“%1”有误：%2").arg(path, error.message()));
    }
    m_networkFile = path;
    setWindowTitle(QStringLiteral("雨水管渠设计 - %1 - %2").arg(m_caption.city, QFileInfo(path).fileName()));
    m_network->setRows(m_file->rows);
}

// With a file, the rows are compared with what the file holds; without one, any non-blank row
// counts as unsaved.
bool TFormSewerDesign::hasUnsavedEdits() const
{
    if (m_file)
        return !SewerFileHolds(*m_file, m_network->rows());
    for (const QStringList &row : m_network->rows()) {
        if (!IsBlank(row))
            return true;
    }
    return false;
}

void TFormSewerDesign::ButtonSaveClick()
{
    // A table never saved has no path yet, so Save becomes Save As.
    if (m_networkFile.isEmpty()) {
        ButtonSaveAsClick();
        return;
    }
    m_files.guarded(this, [this] { saveNetworkTo(m_networkFile); });
}

void TFormSewerDesign::ButtonSaveAsClick()
{
    m_files.guarded(this, [this] {
        const QString path = m_files.askSave(this, suggestedName(QStringLiteral(".csv")), QStringLiteral("管网文件 (*.csv)"));
        // Path, title and settings are updated only when saveNetworkTo returns true, which as
        // written is whenever it returns at all.
        if (path.isEmpty() || !saveNetworkTo(path))
            return;
        m_networkFile = path;
        setWindowTitle(QStringLiteral("雨水管渠设计 - %1 - %2").arg(m_caption.city, QFileInfo(path).fileName()));
        rememberSettings();
    });
}

bool TFormSewerDesign::saveNetworkTo(const QString &path)
{
    QByteArray bytes;
    if (m_file) {
        // With a file, its bytes are built from that file together with the current rows.
        bytes = SewerFileBytes(*m_file, m_network->rows());
    } else {
        // Blank rows hold nothing; a file keeps the rows with something in them.
        TTextRows rows;
        for (const QStringList &row : m_network->rows()) {
            if (!IsBlank(row))
                rows.append(row);
        }
        bytes = SewerNetworkFileBytes(rows, TSewerFileForm{});
    }
    TSewerWindowFiles::write(path, bytes);
    // What was written is what the next save compares with.
    m_file = ReadSewerFile(bytes);
    return true;
}

void TFormSewerDesign::ButtonAddRowClick()
{
    // Appends one row and puts the cursor in its first cell, scrolled into view and focused for
    // typing.
    m_network->insertRows(m_network->rowCount(), 1);
    const QModelIndex first = m_network->index(m_network->rowCount() - 1, 0);
    TableNetwork->setCurrentIndex(first);
    TableNetwork->scrollTo(first);
    TableNetwork->setFocus(Qt::OtherFocusReason);
}

void TFormSewerDesign::ButtonInsertRowClick()
{
    // With no current cell row() is -1, so the new row goes to the top.
    const int row = std::max(0, TableNetwork->currentIndex().row());
    m_network->insertRows(row, 1);
    TableNetwork->setCurrentIndex(m_network->index(row, 0));
    TableNetwork->setFocus(Qt::OtherFocusReason);
}

void TFormSewerDesign::ButtonDeleteRowClick()
{
    QList<int> rows;
    // Several selected cells in one row give that row once.
    for (const QModelIndex &index : TableNetwork->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    if (rows.isEmpty() && TableNetwork->currentIndex().isValid())
        rows.append(TableNetwork->currentIndex().row());
    if (rows.isEmpty())
        return;
    // Removed from the bottom up so each removal leaves the indices still to remove unchanged:
    // 0-based rows 5 and 2 go in that order.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    QStringList shown;
    // Reverse order lists the rows ascending and 1-based for the question, e.g. "3、6".
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        shown.append(QString::number(*row + 1));
    if (!m_files.confirm(this, QStringLiteral("删除第%1行？（可按Ctrl+Z撤销）").arg(shown.join(QStringLiteral("、")))))
        return;
    // The macro makes the whole deletion one undo step, as the question promises.
    m_network->undoStack()->beginMacro(QStringLiteral("删除行"));
    for (const int row : std::as_const(rows))
        m_network->removeRows(row, 1);
    m_network->undoStack()->endMacro();
    TableNetwork->setFocus(Qt::OtherFocusReason);
}

void TFormSewerDesign::pasteClipboard()
{
    const QModelIndex at = TableNetwork->currentIndex();
    // Pastes at the current cell, or at the top-left when there is none.
    m_network->paste(std::max(0, at.row()), std::max(0, at.column()), QApplication::clipboard()->text());
}

const TSewerDesign &TFormSewerDesign::completeDesign() const
{
    // Rows left out are checked first, so a design computed from only part of the table is never
    // exported.
    if (!m_leftOut.isEmpty())
        throw OmbrolexError(QStringLiteral("管网表第%1行有误或在有误管段的下游，没有计算：请先改正标红的格子再导出。")
                                .arg(m_leftOut.join(QStringLiteral("、"))));
    if (!m_design)
        throw OmbrolexError(QStringLiteral("还没有计算结果：请先输入管网并改正输入中的错误。"));
    return *m_design;
}

QString TFormSewerDesign::suggestedName(const QString &suffix) const
{
    // Without a network file the name has no folder, only the suffix after 雨水管渠.
    if (m_networkFile.isEmpty())
        return QStringLiteral("雨水管渠") + suffix;
    const QFileInfo file(m_networkFile);
    // Next to the network file, with only its last suffix removed: plan.v2.csv gives
    // plan.v2_水力计算表.csv in the same folder.
    return file.dir().filePath(file.completeBaseName() + suffix);
}

void TFormSewerDesign::ButtonCopyClick()
{
    m_files.guarded(this, [this] {
        // The captioned design rows go to the clipboard as tab-separated text, ready to paste into
        // a spreadsheet.
        QApplication::clipboard()->setText(TabSeparatedText(CaptionedSewerDesignRows(completeDesign(), m_caption)));
    });
}

void TFormSewerDesign::ButtonExportCsvClick()
{
    m_files.guarded(this, [this] {
        // Checked before the dialog, so nothing is asked when there is nothing complete to export.
        const TSewerDesign &design = completeDesign();
        const QString path = m_files.askSave(this, suggestedName(QStringLiteral("_水力计算表.csv")), QStringLiteral("CSV 文件 (*.csv)"));
        if (!path.isEmpty())
            TSewerWindowFiles::write(path, CsvFileBytes(CaptionedSewerDesignRows(design, m_caption)));
    });
}

void TFormSewerDesign::ButtonExportExcelClick()
{
    m_files.guarded(this, [this] {
        const TSewerDesign &design = completeDesign();
        const QString path = m_files.askSave(this, suggestedName(QStringLiteral("_水力计算表.xlsx")), QStringLiteral("Excel 工作簿 (*.xlsx)"));
        if (!path.isEmpty())
            TSewerWindowFiles::write(path, SewerDesignWorkbook(design, m_caption));
    });
}

void TFormSewerDesign::ButtonSaveSwmmClick()
{
    m_files.guarded(this, [this] {
        const TSewerDesign &design = completeDesign();
        const QString path = m_files.askSave(this, suggestedName(QStringLiteral(".inp")), QStringLiteral("SWMM 输入文件 (*.inp)"));
        if (path.isEmpty())
            return;
        // The storm runs 120 minutes in 5-minute blocks at the design's return period, both
        // constants taken from the top of this file.
        const THyetograph storm = BuildChicagoHyetograph(
            m_intensityAt, THyetographRequest{design.parameters.period, StormDuration, StormStep, 0.4});
        // SewerSwmmInput raises an error for segments without levels and for blocks that are not
        // whole minutes; guarded receives it like any other failure.
        QString text = SewerSwmmInput(design, storm, m_caption);
        // Line ends are written as CR LF.
        TSewerWindowFiles::write(path, text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
    });
}

void TFormSewerDesign::ButtonExportPngClick()
{
    m_files.guarded(this, [this] {
        // Called only for its check; the reference it returns is not needed.
        completeDesign();
        // The tab is shown before the dialog, so the chart has its laid-out size when it is
        // rendered.
        showProfileTab();
        const QString path = m_files.askSave(this, suggestedName(QStringLiteral("_纵断面图.png")), QStringLiteral("PNG 图片 (*.png)"));
        if (!path.isEmpty())
            TSewerWindowFiles::write(path, ChartPngBytes(ChartProfile));
    });
}

void TFormSewerDesign::ButtonExportSvgClick()
{
    m_files.guarded(this, [this] {
        completeDesign();
        showProfileTab();
        const QString path = m_files.askSave(this, suggestedName(QStringLiteral("_纵断面图.svg")), QStringLiteral("SVG 图形 (*.svg)"));
        if (!path.isEmpty())
            TSewerWindowFiles::write(path, ChartSvgBytes(ChartProfile, ChartProfile->chart()->title()));
    });
}

void TFormSewerDesign::showProfileTab()
{
    // A hidden tab has no size yet; the picture is of the chart as seen.
    TabWidgetResult->setCurrentIndex(1);
    TabWidgetResult->currentWidget()->layout()->activate();
}

void TFormSewerDesign::rememberSettings()
{
    // Remembers the network file path and the parameter texts for the next window.
    TSewerWindowSettings{m_networkFile, Parameters->texts()}.write(m_optionsIniPath);
}

void TFormSewerDesign::closeEvent(QCloseEvent *event)
{
    if (hasUnsavedEdits()) {
        const QString question = m_networkFile.isEmpty()
                                     ? QStringLiteral("管网表还没有保存。保存吗？")
                                     : QStringLiteral("管网表与文件“%1”不同。保存修改吗？").arg(QFileInfo(m_networkFile).fileName());
        switch (m_files.askUnsaved(this, question)) {
        case TSewerWindowFiles::UnsavedAnswer::Cancel:
            event->ignore();
            return;
        case TSewerWindowFiles::UnsavedAnswer::Save:
            // Without a path this goes through Save As, whose dialog can be cancelled.
            ButtonSaveClick();
            // A save that failed or was cancelled keeps the window open.
            if (hasUnsavedEdits()) {
                event->ignore();
                return;
            }
            break;
        case TSewerWindowFiles::UnsavedAnswer::Discard:
            break;
        }
    }
    // Settings are written on every close that gets this far, whether the table was saved or its
    // changes discarded.
    m_files.guarded(this, [this] { rememberSettings(); });
    event->accept();
}
