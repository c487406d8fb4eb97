#include "ReportMemo.h"

#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

TReportMemo::TReportMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // Nothing to undo in a report; the edits would only pile up.
    document()->setUndoRedoEnabled(false);
    // Text set by other means is taken as it is and replaced whole next time.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_editing)
            m_inStep = false;
    });
}

void TReportMemo::showReport(const QString &reportText)
{
    // A line break of any kind is one block separator in the document, as
    // setPlainText makes it.
    QString report = reportText;
    report.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    report.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_editing = true;
    const auto done = qScopeGuard([this, &report] {
        m_editing = false;
        m_inStep = true;
        m_shown = report;
    });
    // In step, the document holds m_shown, one position per character, a
    // line break being one position as a block separator.
    if (!m_inStep) {
        setPlainText(report);
        return;
    }
    const qsizetype shortest = std::min(m_shown.size(), report.size());
    qsizetype prefix = 0;
    while (prefix < shortest && m_shown.at(prefix) == report.at(prefix))
        ++prefix;
    if (prefix == m_shown.size() && prefix == report.size())
        return;
    qsizetype suffix = 0;
    while (suffix < shortest - prefix
           && m_shown.at(m_shown.size() - 1 - suffix) == report.at(report.size() - 1 - suffix))
        ++suffix;

    // Inside an edit block the cursor does not lay out the lines it is put
    // on to find its x; the layout runs once, at the end, on what changed.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(prefix));
    cursor.setPosition(int(m_shown.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(report.mid(prefix, report.size() - prefix - suffix));
    cursor.endEditBlock();
}
