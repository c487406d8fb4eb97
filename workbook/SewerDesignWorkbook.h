// The 雨水管渠水力计算表 as an Excel workbook: the CSV's rows (three caption
// lines, the header with units, one row per segment) on one sheet, every
// number a number keeping the table's decimals, the names and the remarks
// as text, and rows with a remark filled yellow as the window shows them.
#pragma once

#include "DesignStormCaption.h"
#include "SewerDesign.h"

#include <QByteArray>
#include <QString>

QByteArray SewerDesignWorkbook(const TSewerDesign &design, const TDesignStormCaption &caption);

inline const QString SewerDesignSheetName = QStringLiteral("雨水管渠水力计算表");
