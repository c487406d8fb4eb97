// A compilation written out: the report in Chinese, the P–i–t table as CSV
// rows, the whole result as JSON with full precision, and the sheets of a
// workbook (numbers as text the workbook turns into numbers).
#pragma once

#include "StormFormulaCompilation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

using TCompilationRows = QList<QStringList>;

struct TCompilationSheet
{
    QString name;
    TCompilationRows rows;
};

// "i = 10.52(1 + 0.803lgP)/(t + 12.8)^0.768" and its q form with 167A1.
QString TotalFormulaText(const TTotalFormula &formula);
QString TotalFormulaQText(const TTotalFormula &formula);
// Which of the two limits holds, or that neither does.
QString AccuracyVerdict(const TFormulaAccuracy &accuracy);

QString CompilationReportText(const TCompilationResult &result);
// Header "重现期P(a)", "历时t(min)", "i(mm/min)", "q(L/(s·hm²))"; one row per cell.
TCompilationRows CompilationTableRows(const TCompilation &compilation);
QByteArray CompilationJson(const TCompilationResult &result);
// 样本, 频率分析, 暴雨强度表, 公式, 精度.
QList<TCompilationSheet> CompilationSheets(const TCompilationResult &result);
