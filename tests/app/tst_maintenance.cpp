// Adding, modifying and deleting formulas from the main window: the editor
// filled as a user would, the custom file on disk, the lists, the formula box
// and the report afterwards. A real enciphered catalogue and real files in
// temporary folders.

#include "OmbrolexApplication.h"
#include "UnitStormCalc.h"
#include "BalloonHint.h"
#include "CustomFormulaFile.h"
#include "FormulaPanel.h"
#include "MessageBoxes.h"
#include "UnitAddModifyFormula.h"
#include "support/CatalogueFixture.h"
#include "support/FileSizeLimit.h"
#include "support/WidgetItems.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sets the index and then calls the window's change handler itself, so the window reacts without
// depending on a signal.
void pickFormula(TFormStormCalc &window, int item)
{
    window.ComboBoxFormulaInCity->setCurrentIndex(item);
    window.ComboBoxFormulaInCityChange();
}

// Every row is in 测试省 with the same fixed numbers: C 0.811, b 8 and n 0.711. Only the id, city,
// A1, title, condition and prior vary.
QString row(int id, const QString &city, const QString &a1, const QString &title, const QString &condition = {},
            int prior = 0)
{
    return CatalogueFixture::stormRow(id, u"测试省"_s, city, 4369, a1, u"0.811"_s, {}, u"8"_s, u"0.711"_s, title,
                                      condition, prior, {}, u"全市"_s, u"测试出处"_s);
}

// What the user types into the editor: province, city, A1, C, b, n.
using Typed = QStringList;

} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void addedFormulaIsSelectedAndCalculated_data();
    void addedFormulaIsSelectedAndCalculated();
    void deletedUserIdIsGivenAgain();
    void modifiedCatalogueFormulaComesAfterTheCatalogue();
    void userFormulaModifiedTwiceThenDeleted();
    void deletingACatalogueFormulaHidesIt();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void unwritableFileLeavesScreenAndFile();
    void blankBoxKeepsTheEditorOpen();
    void commandsFollowTheFormulaShown();
    void userFormulaInACityWithAReturnPeriodList();
    void noMatchRenamesTheLastItemAfterTheUsersFormulas();
    void storingKeepsTheTypedInputs();
    void sharingRunsBetweenStoreAndRefresh();
    void formulaFailingHereIsStoredOnceWhenAgreed();
    void changeByAnotherWindowIsShownBeforeOverwriting_data();
    void changeByAnotherWindowIsShownBeforeOverwriting();

private:
    // Returns null when the window does not report itself started within qWaitFor's default
    // timeout; callers check this with QVERIFY.
    std::unique_ptr<TFormStormCalc> start();
    // The editor filled and confirmed as the next show; "确定" pressed once.
    void typeNext(const Typed &typed, int unit = 0);
    void cancelNext();
    QString customFile() const { return m_appDir->filePath(u"自定义暴雨强度公式.txt"_s); }
    QStringList fileLines() const;
    QByteArray fileBytes() const;

    // Held through pointers so init() can give each test fresh, empty folders, in which the custom
    // file starts absent.
    std::unique_ptr<QTemporaryDir> m_appDir;
    std::unique_ptr<QTemporaryDir> m_settingsDir;
    QString m_catalogue;
    CatalogueFixture m_fixture;
    // m_errors and m_questions collect the texts passed to the message sink and the answerer;
    // m_answer is what the answerer returns.
    QStringList m_errors;
    QStringList m_questions;
    bool m_answer = true;
    // The script run when the window opens its editor. Left empty, the editor is reported as
    // rejected.
    std::function<int(TFormAddModifyFormula &)> m_nextEditor;
    int m_editorShows = 0;
};

void TestMaintenance::initTestCase()
{
    OmbrolexApplication::installFontSubstitutes();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    MessageBoxes::setSink([this](MessageBoxes::Kind, const QString &, const QString &text) { m_errors << text; });
    // Each question is recorded and answered with m_answer, which init() resets to yes.
    MessageBoxes::setAnswerer([this](const QString &text) {
        m_questions << text;
        return m_answer;
    });

    // Built once, and every test starts its own window from it. 甲市 has ids 1 and 2, 戊市 has id 40,
    // 丙市 has ids 20 and 21, and 丁市 has id 30.
    m_catalogue = m_fixture
                      .storm({CatalogueFixture::stormHeader(), row(1, u"甲市"_s, u"2001"_s, u"T1"_s, {}, 1),
                              row(2, u"甲市"_s, u"1000"_s, u"T2"_s, {}, 2),
                              // The only formula of its city.
                              row(40, u"戊市"_s, u"1500"_s, u"T"_s, {}, 1),
                              // A city that picks P from a list.
                              row(20, u"丙市"_s, u"2000"_s, u"P=2"_s, u"P=2"_s, 1),
                              row(21, u"丙市"_s, u"2500"_s, u"P=5"_s, u"P=5"_s, 2),
                              // Conditions that leave P above 10 without a formula.
                              row(30, u"丁市"_s, u"3000"_s, u"P≤10"_s, u"P≤10"_s, 1)})
                      .autocity({u"province\tcity\tcalc_type\tautocityid"_s, u"测试省\t丙市\t4\t1"_s,
                                 u"测试省\t丁市\t2\t2"_s})
                      .build();
}

void TestMaintenance::init()
{
    m_appDir = std::make_unique<QTemporaryDir>();
    m_settingsDir = std::make_unique<QTemporaryDir>();
    m_errors.clear();
    m_questions.clear();
    m_answer = true;
    m_nextEditor = nullptr;
    m_editorShows = 0;
}

void TestMaintenance::cleanup()
{
    // Any error message a test did not clear fails it, unless it already failed. Tests that expect
    // an error clear m_errors after checking it.
    QVERIFY2(m_errors.isEmpty() || QTest::currentTestFailed(), qPrintable(m_errors.join(u'\n')));
}

std::unique_ptr<TFormStormCalc> TestMaintenance::start()
{
    auto window = std::make_unique<TFormStormCalc>(TAppPaths::under(m_appDir->path(), m_settingsDir->path()), m_catalogue);
    // Replaces the modal show of the editor: the script fills and confirms it, and the counter
    // records how many times the editor opened.
    window->showEditor = [this](TFormAddModifyFormula &editor) {
        ++m_editorShows;
        return m_nextEditor ? m_nextEditor(editor) : int(QDialog::Rejected);
    };
    window->show();
    if (!QTest::qWaitFor([&] { return window->isStarted(); }))
        return nullptr;
    return window;
}

void TestMaintenance::typeNext(const Typed &typed, int unit)
{
    // The typed list is captured by value. Province and city are typed only when their boxes are
    // enabled, which they are not when a catalogue formula is modified. A null entry leaves that
    // A1, C, b or n box as the editor filled it, so modify tests can change A1 alone.
    m_nextEditor = [typed, unit](TFormAddModifyFormula &editor) {
        if (editor.EditProvince->isEnabled()) {
            editor.EditProvince->setText(typed[0]);
            editor.EditCity->setText(typed[1]);
        }
        editor.ComboBoxType_DanWei->setCurrentIndex(unit);
        QLineEdit *const boxes[] = {editor.Edit_a1_1, editor.Edit_c_1, editor.Edit_b_1, editor.Edit_n_1};
        for (int i = 0; i < 4; ++i) {
            if (!typed[i + 2].isNull())
                boxes[i]->setText(typed[i + 2]);
        }
        // Shown first, as the real dialog would be, before OK is pressed.
        editor.show();
        editor.ButtonOKClick();
        return editor.result();
    };
}

void TestMaintenance::cancelNext()
{
    // Types 999 into A1 before rejecting, so a cancelled edit that leaked through would show in
    // the file or the report.
    m_nextEditor = [](TFormAddModifyFormula &editor) {
        editor.Edit_a1_1->setText(u"999"_s);
        editor.reject();
        return editor.result();
    };
}

QByteArray TestMaintenance::fileBytes() const
{
    QFile file(customFile());
    // A missing file reads as no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TestMaintenance::fileLines() const
{
    // The custom file is GBK text with CRLF line ends. Dropping the final CRLF keeps split() from
    // adding an empty last line, and an empty file gives an empty list.
    QStringDecoder gbk("GBK");
    QString text = gbk.decode(fileBytes());
    if (text.endsWith(u"\r\n"_s))
        text.chop(2);
    return text.isEmpty() ? QStringList() : text.split(u"\r\n"_s);
}

void TestMaintenance::addedFormulaIsSelectedAndCalculated_data()
{
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("provinces");
    QTest::addColumn<QStringList>("cities");
    QTest::addColumn<QStringList>("formulas");

    // User formulas get ids from 50001. The line holds id, province, city, 4369, A1, C, an empty
    // field, b and n.
    QTest::newRow("a new province and city are listed and selected")
        << Typed{u"新省"_s, u"新市"_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s}
        << u"50001|新省|新市|4369|2001|0.811||8|0.711"_s << QStringList{u"测试省"_s, u"新省"_s}
        << QStringList{u"新市"_s} << QStringList{u"公式一 自定义"_s};
    // Spaces around the typed names are trimmed, so the formula joins the listed 甲市 as its third,
    // after T1 and T2.
    QTest::newRow("a city typed with spaces joins the city of that name")
        << Typed{u" 测试省"_s, u"甲市 "_s, u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s}
        << u"50001|测试省|甲市|4369|2001|0.811||8|0.711"_s << QStringList{u"测试省"_s}
        << QStringList{u"丙市"_s, u"丁市"_s, u"甲市"_s, u"戊市"_s}
        << QStringList{u"公式一 T1"_s, u"公式二 T2"_s, u"公式三 自定义"_s};
}

void TestMaintenance::addedFormulaIsSelectedAndCalculated()
{
    QFETCH(Typed, typed);
    QFETCH(QString, line);
    QFETCH(QStringList, provinces);
    QFETCH(QStringList, cities);
    QFETCH(QStringList, formulas);

    auto window = start();
    QVERIFY(window);
    typeNext(typed);
    window->buttonAdd->click();

    // Adding opens the editor once, titled 添加.
    QCOMPARE(m_editorShows, 1);
    QCOMPARE(window->FormAddModifyFormula->windowTitle(), u"添加"_s);
    QCOMPARE(fileLines(), QStringList{line});
    QCOMPARE(itemsOf(window->ListBoxProvince), provinces);
    QCOMPARE(window->ListBoxProvince->currentItem()->text(), typed[0].trimmed());
    QCOMPARE(itemsOf(window->ListBoxCity), cities);
    QCOMPARE(window->ListBoxCity->currentItem()->text(), typed[1].trimmed());
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), formulas);
    // The new formula is the last item and the one selected.
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), formulas.size() - 1);
    QCOMPARE(window->CurrentFormula()->id, u"50001"_s);
    QCOMPARE(window->PanelFormula->LabelFormulaTop->text(), u"2001(1+0.811lgP)"_s);
    // Selecting the new formula also calculates the report with it.
    QVERIFY(window->Memo_Result->toPlainText().contains(u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s));
    QVERIFY(window->ButtonModify->isEnabled());
}

// Ids 50001 and 50002 are given and 50001 is deleted; the next add gets 50001 back, as the lowest
// free user id.
void TestMaintenance::deletedUserIdIsGivenAgain()
{
    auto window = start();
    QVERIFY(window);
    typeNext({u"新省"_s, u"新市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->Menu_AddNew->trigger();
    typeNext({u"新省"_s, u"新市"_s, u"200"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->Menu_AddNew->trigger();
    QCOMPARE(window->CurrentFormula()->id, u"50002"_s);

    pickFormula(*window, 0);
    window->menu_Del->trigger();
    // The question names the province, city and item, then the formula, on CRLF-separated lines.
    QCOMPARE(m_questions, QStringList{u"即将删除\"新省-新市 公式一 自定义\"\r\nq=100(1+0.5lgP)/(t+5)^0.6 (L/s.ha)\r\n是否确定？"_s});
    QCOMPARE(fileLines(), QStringList{u"50002|新省|新市|4369|200|0.5||5|0.6"_s});
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), QStringList{u"公式一 自定义"_s});

    typeNext({u"新省"_s, u"新市"_s, u"300"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->buttonAdd->click();
    QCOMPARE(window->CurrentFormula()->id, u"50001"_s);
    QCOMPARE(fileLines().last(), u"50001|新省|新市|4369|300|0.5||5|0.6"_s);
}

// Modifying a catalogue formula keeps its province and city whatever is typed. It also keeps b and
// n, because their entries are null.
void TestMaintenance::modifiedCatalogueFormulaComesAfterTheCatalogue()
{
    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxCity, u"甲市"_s);
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 0);
    // Only the numbers change; the place is fixed.
    typeNext({u"别省"_s, u"别市"_s, u"2100"_s, QString(), QString(), QString()});
    window->ButtonModify->click();

    QCOMPARE(window->FormAddModifyFormula->windowTitle(), u"修改"_s);
    QVERIFY(!window->FormAddModifyFormula->EditCity->isEnabled());
    // The catalogue's formula stays as published; the changed one is the
    // user's own, under a user id.
    QCOMPARE(fileLines(), QStringList{u"50001|测试省|甲市|4369|2100|0.811||8|0.711"_s});
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"甲市"_s);
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), (QStringList{u"公式一 T1"_s, u"公式二 T2"_s, u"公式三 自定义"_s}));
    // The user's version is selected as the third item, after the catalogue's two.
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 2);
    QCOMPARE(window->PanelFormula->LabelFormulaTop->text(), u"2100(1+0.811lgP)"_s);
}

void TestMaintenance::userFormulaModifiedTwiceThenDeleted()
{
    auto window = start();
    QVERIFY(window);
    typeNext({u"测试省"_s, u"戊市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->buttonAdd->click();
    // Both passes keep province and city; only A1 changes, to 110 and then 120.
    for (const QString &a1 : {u"110"_s, u"120"_s}) {
        typeNext({{}, {}, a1, QString(), QString(), QString()});
        window->menu_modify->trigger();
    }
    // Each modify replaces the formula's own line.
    QCOMPARE(fileLines(), QStringList{u"50001|测试省|戊市|4369|120|0.5||5|0.6"_s});
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), (QStringList{u"公式一 T"_s, u"公式二 自定义"_s}));
    QCOMPARE(window->PanelFormula->LabelFormulaTop->text(), u"120(1+0.5lgP)"_s);

    window->menu_Del->trigger();
    QCOMPARE(m_questions.size(), 1);
    // Deleting the user's only line leaves an empty file.
    QCOMPARE(fileLines(), QStringList());
    // The city stays, showing the formula that is left.
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"戊市"_s);
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), QStringList{u"公式一 T"_s});
    QCOMPARE(window->PanelFormula->LabelFormulaTop->text(), u"1500(1+0.811lgP)"_s);
}

// 戊市 has one catalogue formula, id 40.
void TestMaintenance::deletingACatalogueFormulaHidesIt()
{
    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxCity, u"戊市"_s);
    // Modified first: deleting the user's version leaves the catalogue's.
    typeNext({{}, {}, u"1600"_s, QString(), QString(), QString()});
    window->ButtonModify->click();
    window->Menu_DelCurrentFormula->trigger();
    QCOMPARE(m_questions,
             QStringList{u"即将删除\"测试省-戊市 公式二 自定义\"\r\nq=1600(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n是否确定？"_s});
    QCOMPARE(fileLines(), QStringList());
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), QStringList{u"公式一 T"_s});

    // Deleting the catalogue's hides it, and the emptied city goes.
    m_questions.clear();
    window->Menu_DelCurrentFormula->trigger();
    QCOMPARE(m_questions.size(), 1);
    QVERIFY(m_questions.first().contains(u"隐藏"_s));
    // Hiding writes the catalogue id 40 after "0|". 戊市 then has nothing left to show, so it leaves
    // the list and the selection moves to the first city.
    QCOMPARE(fileLines(), QStringList{u"0|40"_s});
    QCOMPARE(itemsOf(window->ListBoxCity), (QStringList{u"丙市"_s, u"丁市"_s, u"甲市"_s}));
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"丙市"_s);

    clickRow(window->ListBoxCity, u"甲市"_s);
    window->menu_Del->trigger();
    // Hiding 甲市's first formula, id 1, appends its id to the same line.
    QCOMPARE(fileLines(), QStringList{u"0|40|1"_s});
    // 甲市 keeps its other formula, selected and shown.
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"甲市"_s);
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), QStringList{u"公式一 T2"_s});
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 0);
}

void TestMaintenance::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("Cancel in the editor while adding") << u"add"_s;
    QTest::newRow("Cancel in the editor while modifying") << u"modify"_s;
    QTest::newRow("Cancel in the delete question") << u"delete"_s;
}

void TestMaintenance::cancelChangesNothing()
{
    QFETCH(QString, command);

    QFile seed(customFile());
    QVERIFY(seed.open(QIODevice::WriteOnly));
    // The seed holds a comment line and one formula line in the file's own encoding. The
    // byte-for-byte comparison later shows nothing was rewritten.
    seed.write("// mine\r\n1|\xb2\xe2\xca\xd4\xca\xa1|\xbc\xd7\xca\xd0|4369|2100|0.811||8|0.711\r\n");
    seed.close();
    const QByteArray before = fileBytes();

    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxCity, u"甲市"_s);
    pickFormula(*window, 1);
    // A typed storm time and a recalculation make the report differ from the default one, so a
    // redraw after cancelling would show.
    window->EditStormTime->setText(u"15"_s);
    window->Recalculate();
    const QStringList items = itemsOf(window->ComboBoxFormulaInCity);
    const QString report = window->Memo_Result->toPlainText();

    cancelNext();
    // Declines the question in the delete row.
    m_answer = false;
    if (command == u"add")
        window->buttonAdd->click();
    else if (command == u"modify")
        window->ButtonModify->click();
    else
        window->menu_Del->trigger();

    // Exactly one step was shown: the editor for add and modify, or the question for delete.
    QCOMPARE(m_editorShows + m_questions.size(), 1);
    QCOMPARE(fileBytes(), before);
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), items);
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 1);
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"甲市"_s);
    QCOMPARE(window->Memo_Result->toPlainText(), report);
}

void TestMaintenance::unwritableFileLeavesScreenAndFile()
{
    SKIP_WITHOUT_FILE_SIZE_LIMIT();
    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxCity, u"甲市"_s);
    const QString report = window->Memo_Result->toPlainText();
    typeNext({u"新省"_s, u"新市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    {
        // The limit holds only inside this block, so the second add below writes normally.
        const FileSizeLimit full(0);
        window->buttonAdd->click();
    }
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().startsWith(u"出错：无法保存自定义公式文件"_s), qPrintable(m_errors.first()));
    QVERIFY(m_errors.first().endsWith(u"修改没有保存，文件保持原样。"_s));
    m_errors.clear();
    // The file is not even created.
    QVERIFY(!QFile::exists(customFile()));
    QCOMPARE(itemsOf(window->ListBoxProvince), QStringList{u"测试省"_s});
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"甲市"_s);
    QCOMPARE(window->Memo_Result->toPlainText(), report);

    // The store that failed left nothing behind: the next one is 50001.
    window->buttonAdd->click();
    QCOMPARE(fileLines(), QStringList{u"50001|新省|新市|4369|100|0.5||5|0.6"_s});
}

void TestMaintenance::blankBoxKeepsTheEditorOpen()
{
    auto window = start();
    QVERIFY(window);
    QString balloon;
    // ButtonOKClick's result and the editor's visibility tell whether OK closed it. The script
    // then rejects to end the dialog, but reports Accepted if OK had closed it, so a wrong close
    // would also show as a stored file.
    m_nextEditor = [&balloon](TFormAddModifyFormula &editor) {
        editor.EditProvince->setText(u"新省"_s);
        editor.EditCity->setText(u"新市"_s);
        editor.Edit_a1_1->setText(u"100"_s);
        editor.Edit_c_1->setText(u"0.5"_s);
        editor.Edit_n_1->setText(u"0.6"_s);
        editor.show();
        const bool closed = editor.ButtonOKClick();
        balloon = editor.BalloonHint1->text();
        const bool open = editor.isVisible();
        editor.reject();
        return closed || !open ? int(QDialog::Accepted) : editor.result();
    };
    window->buttonAdd->click();
    // The balloon names the empty b box.
    QCOMPARE(balloon, u"出错：[b]不能为空"_s);
    QVERIFY(!QFile::exists(customFile()));
}

void TestMaintenance::commandsFollowTheFormulaShown()
{
    // Both formulas of 甲市 hidden.
    QFile file(customFile());
    // This line hides both of 甲市's formulas, ids 1 and 2, so 甲市 is not listed at start.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0|1|2\r\n");
    file.close();
    auto window = start();
    QVERIFY(window);
    clickRow(window->ListBoxCity, u"戊市"_s);
    QVERIFY(window->menu_modify->isEnabled());
    QVERIFY(window->Menu_DelCurrentFormula->isEnabled());

    typeNext({u"新省"_s, u"新市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->buttonAdd->click();
    // The hiding line is kept first and the new formula is appended.
    QCOMPARE(fileLines(), (QStringList{u"0|1|2"_s, u"50001|新省|新市|4369|100|0.5||5|0.6"_s}));
    window->ListBoxProvince->setCurrentRow(0);
    QCOMPARE(window->ListBoxProvince->currentItem()->text(), u"测试省"_s);
    QVERIFY(window->ListBoxCity->findItems(u"甲市"_s, Qt::MatchExactly).isEmpty());
    // A formula typed for the hidden city lists it again, with none of the
    // hidden formulas.
    typeNext({u"测试省"_s, u"甲市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->buttonAdd->click();
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), QStringList{u"公式一 自定义"_s});
    // Deleting that formula empties 甲市 again, so it leaves the list.
    window->menu_Del->trigger();
    QVERIFY(window->ListBoxCity->findItems(u"甲市"_s, Qt::MatchExactly).isEmpty());
    // 丙市, an auto-calculation city without formulas of the user's.
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"丙市"_s);
    // 丙市 has no user formula, so modify, both deletes and the formula box are disabled.
    QVERIFY(!window->ButtonModify->isEnabled());
    QVERIFY(!window->menu_Del->isEnabled());
    QVERIFY(!window->Menu_DelCurrentFormula->isEnabled());
    QVERIFY(!window->ComboBoxFormulaInCity->isEnabled());
    // A disabled action does nothing when triggered, so the one question is still the one from the
    // delete above.
    window->Menu_DelCurrentFormula->trigger();
    QCOMPARE(m_questions.size(), 1);
}

// Such a city used to fail to load with "'' is not a valid floating point
// value": the user's formula has no return period.
void TestMaintenance::userFormulaInACityWithAReturnPeriodList()
{
    auto window = start();
    QVERIFY(window);
    typeNext({u"测试省"_s, u"丙市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->buttonAdd->click();

    // The user's formula comes after the catalogue's two and before the 临时 item. P is still picked
    // from the catalogue's conditions, 2 and 5.
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity),
             (QStringList{u"公式一 P=2"_s, u"公式二 P=5"_s, u"公式三 自定义"_s, u"临时"_s}));
    QCOMPARE(itemsOf(window->ComboBoxRepeatYear), (QStringList{u"2"_s, u"5"_s}));
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 2);
    QVERIFY(window->ComboBoxFormulaInCity->isEnabled());
    QVERIFY(window->ButtonModify->isEnabled());
    QVERIFY(window->Memo_Result->toPlainText().contains(u"q=100(1+0.5lgP)/(t+5)^0.6 (L/s.ha)"_s));

    // Picking a catalogue formula gives the city back to its procedure: P
    // picks the formula as before.
    pickFormula(*window, 0);
    window->ComboBoxRepeatYear->setCurrentIndex(1);
    window->ComboBoxRepeatYearChange();
    QVERIFY(window->Memo_Result->toPlainText().contains(u"适用条件：P=5"_s));
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 1);
    // In this city, a catalogue formula cannot be modified.
    QVERIFY(!window->ButtonModify->isEnabled());

    // Picked again, modified, deleted.
    pickFormula(*window, 2);
    QVERIFY(window->Memo_Result->toPlainText().contains(u"q=100(1+0.5lgP)"_s));
    typeNext({{}, {}, u"150"_s, QString(), QString(), QString()});
    window->ButtonModify->click();
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 2);
    QCOMPARE(window->PanelFormula->LabelFormulaTop->text(), u"150(1+0.5lgP)"_s);
    window->menu_Del->trigger();
    QCOMPARE(fileLines(), QStringList());
    // With the user formula gone, the formula box is disabled again.
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), (QStringList{u"公式一 P=2"_s, u"公式二 P=5"_s, u"临时"_s}));
    QVERIFY(!window->ComboBoxFormulaInCity->isEnabled());
}

void TestMaintenance::noMatchRenamesTheLastItemAfterTheUsersFormulas()
{
    auto window = start();
    QVERIFY(window);
    // 丁市's catalogue formula covers P ≤ 10 only.
    typeNext({u"测试省"_s, u"丁市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->buttonAdd->click();
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 1);

    pickFormula(*window, 0);
    // P = 20 matches no formula. The last item, after the user's formula, is renamed and selected,
    // and the panel shows a message instead of a formula.
    window->EditRepeatYear->setText(u"20"_s);
    window->Recalculate();
    QCOMPARE(itemsOf(window->ComboBoxFormulaInCity), (QStringList{u"公式一 P≤10"_s, u"公式二 自定义"_s, u"没有对应的公式"_s}));
    QCOMPARE(window->ComboBoxFormulaInCity->currentIndex(), 2);
    QVERIFY(window->PanelFormula->isMessageState());
    QVERIFY(!window->menu_Del->isEnabled());
}

void TestMaintenance::storingKeepsTheTypedInputs()
{
    auto window = start();
    QVERIFY(window);
    // The first city after reopening sets P from its list; the typed P stays.
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"丙市"_s);
    clickRow(window->ListBoxCity, u"甲市"_s);
    // Values for the five input boxes below, in the same order.
    const QStringList typed{u"7"_s, u"25"_s, u"1.2"_s, u"3000"_s, u"0.65"_s};
    QLineEdit *const boxes[] = {window->EditRepeatYear, window->EditStormTime, window->EditFlowK, window->EditFlowArea,
                                window->EditRunoffCoefficient};
    for (int i = 0; i < 5; ++i)
        boxes[i]->setText(typed[i]);
    typeNext({u"测试省"_s, u"甲市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s});
    window->buttonAdd->click();

    QStringList shown;
    for (QLineEdit *box : boxes)
        shown << box->text();
    // Storing and refreshing leaves every box as typed.
    QCOMPARE(shown, typed);
    QVERIFY(window->Memo_Result->toPlainText().contains(u"P = 7年"_s));
    QVERIFY(window->Memo_Result->toPlainText().contains(u"降雨历时 t = 25分钟"_s));
    // The editor's trial line had the same numbers.
    QVERIFY(window->FormAddModifyFormula->LabelTrial->text().startsWith(u"试算（P=7年，t=25分钟）"_s));
}

void TestMaintenance::sharingRunsBetweenStoreAndRefresh()
{
    auto window = start();
    QVERIFY(window);
    QStringList seen;
    // The hook runs after the line is stored, as the file contents it records show. Its error is
    // reported without undoing the store.
    window->shareFormula = [&](const TFormAddModifyFormula &editor, const QString &id) {
        seen << id << editor.shareData().memo << fileLines();
        throw OmbrolexError(u"上传失败"_s);
    };
    const Typed typed{u"新省"_s, u"新市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.6"_s};
    m_nextEditor = [typed](TFormAddModifyFormula &editor) {
        editor.EditProvince->setText(typed[0]);
        editor.EditCity->setText(typed[1]);
        editor.Edit_a1_1->setText(typed[2]);
        editor.Edit_c_1->setText(typed[3]);
        editor.Edit_b_1->setText(typed[4]);
        editor.Edit_n_1->setText(typed[5]);
        editor.show();
        // Sharing is ticked after show(), together with a memo that the hook reads back.
        editor.CheckBoxShare->setChecked(true);
        editor.EditMemo->setText(u"请收录"_s);
        editor.ButtonOKClick();
        return editor.result();
    };
    window->buttonAdd->click();
    QCOMPARE(seen, (QStringList{u"50001"_s, u"请收录"_s, u"50001|新省|新市|4369|100|0.5||5|0.6"_s}));
    // The thrown message reaches the user with the 出错： prefix.
    QCOMPARE(m_errors, QStringList{u"出错：上传失败"_s});
    m_errors.clear();
    // Whatever the upload said, the formula is stored and shown.
    QCOMPARE(window->ListBoxCity->currentItem()->text(), u"新市"_s);
    QCOMPARE(window->CurrentFormula()->id, u"50001"_s);

    // Not ticked: no upload.
    seen.clear();
    typeNext(typed);
    window->buttonAdd->click();
    // With sharing not ticked, the hook is not called.
    QCOMPARE(seen, QStringList());
}

void TestMaintenance::formulaFailingHereIsStoredOnceWhenAgreed()
{
    auto window = start();
    QVERIFY(window);
    // b = -20: t + b is below zero at the window's t = 10.
    typeNext({u"新省"_s, u"新市"_s, u"100"_s, u"0.5"_s, u"-20"_s, u"0.6"_s});
    m_answer = true;
    window->buttonAdd->click();

    QCOMPARE(m_questions.size(), 1);
    // The question asks whether to save anyway; m_answer true agrees.
    QVERIFY(m_questions.first().endsWith(u"仍然保存吗？"_s));
    // Saved once, the dialog closed, and no box calls the save a failure.
    QCOMPARE(m_errors, QStringList());
    QVERIFY(!window->FormAddModifyFormula->isVisible());
    QCOMPARE(window->FormAddModifyFormula->result(), int(QDialog::Accepted));
    QCOMPARE(fileLines(), QStringList{u"50001|新省|新市|4369|100|0.5||-20|0.6"_s});
    QCOMPARE(window->CurrentFormula()->id, u"50001"_s);
    // The report starts with the error for the window's t.
    QVERIFY2(window->Memo_Result->toPlainText().startsWith(u"出错："_s), qPrintable(window->Memo_Result->toPlainText()));
}

void TestMaintenance::changeByAnotherWindowIsShownBeforeOverwriting_data()
{
    QTest::addColumn<bool>("deletedMeanwhile");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("fileAfter");
    QTest::addColumn<QString>("shownNow");

    // mine is this window's edit, C typed as 0.81 on top of n 0.768. theirs is the other window's
    // line, with n 0.769.
    const QString mine = u"50001|测试省|戊市|4369|100|0.81||5|0.768"_s;
    const QString theirs = u"50001|测试省|戊市|4369|100|0.5||5|0.769"_s;
    // Declining keeps whatever the other window left; agreeing writes mine.
    QTest::newRow("changed meanwhile, the user keeps the other's change")
        << false << false << QStringList{theirs} << u"q=100(1+0.5lgP)/(t+5)^0.769 (L/s.ha)"_s;
    QTest::newRow("changed meanwhile, the user overwrites it")
        << false << true << QStringList{mine} << u"q=100(1+0.5lgP)/(t+5)^0.769 (L/s.ha)"_s;
    // shownNow is what the question shows for the formula as the file now holds it.
    QTest::newRow("deleted meanwhile, the user keeps it deleted") << true << false << QStringList{} << u"（已删除）"_s;
    QTest::newRow("deleted meanwhile, the user stores it again") << true << true << QStringList{mine} << u"（已删除）"_s;
}

void TestMaintenance::changeByAnotherWindowIsShownBeforeOverwriting()
{
    QFETCH(bool, deletedMeanwhile);
    QFETCH(bool, answer);
    QFETCH(QStringList, fileAfter);
    QFETCH(QString, shownNow);

    auto window = start();
    QVERIFY(window);
    typeNext({u"测试省"_s, u"戊市"_s, u"100"_s, u"0.5"_s, u"5"_s, u"0.768"_s});
    window->buttonAdd->click();
    QCOMPARE(window->CurrentFormula()->id, u"50001"_s);

    // This window's editor opens on n = 0.768; meanwhile another window
    // sets n = 0.769 (or deletes the formula) and saves.
    bool stillOpen = false;
    m_nextEditor = [&](TFormAddModifyFormula &editor) {
        // A second reader loads the file and writes its change while this editor is open, acting
        // as the other window.
        TCustomFormulaLines other(customFile());
        other.LoadCustomFormulas();
        if (deletedMeanwhile)
            other.RemoveCustomFormula(u"50001"_s);
        else
            other.ReplaceCustomFormula(u"50001"_s, {u"测试省"_s, u"戊市"_s, 4369, u"100"_s, u"0.5"_s, {}, u"5"_s, u"0.769"_s});
        editor.Edit_c_1->setText(u"0.81"_s);
        editor.show();
        editor.ButtonOKClick();
        // When the user declines, the editor stays open on the edit, so it is rejected here to end
        // it.
        stillOpen = editor.isVisible();
        if (stillOpen)
            editor.reject();
        return editor.result();
    };
    m_answer = answer;
    window->ButtonModify->click();

    QCOMPARE(m_questions.size(), 1);
    const QString question = m_questions.first();
    // The question shows both the file's current formula and this window's edit.
    QVERIFY2(question.contains(shownNow), qPrintable(question));
    QVERIFY2(question.contains(u"q=100(1+0.81lgP)/(t+5)^0.768 (L/s.ha)"_s), qPrintable(question));
    QCOMPARE(stillOpen, !answer);
    QCOMPARE(fileLines(), fileAfter);
}

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
