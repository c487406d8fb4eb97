// The network as the window's table holds it: cells that do not read are
// named where they are and the rest still forms a network, rows below a
// wrong one are left out; the file written back is the file read; the
// profile follows a flow path with the design's levels.

#include "SewerNetworkFile.h"
#include "SewerNetworkTable.h"
#include "SewerProfile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

using Problems = QList<QStringList>; // row, field, message

// A table row is eleven text cells in SewerNetworkColumns order: id, from, to, length, area, ψ,
// the two ground levels, then material, diameter and slope.
class TestSewerTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheTable_data();
    void readsTheTable();
    void fileWrittenBackIsTheFileRead_data();
    void fileWrittenBackIsTheFileRead();
    void cellsOfAFileInAnotherOrder();
    void unchangedFileSavedByteForByte_data();
    void unchangedFileSavedByteForByte();
    void onlyChangedCellsChange_data();
    void onlyChangedCellsChange();
    void profileAlongTheLongestPath();
    void longestPathHead_data();
    void longestPathHead();
};

namespace {

// Area is 1 and ψ 0.6, and the three optional cells stay empty. The default grounds, 46 then 45.8,
// let a following row that starts at 45.8 share its node's level.
QStringList Row(const QString &id, const QString &from, const QString &to, const QString &length = QStringLiteral("100"),
                const QString &groundFrom = QStringLiteral("46"), const QString &groundTo = QStringLiteral("45.8"))
{
    return {id, from, to, length, QStringLiteral("1"), QStringLiteral("0.6"), groundFrom, groundTo, {}, {}, {}};
}

QStringList Blank()
{
    // The reader treats a row of eleven empty cells as nothing: no segment and no problem.
    return QStringList(11, QString());
}

QString Field(TSewerField field)
{
    return SewerNetworkColumns()[size_t(field)].name;
}

QByteArray ExampleFile()
{
    // qFatal stops the whole run. Every test that reads the example depends on the file.
    QFile file(QStringLiteral(OMBROLEX_SOURCE_DIR "/docs/sewer-example.csv"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the example network is missing");
    return file.readAll();
}

} // namespace

void TestSewerTable::readsTheTable_data()
{
    QTest::addColumn<TTextRows>("rows");
    QTest::addColumn<QList<int>>("segmentOfRow");
    QTest::addColumn<QStringList>("remarks");
    QTest::addColumn<Problems>("problems");

    QStringList badArea = Row(QStringLiteral("Y3"), QStringLiteral("J5"), QStringLiteral("J6"));
    badArea[4] = QStringLiteral("12O");
    // Y3 is on its own network, J5 → J6, so its bad area leaves Y1 and Y2 designed. A problem's
    // row is the 0-based table row (2), while the message says 第3行.
    QTest::newRow("a cell that is no number is marked, the other network designs")
        << TTextRows{Row("Y1", "J1", "J2"), Row("Y2", "J2", "O1", "100", "45.8", "45.6"), badArea}
        << QList<int>{0, 1, -1} << QStringList{{}, {}, QStringLiteral("第3行（管段Y3）的“汇水面积(hm2)”不是数：12O")}
        << Problems{{"2", Field(TSewerField::Area), QStringLiteral("第3行（管段Y3）的“汇水面积(hm2)”不是数：12O")}};

    QStringList emptyLength = Row(QStringLiteral("Y1"), QStringLiteral("J1"), QStringLiteral("J2"), QString());
    QStringList badMaterial = Row(QStringLiteral("Y1"), QStringLiteral("J1"), QStringLiteral("J2"));
    badMaterial[8] = QStringLiteral("铸铁");
    badMaterial[9] = QStringLiteral("x");
    // Y1's material and diameter are both reported, but its remark gives only the first. Y2 and Y3
    // lie below Y1 and are left out with remarks naming the row above them. Y4 is on its own
    // network and becomes segment 0.
    QTest::newRow("every wrong cell of a row is marked; the rows below it are left out, naming it")
        << TTextRows{badMaterial, Row("Y2", "J2", "J3", "100", "45.8", "45.6"), Row("Y3", "J3", "O1", "100", "45.6", "45.4"),
                     Row("Y4", "J9", "O2")}
        << QList<int>{-1, -1, -1, 0}
        << QStringList{QStringLiteral("第1行（管段Y1）的“管材”应为混凝土或塑料：铸铁"),
                       QStringLiteral("上游管段Y1有误，本段未计算"), QStringLiteral("上游管段Y2未计算，本段也未计算"), {}}
        << Problems{{"0", Field(TSewerField::Material), QStringLiteral("第1行（管段Y1）的“管材”应为混凝土或塑料：铸铁")},
                    {"0", Field(TSewerField::Diameter), QStringLiteral("第1行（管段Y1）的“管径(mm)”不是数：x")}};

    QTest::newRow("an empty required cell is marked")
        << TTextRows{emptyLength, Row("Y2", "J5", "O1")} << QList<int>{-1, 0}
        << QStringList{QStringLiteral("第1行（管段Y1）的“管长(m)”是空的。"), {}}
        << Problems{{"0", Field(TSewerField::Length), QStringLiteral("第1行（管段Y1）的“管长(m)”是空的。")}};

    const QString duplicate = QStringLiteral("管段编号Y1重复：管段Y1（第1行）和管段Y1（第2行）用了同一个编号，请改为各不相同的编号。");
    // The first Y1 stays as segment 0. Only the later row is refused and marked on its id.
    QTest::newRow("a duplicate id is marked at the later row")
        << TTextRows{Row("Y1", "J1", "O1"), Row("Y1", "J5", "O2")} << QList<int>{0, -1} << QStringList{{}, duplicate}
        << Problems{{"1", Field(TSewerField::Id), duplicate}};

    const QString ground = QStringLiteral("检查井J2的地面标高不一致：管段Y1（第1行）的终点地面标高为45.8m，"
                                          "管段Y2（第3行）的起点地面标高为45.5m。同一检查井应填相同的地面标高。");
    // The blank row still counts in the numbering, so Y2 is 第3行 and table row 2.
    QTest::newRow("a node's second ground level is marked; blank rows are nothing")
        << TTextRows{Row("Y1", "J1", "J2"), Blank(), Row("Y2", "J2", "O1", "100", "45.5", "45.3")}
        << QList<int>{0, -1, -1} << QStringList{{}, {}, ground}
        << Problems{{"2", Field(TSewerField::GroundFrom), ground}};

    const QString cycle = QStringLiteral("管段Y1→Y2→Y1首尾相连构成环路，雨水流不到出水口。请检查这些管段的起点和终点。");
    // The cycle is marked on Y2's end cell, which closes the loop back to J1. Y1, also in the
    // loop, gets a remark naming Y2. Y3 on its own network still designs.
    QTest::newRow("a cycle is marked at the row that closes it, the cycle is left out")
        << TTextRows{Row("Y1", "J1", "J2", "100", "46", "46"), Row("Y2", "J2", "J1", "100", "46", "46"), Row("Y3", "J5", "O1")}
        << QList<int>{-1, -1, 0} << QStringList{QStringLiteral("上游管段Y2有误，本段未计算"), cycle, {}}
        << Problems{{"1", Field(TSewerField::To), cycle}};
}

void TestSewerTable::readsTheTable()
{
    QFETCH(TTextRows, rows);
    QFETCH(QList<int>, segmentOfRow);
    QFETCH(QStringList, remarks);
    QFETCH(Problems, problems);

    const TSewerTableReading reading = ReadSewerNetworkTable(rows);
    QCOMPARE(QList<int>(reading.segmentOfRow.begin(), reading.segmentOfRow.end()), segmentOfRow);
    QCOMPARE(reading.rowRemarks, remarks);
    Problems found;
    for (const TSewerTableProblem &problem : reading.problems)
        found.append({QString::number(problem.row), Field(problem.field), problem.message});
    QCOMPARE(found, problems);
    // Here a segment's line is its 1-based table row, with blank rows counted.
    for (int r = 0; r < int(segmentOfRow.size()); ++r) {
        if (segmentOfRow[r] >= 0)
            QCOMPARE(reading.network->segments()[size_t(segmentOfRow[r])].line, r + 1);
    }
}

void TestSewerTable::fileWrittenBackIsTheFileRead_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("the example: UTF-8 with a mark, LF") << ExampleFile();
    // mid(3) drops the example's three-byte UTF-8 mark before the text is encoded again.
    const QString text = QString::fromUtf8(ExampleFile().mid(3));
    QStringEncoder gbk("GBK");
    QTest::newRow("GBK with CR LF, as Excel saves it") << QByteArray(gbk.encode(QString(text).replace(u'\n', QStringLiteral("\r\n"))));
    QString quoted = text;
    // This id gains a comma, so it must be written back inside quotes.
    quoted.replace(QStringLiteral("Y10,J10"), QStringLiteral("\"Y10,旧\",J10"));
    QTest::newRow("UTF-8 without a mark, CR, a quoted cell with a comma")
        << QString(quoted).replace(u'\n', u'\r').toUtf8();
}

void TestSewerTable::fileWrittenBackIsTheFileRead()
{
    QFETCH(QByteArray, bytes);
    const TSewerNetworkCells cells = SewerNetworkCells(DecodeSewerNetworkText(bytes));
    // The form is taken from the original bytes and the cells from their decoded text. Together
    // they must give back every byte.
    QCOMPARE(SewerNetworkFileBytes(cells.rows, SewerFileFormOf(bytes)), bytes);
}

namespace {

// Two extra columns sit among the required ones. The file also has full-width brackets, a quoted
// plain cell (人民路), a quoted cell with a comma and CR LF ends.
const QString EngineerFile = QStringLiteral(
    "管段,道路名称,起点,终点,管长（m）,汇水面积（hm2）,径流系数,起点地面标高（m）,终点地面标高（m）,设计人备注\r\n"
    "Y1,\"人民路\",J1,J2,120,1.2,0.65,46.2,45.95,\"待复核,见图3\"\r\n"
    "Y2,人民路,J2,O1,110,0.95,0.7,45.95,45.7,\r\n");

QByteArray Gbk(const QString &text)
{
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

} // namespace

void TestSewerTable::unchangedFileSavedByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("GBK, full-width headers, the engineer's columns, no 管径 or 坡度") << Gbk(EngineerFile);
    // After the separators change, chopped(2) removes the final CR LF.
    QTest::newRow("semicolons, no line end at the end")
        << QString(EngineerFile).replace(u',', u';').chopped(2).toUtf8();
    // The file gets a leading empty line, and every CR LF becomes two LFs, so a blank line sits
    // after each row.
    QTest::newRow("tabs, LF, blank lines") << (QStringLiteral("\n") + QString(EngineerFile).replace(u',', u'\t').replace(QStringLiteral("\r\n"), QStringLiteral("\n\n"))).toUtf8();
    QTest::newRow("the example") << ExampleFile();
}

void TestSewerTable::unchangedFileSavedByteForByte()
{
    QFETCH(QByteArray, bytes);
    const TSewerFile file = ReadSewerFile(bytes);
    // The window adds blank rows to type into; they are not the file's.
    TTextRows rows = file.rows;
    rows.append(Blank());
    // The rows, with the window's extra blank row, still count as the file's rows. The file is
    // then written back exactly as it was read.
    QVERIFY(SewerFileHolds(file, rows));
    QCOMPARE(SewerFileBytes(file, rows), bytes);
}

void TestSewerTable::onlyChangedCellsChange_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<int>("row");    // of the table
    QTest::addColumn<int>("column"); // of the table; -1 deletes the row, -2 inserts one there
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QString first = QStringLiteral("Y1,\"人民路\",J1,J2,120,1.2,0.65,46.2,45.95,\"待复核,见图3\"");
    // Table row 1 is Y2. Only its length changes, and Y1's line, quoted 人民路 and all, is left as it
    // was.
    QTest::newRow("a length: the engineer's columns stay in place, the quoting of other rows too")
        << EngineerFile << 1 << int(TSewerField::Length) << "115"
        << QString(EngineerFile).replace(QStringLiteral("O1,110"), QStringLiteral("O1,115"));
    // An edited row is written afresh. 人民路 loses its needless quotes, while the note keeps them
    // because it holds a comma.
    QTest::newRow("an id in a row with a quoted cell") << EngineerFile << 0 << int(TSewerField::Id) << "Y1a"
        << QString(EngineerFile).replace(first, QStringLiteral("Y1a,人民路,J1,J2,120,1.2,0.65,46.2,45.95,\"待复核,见图3\""));
    // A field the file has no column for is appended to the header. Each row gets one more cell:
    // empty for Y1, 600 for Y2 after its empty note.
    QTest::newRow("a diameter the file has no column for: added at the end")
        << EngineerFile << 1 << int(TSewerField::Diameter) << "600"
        << QString(EngineerFile)
               .replace(QStringLiteral("设计人备注\r\n"), QStringLiteral("设计人备注,管径(mm)\r\n"))
               .replace(first, QStringLiteral("Y1,人民路,J1,J2,120,1.2,0.65,46.2,45.95,\"待复核,见图3\","))
               .replace(QStringLiteral("45.7,\r\n"), QStringLiteral("45.7,,600\r\n"));
    // The deleted row's line goes together with its line end.
    QTest::newRow("a row deleted") << EngineerFile << 0 << -1 << QString()
                                   << QString(EngineerFile).remove(first + QStringLiteral("\r\n"));
    // The values follow the table's field order and are written in the file's column order. The
    // road name and note are left empty.
    QTest::newRow("a row inserted: the engineer's columns empty")
        << EngineerFile << 1 << -2 << "Y1b,J2,J3,50,0.1,0.6,45.95,45.9"
        << QString(EngineerFile).replace(QStringLiteral("\r\nY2"), QStringLiteral("\r\nY1b,,J2,J3,50,0.1,0.6,45.95,45.9,\r\nY2"));
    // Y2;b contains the separator, so it is quoted. The other rows keep their form.
    QTest::newRow("semicolons: a cell with a semicolon quoted")
        << QString(EngineerFile).replace(u',', u';') << 1 << int(TSewerField::Id) << "Y2;b"
        << QString(EngineerFile).replace(u',', u';').replace(QStringLiteral("\r\nY2;"), QStringLiteral("\r\n\"Y2;b\";"));
}

void TestSewerTable::onlyChangedCellsChange()
{
    QFETCH(QString, original);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    // Every case runs in UTF-8 and in GBK, with the expected text encoded the same way.
    for (const bool gbk : {false, true}) {
        const QByteArray bytes = gbk ? Gbk(original) : original.toUtf8();
        const TSewerFile file = ReadSewerFile(bytes);
        TTextRows rows = file.rows;
        if (column == -1) {
            rows.removeAt(row);
        } else if (column == -2) {
            QStringList inserted = value.split(u',');
            // resize(11) pads the eight given values with empty optional cells.
            inserted.resize(11);
            rows.insert(row, inserted);
        } else {
            rows[row][column] = value;
        }
        // Once a cell changes, the rows no longer count as the file's.
        QVERIFY(!SewerFileHolds(file, rows));
        QCOMPARE(SewerFileBytes(file, rows), gbk ? Gbk(expected) : expected.toUtf8());
    }
}

void TestSewerTable::cellsOfAFileInAnotherOrder()
{
    // The cells land in the table's field order. The note column is dropped, and the slope cell,
    // named in the header but absent from the row, comes back empty.
    const TSewerNetworkCells cells = SewerNetworkCells(
        QStringLiteral("note,to,from,segment,length_m,area_ha,psi,ground_to_m,ground_from_m,slope_permille\n"
                       "x,J2,J1,Y1,120,1.2,0.65,45.95,46.2\n"));
    const TTextRows expected{QStringList{"Y1", "J1", "J2", "120", "1.2", "0.65", "46.2", "45.95", "", "", ""}};
    QCOMPARE(cells.rows, expected);
    QCOMPARE(cells.lines, std::vector<int>{2});
}

void TestSewerTable::profileAlongTheLongestPath()
{
    const TSewerNetwork network = ReadSewerNetwork(ExampleFile());
    // Intensity is 300 for any arguments, so the design does not depend on a rain formula.
    const TSewerDesign design = DesignSewerNetwork(network, [](double, double) { return 300.0; }, {});
    const QString head = LongestFlowPathHead(network);
    QCOMPARE(head, QStringLiteral("J1"));
    const TSewerProfile profile = SewerProfile(design, head);

    QStringList names;
    for (const TProfileNode &node : profile.nodes)
        names.append(node.name);
    QCOMPARE(names, (QStringList{"J1", "J2", "J3", "J4", "J5", "J6", "O1"}));
    // Chainage adds up pipe lengths from the head, and the six reaches come to 715 m.
    QCOMPARE(profile.nodes.back().chainage, 715.0);
    QCOMPARE(profile.reaches.size(), size_t(6));
    for (size_t i = 0; i < profile.reaches.size(); ++i) {
        const TProfileReach &reach = profile.reaches[i];
        const TSegmentDesign &row = design.segments[size_t(reach.segment)];
        // Each reach starts at the chainage of its upstream node, so the reaches and nodes line
        // up.
        QCOMPARE(reach.chainageFrom, profile.nodes[i].chainage);
        QCOMPARE(reach.invertFrom, row.invertFrom);
        QCOMPARE(reach.invertTo, row.invertTo);
        // The diameter is in millimetres, so it is divided by 1000 before being added to the
        // invert in metres.
        QCOMPARE(reach.crownTo, row.invertTo + row.diameter / 1000);
        QCOMPARE(reach.groundFrom, network.groundAt(profile.nodes[i].name));
        // The manhole reaches down to the lower of the pipes on the path.
        QCOMPARE(profile.nodes[i + 1].lowestInvert,
                 i + 1 < profile.reaches.size() ? std::min(row.invertTo, profile.reaches[i + 1].invertFrom) : row.invertTo);
    }
    // J3 has J2 upstream of it, and a profile started there has no nodes.
    QVERIFY(SewerProfile(design, QStringLiteral("J3")).nodes.empty());
}

void TestSewerTable::longestPathHead_data()
{
    QTest::addColumn<TTextRows>("rows");
    QTest::addColumn<QString>("head");

    // B's path is 80 + 10 = 90 m against A's 50 + 10 = 60 m, so B wins although it is typed later.
    QTest::newRow("the longer branch, though typed later")
        << TTextRows{Row("Y1", "A", "C", "50"), Row("Y2", "B", "C", "80", "46", "45.8"), Row("Y3", "C", "O", "10", "45.8", "45.6")}
        << QStringLiteral("B");
    // Both paths are 90 m, and the row typed first, A, wins.
    QTest::newRow("the first on a tie")
        << TTextRows{Row("Y1", "A", "C", "80"), Row("Y2", "B", "C", "80", "46", "45.8"), Row("Y3", "C", "O", "10", "45.8", "45.6")}
        << QStringLiteral("A");
    // Heads on different networks are compared too: B → O2 is 60 m, A → O1 is 50 m.
    QTest::newRow("across networks") << TTextRows{Row("Y1", "A", "O1", "50"), Row("Y2", "B", "O2", "60")} << QStringLiteral("B");
}

void TestSewerTable::longestPathHead()
{
    QFETCH(TTextRows, rows);
    QFETCH(QString, head);
    // All these rows read without problems, so the table always yields a network.
    QCOMPARE(LongestFlowPathHead(*ReadSewerNetworkTable(rows).network), head);
}

QTEST_GUILESS_MAIN(TestSewerTable)
#include "tst_sewertable.moc"
