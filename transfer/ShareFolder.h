// The share folder "formula_share" in the temporary folder, which exists only
// while one share package is built and sent.
//
// Making one removes whatever an interrupted earlier share left there and
// creates the folder empty; destroying it removes the folder with everything
// in it, whatever happened in between. remove() does the same at the normal
// end of a share and reports a failure.
#pragma once

#include <QString>

class TShareFolder
{
public:
    // baseFolder: the temporary folder, taken in its long (canonical) form.
    // Throws OmbrolexError when the folder cannot be cleared or made.
    explicit TShareFolder(const QString &baseFolder);
    ~TShareFolder();

    TShareFolder(const TShareFolder &) = delete;
    TShareFolder &operator=(const TShareFolder &) = delete;

    // Ends with a separator, like the program's other folder paths.
    const QString &path() const { return m_path; }

    // Throws OmbrolexError when the folder cannot be removed.
    void remove();

    static QString folderIn(const QString &baseFolder);

private:
    QString m_path;
    bool m_removed = false;
};
