// The designed network as a SWMM 5 input file: its sections and objects
// (junction levels, one outfall per network, offsets, subcatchments of the
// own areas, the city's Chicago storm), and the example network run in EPA's
// engine without an error or warning and with its continuity holding.

#include "SewerSession.h"

#include "ChicagoHyetograph.h"
#include "SewerDesign.h"
#include "SewerNetworkFile.h"
#include "SewerSwmmExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// This registers TSewerNetwork so it can be a QTest data column, as in awkwardNamesRunInSwmm_data.
Q_DECLARE_METATYPE(TSewerNetwork)

class TestSewerSwmm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sections();
    void objects_data();
    void objects();
    void exampleRunsInSwmm();
    void awkwardNamesRunInSwmm_data();
    void awkwardNamesRunInSwmm();
    void runoffCoefficientIsPsi();

private:
    // This designs the network with Beijing's intensity and exports it with a Chicago storm.
    // stormDuration shows up in the series name: 120 gives T120.
    QString exportOf(const TSewerNetwork &network, double stormDuration = 120);
    // SWMM's report of the input; empty with a failure recorded.
    QString runSwmm(const QString &input);
    // It is made in initTestCase and used by exportOf for intensityAt.
    std::unique_ptr<SewerSession> m_session;
    // This is the runner's path as printed by the build script. When it is empty, m_noRunner holds
    // the reason, and the tests that run SWMM skip with it.
    QString m_runner;
    QString m_noRunner;
};

namespace {

// The same city name is passed as both arguments of intensityAt.
const QString Beijing = QStringLiteral("北京");

// The lines of a section, comments and blank lines left out, split at blanks.
QList<QStringList> SectionRows(const QString &input, const QString &section)
{
    // Any line starting with '[' turns inside on or off, so only rows of exactly the named section
    // are kept. Lines starting with ';' are SWMM comments.
    QList<QStringList> rows;
    bool inside = false;
    for (const QString &line : input.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            inside = line.trimmed() == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        // Splitting at blanks and skipping empty parts reads columns padded with any number of
        // spaces as one field each. A name holding a blank would split into two fields.
        if (inside && !line.trimmed().isEmpty() && !line.startsWith(QLatin1Char(';')))
            rows.append(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    return rows;
}

// This matches on the first field and returns an empty list when no row has the name. The objects
// test uses that empty list to show a subcatchment is absent.
QStringList RowNamed(const QList<QStringList> &rows, const QString &name)
{
    for (const QStringList &row : rows) {
        if (row.first() == name)
            return row;
    }
    return {};
}

// An example file that cannot be opened gives an empty network here rather than failing.
TSewerNetwork ExampleNetwork()
{
    QFile file(QStringLiteral(OMBROLEX_SOURCE_DIR "/docs/sewer-example.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadSewerNetwork(file.readAll());
}

} // namespace

// The runner is built once for all tests. A missing script or a failed build only records a
// reason, so the export checks still run and the SWMM runs skip.
void TestSewerSwmm::initTestCase()
{
    m_session = std::make_unique<SewerSession>();
    const QString script = QStringLiteral(OMBROLEX_SHARED_DIR "/swmm/build-runswmm.sh");
    if (!QFile::exists(script)) {
        m_noRunner = QStringLiteral("SWMM's engine is built from %1, which is not there (no ../shared beside the "
                                    "source)").arg(script);
        return;
    }
    QProcess build;
    build.start(QStringLiteral("/bin/sh"), {script});
    // The build may take up to 600000 ms, ten minutes. A time-out fails initTestCase, and QtTest
    // then runs none of the other tests.
    QVERIFY(build.waitForFinished(600000));
    if (build.exitCode() != 0)
        m_noRunner = QStringLiteral("SWMM's engine could not be built: ") + QString::fromUtf8(build.readAllStandardError());
    else
        m_runner = QString::fromUtf8(build.readAllStandardOutput()).trimmed();
}

QString TestSewerSwmm::runSwmm(const QString &input)
{
    // The folder and its three files are removed when the function returns. Only the report text
    // comes back out.
    QTemporaryDir folder;
    const QString inputPath = folder.filePath(QStringLiteral("network.inp"));
    const QString report = folder.filePath(QStringLiteral("network.rpt"));
    QFile file(inputPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(input.toUtf8()) < 0)
        return {};
    file.close();
    QProcess swmm;
    swmm.start(m_runner, {inputPath, report, folder.filePath(QStringLiteral("network.out"))});
    // Failing to write the input, to finish within ten minutes or to read the report gives an
    // empty string. Callers check for that with QVERIFY.
    if (!swmm.waitForFinished(600000))
        return {};
    QFile reportFile(report);
    if (!reportFile.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(reportFile.readAll());
    // A non-zero exit code is put in front as an ERROR line, so the callers' search for ERROR
    // catches it even when the report does not say so.
    return swmm.exitCode() == 0 ? text : QStringLiteral("ERROR exit code %1\n").arg(swmm.exitCode()) + text;
}

QString TestSewerSwmm::exportOf(const TSewerNetwork &network, double stormDuration)
{
    const TIntensityAt intensityAt = m_session->intensityAt(Beijing, Beijing);
    TSewerDesignParameters parameters;
    // A period of 3 years appears as P3 in the series name, and the storm gets the same 3.
    parameters.period = 3;
    const TSewerDesign design = DesignSewerNetwork(network, intensityAt, parameters);
    // The values {3, stormDuration, 5, 0.4} show up in the series name as P3, T120, D5 and R0.4,
    // which sections checks.
    const THyetograph storm = BuildChicagoHyetograph(intensityAt, {3, stormDuration, 5, 0.4});
    return SewerSwmmInput(design, storm, {Beijing, QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.711")});
}

void TestSewerSwmm::sections()
{
    const QString input = exportOf(ExampleNetwork());
    // The storm's block brings its gauge with its series.
    const QStringList expected{"[TITLE]",    "[OPTIONS]",      "[EVAPORATION]", "[SUBCATCHMENTS]", "[SUBAREAS]",
                               "[INFILTRATION]", "[JUNCTIONS]", "[OUTFALLS]",   "[CONDUITS]",      "[XSECTIONS]",
                               "[RAINGAGES]", "[TIMESERIES]",  "[REPORT]",      "[COORDINATES]"};
    // Every line starting with '[' is collected, so an extra, missing or reordered section fails
    // the comparison.
    QStringList found;
    for (const QString &line : input.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            found.append(line.trimmed());
    }
    QCOMPARE(found, expected);
    // value(1) is the option's value. value() gives an empty string when the option is missing, so
    // the comparison fails instead of reading past the end.
    QCOMPARE(RowNamed(SectionRows(input, QStringLiteral("OPTIONS")), QStringLiteral("FLOW_UNITS")).value(1),
             QStringLiteral("LPS"));
    // With the default 120-minute storm, the run ends at 03:00:00.
    QCOMPARE(RowNamed(SectionRows(input, QStringLiteral("OPTIONS")), QStringLiteral("END_TIME")).value(1),
             QStringLiteral("03:00:00"));
    // The gauge row has six fields: name, form, interval, scale factor, the source keyword and the
    // series name.
    const QStringList gauge = SectionRows(input, QStringLiteral("RAINGAGES")).value(0);
    QCOMPARE(gauge.size(), 6);
    QVERIFY(gauge.at(0).startsWith(QStringLiteral("RG_")));
    QCOMPARE(gauge.mid(1, 4), (QStringList{"INTENSITY", "0:05", "1.0", "TIMESERIES"}));
    QVERIFY(gauge.at(5).startsWith(QStringLiteral("Chicago_")) && gauge.at(5).endsWith(QStringLiteral("_P3_T120_D5_R0.4")));
    // Every subcatchment reads that gauge.
    for (const QStringList &row : SectionRows(input, QStringLiteral("SUBCATCHMENTS")))
        QCOMPARE(row.value(1), gauge.at(0));
    // 24 blocks and the zero that ends the rain.
    QCOMPARE(SectionRows(input, QStringLiteral("TIMESERIES")).size(), 25);
}

void TestSewerSwmm::objects_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("fields");

    // Two networks; J2 is entered by "上 游" (a blank in its name) and left by
    // 中; 中 has no own area. Every pipe is 300 mm at 3.1 ‰ (the minimum
    // velocity's 3.006 ‰ rounded up): 上 游 48.700 → 48.390, 中 crowns level
    // at J2, 48.390 → 48.080; 另 52.000 → 51.690.
    QTest::newRow("a junction at the lowest invert, its depth to the ground")
        << "JUNCTIONS" << "J2" << QStringList{"J2", "48.390", "1.410", "0", "0", "0"};
    // Each outfall sits at the end invert of its network's last pipe: 48.080 for 中, 51.690 for 另.
    // Both are FREE with NO flap gate.
    QTest::newRow("one free outfall per network (first)") << "OUTFALLS" << "O1" << QStringList{"O1", "48.080", "FREE", "NO"};
    QTest::newRow("one free outfall per network (second)") << "OUTFALLS" << "O2" << QStringList{"O2", "51.690", "FREE", "NO"};
    // The fields are length 100 and roughness 0.013. Both offsets are 0.000 because the pipe meets
    // each junction at that junction's invert. The last two zeros are the initial and maximum
    // flow.
    QTest::newRow("a conduit with its length, n and offsets; blank in the name replaced")
        << "CONDUITS" << "上_游" << QStringList{"上_游", "J1", "J2", "100", "0.013", "0.000", "0.000", "0", "0"};
    // The diameter is given in metres, 300 mm as 0.300. Three unused sizes follow, then one
    // barrel.
    QTest::newRow("a circular section of the designed diameter")
        << "XSECTIONS" << "中" << QStringList{"中", "CIRCULAR", "0.300", "0", "0", "0", "1"};
    // ψ 0.6 gives 60.00 % impervious. The width is 0.1 hm² = 1000 m² divided by 40 m, which is
    // 25.000. The slope is 0.5 and the curb length 0.
    QTest::newRow("the own area drains to the upstream node, %imperv from ψ, width area / 40 m")
        << "SUBCATCHMENTS" << "S_上_游" << QStringList{"S_上_游", "J1", "0.1000", "60.00", "25.000", "0.5", "0"};
    // A zero-storage share of 100 means none of the impervious area holds water, whatever its
    // storage depth.
    QTest::newRow("no depression storage on the impervious part")
        << "SUBAREAS" << "S_上_游" << QStringList{"S_上_游", "0.013", "0.15", "2", "5", "100", "OUTLET"};
    QTest::newRow("no subcatchment for a segment without an own area") << "SUBCATCHMENTS" << "中" << QStringList{};
}

void TestSewerSwmm::objects()
{
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QStringList, fields);

    // Segment's arguments follow the file's columns: id, from, to, length, area, ψ, ground at the
    // start, ground at the end.
    TSewerSegment upper = Segment(QStringLiteral("上 游"), QStringLiteral("J1"), QStringLiteral("J2"), 100, 0.1, 0.6, 49.7, 49.8);
    TSewerSegment middle = Segment(QStringLiteral("中"), QStringLiteral("J2"), QStringLiteral("O1"), 100, 0, 0.6, 49.8, 49.5);
    TSewerSegment other = Segment(QStringLiteral("另"), QStringLiteral("K1"), QStringLiteral("O2"), 100, 0.1, 0.6, 53.0, 52.9);
    const QString input = exportOf(TSewerNetwork({upper, middle, other}));
    QStringList row = RowNamed(SectionRows(input, section), name);
    // The gauge's name is the storm's, tested with the sections.
    if (section == QStringLiteral("SUBCATCHMENTS") && row.size() > 1)
        row.removeAt(1);
    QCOMPARE(row, fields);
    // Whichever row is checked, there are three junctions (J1, J2, K1) and two outfalls.
    QCOMPARE(SectionRows(input, QStringLiteral("JUNCTIONS")).size(), 3);
    QCOMPARE(SectionRows(input, QStringLiteral("OUTFALLS")).size(), 2);
}

void TestSewerSwmm::exampleRunsInSwmm()
{
    if (m_runner.isEmpty())
        QSKIP(qPrintable(m_noRunner));
    const QString text = runSwmm(exportOf(ExampleNetwork()));
    QVERIFY(!text.isEmpty());
    // SWMM writes its errors and warnings in capitals ("ERROR 200: ...").
    QVERIFY2(!text.contains(QStringLiteral("ERROR")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("WARNING")), qPrintable(text));
    // Runoff and flow routing each report one continuity error in percent.
    static const QRegularExpression continuity(QStringLiteral("Continuity Error \\(%\\) \\.+\\s+(-?[0-9.]+)"));
    int found = 0;
    // globalMatch finds every continuity line, and found makes sure the pattern matched exactly
    // the two expected.
    for (auto match = continuity.globalMatch(text); match.hasNext();) {
        const double error = match.next().captured(1).toDouble();
        QVERIFY2(std::fabs(error) < 1, qPrintable(QStringLiteral("continuity error %1 %").arg(error)));
        ++found;
    }
    QCOMPARE(found, 2);
    // Either phrase shows the report reached its node flooding summary.
    QVERIFY2(text.contains(QStringLiteral("No nodes were flooded")) || text.contains(QStringLiteral("Flooding")),
             "the report has no flooding summary");
}

namespace {

TSewerNetwork Chain(const QList<std::pair<QString, QString>> &segmentsAndNodes, const QString &outfall)
{
    // Each segment runs from its node to the next one's, the last to the outfall.
    std::vector<TSewerSegment> segments;
    for (qsizetype i = 0; i < segmentsAndNodes.size(); ++i) {
        const QString to = i + 1 < segmentsAndNodes.size() ? segmentsAndNodes[i + 1].second : outfall;
        // The ground falls 0.1 m per segment, so segment i starts where segment i−1 ended. For
        // example, segment 1 runs from 49.9 to 49.8, and every node gets one level.
        segments.push_back(Segment(segmentsAndNodes[i].first, segmentsAndNodes[i].second, to, 60, 0.4, 0.6,
                                   50 - 0.1 * double(i), 49.9 - 0.1 * double(i)));
    }
    return TSewerNetwork(segments);
}

} // namespace

void TestSewerSwmm::awkwardNamesRunInSwmm_data()
{
    QTest::addColumn<TSewerNetwork>("network");
    QTest::addColumn<QString>("renamed"); // a name that must be in a comment

    // Each conduit has the name of its upstream junction. renamed is empty, so no comment is
    // looked for.
    QTest::newRow("segment named as its upstream node")
        << Chain({{"W1", "W1"}, {"W2", "W2"}, {"W3", "W3"}}, QStringLiteral("W4")) << QString();
    // Compared in capitals, conduit y1 meets junction Y1 and junction y2 meets conduit Y2. Conduit
    // s_y1 meets junction S_Y3's neighbour S_Y1, the S_ name of y1's subcatchment. y1 must then
    // appear in a comment.
    QTest::newRow("names differing in case only")
        << Chain({{"y1", "Y1"}, {"Y2", "y2"}, {"s_y1", "S_Y3"}}, QStringLiteral("Y4")) << QStringLiteral("y1");
    // A semicolon starts a SWMM comment, '[' starts a section, and blanks and tabs split fields.
    // Every name here has one of them.
    QTest::newRow("blanks, semicolon, quotes, a bracket")
        << Chain({{"a b", "a_b"}, {"c;d", "[c]"}, {"\"e\"", "f\tg"}}, QStringLiteral("h\"")) << QStringLiteral("c;d");
    // Each of these characters takes three bytes in UTF-8, so one name is 900 bytes. The expected
    // comment quotes the first 100 characters.
    const QString longName = QString(300, QChar(0x7BA1));
    QTest::newRow("300 Chinese characters")
        << Chain({{longName, longName}, {longName + QStringLiteral("2"), longName + QStringLiteral("2")}},
                 longName + QStringLiteral("3"))
        << longName.left(100);
    std::vector<TSewerSegment> many;
    // Each pair's upper and lower names differ only in case, W0a and w0A. They are segments named
    // as their nodes, 5000 segments with 7500 nodes.
    for (int k = 0; k < 2500; ++k) {
        const QString upper = QStringLiteral("W%1a").arg(k);
        const QString lower = QStringLiteral("w%1A").arg(k);
        const QString outfall = QStringLiteral("W%1").arg(k);
        many.push_back(Segment(upper, upper, lower, 40, 0.2, 0.6, 50, 49.9));
        many.push_back(Segment(lower, lower, outfall, 40, 0.2, 0.6, 49.9, 49.8));
    }
    QTest::newRow("5,000 segments named as nodes, in case pairs") << TSewerNetwork(many) << QString();
}

void TestSewerSwmm::awkwardNamesRunInSwmm()
{
    QFETCH(TSewerNetwork, network);
    QFETCH(QString, renamed);

    const QString input = exportOf(network);
    // One ID per object across all kinds, as SWMM compares them.
    QSet<QString> ids;
    // These are the five sections whose first field is an object ID. Duplicates are checked in
    // capitals.
    for (const char *section : {"SUBCATCHMENTS", "JUNCTIONS", "OUTFALLS", "CONDUITS", "RAINGAGES"}) {
        for (const QStringList &row : SectionRows(input, QString::fromLatin1(section))) {
            const QString key = row.first().toUpper();
            QVERIFY2(!ids.contains(key), qPrintable(row.first()));
            ids.insert(key);
        }
    }
    // The count is one ID per node, two per segment (a conduit and a subcatchment, since every
    // area here is above zero) and one gauge. A three-segment chain gives 4 + 6 + 1 = 11.
    QCOMPARE(ids.size(), network.nodes().size() + 2 * qsizetype(network.segments().size()) + 1);
    // Every line stays under 1024 bytes of UTF-8. The 300-character names are the case that tests
    // this.
    for (const QString &line : input.split(QLatin1Char('\n')))
        QVERIFY2(line.toUtf8().size() < 1024, qPrintable(line.left(40)));
    // The original name must appear in a comment that starts ;管段“ followed by the name.
    if (!renamed.isEmpty())
        QVERIFY(input.contains(QLatin1Char(';') + QStringLiteral("管段“") + renamed));

    if (m_runner.isEmpty())
        QSKIP(qPrintable(m_noRunner));
    const QString report = runSwmm(input);
    QVERIFY(!report.isEmpty());
    QVERIFY2(!report.contains(QStringLiteral("ERROR")), qPrintable(report.left(4000)));
    QVERIFY2(!report.contains(QStringLiteral("WARNING")), qPrintable(report.left(4000)));
}

void TestSewerSwmm::runoffCoefficientIsPsi()
{
    if (m_runner.isEmpty())
        QSKIP(qPrintable(m_noRunner));
    // Each ψ gets its own one-pipe network with 2 hm² of area, so each subcatchment's coefficient
    // can be read on its own.
    const QList<double> psis{0.5, 0.65, 0.8, 0.9};
    std::vector<TSewerSegment> segments;
    for (qsizetype i = 0; i < psis.size(); ++i) {
        segments.push_back(Segment(QStringLiteral("P%1").arg(i), QStringLiteral("J%1").arg(i), QStringLiteral("O%1").arg(i),
                                   80, 2.0, psis[i], 50, 49.8));
    }
    // A long storm: what is still on the ground when the run ends is small.
    const QString report = runSwmm(exportOf(TSewerNetwork(segments), 720));
    QVERIFY(!report.isEmpty());
    QVERIFY2(!report.contains(QStringLiteral("ERROR")), qPrintable(report));
    const qsizetype summary = report.indexOf(QStringLiteral("Subcatchment Runoff Summary"));
    QVERIFY(summary >= 0);
    int found = 0;
    // Its table (below its own row of stars and the dashes of its heading)
    // ends where the next section's row of stars starts.
    const qsizetype end = report.indexOf(QStringLiteral("****"), report.indexOf(QStringLiteral("----"), summary));
    for (const QString &line : report.mid(summary, end < 0 ? -1 : end - summary).split(QLatin1Char('\n'))) {
        // The name's digit picks the ψ it was built with. The pattern accepts the name with or
        // without the S_ prefix.
        static const QRegularExpression named(QStringLiteral("^(?:S_)?P(\\d)$"));
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QRegularExpressionMatch match = named.match(fields.value(0));
        if (fields.size() < 2 || !match.hasMatch())
            continue;
        const double psi = psis.value(match.captured(1).toInt());
        // The last column of the summary row is taken as the runoff coefficient. It must be within
        // 0.05 of ψ.
        const double coefficient = fields.last().toDouble();
        QVERIFY2(std::fabs(coefficient - psi) <= 0.05,
                 qPrintable(QStringLiteral("%1: runoff coefficient %2 for ψ %3").arg(fields.first()).arg(coefficient).arg(psi)));
        ++found;
    }
    // All four subcatchments must be found in the table, not only some.
    QCOMPARE(found, int(psis.size()));
}

QTEST_GUILESS_MAIN(TestSewerSwmm)
#include "tst_sewerswmm.moc"
