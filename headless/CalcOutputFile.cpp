/*
 * Maps an output file's extension to the kind of output it gets, opening the SWMM kinds only to
 * the hyetograph mode, and writes the chosen bytes as one whole file.
 */
#include "CalcOutputFile.h"

#include "CalcExit.h"
#include "FileWriting.h"

#include <QFileInfo>

namespace {

struct Extension
{
    const char *suffix;
    TCalcOutputKind kind;
    bool hyetographOnly;
};

// The order here is also the order of the message's list: the hyetograph mode gives
// xlsx、csv、inp、txt、dat, the other modes xlsx、csv.
const Extension Extensions[] = {
    {"xlsx", TCalcOutputKind::Workbook, false},     {"csv", TCalcOutputKind::Csv, false},
    {"inp", TCalcOutputKind::SwmmTimeseries, true}, {"txt", TCalcOutputKind::SwmmTimeseries, true},
    {"dat", TCalcOutputKind::RainGauge, true},
};

} // namespace

std::optional<TCalcOutputKind> CalcOutputKind(const QString &fileName, TCalcRequest::Mode mode)
{
    // Compared in lower case, so "storm.XLSX" is a workbook.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const Extension &extension : Extensions) {
        if (suffix == QLatin1String(extension.suffix)
            && (!extension.hyetographOnly || mode == TCalcRequest::Mode::Hyetograph))
            return extension.kind;
    }
    return std::nullopt;
}

QString CalcOutputExtensions(TCalcRequest::Mode mode)
{
    QStringList names;
    for (const Extension &extension : Extensions) {
        if (!extension.hyetographOnly || mode == TCalcRequest::Mode::Hyetograph)
            names.append(QLatin1String(extension.suffix));
    }
    return names.join(QStringLiteral("、"));
}

void WriteCalcOutputFile(const TPathArgument &file, const QByteArray &bytes)
{
    // The file is opened by its native argument bytes; the shown name serves only in the message.
    const QString reason = FileWriting::saveWholeFile(QFile::decodeName(file.native), bytes);
    if (!reason.isEmpty())
        throw TCalcFailure{CalcExit::CalculationError,
                           QStringLiteral("出错：无法保存文件“%1”：%2").arg(file.shown, reason)};
}
