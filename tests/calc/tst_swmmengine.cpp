// What the design storms hand to SWMM, run through EPA's own engine (SWMM
// 5.2.4 built from its public source by ../shared/swmm/build-runswmm.sh): the
// blocks of two cities pasted into one model run without an error or a
// warning, and SWMM's total precipitation is the hyetograph's total, for a
// series, a 30-second series and a rain-gauge file with a chosen start; a
// file of several return periods of each pattern gives each gauge its
// storm's total.

#include "DesignHyetograph.h"
#include "DesignStormExport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

class TestSwmmEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void seriesRunInOneModel_data();
    void seriesRunInOneModel();
    void rainGaugeFileAtItsStart();
    void severalPeriodsInOneFile_data();
    void severalPeriodsInOneFile();

private:
    // The report of a run of the model text, after checking that SWMM ran
    // without an error or a warning.
    QString run(const QString &model);

    QString m_runner;
    QTemporaryDir m_folder;
};

namespace {

// Two formulas of the same P and T: a q formula and one published as i.
std::optional<double> Beijing(double p, double t)
{
    return 2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711);
}

std::optional<double> IFormula(double p, double t)
{
    return 167 * 11.8 * (1 + 0.9 * std::log10(p)) / std::pow(t + 11.3, 0.71);
}

const TDesignStormCaption BeijingCaption{QStringLiteral("北京"), QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711")};
const TDesignStormCaption OtherCaption{QStringLiteral("湖北 武汉"), QStringLiteral("i=11.8(1+0.9lgP)/(t+11.3)^0.71")};

// A model of one subcatchment per gauge, all rain running off (impervious,
// no storage), so that SWMM's continuity table reports the rain itself.
QString Model(const QString &start, const QStringList &gauges, const QString &storms)
{
    QString text = QStringLiteral("[TITLE]\nstorm check\n\n[OPTIONS]\nFLOW_UNITS CMS\nINFILTRATION HORTON\n"
                                  "FLOW_ROUTING KINWAVE\nSTART_DATE %1\nSTART_TIME %2\nREPORT_START_DATE %1\n"
                                  "REPORT_START_TIME %2\nEND_DATE %1\nEND_TIME 23:00:00\nWET_STEP 00:00:30\n"
                                  "DRY_STEP 00:05:00\nROUTING_STEP 0:00:30\nREPORT_STEP 00:05:00\n\n")
                       .arg(start.section(QLatin1Char(' '), 0, 0), start.section(QLatin1Char(' '), 1, 1));
    text += storms + QStringLiteral("\n[SUBCATCHMENTS]\n");
    for (qsizetype i = 0; i < gauges.size(); ++i)
        text += QStringLiteral("S%1 %2 J1 1 100 100 0.5 0\n").arg(i).arg(gauges[i]);
    text += QStringLiteral("\n[SUBAREAS]\n");
    for (qsizetype i = 0; i < gauges.size(); ++i)
        text += QStringLiteral("S%1 0.01 0.1 0 0 100 OUTLET\n").arg(i);
    text += QStringLiteral("\n[INFILTRATION]\n");
    for (qsizetype i = 0; i < gauges.size(); ++i)
        text += QStringLiteral("S%1 3.0 0.5 4 7 0\n").arg(i);
    text += QStringLiteral("\n[JUNCTIONS]\nJ1 0 2 0 0 0\n\n[OUTFALLS]\nO1 -1 FREE NO\n\n[CONDUITS]\n"
                           "C1 J1 O1 100 0.013 0 0 0 0\n\n[XSECTIONS]\nC1 CIRCULAR 2 0 0 0 1\n");
    return text;
}

// "Total Precipitation ......   0.568   56.801": the depth in mm.
double TotalPrecipitation(const QString &report)
{
    static const QRegularExpression line(QStringLiteral(R"(Total Precipitation \.+\s+[\d.]+\s+([\d.]+))"));
    const QRegularExpressionMatch match = line.match(report);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// Each subcatchment's "Total Precip" (mm) of the runoff summary, by name.
QHash<QString, double> SubcatchmentPrecipitation(const QString &report)
{
    static const QRegularExpression row(QStringLiteral(R"(^\s+(S\d+)\s+([\d.]+)\s)"));
    QHash<QString, double> found;
    const qsizetype from = report.indexOf(QLatin1String("Subcatchment Runoff Summary"));
    if (from < 0)
        return found;
    for (const QString &line : report.mid(from).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch() && !found.contains(match.captured(1)))
            found.insert(match.captured(1), match.captured(2).toDouble());
    }
    return found;
}

// SWMM's errors and warnings, one a line.
QString Complaints(const QString &report)
{
    QStringList lines;
    for (const QString &line : report.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("ERROR")) || line.contains(QLatin1String("WARNING")))
            lines.append(line.trimmed());
    }
    return lines.join(QLatin1Char('\n'));
}

// Equal within 0.0015 %, or the report's last decimal with the blocks'
// rounded intensities.
bool SameDepth(double swmm, double storm)
{
    return std::fabs(swmm - storm) <= std::max(storm * 1.5e-5, 0.002);
}

} // namespace

void TestSwmmEngine::initTestCase()
{
    const QString script = QStringLiteral(OMBROLEX_SHARED_DIR "/swmm/build-runswmm.sh");
    if (!QFile::exists(script))
        QSKIP("../shared/swmm is not beside the project: EPA's SWMM engine cannot be built to check the exports");
    QProcess build;
    build.start(QStringLiteral("bash"), {script});
    QVERIFY(build.waitForFinished(600000));
    QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());
    m_runner = QString::fromUtf8(build.readAllStandardOutput()).trimmed();
    QVERIFY(QFile::exists(m_runner));
    QVERIFY(m_folder.isValid());
}

QString TestSwmmEngine::run(const QString &model)
{
    static int runs = 0;
    const QString stem = m_folder.filePath(QStringLiteral("model%1").arg(++runs));
    QFile input(stem + QStringLiteral(".inp"));
    if (!input.open(QIODevice::WriteOnly) || input.write(model.toUtf8()) < 0)
        return {};
    input.close();
    QProcess swmm;
    swmm.setWorkingDirectory(m_folder.path());
    swmm.start(m_runner, {stem + QStringLiteral(".inp"), stem + QStringLiteral(".rpt"), stem + QStringLiteral(".out")});
    if (!swmm.waitForFinished(120000))
        return {};
    QFile report(stem + QStringLiteral(".rpt"));
    if (!report.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(report.readAll());
}

void TestSwmmEngine::seriesRunInOneModel_data()
{
    QTest::addColumn<double>("step");

    QTest::newRow("5-minute blocks") << 5.0;
    QTest::newRow("30-second blocks") << 0.5;
}

void TestSwmmEngine::seriesRunInOneModel()
{
    QFETCH(double, step);

    // Same P and T for both cities: the names must still differ.
    const THyetograph first = BuildChicagoHyetograph(Beijing, {2, 120, step, 0.4});
    const THyetograph second = BuildChicagoHyetograph(IFormula, {2, 120, step, 0.4});
    const QString model = Model(QStringLiteral("06/01/2024 00:00:00"),
                                {SwmmStormNames(first, BeijingCaption).gaugeName,
                                 SwmmStormNames(second, OtherCaption).gaugeName},
                                SwmmTimeseries(first, BeijingCaption) + QLatin1Char('\n')
                                    + SwmmTimeseries(second, OtherCaption));
    const QString report = run(model);
    QVERIFY2(!report.isEmpty(), "SWMM wrote no report");
    QVERIFY2(Complaints(report).isEmpty(), qPrintable(Complaints(report)));
    // Two subcatchments of one hectare each: the mean of the two storms.
    const double expected = (first.totalDepth + second.totalDepth) / 2;
    const double swmm = TotalPrecipitation(report);
    QVERIFY2(SameDepth(swmm, expected), qPrintable(QStringLiteral("SWMM %1 mm, storms %2 mm").arg(swmm).arg(expected)));
}

void TestSwmmEngine::rainGaugeFileAtItsStart()
{
    const THyetograph storm = BuildChicagoHyetograph(Beijing, {5, 120, 5, 0.4});
    const QString fileName = SwmmStormNames(storm, BeijingCaption).gaugeName + QStringLiteral(".dat");
    const QString text =
        SwmmRainGaugeFile(storm, BeijingCaption, QDateTime(QDate(2024, 6, 1), QTime(8, 0)), fileName);
    QFile file(m_folder.filePath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    // The model takes its start and its gauge from the file's own comments.
    QString start;
    QString gauge;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(";START_DATE")))
            start = line.section(QLatin1Char(' '), -1);
        else if (line.startsWith(QLatin1String(";START_TIME")))
            start += QLatin1Char(' ') + line.section(QLatin1Char(' '), -1);
        else if (line.contains(QLatin1String(" FILE ")))
            gauge = line.mid(1);
    }
    QCOMPARE(start, QStringLiteral("06/01/2024 08:00:00"));
    const QString report = run(Model(start, {SwmmStormNames(storm, BeijingCaption).gaugeName},
                                     QStringLiteral("[RAINGAGES]\n") + gauge + QLatin1Char('\n')));
    QVERIFY2(!report.isEmpty(), "SWMM wrote no report");
    QVERIFY2(Complaints(report).isEmpty(), qPrintable(Complaints(report)));
    const double swmm = TotalPrecipitation(report);
    QVERIFY2(SameDepth(swmm, storm.totalDepth),
             qPrintable(QStringLiteral("SWMM %1 mm, storm %2 mm").arg(swmm).arg(storm.totalDepth)));
}

void TestSwmmEngine::severalPeriodsInOneFile_data()
{
    QTest::addColumn<int>("pattern");
    QTest::newRow("Chicago") << int(THyetographPattern::Chicago);
    QTest::newRow("alternating block") << int(THyetographPattern::AlternatingBlock);
    QTest::newRow("uniform") << int(THyetographPattern::Uniform);
}

void TestSwmmEngine::severalPeriodsInOneFile()
{
    QFETCH(int, pattern);
    std::vector<THyetograph> storms;
    QStringList gauges;
    for (const double period : {2.0, 5.0, 10.0}) {
        THyetographRequest request{period, 180, 5, 0.4};
        request.pattern = THyetographPattern(pattern);
        storms.push_back(BuildHyetograph(Beijing, request));
        gauges.append(SwmmStormNames(storms.back(), BeijingCaption).gaugeName);
    }
    const QString report = run(Model(QStringLiteral("06/01/2024 00:00:00"), gauges, SwmmTimeseries(storms, BeijingCaption)));
    QVERIFY2(!report.isEmpty(), "SWMM wrote no report");
    QVERIFY2(Complaints(report).isEmpty(), qPrintable(Complaints(report)));
    const QHash<QString, double> precipitation = SubcatchmentPrecipitation(report);
    for (size_t i = 0; i < storms.size(); ++i) {
        const QString name = QStringLiteral("S%1").arg(i);
        QVERIFY2(precipitation.contains(name), qPrintable(report.right(3000)));
        // The summary prints two decimals.
        QVERIFY2(std::fabs(precipitation.value(name) - storms[i].totalDepth) <= 0.006,
                 qPrintable(QStringLiteral("%1: SWMM %2 mm, storm %3 mm")
                                .arg(name).arg(precipitation.value(name)).arg(storms[i].totalDepth)));
    }
}

QTEST_GUILESS_MAIN(TestSwmmEngine)
#include "tst_swmmengine.moc"
