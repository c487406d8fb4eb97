// The core session of one run of ombrolex-calc, opened as the main window
// opens it (the catalogue extracted and checked, the custom file loaded), and
// the names the user gave checked against the lists: a name the lists do not
// hold ends the run with a TCalcFailure.
//
// The temporary catalogue is recorded for removal on a termination signal
// from the moment it exists until it is removed.
#pragma once

#include "CoreSession.h"

#include <QStringList>

#include <functional>

class TCalcSession
{
public:
    // shownMessage turns a message of the core that names the custom file
    // into one that names it as the user gave it.
    TCalcSession(const QString &catalogueResource, const QString &customFile, TTextWidth textWidth,
                 std::function<QString(QString)> shownMessage = {});
    ~TCalcSession();
    TCalcSession(const TCalcSession &) = delete;
    TCalcSession &operator=(const TCalcSession &) = delete;

    // Why the custom file did not load, or empty; the run goes on with the
    // catalogue alone.
    const QString &customFileError() const { return m_customFileError; }

    QStringList provinceNames() const;
    QStringList cityNames(const QString &province) const;
    const TCoreSession::LoadedCity &loadCity(const QString &province, const QString &city);
    // Loads the city and checks that its formula box has the 1-based item.
    const TCoreSession::LoadedCity &loadCity(const QString &province, const QString &city, int formulaNumber);
    // The outcome's error, naming the custom file's line when the formula
    // came from there.
    QString errorText(const TCalculationOutcome &outcome);
    TCoreSession &core() { return m_session; }

private:
    void requireProvince(const QString &province) const;
    void requireCity(const QString &province, const QString &city) const;
    [[noreturn]] void notFound(const QString &message) const;
    void removeCatalogue();

    TCoreSession m_session;
    std::function<QString(QString)> m_shownMessage;
    QString m_customFileError;
};
