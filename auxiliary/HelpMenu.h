// The help menu's commands that open something outside the program: the
// user manual beside the program and the discussion group's join address.
#pragma once

#include <QString>

class QWidget;

// The first "软件说明书*.pdf" in the program folder (that folder only), or an
// empty text. Names are taken in name order, as the Windows file system
// lists them, so "软件说明书.pdf" comes before "软件说明书2019.pdf".
QString FindUserManual(const QString &appDir);
// Opens the manual with the desktop's viewer; without a manual, nothing.
// Without a viewer, a box over parent names the manual's path.
void OpenUserManual(const QString &appDir, QWidget *parent = nullptr);
// Opens the discussion group's join address (a build setting); without a
// browser, a box names the address.
void OpenDiscussionGroup(QWidget *parent = nullptr);
