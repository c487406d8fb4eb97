// One keystroke's recalculation in the ready main window (offscreen), with
// Google Benchmark. A key released in an input box runs Recalculate: the
// inputs are read, the catalogue is asked whether the city calculates
// automatically, the formula is composed and evaluated, the report written
// and shown in the memo. Every iteration types a different area F, so the
// report changes as it does while the user types. It is compared with the evaluation alone of the same
// calculation expression by TFormula.
//
// Cities: 北京 (one plain formula), 广州(中心城区) (conditions with interval
// variables) and 深圳(西部) (table lookup). After Google Benchmark's table it
// prints
//   keystroke: X us / keystroke evaluation alone: Y us / keystroke ratio: X/Y
//   keystroke share of a 60 Hz frame: Z %
// and the same time and share for the two procedure cities, each share with
// its goal verdict (under 0.3 % of a frame). A missed goal fails nothing.

#include "ReadyWindow.h"

#include "UnitFormula.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr double FrameMicroseconds = 1e6 / 60;
constexpr double FrameShareGoalPercent = 0.3;

struct City
{
    const char *name; // of the figure
    const char *province;
    const char *city;
};

const City PlainCity{"keystroke", "北京", "北京"};
const City ConditionsCity{"keystroke conditions", "广东", "广州(中心城区)"};
const City TableLookupCity{"keystroke table lookup", "广东", "深圳(西部)"};
const char *const EvaluationAloneName = "keystroke evaluation alone";

class TimeRecorder : public benchmark::ConsoleReporter
{
public:
    // Colour only on a terminal, so that the figure lines start clean.
    TimeRecorder()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                microseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> microseconds;
};

void Keystroke(benchmark::State &state, ReadyWindow *ready, City city)
{
    if (!ready->selectCity(QString::fromUtf8(city.province), QString::fromUtf8(city.city))) {
        state.SkipWithError("the city could not be selected");
        return;
    }
    TFormStormCalc &window = ready->window();
    // A keystroke changes what is typed: the area alternates between two
    // values, so the report's F and Q lines change every time, on the same
    // calculation route.
    const QString areas[2] = {window.EditFlowArea->text(), window.EditFlowArea->text() + QLatin1Char('1')};
    int typed = 0;
    for (auto _ : state) {
        window.EditFlowArea->setText(areas[typed ^= 1]);
        window.Recalculate();
    }
    if (window.Memo_Result->document()->isEmpty())
        state.SkipWithError("the recalculation wrote no report");
}

void EvaluationAlone(benchmark::State &state, ReadyWindow *ready)
{
    // The expression the plain city's keystroke evaluates, P and t in place.
    const bool selected = ready->selectCity(QString::fromUtf8(PlainCity.province), QString::fromUtf8(PlainCity.city));
    const TCalculationOutcome &outcome = ready->window().lastOutcome();
    if (!selected || !outcome.formula) {
        state.SkipWithError("no formula was calculated");
        return;
    }
    // t before P, as the calculation substitutes them.
    QString expression = outcome.formula->A_计算公式;
    expression.replace(QLatin1Char('t'), ready->window().EditStormTime->text(), Qt::CaseInsensitive);
    expression.replace(QLatin1Char('p'), ready->window().EditRepeatYear->text(), Qt::CaseInsensitive);
    for (auto _ : state)
        benchmark::DoNotOptimize(TFormula().Calc(expression));
}

void printShare(const char *name, double microseconds)
{
    const double share = microseconds / FrameMicroseconds * 100;
    std::printf("%s share of a 60 Hz frame: %.3f %%\n", name, share);
    std::printf("%s goal (< %g %% of a 60 Hz frame): %s\n", name, FrameShareGoalPercent,
                share < FrameShareGoalPercent ? "met" : "missed");
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    ReadyWindow ready(argc, argv);
    if (!ready.start())
        return 1;

    for (const City &city : {PlainCity, ConditionsCity, TableLookupCity})
        benchmark::RegisterBenchmark(city.name, Keystroke, &ready, city)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(EvaluationAloneName, EvaluationAlone, &ready)->Unit(benchmark::kMicrosecond);

    TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    if (ready.failed())
        return 1;

    const auto time = [&recorder](const char *name) {
        const auto found = recorder.microseconds.find(name);
        return found == recorder.microseconds.end() ? 0.0 : found->second;
    };
    const double keystroke = time(PlainCity.name);
    const double alone = time(EvaluationAloneName);
    if (keystroke > 0)
        std::printf("%s: %.2f us\n", PlainCity.name, keystroke);
    if (alone > 0)
        std::printf("%s: %.3f us\n", EvaluationAloneName, alone);
    if (keystroke > 0 && alone > 0)
        std::printf("keystroke ratio: %.1f\n", keystroke / alone);
    if (keystroke > 0)
        printShare(PlainCity.name, keystroke);
    for (const City &city : {ConditionsCity, TableLookupCity}) {
        if (const double microseconds = time(city.name); microseconds > 0) {
            std::printf("%s: %.2f us\n", city.name, microseconds);
            printShare(city.name, microseconds);
        }
    }
    return 0;
}
