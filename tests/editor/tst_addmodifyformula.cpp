// The formula editor by itself: the type boxes and the form code both ways,
// the template's placeholders, the check on "确定" with its balloon, the
// trial line, the share switch and the attachment list.

#include "WindowFont.h"
#include "BalloonHint.h"
#include "MessageBoxes.h"
#include "CustomFormulaFile.h"
#include "FormulaObject.h"
#include "UnitAddModifyFormula.h"
#include "OmbrolexError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sets the six boxes in the dialog's order: province, city, a1, c, b, n. QLineEdit::setText emits
// textChanged, so each call can refresh the trial line, and after the last call the line reflects
// all six values.
void fill(TFormAddModifyFormula &editor, const QString &province, const QString &city, const QString &a1,
          const QString &c, const QString &b, const QString &n)
{
    editor.EditProvince->setText(province);
    editor.EditCity->setText(city);
    editor.Edit_a1_1->setText(a1);
    editor.Edit_c_1->setText(c);
    editor.Edit_b_1->setText(b);
    editor.Edit_n_1->setText(n);
}

// Converts a size given at 96 dpi to the widget's vertical DPI with integer division. At 144 dpi,
// 276 pixels becomes 144*276/96 = 414, so the height checks hold on any screen.
int scaled(const QWidget &widget, int pixels)
{
    return widget.logicalDpiY() * pixels / 96;
}

} // namespace

class TestAddModifyFormula : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void typeBoxesRoundTripEveryCode_data();
    void typeBoxesRoundTripEveryCode();
    void codeWithoutAMatchKeepsTheBox_data();
    void codeWithoutAMatchKeepsTheBox();
    void templateFollowsTheTypeBoxes_data();
    void templateFollowsTheTypeBoxes();
    void modifyingFillsTheBoxesFromTheRecord_data();
    void modifyingFillsTheBoxesFromTheRecord();
    void checkStopsAtTheFirstWrongBox_data();
    void checkStopsAtTheFirstWrongBox();
    void checkPassesAndReadsTrimmedValues();
    void expressionsInPAndTPass_data();
    void expressionsInPAndTPass();
    void formulaFailingAtTheWindowsInputsAsksFirst_data();
    void formulaFailingAtTheWindowsInputsAsksFirst();
    void failedStoreKeepsTheDialogOpen();
    void trialLineShowsWhatTheFormulaGives_data();
    void trialLineShowsWhatTheFormulaGives();
    void shareSwitchSetsHeightAndGroup();
    void showingAgainResetsTheSharePart();
    void attachmentsKeepOneItemPerPath();
    void removingAnAttachmentAsksFirst_data();
    void removingAnAttachmentAsksFirst();
    void focusStartsAtTheTop_data();
    void focusStartsAtTheTop();

private:
    // Rebuilt by init before every test function and every data row, so no box text, share state
    // or attachment carries over from one row into the next.
    std::unique_ptr<TFormAddModifyFormula> m_editor;
    // Every question text the editor routes through MessageBoxes, in order. Tests compare it with
    // an expected list to learn whether a question was asked at all.
    QStringList m_questions;
    // What the installed answerer returns for each question; init sets it back to true.
    bool m_answer = true;
};

void TestAddModifyFormula::initTestCase()
{
    InstallFontSubstitutes();
    // Installed once for the whole run. The lambda reads m_answer and appends to m_questions only
    // when called, so a test changes the answer just by assigning m_answer before the click.
    MessageBoxes::setAnswerer([this](const QString &text) {
        m_questions << text;
        return m_answer;
    });
}

void TestAddModifyFormula::init()
{
    m_editor = std::make_unique<TFormAddModifyFormula>();
    m_questions.clear();
    m_answer = true;
}

void TestAddModifyFormula::typeBoxesRoundTripEveryCode_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("logarithm");
    QTest::addColumn<int>("code");

    // Read in hexadecimal, the codes change one digit per box: 4369 is 0x1111, and the ln row
    // beside it, 8465, is 0x2111.
    QTest::newRow("q, style one, lg") << 0 << 0 << 0 << 4369;
    QTest::newRow("q, style one, ln") << 0 << 0 << 1 << 8465;
    QTest::newRow("q, style two, lg") << 0 << 1 << 0 << 4625;
    QTest::newRow("q, style two, ln") << 0 << 1 << 1 << 8721;
    QTest::newRow("i mm/min, style one, lg") << 1 << 0 << 0 << 4386;
    QTest::newRow("i mm/min, style one, ln") << 1 << 0 << 1 << 8482;
    QTest::newRow("i mm/min, style two, lg") << 1 << 1 << 0 << 4642;
    QTest::newRow("i mm/min, style two, ln") << 1 << 1 << 1 << 8738;
    QTest::newRow("i mm/h, style one, lg") << 2 << 0 << 0 << 4402;
    QTest::newRow("i mm/h, style one, ln") << 2 << 0 << 1 << 8498;
    QTest::newRow("i mm/h, style two, lg") << 2 << 1 << 0 << 4658;
    QTest::newRow("i mm/h, style two, ln") << 2 << 1 << 1 << 8754;
}

// Boxes to code and code back to boxes, starting from boxes that differ.
void TestAddModifyFormula::typeBoxesRoundTripEveryCode()
{
    QFETCH(int, unit);
    QFETCH(int, style);
    QFETCH(int, logarithm);
    QFETCH(int, code);

    // Goes from the three boxes to the code, which formulaValues reads back.
    m_editor->setTypeItems({unit, style, logarithm});
    QCOMPARE(m_editor->formulaValues().formCode, code);

    // Moves every box to a different index, so the check below fails unless prepareModify sets all
    // three boxes from the code. For unit 2, style 1 and ln 1 this gives {0, 0, 0}.
    const TFormulaTypeItems other{(unit + 1) % 3, 1 - style, 1 - logarithm};
    m_editor->setTypeItems(other);
    TFormulaObject record;
    record.Formula_Type = code;
    m_editor->prepareModify(record, u"省"_s, u"市"_s);
    QCOMPARE(m_editor->typeItems(), (TFormulaTypeItems{unit, style, logarithm}));
    QCOMPARE(m_editor->formulaValues().formCode, code);
}

void TestAddModifyFormula::codeWithoutAMatchKeepsTheBox_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<TFormulaTypeItems>("expected");

    // The previous use left i mm/h, style two, ln.
    QTest::newRow("no bits at all keeps all three boxes") << 0 << TFormulaTypeItems{2, 1, 1};
    // In 0x1102 the unit digit is 0. The unit box keeps 2 from the fallback {2, 1, 1}, while the
    // style and logarithm digits of 1 still select style one and lg.
    QTest::newRow("i without a unit bit keeps the unit box") << 0x1102 << TFormulaTypeItems{2, 0, 0};
    QTest::newRow("q with the mm/min bit keeps the unit box") << 0x1121 << TFormulaTypeItems{2, 0, 0};
    // A digit of 3 sets both bits, and the first choice, index 0, wins over the previous box.
    QTest::newRow("both style bits take style one") << 0x1311 << TFormulaTypeItems{0, 0, 0};
    QTest::newRow("both logarithm bits take lg") << 0x3211 << TFormulaTypeItems{0, 1, 0};
}

void TestAddModifyFormula::codeWithoutAMatchKeepsTheBox()
{
    QFETCH(int, code);
    QFETCH(TFormulaTypeItems, expected);

    // Calls the decoder directly, without a dialog, and passes {2, 1, 1} as the boxes to fall back
    // on.
    QCOMPARE(FormulaTypeItems(code, {2, 1, 1}), expected);
}

void TestAddModifyFormula::templateFollowsTheTypeBoxes_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("logarithm");
    QTest::addColumn<QStringList>("expected"); // left, a1 placeholder, c placeholder, "(", ")", log

    QTest::newRow("q style one lg")
        << 0 << 0 << 0 << QStringList{u"q="_s, u"167A1"_s, u"C"_s, u"(1+"_s, u")"_s, u"lgP"_s};
    QTest::newRow("i style one ln")
        << 1 << 0 << 1 << QStringList{u"i="_s, u"A1"_s, u"C"_s, u"(1+"_s, u")"_s, u"lnP"_s};
    // Style two has no brackets: the label between the coefficients becomes " + " and the
    // right-bracket label is empty.
    QTest::newRow("q style two names the second coefficient 167A1C")
        << 0 << 1 << 0 << QStringList{u"q="_s, u"167A1"_s, u"167A1C"_s, u" + "_s, QString(), u"lgP"_s};
    // Unit 2 gives the same labels as unit 1.
    QTest::newRow("i mm/h style two reads as i mm/min")
        << 2 << 1 << 1 << QStringList{u"i="_s, u"A1"_s, u"C"_s, u" + "_s, QString(), u"lnP"_s};
}

void TestAddModifyFormula::templateFollowsTheTypeBoxes()
{
    QFETCH(int, unit);
    QFETCH(int, style);
    QFETCH(int, logarithm);
    QFETCH(QStringList, expected);

    m_editor->Edit_a1_1->setText(u"2001"_s);
    m_editor->Edit_c_1->setText(u"0.811"_s);
    // As the user picks them: each change refreshes the template.
    m_editor->ComboBoxType_DanWei->setCurrentIndex(unit);
    m_editor->ComboBoxType_YangShi->setCurrentIndex(style);
    m_editor->ComboBoxType_DuiShu->setCurrentIndex(logarithm);
    // Collected in the same order as the expected column, so one compare covers all six labels.
    const QStringList shown{m_editor->Label_qi_1->text(),          m_editor->Edit_a1_1->placeholderText(),
                            m_editor->Edit_c_1->placeholderText(), m_editor->Label_LeftBracket_1->text(),
                            m_editor->Label_RightBracket_1->text(), m_editor->Label_LGLN_1->text()};
    QCOMPARE(shown, expected);
    // The typed numbers stay; the q rows name the coefficients in tool tips.
    QCOMPARE(m_editor->Edit_a1_1->text(), u"2001"_s);
    QCOMPARE(m_editor->Edit_c_1->text(), u"0.811"_s);
    // Only the q rows check the tool tip, which must equal the C placeholder, 167A1C in style two.
    if (unit == 0)
        QCOMPARE(m_editor->Edit_c_1->toolTip(), expected[2]);
}

void TestAddModifyFormula::modifyingFillsTheBoxesFromTheRecord_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("storedC");
    QTest::addColumn<QString>("storedA1c");

    QTest::newRow("style one puts c in the second box") << 4369 << u"0.811"_s << u"0.811"_s << QString();
    // 4658 is the i mm/h, style two, ln row of the round-trip table. The record sets both c and
    // a1c, so the result shows which one the editor picks.
    QTest::newRow("style two puts a1c, not c, in the second box") << 4658 << u"1631"_s << QString() << u"1631"_s;
}

void TestAddModifyFormula::modifyingFillsTheBoxesFromTheRecord()
{
    QFETCH(int, code);
    QFETCH(QString, second);
    QFETCH(QString, storedC);
    QFETCH(QString, storedA1c);

    TFormulaObject record;
    record.Formula_Type = code;
    record.a1 = u"2011"_s;
    record.c = u"0.811"_s;
    record.a1c = u"1631"_s;
    record.b = u"8"_s;
    record.n = u"0.711"_s;
    // Besides the record, prepareModify takes the province and city, which it shows but locks.
    m_editor->prepareModify(record, u"测试省"_s, u"甲市"_s);
    QCOMPARE(m_editor->windowTitle(), u"修改"_s);
    QVERIFY(!m_editor->EditProvince->isEnabled());
    QVERIFY(!m_editor->EditCity->isEnabled());
    QCOMPARE(m_editor->Edit_c_1->text(), second);

    // Saved unchanged, the record comes back as it was.
    const TCustomFormulaValues values = m_editor->formulaValues();
    QCOMPARE(values.formCode, code);
    QCOMPARE(values.province, u"测试省"_s);
    QCOMPARE(values.c, storedC);
    // Only the field that the current style uses is returned. The other comes back empty even
    // though the record held a value.
    QCOMPARE(values.a1c, storedA1c);
    QCOMPARE((QStringList{values.a1, values.b, values.n}), (QStringList{u"2011"_s, u"8"_s, u"0.711"_s}));

    // prepareNew undoes the whole modify setup: title, enabled place boxes, empty texts and
    // default type boxes.
    m_editor->prepareNew();
    QCOMPARE(m_editor->windowTitle(), u"添加"_s);
    QVERIFY(m_editor->EditProvince->isEnabled());
    QCOMPARE(m_editor->EditProvince->text(), QString());
    QCOMPARE(m_editor->Edit_c_1->text(), QString());
    QCOMPARE(m_editor->typeItems(), TFormulaTypeItems{});
}

void TestAddModifyFormula::checkStopsAtTheFirstWrongBox_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("texts"); // province, city, a1, c, b, n
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("balloon");

    const QStringList full{u"测试省"_s, u"甲市"_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s};
    // Copies the complete, valid row and changes one entry, so each row has exactly one problem,
    // in the box named by focused.
    auto with = [&](int index, const QString &text) {
        QStringList texts = full;
        texts[index] = text;
        return texts;
    };
    QTest::newRow("empty province") << 0 << with(0, {}) << u"EditProvince"_s << u"出错：[省/直辖市]不能为空"_s;
    // The city is blank too, but the province is checked first and the check stops there, so only
    // one balloon appears.
    QTest::newRow("blank city after an empty province is not reached")
        << 0 << (QStringList{QString(), u"  "_s, {}, {}, {}, {}}) << u"EditProvince"_s << u"出错：[省/直辖市]不能为空"_s;
    QTest::newRow("city of spaces") << 0 << with(1, u"   "_s) << u"EditCity"_s << u"出错：[市/地]不能为空"_s;
    // A q formula names the A1 box by its placeholder 167A1, and an i formula names it A1, as in
    // the template rows.
    QTest::newRow("A1 of a q formula is labelled by its placeholder")
        << 0 << with(2, {}) << u"Edit_a1_1"_s << u"出错：[167A1]不能为空"_s;
    QTest::newRow("A1 of spaces in an i formula") << 1 << with(2, u"  "_s) << u"Edit_a1_1"_s << u"出错：[A1]不能为空"_s;
    QTest::newRow("empty C") << 0 << with(3, {}) << u"Edit_c_1"_s << u"出错：[C]不能为空"_s;
    QTest::newRow("empty b") << 0 << with(4, {}) << u"Edit_b_1"_s << u"出错：[b]不能为空"_s;
    QTest::newRow("empty n") << 0 << with(5, {}) << u"Edit_n_1"_s << u"出错：[n]不能为空"_s;
    // The "|" and the leading double quote are caught by the file's storingProblem, wired in
    // below, not by the empty-box check.
    QTest::newRow("a separator in the city cannot be stored")
        << 0 << with(1, u"甲|乙"_s) << u"EditCity"_s << u"出错：[市/地]不能含有“|”"_s;
    QTest::newRow("a leading double quote in A1 cannot be stored")
        << 0 << with(2, u" \"2001"_s) << u"Edit_a1_1"_s << u"出错：[167A1]不能以双引号开头"_s;
    QTest::newRow("a character GBK cannot hold in the province")
        << 0 << with(0, u"测试省😀"_s) << u"EditProvince"_s << u"出错：[省/直辖市]含有GBK无法保存的字符“😀”"_s;
    // The evaluator quotes the value in upper case and counts characters from 1, so in 0.7X the X
    // is the 4th.
    QTest::newRow("A1 that is no number")
        << 0 << with(2, u"abc"_s) << u"Edit_a1_1"_s << u"出错：[167A1]无法识别的数值!：“ABC”第1个字符“A”"_s;
    QTest::newRow("n with a stray letter")
        << 0 << with(5, u"0.7x"_s) << u"Edit_n_1"_s << u"出错：[n]无法识别的数值!：“0.7X”第4个字符“X”"_s;
    // A blank never glues two numbers into one (28 06 is no 2806).
    QTest::newRow("A1 of two numbers apart")
        << 0 << with(2, u"28 06"_s) << u"Edit_a1_1"_s << u"出错：[167A1]两个数值之间缺少运算符：“28 06”第4个字符“0”"_s;
}

void TestAddModifyFormula::checkStopsAtTheFirstWrongBox()
{
    QFETCH(int, unit);
    QFETCH(QStringList, texts);
    QFETCH(QString, focused);
    QFETCH(QString, balloon);

    // The file's own test, as the main window hands it over.
    QTemporaryDir dir;
    // Built on a path inside a temporary directory; only its storingProblem is used.
    TCustomFormulaLines file(dir.filePath(u"f.txt"_s));
    // Routes each value through the file's storingProblem, so separator and encoding errors appear
    // in the same balloon as empty boxes.
    m_editor->valueProblem = [&file](const QString &value) { return file.storingProblem(value); };
    m_editor->ComboBoxType_DanWei->setCurrentIndex(unit);
    fill(*m_editor, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
    // Shown and exposed before the click, because the checks below read the focus widget and
    // screen coordinates.
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));

    // ButtonOKClick returns whether the dialog accepted. On a wrong box it returns false and
    // leaves the dialog open with result Rejected.
    QVERIFY(!m_editor->ButtonOKClick());
    QVERIFY(m_editor->isVisible());
    QCOMPARE(m_editor->result(), int(QDialog::Rejected));
    // Guards against a null focus widget, so a failure compares an empty name instead of crashing.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
    QVERIFY(m_editor->BalloonHint1->isVisible());
    QCOMPARE(m_editor->BalloonHint1->text(), balloon);
    // Pointing at the box: the pointer's tip touches its rectangle on screen.
    auto *box = m_editor->findChild<QLineEdit *>(focused);
    // The box's rectangle in global coordinates, which the balloon's target must equal.
    const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
    QCOMPARE(m_editor->BalloonHint1->target(), onScreen);
    const QPoint tip = m_editor->BalloonHint1->pointerTip();
    QVERIFY(tip.x() >= onScreen.left() && tip.x() <= onScreen.right());
    // The tip sits one pixel outside the box: just below its bottom edge when the balloon points
    // up, otherwise just above its top edge.
    QCOMPARE(tip.y(), m_editor->BalloonHint1->pointsUp() ? onScreen.bottom() + 1 : onScreen.top() - 1);
    // Hidden again after 1500 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!m_editor->BalloonHint1->isVisible(), 5000);
}

void TestAddModifyFormula::checkPassesAndReadsTrimmedValues()
{
    // Style two, so the second box is read as a1c and c stays empty.
    m_editor->ComboBoxType_YangShi->setCurrentIndex(1);
    // Leading and trailing spaces and a tab, all of which must be trimmed from the values read
    // back.
    fill(*m_editor, u" 新省 "_s, u"新市\t"_s, u" 2001"_s, u"1631 "_s, u"8"_s, u"0.711"_s);
    m_editor->show();
    QVERIFY(m_editor->ButtonOKClick());
    QCOMPARE(m_editor->result(), int(QDialog::Accepted));
    QVERIFY(!m_editor->isVisible());
    const TCustomFormulaValues values = m_editor->formulaValues();
    QCOMPARE((QStringList{values.province, values.city, values.a1, values.c, values.a1c, values.b, values.n}),
             (QStringList{u"新省"_s, u"新市"_s, u"2001"_s, QString(), u"1631"_s, u"8"_s, u"0.711"_s}));
    // 17 + 512 + 4096 = 4625, the code of the q, style two, lg row in the round-trip table.
    QCOMPARE(values.formCode, 17 + 512 + 4096);
}

void TestAddModifyFormula::expressionsInPAndTPass_data()
{
    QTest::addColumn<QString>("b");
    QTest::newRow("b with P to a power, as 成都 publishes it") << u"12.8*P^0.231"_s;
    QTest::newRow("b as a product with P") << u"12.8*P"_s;
    QTest::newRow("b in brackets") << u"(12.8*P)"_s;
}

void TestAddModifyFormula::expressionsInPAndTPass()
{
    QFETCH(QString, b);
    fill(*m_editor, u"四川"_s, u"成都"_s, u"2806"_s, u"0.803"_s, b, u"0.768"_s);
    // Gives P = 2 and t = 10, as the trial texts elsewhere show; a b written in P is evaluated at
    // these values.
    m_editor->setTrialInputs(IntensityInputs(2, 10));
    m_editor->show();
    QVERIFY(m_editor->ButtonOKClick());
    // No question means the formula computed at the window's P and t without failing.
    QCOMPARE(m_questions, QStringList());
}

void TestAddModifyFormula::formulaFailingAtTheWindowsInputsAsksFirst_data()
{
    QTest::addColumn<QString>("a1");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("answer");

    // The first two rows differ only in the answer, so both the keep path and the cancel path run
    // on the same input.
    QTest::newRow("an overflowing A1, kept") << u"1e308"_s << u"8"_s << true;
    QTest::newRow("an overflowing A1, not kept") << u"1e308"_s << u"8"_s << false;
    // With b = -10 and t = 10, t + b is 0, not above zero, so the formula cannot compute at the
    // window's inputs.
    QTest::newRow("t + b not above zero at t = 10") << u"2001"_s << u"-10"_s << false;
}

void TestAddModifyFormula::formulaFailingAtTheWindowsInputsAsksFirst()
{
    QFETCH(QString, a1);
    QFETCH(QString, b);
    QFETCH(bool, answer);
    m_answer = answer;
    fill(*m_editor, u"测试省"_s, u"甲市"_s, a1, u"0.811"_s, b, u"0.711"_s);
    m_editor->setTrialInputs(IntensityInputs(2, 10));
    bool stored = false;
    // The assignment yields true, so the store reports success and the test can see whether it was
    // reached.
    m_editor->storeFormula = [&stored](const TCustomFormulaValues &) { return stored = true; };
    m_editor->show();
    // The OK result follows the answer: yes stores and closes, no does neither.
    QCOMPARE(m_editor->ButtonOKClick(), answer);
    QCOMPARE(m_questions.size(), 1);
    // Only the start and end of the question are fixed; the middle carries the failure text.
    QVERIFY(m_questions.first().startsWith(u"公式在当前P、t下无法计算（"_s));
    QVERIFY(m_questions.first().endsWith(u"），仍然保存吗？"_s));
    QCOMPARE(stored, answer);
    QCOMPARE(m_editor->isVisible(), !answer);
}

void TestAddModifyFormula::failedStoreKeepsTheDialogOpen()
{
    fill(*m_editor, u"测试省"_s, u"甲市"_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    // The thrown error stands for a write failure, which the editor must catch, show, and survive
    // while still open with the typed values.
    m_editor->storeFormula = [](const TCustomFormulaValues &) -> bool {
        throw OmbrolexError(u"无法保存自定义公式文件“f.txt”：No space left on device。修改没有保存，文件保持原样。"_s);
    };
    QStringList shown;
    // The sink collects message box texts instead of showing them. The scope guard restores the
    // default sink even when a QCOMPARE returns early.
    MessageBoxes::setSink([&shown](MessageBoxes::Kind, const QString &, const QString &text) { shown << text; });
    const auto restore = qScopeGuard([] { MessageBoxes::setSink({}); });
    m_editor->show();
    QVERIFY(!m_editor->ButtonOKClick());
    QVERIFY(m_editor->isVisible());
    QCOMPARE(m_editor->Edit_a1_1->text(), u"2001"_s);
    // The editor shows the error's own text behind the prefix 出错：.
    QCOMPARE(shown, QStringList{u"出错：无法保存自定义公式文件“f.txt”：No space left on device。修改没有保存，文件保持原样。"_s});
}

void TestAddModifyFormula::trialLineShowsWhatTheFormulaGives_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("parameters"); // a1, c, b, n
    QTest::addColumn<bool>("inputsRead");
    QTest::addColumn<QString>("expected");

    // At P = 2 and t = 10: 2001*(1+0.811*lg2)/(10+8)^0.711 ≈ 2001*1.2441/7.807 ≈ 318.87.
    QTest::newRow("q formula gives q")
        << 0 << QStringList{u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s} << true
        << u"试算（P=2年，t=10分钟）：q=318.872 L/s·ha"_s;
    // With c = 0, b = 0 and n = 1, i = 10/(10+0)^1 = 1 mm/min, and the line adds the q it converts
    // to, 166.667 L/s·ha.
    QTest::newRow("i formula gives i and its q")
        << 1 << QStringList{u"10"_s, u"0"_s, u"0"_s, u"1"_s} << true
        << u"试算（P=2年，t=10分钟）：i=1 mm/min，即q=166.667 L/s·ha"_s;
    // The evaluator's own message follows 无法计算，, quoting the expression built from the boxes,
    // where n = 0.7.1 begins at the 31st character.
    QTest::newRow("a parameter that does not evaluate gives the evaluator's words")
        << 0 << QStringList{u"2001"_s, u"0.811"_s, u"8"_s, u"0.7.1"_s} << true
        << u"试算（P=2年，t=10分钟）：无法计算，无法识别的数值!：“2001*(1+0.811*(10g2))/(10+8)^(0.7.1)”第31个字符“0”"_s;
    QTest::newRow("a blank parameter waits for it")
        << 0 << QStringList{u"2001"_s, u"0.811"_s, u" "_s, u"0.711"_s} << true
        << u"试算：填好各项参数后显示计算结果。"_s;
    // The row with no window inputs still expects OK to pass, because missing inputs only change
    // the trial line.
    QTest::newRow("a wrong P or t in the main window is named")
        << 0 << QStringList{u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s} << false
        << u"试算：主窗口的重现期P或降雨历时t不是有效数值。"_s;
}

void TestAddModifyFormula::trialLineShowsWhatTheFormulaGives()
{
    QFETCH(int, unit);
    QFETCH(QStringList, parameters);
    QFETCH(bool, inputsRead);
    QFETCH(QString, expected);

    // The optional carries the window's P and t; nullopt stands for values the main window could
    // not read.
    m_editor->setTrialInputs(inputsRead ? std::optional(IntensityInputs(2, 10)) : std::nullopt);
    m_editor->ComboBoxType_DanWei->setCurrentIndex(unit);
    // Typed one box after the other: the line follows every keystroke.
    fill(*m_editor, {}, {}, parameters[0], parameters[1], parameters[2], parameters[3]);
    QCOMPARE(m_editor->LabelTrial->text(), expected);
    // Only what the calculation could not read blocks "确定": a blank box
    // or a parameter that does not evaluate.
    fill(*m_editor, u"省"_s, u"市"_s, parameters[0], parameters[1], parameters[2], parameters[3]);
    // Derived from the row: OK is blocked only when a parameter does not evaluate or is blank.
    const bool readable = !expected.contains(u"无法识别的数值"_s) && !parameters.join(QString()).contains(u' ');
    QCOMPARE(m_editor->ButtonOKClick(), readable);
}

void TestAddModifyFormula::shareSwitchSetsHeightAndGroup()
{
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    // frameGeometry includes the title bar and borders, so adding this difference compares the
    // outer height to the scaled design values.
    const int frame = m_editor->frameGeometry().height() - m_editor->height();
    QCOMPARE(m_editor->height() + frame, scaled(*m_editor, 276));
    QVERIFY(!m_editor->GroupBox_Share->isVisible());
    const int width = m_editor->width();

    m_editor->CheckBoxShare->click();
    // Checking the box grows only the height, from 276 to 418 design pixels; the width stays.
    QCOMPARE(m_editor->height() + frame, scaled(*m_editor, 418));
    QCOMPARE(m_editor->width(), width);
    QVERIFY(m_editor->GroupBox_Share->isVisible());
    // Docked at the bottom with 8-pixel margins, under the buttons.
    const QRect group = m_editor->GroupBox_Share->geometry();
    // bottom() is the last pixel row inside the rectangle, hence the - 1 when measuring the gap to
    // the dialog's edge.
    QCOMPARE(m_editor->height() - group.bottom() - 1, scaled(*m_editor, 8));
    QCOMPARE(group.left(), scaled(*m_editor, 8));
    // The group lies wholly below the OK button.
    QVERIFY(m_editor->ButtonOK->geometry().bottom() < group.top());

    m_editor->CheckBoxShare->click();
    QCOMPARE(m_editor->height() + frame, scaled(*m_editor, 276));
    QVERIFY(!m_editor->GroupBox_Share->isVisible());
}

void TestAddModifyFormula::showingAgainResetsTheSharePart()
{
    m_editor->show();
    m_editor->CheckBoxShare->setChecked(true);
    m_editor->EditMemo->setText(u"留言"_s);
    m_editor->EditFormulaSourth->setText(u"出处"_s);
    // openFiles stands in for the file dialog; ButtonAddClick adds whatever it returns.
    m_editor->openFiles = [] { return QStringList{u"/tmp/a.png"_s}; };
    m_editor->ButtonAddClick();
    fill(*m_editor, u"省"_s, u"市"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s);
    const TFormAddModifyFormula::ShareData before = m_editor->shareData();
    QVERIFY(before.share);
    QCOMPARE(before.files, QStringList{u"/tmp/a.png"_s});
    m_editor->hide();

    // Showing again must clear the share switch, memo, source and files, and shrink the dialog
    // back to 276.
    m_editor->show();
    const TFormAddModifyFormula::ShareData after = m_editor->shareData();
    QVERIFY(!after.share);
    QVERIFY(!m_editor->GroupBox_Share->isVisible());
    QCOMPARE(after.memo, QString());
    QCOMPARE(after.source, QString());
    QCOMPARE(after.files, QStringList());
    // The client height plus what the window system adds, the same outer height measured in the
    // share switch test.
    QCOMPARE(m_editor->height() + m_editor->frameGeometry().height() - m_editor->geometry().height(),
             scaled(*m_editor, 276));
    // The formula fields are the caller's to prepare.
    QCOMPARE(m_editor->EditCity->text(), u"市"_s);
}

void TestAddModifyFormula::attachmentsKeepOneItemPerPath()
{
    QStringList chosen{u"/data/a/图.png"_s, u"/data/a/说明.pdf"_s};
    // Captured by reference and called on each click, so reassigning chosen between clicks feeds
    // the next selection.
    m_editor->openFiles = [&chosen] { return chosen; };
    m_editor->ButtonAddClick();
    // The first path is already listed and is skipped; /data/A differs only in case and is kept as
    // a separate path.
    chosen = {u"/data/a/图.png"_s, u"/data/b/图.png"_s, u"/data/A/图.png"_s};
    m_editor->ButtonAddClick();
    chosen = {}; // the dialog cancelled
    m_editor->ButtonAddClick();

    QStringList shown;
    for (int i = 0; i < m_editor->ListBoxAboutFiles->count(); ++i)
        shown << m_editor->ListBoxAboutFiles->item(i)->text();
    // Items show only file names, so equal names from different folders repeat. attachedFiles
    // keeps full paths in the order added.
    QCOMPARE(shown, (QStringList{u"图.png"_s, u"说明.pdf"_s, u"图.png"_s, u"图.png"_s}));
    QCOMPARE(m_editor->attachedFiles(),
             (QStringList{u"/data/a/图.png"_s, u"/data/a/说明.pdf"_s, u"/data/b/图.png"_s, u"/data/A/图.png"_s}));
}

void TestAddModifyFormula::removingAnAttachmentAsksFirst_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("left");

    // The question quotes the file name, not the full path.
    QTest::newRow("OK removes the selected file")
        << true << true << QStringList{u"确认删除\"说明.pdf\"吗？"_s} << QStringList{u"/d/图.png"_s};
    QTest::newRow("Cancel keeps it")
        << true << false << QStringList{u"确认删除\"说明.pdf\"吗？"_s} << QStringList{u"/d/图.png"_s, u"/d/说明.pdf"_s};
    QTest::newRow("nothing selected asks nothing") << false << true << QStringList() << QStringList{u"/d/图.png"_s, u"/d/说明.pdf"_s};
}

void TestAddModifyFormula::removingAnAttachmentAsksFirst()
{
    QFETCH(bool, select);
    QFETCH(bool, answer);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, left);

    m_editor->openFiles = [] { return QStringList{u"/d/图.png"_s, u"/d/说明.pdf"_s}; };
    m_editor->ButtonAddClick();
    // Row 1 is 説明.pdf. Without a current row, ButtonDelClick asks nothing and removes nothing.
    if (select)
        m_editor->ListBoxAboutFiles->setCurrentRow(1);
    m_answer = answer;
    m_editor->ButtonDelClick();
    QCOMPARE(m_questions, questions);
    QCOMPARE(m_editor->attachedFiles(), left);
}

void TestAddModifyFormula::focusStartsAtTheTop_data()
{
    QTest::addColumn<bool>("modifying");
    QTest::addColumn<QString>("focused");

    QTest::newRow("adding: the province") << false << u"EditProvince"_s;
    // The place is fixed: the first number, nothing selected for a key to
    // replace.
    QTest::newRow("modifying: the first parameter, nothing selected") << true << u"Edit_a1_1"_s;
}

void TestAddModifyFormula::focusStartsAtTheTop()
{
    QFETCH(bool, modifying);
    QFETCH(QString, focused);

    // The one dialog is reused: last time the user ended in n.
    m_editor->show();
    m_editor->Edit_n_1->setText(u"0.7"_s);
    m_editor->Edit_n_1->setFocus();
    m_editor->Edit_n_1->selectAll();
    // reject hides the dialog but keeps the widget with its focus and selection, which the next
    // show must not reuse.
    m_editor->reject();

    TFormulaObject record;
    // 4369 is the q, style one, lg code.
    record.Formula_Type = 4369;
    record.a1 = u"2001"_s;
    record.c = u"0.811"_s;
    record.b = u"8"_s;
    record.n = u"0.711"_s;
    if (modifying)
        m_editor->prepareModify(record, u"测试省"_s, u"甲市"_s);
    else
        m_editor->prepareNew();
    m_editor->show();
    QVERIFY(m_editor->focusWidget());
    QCOMPARE(m_editor->focusWidget()->objectName(), focused);
    // No line edit may keep a selection, so a first key press cannot replace text the user did not
    // pick.
    for (QLineEdit *box : m_editor->findChildren<QLineEdit *>())
        QVERIFY2(!box->hasSelectedText(), qPrintable(box->objectName()));
}

QTEST_MAIN(TestAddModifyFormula)
#include "tst_addmodifyformula.moc"
