// --output FILE of ombrolex-calc: the format is the file's extension, and the
// file is written whole (a full disk never leaves half a workbook).
//
//   .xlsx        Excel workbook, numbers as numbers (--table, --hyetograph, --checks, --sewer)
//   .csv         CSV as the window writes it: byte-order mark, CR LF
//   .inp, .txt   SWMM's [RAINGAGES] and [TIMESERIES] (--hyetograph)
//   .dat         SWMM's rain-gauge file starting at --start (--hyetograph)
#pragma once

#include "CalcRequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

enum class TCalcOutputKind { Workbook, Csv, SwmmTimeseries, RainGauge };

// None when the extension is not one the mode writes.
std::optional<TCalcOutputKind> CalcOutputKind(const QString &fileName, TCalcRequest::Mode mode);
// "xlsx、csv" and so on: the extensions the mode writes, for the message.
QString CalcOutputExtensions(TCalcRequest::Mode mode);

// Raises TCalcFailure (CalculationError) naming the file and the reason.
void WriteCalcOutputFile(const TPathArgument &file, const QByteArray &bytes);
