/*
 * Reads a list of return periods and a list of durations, computes the period × duration table in
 * the chosen unit, and shows it under a caption. The catalogue's published check values are
 * compared with the formula at the same time. When the published-values box is ticked, cells whose
 * period and duration match a check value turn yellow with the comparison in a tooltip, and a
 * second table lists every comparison. fillTable must run after m_table and m_comparisons are set,
 * and exportRows gives the exports the same choice the box makes on screen.
 */
#include "IntensityTableTab.h"

#include "DesignStormControls.h"
#include "DesignStormWorkbook.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace DesignStormControls;

namespace {

// Writes the default lists as comma-separated text for the edit boxes, in the same form the user
// types.
QString ListText(const QList<double> &values)
{
    QStringList items;
    for (const double v : values)
        items.append(FormatGeneral(v));
    return items.join(QStringLiteral(", "));
}

// Background for cells that have at least one published value.
const QColor PublishedCellColour(255, 246, 204);

} // namespace

// Without check values, the published box is disabled and its label says so. Ticking it shows the
// second table and refills the main one, because the yellow marks depend on the box; unticking
// removes them the same way.
TIntensityTableTab::TIntensityTableTab(TIntensityAt intensityAt, std::vector<TFormulaDatabase::CheckValue> checks,
                                       const TDesignStormExporter &exporter, QWidget *parent)
    : QWidget(parent), m_intensityAt(std::move(intensityAt)), m_checks(std::move(checks)), m_exporter(exporter)
{
    auto *inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("重现期P(年)："), this));
    EditPeriods = new QLineEdit(ListText(DefaultTablePeriods), this);
    EditPeriods->setObjectName(QStringLiteral("EditPeriods"));
    inputs->addWidget(EditPeriods, 2);
    inputs->addWidget(new QLabel(QStringLiteral("历时t(min)："), this));
    EditDurations = new QLineEdit(ListText(DefaultTableDurations), this);
    EditDurations->setObjectName(QStringLiteral("EditDurations"));
    inputs->addWidget(EditDurations, 3);
    inputs->addWidget(new QLabel(QStringLiteral("单位："), this));
    ComboBoxUnit = UnitBox(this, QStringLiteral("ComboBoxUnit"));
    inputs->addWidget(ComboBoxUnit);
    AddButton(this, inputs, QStringLiteral("ButtonCalculate"), QStringLiteral("计算"), [this] { ButtonCalculateClick(); });
    connect(ComboBoxUnit, &QComboBox::currentIndexChanged, this, [this] { ButtonCalculateClick(); });

    LabelCaption = new QLabel(this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelCaption->setWordWrap(true);

    TableIntensity = new QTableWidget(this);
    TableIntensity->setObjectName(QStringLiteral("TableIntensity"));
    TableIntensity->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableIntensity->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    CheckBoxPublished = new QCheckBox(QStringLiteral("对照公布值（黄色单元格有公布值）"), this);
    CheckBoxPublished->setObjectName(QStringLiteral("CheckBoxPublished"));
    CheckBoxPublished->setEnabled(!m_checks.empty());
    if (m_checks.empty())
        CheckBoxPublished->setText(QStringLiteral("对照公布值（本公式无公布值）"));
    TablePublished = new QTableWidget(this);
    TablePublished->setObjectName(QStringLiteral("TablePublished"));
    TablePublished->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TablePublished->verticalHeader()->hide();
    TablePublished->hide();
    connect(CheckBoxPublished, &QCheckBox::toggled, this, [this](bool on) {
        TablePublished->setVisible(on);
        fillTable();
    });

    auto *exports = new QHBoxLayout;
    exports->addWidget(CheckBoxPublished);
    exports->addStretch();
    AddTableExports(this, exports, [this] { ButtonExportXlsxClick(); }, [this] { ButtonExportCsvClick(); }, [this] { ButtonCopyClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addWidget(LabelCaption);
    layout->addWidget(TableIntensity, 3);
    layout->addWidget(TablePublished, 2);
    layout->addLayout(exports);
}

void TIntensityTableTab::ButtonCalculateClick()
{
    // The comparisons are computed from every check value, not only the entered periods and
    // durations, so the second table lists all of them; only the highlighting depends on the
    // entered lists. Any error thrown here goes to m_exporter.guarded.
    m_exporter.guarded(this, [this] {
        const QList<double> periods = ParseNumberList(EditPeriods->text(), QStringLiteral("重现期P"));
        const QList<double> durations = ParseNumberList(EditDurations->text(), QStringLiteral("历时t"));
        m_table = BuildIntensityTable(m_intensityAt, periods, durations, SelectedUnit(ComboBoxUnit),
                                      m_exporter.caption().conversion);
        m_comparisons = CompareCheckValues(m_checks, m_intensityAt);
        fillTable();
        fillChecks();
    });
}

void TIntensityTableTab::fillTable()
{
    const TDesignStormCaption &caption = m_exporter.caption();
    QString unit = UnitLabel(m_table.unit);
    // The litres-per-second-per-hectare unit gets no conversion note; every other unit shows the
    // conversion it was computed with.
    if (m_table.unit != TIntensityUnit::LitresPerSecondHectare)
        unit += QStringLiteral("，") + ConversionText(m_table.conversion);
    LabelCaption->setText(QStringLiteral("%1　%2　单位：%3").arg(caption.city, caption.formula, unit));
    // clear removes the old items and headers before the new size and labels are set.
    TableIntensity->clear();
    TableIntensity->setColumnCount(int(m_table.periods.size()));
    TableIntensity->setRowCount(int(m_table.durations.size()));
    QStringList columns;
    for (const double p : m_table.periods)
        columns.append(QStringLiteral("P=%1年").arg(FormatGeneral(p)));
    TableIntensity->setHorizontalHeaderLabels(columns);
    QStringList rows;
    for (const double t : m_table.durations)
        rows.append(QStringLiteral("t=%1min").arg(FormatGeneral(t)));
    TableIntensity->setVerticalHeaderLabels(rows);

    const bool showPublished = CheckBoxPublished->isChecked();
    for (qsizetype r = 0; r < m_table.durations.size(); ++r) {
        for (qsizetype c = 0; c < m_table.periods.size(); ++c) {
            const QString text = m_table.cellText(r, c);
            // A cell with no text has no formula for that period and duration, so it shows a dash
            // with a tooltip saying so.
            auto *item = new QTableWidgetItem(text.isEmpty() ? QStringLiteral("—") : text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (text.isEmpty())
                item->setToolTip(QStringLiteral("没有对应的公式"));
            if (showPublished) {
                QStringList notes;
                for (const TCheckComparison &comparison : m_comparisons) {
                    // Matching is by exact equality of the check's period and duration with the
                    // table's values, so a check at t=10 marks only a cell whose duration was
                    // entered as 10. Several checks on one cell, such as different quantities,
                    // each add their own line.
                    if (comparison.check.repeatyear != m_table.periods[c]
                        || comparison.check.stormtime != m_table.durations[r])
                        continue;
                    // The deviation shows its sign and three decimals, for example +0.125 or
                    // -1.200; a missing deviation shows a dash.
                    notes.append(QStringLiteral("公布%1 = %2，计算 %3，偏差 %4%")
                                     .arg(CheckQuantityLabel(comparison.check.quantity), comparison.check.value,
                                          comparison.computedText,
                                          comparison.deviationPercent
                                              ? QString::asprintf("%+.3f", *comparison.deviationPercent)
                                              : QStringLiteral("—")));
                }
                if (!notes.isEmpty()) {
                    item->setBackground(PublishedCellColour);
                    // These notes replace the no-formula tooltip set above.
                    item->setToolTip(notes.join(QLatin1Char('\n')));
                }
            }
            TableIntensity->setItem(int(r), int(c), item);
        }
    }
    TableIntensity->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void TIntensityTableTab::fillChecks()
{
    const TTextRows rows = CheckComparisonRows(m_comparisons);
    TablePublished->clear();
    // The first row of CheckComparisonRows is the header, so the table holds one row fewer; text
    // row r goes to table row r - 1.
    TablePublished->setRowCount(int(rows.size()) - 1);
    TablePublished->setColumnCount(int(rows.first().size()));
    TablePublished->setHorizontalHeaderLabels(rows.first());
    for (qsizetype r = 1; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            auto *item = new QTableWidgetItem(rows[r][c]);
            // Every column except the last is right-aligned; the last keeps the default alignment.
            if (c < rows[r].size() - 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            TablePublished->setItem(int(r - 1), int(c), item);
        }
    }
    TablePublished->resizeColumnsToContents();
    TablePublished->horizontalHeader()->setStretchLastSection(true);
}

TTextRows TIntensityTableTab::exportRows() const
{
    TTextRows rows = CaptionedIntensityTableRows(m_table, m_exporter.caption());
    // The comparison section is added only when the box is ticked and there is something to
    // compare, after a blank separator row and a title row.
    if (CheckBoxPublished->isChecked() && !m_comparisons.empty()) {
        rows.append(QStringList());
        rows.append({QStringLiteral("公布值对照")});
        rows.append(CheckComparisonRows(m_comparisons));
    }
    return rows;
}

void TIntensityTableTab::ButtonExportXlsxClick()
{
    m_exporter.guarded(this, [this] {
        m_exporter.saveWorkbook(this, QStringLiteral("%1暴雨强度表.xlsx").arg(m_exporter.caption().city), [this] {
            // The workbook gets the comparisons only while the box is ticked, matching what
            // exportRows gives the CSV and copy.
            return IntensityTableWorkbook(m_table, m_exporter.caption(),
                                          CheckBoxPublished->isChecked() ? m_comparisons
                                                                         : std::vector<TCheckComparison>());
        });
    });
}

void TIntensityTableTab::ButtonExportCsvClick()
{
    m_exporter.guarded(this, [this] {
        m_exporter.saveCsv(this, QStringLiteral("%1暴雨强度表.csv").arg(m_exporter.caption().city), exportRows());
    });
}

void TIntensityTableTab::ButtonCopyClick()
{
    m_exporter.copyRows(exportRows());
}
