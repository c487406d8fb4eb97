// Design storms of a procedure city, with Google Benchmark: the default
// intensity table (9 return periods × 11 durations, each cell a whole
// Recalculate as the report runs it) and a one-day hyetograph in 1-minute
// blocks. The city is 广州(中心城区) (conditions with interval variables,
// short- and long-duration families), read from the embedded catalogue.
//
// After Google Benchmark's table it prints
//   design-storm table: X ms / design-storm table goal (< 16 ms): met|missed
//   one-day hyetograph: Y ms
// A missed goal fails nothing.

#include "ChicagoHyetograph.h"
#include "IntensityTable.h"
#include "IntensityAt.h"


#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr double TableGoalMilliseconds = 16;
const char *const TableName = "design-storm table";
const char *const HyetographName = "one-day hyetograph";

// The catalogue opened and one city loaded, as the window has it when the
// design-storm window opens.
class ProcedureCity
{
public:
    ProcedureCity()
        : m_session(m_programFolder.filePath(QStringLiteral("自定义暴雨强度公式.txt")),
                    [](const QString &text) { return int(text.size()) * 8; })
    {
        m_session.extractCatalogue();
        m_ready = m_session.openCatalogue().status
            == TFormulaDatabase::OpenStatus::Opened;
        if (!m_ready)
            return;
        m_inputs.Province = QStringLiteral("广东");
        m_inputs.City = QStringLiteral("广州(中心城区)");
        m_inputs.A_流量校正系数 = 1;
        m_inputs.A_汇水面积 = 500;
        m_inputs.A_综合径流系数 = 0.65;
        m_session.loadCity(m_inputs.Province, m_inputs.City);
    }

    bool ready() const { return m_ready; }
    TIntensityAt intensityAt() { return IntensityFromSession(m_session, m_inputs, 0); }

private:
    QTemporaryDir m_programFolder;
    TCoreSession m_session;
    TInputData m_inputs;
    bool m_ready = false;
};

class TimeRecorder : public benchmark::ConsoleReporter
{
public:
    TimeRecorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                milliseconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> milliseconds;
};

void DefaultTable(benchmark::State &state, ProcedureCity *city)
{
    const TIntensityAt intensityAt = city->intensityAt();
    for (auto _ : state) {
        TIntensityTable table = BuildIntensityTable(intensityAt, DefaultTablePeriods, DefaultTableDurations,
                                                    TIntensityUnit::LitresPerSecondHectare);
        benchmark::DoNotOptimize(table);
    }
}

void OneDayHyetograph(benchmark::State &state, ProcedureCity *city)
{
    const TIntensityAt intensityAt = city->intensityAt();
    for (auto _ : state) {
        THyetograph storm = BuildChicagoHyetograph(intensityAt, {5, 1440, 1, 0.4});
        benchmark::DoNotOptimize(storm);
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication application(argc, argv);
    ProcedureCity city;
    if (!city.ready()) {
        std::fprintf(stderr, "the embedded catalogue did not open\n");
        return 1;
    }
    benchmark::RegisterBenchmark(TableName, DefaultTable, &city)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(HyetographName, OneDayHyetograph, &city)->Unit(benchmark::kMillisecond);

    TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    if (const auto table = recorder.milliseconds.find(TableName); table != recorder.milliseconds.end()) {
        std::printf("%s: %.3f ms\n", TableName, table->second);
        std::printf("%s goal (< %g ms): %s\n", TableName, TableGoalMilliseconds,
                    table->second < TableGoalMilliseconds ? "met" : "missed");
    }
    if (const auto storm = recorder.milliseconds.find(HyetographName); storm != recorder.milliseconds.end())
        std::printf("%s: %.3f ms\n", HyetographName, storm->second);
    return 0;
}
