// A read-only plain-text box for a report that is shown again on every
// keystroke. showReport replaces only the characters that changed, so only
// the lines they fall in are laid out again; the text it then holds is
// exactly the report given.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class TReportMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TReportMemo(QWidget *parent = nullptr);

    void showReport(const QString &report);

private:
    QString m_shown;
    bool m_editing = false;
    bool m_inStep = false; // the document holds m_shown

};
