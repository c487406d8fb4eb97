// A design hyetograph of any pattern, each holding the formula's depth D(T)
// (the Chicago storm is ChicagoHyetograph.h).
//
// Alternating block (交替区块法): the depth increments D(kΔt) − D((k−1)Δt),
// k = 1…T/Δt, largest first, the largest in the block that holds r·T and the
// others alternately after and before it; once one side is full the rest go
// on the other. Uniform (均匀雨型): D(T) spread evenly. Both take D from the
// one formula that holds at T, as the Chicago storm does.
#pragma once

#include "ChicagoHyetograph.h"

// Raises OmbrolexError as BuildChicagoHyetograph does.
THyetograph BuildAlternatingBlockHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &request);
THyetograph BuildUniformHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &request);
// The pattern the request names.
THyetograph BuildHyetograph(const TIntensityAt &intensityAt, const THyetographRequest &request);
