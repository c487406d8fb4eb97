// Opening a document or a web address with the desktop's default program,
// and saying so in a box when the desktop has no program for it (no PDF
// viewer registered, no browser): the box names the file or address, so the
// user can open it by hand. Tests install a hook to see what would be opened
// instead of opening it, and a sink for the box.
#pragma once

#include <QUrl>

#include <functional>

class QWidget;

namespace DesktopServices {

// Opens the address; when nothing could open it, shows why in a box over
// parent. False when it was not opened.
bool openUrl(const QUrl &url, QWidget *parent = nullptr);

// The text of the box shown when the address could not be opened.
QString NotOpenedText(const QUrl &url);

// Answers whether the address was opened.
using Hook = std::function<bool(const QUrl &url)>;
// Replaces the desktop by the hook (tests); an empty hook restores it.
void setHook(Hook hook);

using NoticeSink = std::function<void(QWidget *parent, const QString &message)>;
// Replaces the box (tests); an empty sink restores it.
void setNoticeSink(NoticeSink sink);

} // namespace DesktopServices
