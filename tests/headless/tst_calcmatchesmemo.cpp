// The promise of ombrolex-calc: for the same city and inputs it prints what
// the real main window's memo shows, after the panel the window shows. The
// window runs offscreen on the embedded catalogue; both read one custom
// formula file in a temporary folder.

#include "CalcProcess.h"

#include "FormulaPanel.h"
#include "MessageBoxes.h"
#include "OmbrolexApplication.h"
#include "UnitStormCalc.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two lines of the custom formula file that both the window and the tool read. The first adds a
// province and city of their own; the second adds a further formula for 北京, which the "second
// formula" row picks with formula 2.
const QStringList CustomLines = {
    u"50001|测试省|测试市|4369|1850|0.75||10.5|0.68"_s,
    u"50002|北京|北京|4386|9.686|0.887|0.5|11.23|0.658"_s,
};

// Renders the formula panel the way the tool's first --panel line is expected to look. In the
// message state that is the caption alone; otherwise it is the five formula labels joined by tabs.
QString PanelShown(const TFormulaPanel *panel)
{
    if (panel->isMessageState())
        return u"panel: "_s + panel->caption();
    return u"panel: "_s
           + QStringList{panel->LabelFormulaLeft->text(), panel->LabelFormulaTop->text(),
                         panel->LabelFormulaBottom1->text(), panel->LabelFormulaBottom2->text(),
                         panel->LabelFormulaRight->text()}
                 .join(u'\t');
}

} // namespace

class TestCalcMatchesMemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reportMatchesMemo_data();
    void reportMatchesMemo();

private:
    // The texts of every message box raised during a row; a non-empty list fails the row.
    QStringList m_messages;
};

void TestCalcMatchesMemo::initTestCase()
{
    OmbrolexApplication::installFontSubstitutes();
    // Routes every message box into m_messages, so a row that raises one fails with its text.
    MessageBoxes::setSink([this](MessageBoxes::Kind, const QString &, const QString &text) { m_messages << text; });
}

void TestCalcMatchesMemo::reportMatchesMemo_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<int>("formula");
    QTest::addColumn<QStringList>("inputs"); // P, t, k, F, ψ as typed

    const QStringList initial{u"2"_s, u"10"_s, u"1"_s, u"500"_s, u"0.65"_s};
    QTest::newRow("ordinary city with the initial inputs") << u"北京"_s << u"北京"_s << 1 << initial;
    QTest::newRow("long numbers shift the padded columns")
        << u"湖北"_s << u"武汉"_s << 1 << QStringList{u"3"_s, u"45"_s, u"1.05"_s, u"123456.789"_s, u"0.725"_s};
    QTest::newRow("one of three stations")
        << u"重庆"_s << u"重庆(渝北站)"_s << 1 << QStringList{u"10"_s, u"5"_s, u"1"_s, u"80"_s, u"0.5"_s};
    QTest::newRow("second formula of the box, from the custom file")
        << u"北京"_s << u"北京"_s << 2 << QStringList{u"5"_s, u"30"_s, u"1"_s, u"1000"_s, u"0.8"_s};
    QTest::newRow("user formula of a user's province") << u"测试省"_s << u"测试市"_s << 1 << initial;
    QTest::newRow("auto-calculation city: table lookup") << u"广东"_s << u"深圳(西部)"_s << 1 << initial;
    QTest::newRow("auto-calculation city: table lookup between return periods")
        << u"广东"_s << u"深圳(中部)"_s << 1 << QStringList{u"7"_s, u"25"_s, u"1"_s, u"3000"_s, u"0.6"_s};
    QTest::newRow("auto-calculation city: formula chosen by conditions")
        << u"广东"_s << u"广州(中心城区)"_s << 1 << QStringList{u"5"_s, u"20"_s, u"1"_s, u"500"_s, u"0.65"_s};
    QTest::newRow("auto-calculation city: no formula for the inputs")
        << u"广东"_s << u"广州(花都)"_s << 1 << QStringList{u"200"_s, u"10"_s, u"1"_s, u"500"_s, u"0.65"_s};
}

void TestCalcMatchesMemo::reportMatchesMemo()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(int, formula);
    QFETCH(QStringList, inputs);

    // Fresh folders for each row keep one row's settings and files from reaching the next.
    QTemporaryDir appDir;
    QTemporaryDir settingsDir;
    QTemporaryDir tempDir;
    const TAppPaths paths = TAppPaths::under(appDir.path(), settingsDir.path());
    WriteCustomFile(paths.CustomFormulaPath, CustomLines);
    m_messages.clear();

    TFormStormCalc window(paths);
    window.show();
    // QTRY_VERIFY polls until the window reports it has started, before any list is touched.
    QTRY_VERIFY(window.isStarted());
    for (QListWidget *list : {window.ListBoxProvince, window.ListBoxCity}) {
        const auto found = list->findItems(list == window.ListBoxProvince ? province : city, Qt::MatchExactly);
        // Each name must occur exactly once in its list at that moment, so the selection is
        // unambiguous.
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first()); // as a click
    }
    // The combo box counts from zero, while formula counts from 1, as --formula does.
    window.ComboBoxFormulaInCity->setCurrentIndex(formula - 1);
    const QList<QLineEdit *> edits{window.EditRepeatYear, window.EditStormTime, window.EditFlowK, window.EditFlowArea,
                                   window.EditRunoffCoefficient};
    // The five edits take the inputs in the order P, t, k, F, ψ.
    for (qsizetype i = 0; i < edits.size(); ++i)
        edits[i]->setText(inputs[i]);
    // Recalculate runs once every input is set; any message box it raises fails the row here.
    window.Recalculate();
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));

    const CalcProcessResult result = RunCalcProcess(
        {u"--province"_s, province, u"--city"_s, city, u"--formula"_s, QString::number(formula), u"-P"_s, inputs[0],
         u"-t"_s, inputs[1], u"-k"_s, inputs[2], u"-F"_s, inputs[3], u"--psi"_s, inputs[4], u"--custom-file"_s,
         paths.CustomFormulaPath, u"--panel"_s},
        tempDir.path());
    // An empty memo is no result: the tool says so and fails.
    const bool reported = !window.Memo_Result->toPlainText().isEmpty();
    // When the memo is empty, the tool must print "没有对应的公式" and exit with 3. Otherwise stderr must
    // be empty and the exit code 0.
    QCOMPARE(result.err, reported ? QString() : u"没有对应的公式\n"_s);
    QCOMPARE(result.exitCode, reported ? 0 : 3);

    // The memo keeps the report's lines but ends them with LF alone.
    QStringList toolLines = result.out.split(u"\r\n"_s);
    // After splitting on CR LF, the first line is the panel and the remaining lines must equal the
    // memo's lines.
    QCOMPARE(toolLines.takeFirst(), PanelShown(window.PanelFormula));
    QCOMPARE(toolLines, window.Memo_Result->toPlainText().split(u'\n'));
}

QTEST_MAIN(TestCalcMatchesMemo)
#include "tst_calcmatchesmemo.moc"
