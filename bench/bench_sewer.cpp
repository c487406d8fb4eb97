// The storm sewer design of a generated 1,000-segment tree, with Google
// Benchmark: the network checked and ordered, and every segment designed on
// q of a procedure city through the core session (广州(中心城区): conditions
// with interval variables), as ombrolex-calc --sewer runs it.
//
// The tree is a binary one (segment i drains node i into node (i − 1)/2, so
// ten levels), lengths 30–120 m, own areas 0.2–1.5 hm², ψ 0.5–0.8, the
// ground falling 2 ‰ towards the outfall; a fixed seed keeps it the same.
//
// After Google Benchmark's table it prints
//   sewer design: X ms / sewer design goal (< 250 ms): met|missed
// A missed goal fails nothing.

#include "IntensityAt.h"
#include "SewerDesign.h"


#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

constexpr int SegmentCount = 1000;
constexpr double GoalMilliseconds = 250;
const char *const DesignName = "sewer design";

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

std::vector<TSewerSegment> GeneratedTree()
{
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> length(30, 120);
    std::uniform_real_distribution<double> area(0.2, 1.5);
    std::uniform_real_distribution<double> psi(0.5, 0.8);
    std::vector<double> distance(SegmentCount + 1, 0); // along the pipes to the outfall
    std::vector<TSewerSegment> segments;
    for (int i = 1; i <= SegmentCount; ++i) {
        const int below = (i - 1) / 2;
        TSewerSegment segment;
        segment.id = QStringLiteral("Y%1").arg(i);
        segment.from = QStringLiteral("J%1").arg(i);
        segment.to = below == 0 ? QStringLiteral("O") : QStringLiteral("J%1").arg(below);
        segment.length = std::round(length(random));
        segment.area = std::round(area(random) * 100) / 100;
        segment.runoffCoefficient = std::round(psi(random) * 100) / 100;
        distance[size_t(i)] = distance[size_t(below)] + segment.length;
        segment.groundFrom = 20 + 0.002 * distance[size_t(i)];
        segment.groundTo = 20 + 0.002 * distance[size_t(below)];
        segments.push_back(segment);
    }
    return segments;
}

class TimeRecorder : public benchmark::ConsoleReporter
{
public:
    TimeRecorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                milliseconds = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double milliseconds = -1;
};

void DesignTree(benchmark::State &state, ProcedureCity *city)
{
    const std::vector<TSewerSegment> segments = GeneratedTree();
    const TIntensityAt intensityAt = city->intensityAt();
    TSewerDesignParameters parameters;
    parameters.period = 5;
    for (auto _ : state) {
        TSewerDesign design = DesignSewerNetwork(TSewerNetwork(segments), intensityAt, parameters);
        benchmark::DoNotOptimize(design);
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
    benchmark::RegisterBenchmark(DesignName, DesignTree, &city)->Unit(benchmark::kMillisecond);
    TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    if (recorder.milliseconds >= 0) {
        std::printf("%s: %.3f ms\n", DesignName, recorder.milliseconds);
        std::printf("%s goal (< %g ms): %s\n", DesignName, GoalMilliseconds,
                    recorder.milliseconds < GoalMilliseconds ? "met" : "missed");
    }
    return 0;
}
