// The network file and the network's checks: the encodings Excel writes,
// headers in any order and either language, the optional columns, the
// design order, and every refusal with the segment or node it names.

#include "SewerNetworkFile.h"
#include "support/ErrorMessage.h"

#include <QStringEncoder>
#include <QTest>

// QtTest runs each slot once per row of its _data slot of the same name. Private slots run in the
// order they are declared.
class TestSewerNetwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheFile_data();
    void readsTheFile();
    void optionalColumns();
    void upstreamFirstAcrossNetworks();
    void refused_data();
    void refused();
};

namespace {

// These are the eight required columns under their Chinese names. TwoRows is one chain, J1 → J2 →
// 出水口. The checks in readsTheFile read its second row, Y2.
const QString Header = QStringLiteral("管段,起点,终点,管长(m),汇水面积(hm2),径流系数,起点地面标高(m),终点地面标高(m)\n");
const QString TwoRows = QStringLiteral("Y1,J1,J2,120,1.2,0.65,46.2,45.95\n"
                                       "Y2,J2,出水口,110,0.95,0.7,45.95,45.7\n");

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// Here the reader gets only bytes, so it has to tell GBK from UTF-8 by itself.
QByteArray Gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

} // namespace

void TestSewerNetwork::readsTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // These three bytes are the UTF-8 byte-order mark. The first header still has to match with
    // them in front of it.
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + Utf8(Header + TwoRows);
    QTest::newRow("UTF-8 without one") << Utf8(Header + TwoRows);
    QTest::newRow("GBK as Excel saves it, CR LF") << Gbk(QString(Header + TwoRows).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // English names can stand for the same fields in any order. The unknown note column is
    // ignored, and the empty note in Y2's row is not an error.
    QTest::newRow("English headers in another order, an extra column")
        << Utf8(QStringLiteral("note,to,from,segment,length_m,area_ha,psi,ground_to_m,ground_from_m\n"
                               "x,J2,J1,Y1,120,1.2,0.65,45.95,46.2\n"
                               ",出水口,J2,Y2,110,0.95,0.7,45.7,45.95\n"));
    // The numbers use decimal points, so changing every comma only changes the separators.
    QTest::newRow("separated by semicolons") << Utf8(QString(Header + TwoRows).replace(u',', u';'));
    QTest::newRow("separated by tabs, GBK") << Gbk(QString(Header + TwoRows).replace(u',', u'\t'));
    // section(u'\n', 1) keeps everything after the first line of TwoRows, which is Y2's row. The
    // quoted id Y1,a holds a comma, and with semicolon separators that comma stays inside the
    // cell.
    QTest::newRow("semicolons, a quoted cell with a comma")
        << Utf8(QString(Header).replace(u',', u';') + QStringLiteral("\"Y1,a\";J1;J2;120;1.2;0.65;46.2;45.95\n")
                + QString(TwoRows.section(u'\n', 1)).replace(u',', u';'));
    // Blanks around header cells, full-width brackets, hm² with a superscript, a quoted id, a row
    // of separators only, an empty line and no final line end must still give exactly the two
    // segments.
    QTest::newRow("full-width brackets, blanks, quoted cells and blank rows")
        << Utf8(QStringLiteral("管段, 起点 ,终点,管长（m）,汇水面积（hm²）,径流系数,起点地面标高（m）,终点地面标高（m）\n"
                               "\"Y1\",J1,J2,120,1.2,0.65,46.2,45.95\n,,,,,,,\n\n"
                               "Y2,J2,出水口,110,0.95,0.7,45.95,45.7"));
}

void TestSewerNetwork::readsTheFile()
{
    QFETCH(QByteArray, bytes);
    // Every row of readsTheFile_data must give these same values, whatever its encoding, separator
    // or header layout.
    const TSewerNetwork network = ReadSewerNetwork(bytes);
    QCOMPARE(network.segments().size(), size_t(2));
    const TSewerSegment &second = network.segments()[1];
    QCOMPARE(second.id, QStringLiteral("Y2"));
    QCOMPARE(second.from, QStringLiteral("J2"));
    QCOMPARE(second.to, QStringLiteral("出水口"));
    QCOMPARE(second.length, 110.0);
    QCOMPARE(second.area, 0.95);
    QCOMPARE(second.runoffCoefficient, 0.7);
    QCOMPARE(second.groundFrom, 45.95);
    QCOMPARE(second.groundTo, 45.7);
    // No row has a material column, so the material falls back to concrete. Diameter and slope are
    // optional and stay unset.
    QCOMPARE(second.material, TPipeMaterial::Concrete);
    QVERIFY(!second.diameter && !second.slope);
    // 出水口 only ever appears as an end node.
    QVERIFY(network.isOutfall(QStringLiteral("出水口")));
    // Indices are positions in segments(). Y1 (0) ends at J2, where Y2 (1) starts, so it is Y2's
    // only upstream segment.
    QCOMPARE(network.upstreamOf(1), std::vector<int>{0});
}

void TestSewerNetwork::optionalColumns()
{
    // Y1 names 塑料 and a slope but no diameter. Y2 has no material and a diameter but no slope.
    // Each empty optional cell must stay unset, or fall back to concrete for the material.
    const TSewerNetwork network = ReadSewerNetwork(Utf8(
        QStringLiteral("管段,起点,终点,管长(m),汇水面积(hm2),径流系数,起点地面标高(m),终点地面标高(m),管材,管径(mm),坡度(‰)\n"
                       "Y1,J1,J2,120,1.2,0.65,46.2,45.95,塑料,,2.5\n"
                       "Y2,J2,J3,110,0.95,0.7,45.95,45.7,,800,\n")));
    const TSewerSegment &first = network.segments()[0];
    const TSewerSegment &second = network.segments()[1];
    QCOMPARE(first.material, TPipeMaterial::Plastic);
    QVERIFY(!first.diameter);
    // The column is in per mille: 2.5 ‰ is kept as the fraction 0.0025.
    QCOMPARE(*first.slope, 0.0025);
    QCOMPARE(second.material, TPipeMaterial::Concrete);
    QCOMPARE(*second.diameter, 800.0);
    QVERIFY(!second.slope);
    QCOMPARE(first.line, 2);
}

void TestSewerNetwork::upstreamFirstAcrossNetworks()
{
    // Two networks, rows listed downstream first.
    const TSewerNetwork network = ReadSewerNetwork(Utf8(Header + QStringLiteral("C,J3,O1,50,1,0.5,10,9.9\n"
                                                                                "B,J2,J3,50,1,0.5,10,10\n"
                                                                                "A,J1,J3,50,1,0.5,10.1,10\n"
                                                                                "X,K1,O2,50,1,0.5,11,10.9\n")));
    const std::vector<int> &order = network.designOrder();
    // place gives an index's position in designOrder. An index that is missing would give
    // order.size().
    const auto place = [&](int s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    QCOMPARE(order.size(), size_t(4));
    // C (index 0) is fed by B and A through J3, so both must come before it although they are
    // listed after it. X is on its own network, so its place is free.
    QVERIFY(place(0) > place(1));
    QVERIFY(place(0) > place(2));
    // Each network ends at its own outfall. J3 starts segment C, so it is no outfall.
    QVERIFY(network.isOutfall(QStringLiteral("O1")) && network.isOutfall(QStringLiteral("O2")));
    QVERIFY(!network.isOutfall(QStringLiteral("J3")));
}

void TestSewerNetwork::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("a missing column")
        << QStringLiteral("管段,起点,终点,管长(m),径流系数,起点地面标高(m),终点地面标高(m)\nY1,J1,J2,120,0.65,46.2,45.95\n")
        << QStringLiteral("管网文件缺少“汇水面积(hm2)”列（也可写作 area_ha）：第1行的表头应含有它。");
    // length_m is another name for 管长(m), so the header names that field at columns 4 and 9. The
    // refusal comes before any data row is read.
    QTest::newRow("a column twice")
        << QStringLiteral("管段,起点,终点,管长(m),汇水面积(hm2),径流系数,起点地面标高(m),终点地面标高(m),length_m\n")
        << QStringLiteral("表头中“管长(m)”列出现了两次（第4列和第9列）。");
    // 12O ends in the letter O, not a zero, so the cell does not read as a number.
    QTest::newRow("a non-number")
        << Header + QStringLiteral("Y1,J1,J2,12O,1.2,0.65,46.2,45.95\n")
        << QStringLiteral("第2行（管段Y1）的“管长(m)”不是数：12O");
    QTest::newRow("an empty required cell")
        << Header + QStringLiteral("Y1,J1,J2,120,1.2,,46.2,45.95\n") << QStringLiteral("第2行（管段Y1）的“径流系数”是空的。");
    QTest::newRow("an unknown material")
        << QStringLiteral("segment,from,to,length_m,area_ha,psi,ground_from_m,ground_to_m,material\n"
                          "Y1,J1,J2,120,1.2,0.65,46.2,45.95,铸铁\n")
        << QStringLiteral("第2行（管段Y1）的“管材”应为混凝土或塑料：铸铁");
    QTest::newRow("a duplicate segment id")
        << Header + QStringLiteral("Y1,J1,J2,120,1.2,0.65,46.2,45.95\nY1,J2,J3,110,1,0.7,45.95,45.7\n")
        << QStringLiteral("管段编号Y1重复：管段Y1（第2行）和管段Y1（第3行）用了同一个编号，请改为各不相同的编号。");
    QTest::newRow("a length of zero")
        << Header + QStringLiteral("Y1,J1,J2,0,1.2,0.65,46.2,45.95\n") << QStringLiteral("管段Y1（第2行）的管长应大于0且不大于10000m，现为0m。");
    // 1e300 reads as a finite number, so the range check refuses it, not the number check. The
    // message prints it back as 1E300, not as typed.
    QTest::newRow("a length of 1e300")
        << Header + QStringLiteral("Y1,J1,J2,1e300,1.2,0.65,46.2,45.95\n")
        << QStringLiteral("管段Y1（第2行）的管长应大于0且不大于10000m，现为1E300m。");
    // The area range is 0 to 1000 hm² with 0 allowed. The negative area below is refused by the
    // same rule.
    QTest::newRow("an own area over 1,000 hm²")
        << Header + QStringLiteral("Y1,J1,J2,120,1200,0.65,46.2,45.95\n")
        << QStringLiteral("管段Y1（第2行）的汇水面积应在0～1000hm2之间，现为1200hm2。");
    QTest::newRow("ground above 9,000 m")
        << Header + QStringLiteral("Y1,J1,J2,120,1.2,0.65,46200,45.95\n")
        << QStringLiteral("管段Y1（第2行）的起点地面标高应在-500～9000m之间，现为46200m。");
    QTest::newRow("ground below -500 m")
        << Header + QStringLiteral("Y1,J1,J2,120,1.2,0.65,46.2,-600\n")
        << QStringLiteral("管段Y1（第2行）的终点地面标高应在-500～9000m之间，现为-600m。");
    QTest::newRow("a given diameter of 20 m")
        << QStringLiteral("segment,from,to,length_m,area_ha,psi,ground_from_m,ground_to_m,diameter_mm\n"
                          "Y1,J1,J2,120,1.2,0.65,46.2,45.95,20000\n")
        << QStringLiteral("管段Y1（第2行）指定的管径应大于0且不大于10000mm，现为20000mm。");
    QTest::newRow("a negative area")
        << Header + QStringLiteral("Y1,J1,J2,120,-1.2,0.65,46.2,45.95\n")
        << QStringLiteral("管段Y1（第2行）的汇水面积应在0～1000hm2之间，现为-1.2hm2。");
    QTest::newRow("ψ of zero") << Header + QStringLiteral("Y1,J1,J2,120,1.2,0,46.2,45.95\n")
                               << QStringLiteral("管段Y1（第2行）的径流系数应大于0且不大于1，现为0。");
    QTest::newRow("ψ above one") << Header + QStringLiteral("Y1,J1,J2,120,1.2,1.05,46.2,45.95\n")
                                 << QStringLiteral("管段Y1（第2行）的径流系数应大于0且不大于1，现为1.05。");
    // J1 starts both Y1 and Y2. A node may start at most one segment, and both rows are named.
    QTest::newRow("a node with two outgoing segments")
        << Header + QStringLiteral("Y1,J1,J2,120,1.2,0.65,46.2,45.95\nY2,J1,J3,110,1,0.7,46.2,45.7\n")
        << QStringLiteral("检查井J1有两条出流管段：管段Y1（第2行）和管段Y2（第3行）。每个检查井只能有一条出流管段，请检查起点和终点。");
    // Y0 only feeds the loop. The message begins at Y1, follows the flow to Y3 and back to Y1, and
    // leaves Y0 out.
    QTest::newRow("a cycle, named along the flow")
        << Header + QStringLiteral("Y0,J0,J1,50,1,0.5,10,10\nY1,J1,J2,50,1,0.5,10,10\nY2,J2,J3,50,1,0.5,10,10\n"
                                   "Y3,J3,J1,50,1,0.5,10,10\n")
        << QStringLiteral("管段Y1→Y2→Y3→Y1首尾相连构成环路，雨水流不到出水口。请检查这些管段的起点和终点。");
    QTest::newRow("a segment back to its own node")
        << Header + QStringLiteral("Y1,J1,J1,120,1.2,0.65,46.2,46.2\n")
        << QStringLiteral("管段Y1（第2行）的起点和终点是同一个检查井J1，构成环路。");
    // J2 ends Y1 at 45.95 and starts Y2 at 45.59. One node's levels from different rows must
    // agree, and both rows and values are quoted.
    QTest::newRow("a node with two ground levels")
        << Header + QStringLiteral("Y1,J1,J2,120,1.2,0.65,46.2,45.95\nY2,J2,J3,110,1,0.7,45.59,45.7\n")
        << QStringLiteral("检查井J2的地面标高不一致：管段Y1（第2行）的终点地面标高为45.95m，管段Y2（第3行）的起点地面标高为45.59m。同一检查井应填相同的地面标高。");
    QTest::newRow("a given slope of zero")
        << QStringLiteral("segment,from,to,length_m,area_ha,psi,ground_from_m,ground_to_m,slope_permille\n"
                          "Y1,J1,J2,120,1.2,0.65,46.2,45.95,0\n")
        << QStringLiteral("管段Y1（第2行）指定的坡度应大于0且不大于1000‰，现为0‰。");
    QTest::newRow("an unclosed quote") << Header + QStringLiteral("\"Y1,J1,J2,120,1.2,0.65,46.2,45.95\n")
                                       << QStringLiteral("第2行的引号没有结束：请检查该行的双引号。");
    // A header with no rows and a text with no header at all get different messages.
    QTest::newRow("only a header") << Header << QStringLiteral("管网中没有管段：请至少给出一行管段。");
    QTest::newRow("nothing at all") << QString() << QStringLiteral("管网文件是空的：第一行应为表头（管段、起点、终点……）。");
}

void TestSewerNetwork::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The text is always given as UTF-8 here, so these rows test content rather than encodings.
    // The whole message must match, not just a part of it.
    QCOMPARE(ErrorMessageOf([&] { ReadSewerNetwork(text.toUtf8()); }), message);
}

QTEST_GUILESS_MAIN(TestSewerNetwork)
#include "tst_sewernetwork.moc"
