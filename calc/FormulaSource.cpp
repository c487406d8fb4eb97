/*
 * Finds the custom-file line that defines a failed formula's id and appends that place to the
 * error message. CustomFormulaLineNumber scans backwards, so the last defining line wins.
 * WithFormulaSource leaves the message unchanged when there is no formula or no such line.
 */
#include "FormulaSource.h"

#include "CustomFormulaLine.h"

#include <QDir>

qsizetype CustomFormulaLineNumber(const TCustomFormulaLines &customLines, const QString &id)
{
    const QString wanted = id.trimmed();
    if (wanted.isEmpty())
        return 0;
    const QStringList &lines = customLines.lines();
    // Scanning from the end returns the last matching line. If the id is defined at indexes 2 and
    // 7, the result is 8, since i+1 converts to 1-based and keeps 0 free for "none".
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        // Only formula-kind lines are compared, each by its first field after trimming.
        if (CustomFormulaLine::kind(lines[i]) == CustomFormulaLine::Kind::Formula
            && CustomFormulaLine::fields(lines[i]).constFirst().trimmed() == wanted)
            return i + 1;
    }
    return 0;
}

QString WithFormulaSource(const QString &message, const std::optional<TFormulaObject> &formula,
                          const TCustomFormulaLines &customLines, const QString &shownPath)
{
    if (!formula)
        return message;
    const qsizetype line = CustomFormulaLineNumber(customLines, formula->id);
    if (line == 0)
        return message;
    return message
           + QStringLiteral("（自定义公式文件“%1”第%2行，公式%3）")
                 .arg(QDir::toNativeSeparators(shownPath.isEmpty() ? customLines.path() : shownPath),
                      QString::number(line), formula->id.trimmed());
}
