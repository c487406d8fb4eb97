// The fixed texts of the calculation report.
#pragma once

#include <QString>

// Lines of the report end with CR LF, as the report is pasted into
// documents on Windows.
inline const QString ReportLineEnd = QStringLiteral("\r\n");
inline const QString ReportHeading = QStringLiteral("计算过程：");
inline const QString NoMatchingFormulaText = QStringLiteral("没有对应的公式");
