// The custom formula file named on the command line, checked before the core
// reads it: it must be there and be a regular file. Its name reaches the file
// system as the bytes the user gave; where those are no text of the locale,
// the file is opened by those bytes and the core reads it through the open
// descriptor, while every message names it as the user sees it.
#pragma once

#include "CalcRequest.h"

#include <QString>

class TCustomFileAccess
{
public:
    // Raises TCalcFailure (wrong input) when the file cannot be used.
    explicit TCustomFileAccess(const TPathArgument &file);
    ~TCustomFileAccess();
    TCustomFileAccess(const TCustomFileAccess &) = delete;
    TCustomFileAccess &operator=(const TCustomFileAccess &) = delete;

    // The path the core opens.
    const QString &corePath() const { return m_corePath; }
    // The file as messages name it.
    const QString &shownPath() const { return m_shownPath; }
    // A message of the core with the file named as the user gave it.
    QString shownMessage(QString message) const;

private:
    QString m_corePath;
    QString m_shownPath;
    int m_descriptor = -1;
};
