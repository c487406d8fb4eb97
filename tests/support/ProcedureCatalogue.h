// One catalogue with a city for every way a calculation goes, for the
// engine's and the core session's tests:
//   北京      two plain formulas (no autocity row);
//   插值市    interpolation between P = 2, 3 and 5 (type 1);
//   条件市    P≤10 and P>10 (type 2);  条件四市  P=2 (type 4);
//   区间市    one formula for 10 < P ≤ 100 whose A1 is an expression in P (type 2);
//   查表市    tabulated (5, 15), (2, 10), (3, 10) and a P≤10 formula (type 3);
//   空查表市  tabulated (2, 10) without any formula (type 3);
//   类型五市  a calculation type no procedure knows (5).
#pragma once

#include "support/CatalogueFixture.h"

inline const QString ProcedureProvince = QStringLiteral("某省");

// Builds the catalogue in the fixture's folder and returns its path.
QString BuildProcedureCatalogue(CatalogueFixture &fixture);
