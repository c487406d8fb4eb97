/*
 * Shows the program's error, information and question boxes through one helper, or hands them to a
 * test sink or answerer. The sink and answerer are function-local statics that setSink and
 * setAnswerer replace. show sends every kind to the sink when one is installed; otherwise it
 * builds a modal box whose icon is picked from the kind. ask checks the answerer first, then the
 * sink, and only then opens an OK/Cancel box.
 */
#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxes {
namespace {

Sink &sink()
{
    // Created on the first call and kept until exit; an empty std::function means that no sink is
    // installed.
    static Sink instance;
    return instance;
}

Answerer &answerer()
{
    static Answerer instance;
    return instance;
}

void show(QWidget *parent, Kind kind, const QString &caption, const QString &text)
{
    // An empty std::function tests false, so the real boxes show until a sink is installed.
    if (sink()) {
        sink()(kind, caption, text);
        return;
    }
    const auto icon = kind == Kind::Error ? QMessageBox::Critical
                      : kind == Kind::Question ? QMessageBox::Question
                                               : QMessageBox::Information;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // A server's reply, a file name or a user's text is never markup: no
    // bold text, no links to click, "<" shown as typed.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void showError(QWidget *parent, const QString &message)
{
    show(parent, Kind::Error, QStringLiteral("错误"), QStringLiteral("出错：") + message);
}

void showErrorWithCaption(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, Kind::Error, caption, text);
}

void showReply(QWidget *parent, const QString &text)
{
    show(parent, Kind::Information, QStringLiteral("信息"), text);
}

void showNotice(QWidget *parent, const QString &text)
{
    show(parent, Kind::Information, QStringLiteral("提示"), text);
}

bool ask(QWidget *parent, const QString &text)
{
    const QString caption = QStringLiteral("确认");
    // The answerer is checked before the sink, so a test can answer questions while still reading
    // the other messages.
    if (answerer())
        return answerer()(text);
    if (sink()) {
        sink()(Kind::Question, caption, text);
        // A sink cannot answer, so a question that reaches it counts as Cancel.
        return false;
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    // OK is the default button, so Enter confirms.
    box.setDefaultButton(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // Only the OK button gives true; Cancel or any other way out of the box gives false.
    return box.exec() == QMessageBox::Ok;
}

void setAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

void setSink(Sink newSink)
{
    sink() = std::move(newSink);
}

} // namespace MessageBoxes
