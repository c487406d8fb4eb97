// The share folder: a fresh, private folder ("formula_share-XXXXXX", owner
// only) in the temporary folder, made for one share package and gone after
// it was sent.
//
// A new name every time, never a fixed one: a fixed name in a folder every
// user can write could be taken beforehand by someone else's folder or by a
// link to another folder, whose contents a clean-up would then delete.
// Destroying it removes the folder with everything in it, whatever happened
// in between; remove() does the same at the normal end of a share and
// reports a failure.
#pragma once

#include <QString>
#include <QTemporaryDir>

class TShareFolder
{
public:
    // Throws OmbrolexError when the folder cannot be made.
    explicit TShareFolder(const QString &baseFolder);

    TShareFolder(const TShareFolder &) = delete;
    TShareFolder &operator=(const TShareFolder &) = delete;

    // Ends with a separator, like the program's other folder paths.
    const QString &path() const { return m_path; }

    // Throws OmbrolexError when the folder cannot be removed.
    void remove();

private:
    QTemporaryDir m_folder;
    QString m_path;
};
