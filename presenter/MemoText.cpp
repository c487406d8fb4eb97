#include "MemoText.h"

namespace MemoText {

namespace {

// Calls visit(text, lineEnd) for each line: its text without the line end,
// and the line end ("\r\n", "\n" or nothing for the last line).
template<typename Visit>
void forEachLine(const QString &report, Visit visit)
{
    qsizetype start = 0;
    while (start < report.size()) {
        qsizetype end = report.indexOf(QLatin1Char('\n'), start);
        qsizetype next = end + 1;
        if (end < 0)
            end = next = report.size();
        qsizetype textEnd = end;
        if (textEnd > start && report[textEnd - 1] == QLatin1Char('\r'))
            --textEnd;
        visit(QStringView(report).sliced(start, textEnd - start), QStringView(report).sliced(textEnd, next - textEnd));
        start = next;
    }
}

} // namespace

QString of(const QString &report)
{
    // Most reports have no long line; they pass without a copy.
    bool longLine = false;
    forEachLine(report, [&](QStringView text, QStringView) { longLine = longLine || text.size() > MaxLineLength; });
    if (!longLine)
        return report;

    QString shown;
    forEachLine(report, [&](QStringView text, QStringView lineEnd) {
        if (text.size() > MaxLineLength) {
            shown += text.first(MaxLineLength);
            shown += QStringLiteral("……（此行共%1个字符，只显示前%2个）").arg(text.size()).arg(MaxLineLength);
        } else {
            shown += text;
        }
        shown += lineEnd;
    });
    return shown;
}

} // namespace MemoText
