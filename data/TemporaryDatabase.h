// The catalogue's working copy: the embedded file written unchanged to a new,
// private temporary file (name beginning "tmp", readable by the user alone),
// deleted at exit.
#pragma once

#include <QString>

class TTemporaryDatabase
{
public:
    TTemporaryDatabase() = default;
    ~TTemporaryDatabase();
    TTemporaryDatabase(const TTemporaryDatabase &) = delete;
    TTemporaryDatabase &operator=(const TTemporaryDatabase &) = delete;

    // Copies the resource (e.g. ":/STORM") into a new temporary file and
    // returns its path. Raises OmbrolexError when that fails.
    QString extract(const QString &resourcePath);
    const QString &path() const { return m_path; }
    // Deletes the file; true when it is gone.
    bool remove();

private:
    QString m_path;
};
