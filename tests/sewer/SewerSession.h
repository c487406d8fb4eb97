// The shipped catalogue and a custom formula file opened in a core session
// as the main window opens them, for the sewer tests: q of a city through
// IntensityFromSession, and the window's own calculation at the same P and t
// to compare with.
#pragma once

#include "CoreSession.h"
#include "IntensityAt.h"
#include "SewerNetwork.h"

#include <QTemporaryDir>

#include <memory>

// A user formula: 北京's catalogue formula with A1 = 1800, in a city of its own.
inline const QString UserProvince = QStringLiteral("测试省");
inline const QString UserCity = QStringLiteral("测试市");

class SewerSession
{
public:
    SewerSession();

    // Loads the city; the returned function calculates it with item 0.
    TIntensityAt intensityAt(const QString &province, const QString &city);
    // The window's calculation of the loaded city at P and t (k 1, F 500,
    // ψ 0.65, item 0).
    TCalculationOutcome calculate(const QString &province, const QString &city, double period, double duration);

    TCoreSession &core() { return *m_session; }

private:
    TInputData inputs(const QString &province, const QString &city) const;

    QTemporaryDir m_folder;
    std::unique_ptr<TCoreSession> m_session;
};

// A segment with the given columns, concrete, no overrides.
TSewerSegment Segment(const QString &id, const QString &from, const QString &to, double length, double area,
                      double psi, double groundFrom, double groundTo);
