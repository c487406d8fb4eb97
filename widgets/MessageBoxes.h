// The program's message boxes, in one place so that every caption and icon
// is the same everywhere. Every text is shown as plain text. Tests install a sink to read messages instead of
// answering modal boxes.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace MessageBoxes {

enum class Kind { Error, Information, Question };

// "出错：" + message, caption "错误", error icon.
void showError(QWidget *parent, const QString &message);
// A box with the given caption and the error icon.
void showErrorWithCaption(QWidget *parent, const QString &caption, const QString &text);
// A server's reply, unchanged: caption "信息", information icon.
void showReply(QWidget *parent, const QString &text);
// Notice: caption "提示", information icon.
void showNotice(QWidget *parent, const QString &text);

// Question: caption "确认", OK and Cancel, question icon; true for OK.
bool ask(QWidget *parent, const QString &text);

using Sink = std::function<void(Kind kind, const QString &caption, const QString &text)>;
// Replaces the boxes by the sink (tests); an empty sink restores the boxes.
void setSink(Sink sink);
// Answers questions instead of the boxes (tests); an empty one restores them.
// A question asked while a sink but no answerer is installed goes to the
// sink and is answered Cancel.
using Answerer = std::function<bool(const QString &text)>;
void setAnswerer(Answerer answerer);

} // namespace MessageBoxes
