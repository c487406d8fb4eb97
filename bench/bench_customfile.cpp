// How the custom formula file and formula composition grow with their input:
// a file of 10,000 and 100,000 lines (loaded, its provinces and one
// province's cities listed, one city merged into its catalogue records) and
// a free-form formula of 100 KB and 1 MB composed. Each benchmark reports
// the time per line or per character; linear work keeps it flat as the
// input grows tenfold.

#include "FormulaComposer.h"
#include "CustomFormulaFile.h"
#include "FormulaList.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Every line a user formula of its own city, spread over 500 provinces, and
// one hidden-ids line naming a tenth of them.
QByteArray customFile(int lines)
{
    QString text;
    QString hidden = QStringLiteral("0");
    for (int i = 0; i < lines; ++i) {
        text += QStringLiteral("%1|省%2|市%3|4369|2001|0.811||8|0.711\r\n").arg(50001 + i).arg(i % 500).arg(i);
        if (i % 10 == 0)
            hidden += QStringLiteral("|%1").arg(i);
    }
    text += hidden + QStringLiteral("\r\n");
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

void BM_CustomFileLines(benchmark::State &state)
{
    const int lines = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(customFile(lines)) < 0) {
            state.SkipWithError("cannot write the custom file");
            return;
        }
    }
    for (auto _ : state) {
        TCustomFormulaLines custom(path);
        custom.LoadCustomFormulas();
        benchmark::DoNotOptimize(custom.provinces());
        benchmark::DoNotOptimize(custom.cities(QStringLiteral("省7")));
        TFormulaList list;
        for (int id = 1; id <= 200; ++id)
            list.append(QString::number(id), std::make_unique<TFormulaObject>());
        custom.mergeCity(list, QStringLiteral("省7"), QStringLiteral("市7"));
        benchmark::DoNotOptimize(list.count());
        if (!custom.loadError().isEmpty())
            state.SkipWithError(custom.loadError().toUtf8().constData());
    }
    state.counters["per line"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CustomFileLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A free-form numerator of coefficients before brackets and logarithms, the
// patterns every step of the composition rewrites.
void BM_ComposeLongFormula(benchmark::State &state)
{
    const qsizetype characters = state.range(0);
    const QString piece = QStringLiteral("2011(1+0.811lgP)+3lnP");
    TFormulaObject formula;
    formula.Formula_Type = 4369;
    formula.a1 = QStringLiteral("@");
    formula.c = piece.repeated(characters / piece.size());
    formula.a1c = QStringLiteral("(t+8)^0.711");
    for (auto _ : state)
        benchmark::DoNotOptimize(ComposeFormula(formula).calculation.size());
    state.counters["per character"] = benchmark::Counter(double(formula.c.size()),
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComposeLongFormula)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
