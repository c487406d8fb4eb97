// The parameter help window, the About box and the help menu's links.
#include "DesktopServices.h"
#include "HelpMenu.h"
#include "UnitAbout.h"
#include "UnitMyHint.h"

#include "OmbrolexBuildConfig.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as one test and calls init before it and cleanup after it, so the
// hooks set up in init record only that test's openings and notices, and no real browser, viewer
// or message box is involved.
class TestHelpAndAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void helpPicture_data();
    void helpPicture();
    void nextHelpShowsOnlyTheNewPicture();
    void clickOnThePictureClosesTheModalWindow();
    void aboutBox();
    void aboutLinkOpensTheWebAddress();
    void aboutNamesTheLicence();
    void userManual_data();
    void userManual();
    void discussionGroupOpensItsAddress();
    void nothingToOpenWithIsSaid_data();
    void nothingToOpenWithIsSaid();

private:
    // Every URL handed to the desktop hook during the current test, in call order. Tests compare
    // the whole list, so an extra or a missing opening fails as surely as a wrong address.
    QList<QUrl> m_opened;
    // Messages sent to the notice sink in place of a real message box. nothingToOpenWithIsSaid
    // expects exactly one of them when the hook answers false.
    QStringList m_notices;
    // What the desktop answers: false where it has no program to open with.
    bool m_desktopOpens = true;
};

// Clears both records and installs the two recorders. Because this runs before every test, each
// test starts from empty lists.
void TestHelpAndAbout::init()
{
    m_opened.clear();
    m_notices.clear();
    // The lambda reads m_desktopOpens each time it is called, not when it is installed. A test can
    // therefore set the flag to false after init and still change the answer.
    DesktopServices::setHook([this](const QUrl &url) {
        m_opened.append(url);
        return m_desktopOpens;
    });
    // The parent widget passed to the sink is ignored; only the text is kept.
    DesktopServices::setNoticeSink([this](QWidget *, const QString &message) { m_notices.append(message); });
}

// Installs empty functions, so no lambda capturing this test object stays installed between tests.
void TestHelpAndAbout::cleanup()
{
    DesktopServices::setHook({});
    DesktopServices::setNoticeSink({});
    // This reset is needed because the hook reads the flag live. Without it, a test that set it to
    // false would leave later tests with a desktop that opens nothing.
    m_desktopOpens = true;
}

// One row per help picture, tags 1 to 5. The expected window title is the button caption without
// its trailing full-width colon. All pictures are 385 wide but differ in height, from 111 for tag
// 3 to 326 for tag 2.
void TestHelpAndAbout::helpPicture_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("buttonCaption");
    QTest::addColumn<QString>("windowCaption");
    QTest::addColumn<QSize>("size");

    QTest::newRow("return period") << 1 << u"重现期P(年)："_s << u"重现期P(年)"_s << QSize(385, 319);
    QTest::newRow("duration") << 2 << u"降雨历时t(分钟)："_s << u"降雨历时t(分钟)"_s << QSize(385, 326);
    QTest::newRow("flow correction coefficient is the flat one")
        << 3 << u"流量校正系数k："_s << u"流量校正系数k"_s << QSize(385, 111);
    QTest::newRow("catchment area keeps its plain m2") << 4 << u"汇水面积F(m2)："_s << u"汇水面积F(m2)"_s << QSize(385, 176);
    QTest::newRow("runoff coefficient keeps its psi") << 5 << u"综合径流系数ψ："_s << u"综合径流系数ψ"_s << QSize(385, 294);
}

// showPictureOf must size the window to exactly the chosen picture. The label for the tag must
// hold a pixmap of that size and fill the window from its top-left corner.
void TestHelpAndAbout::helpPicture()
{
    QFETCH(int, tag);
    QFETCH(QString, buttonCaption);
    QFETCH(QString, windowCaption);
    QFETCH(QSize, size);

    QWidget owner;
    TFormMyHint hint(&owner);
    hint.showPictureOf(tag, buttonCaption);
    QCOMPARE(hint.windowTitle(), windowCaption);
    QCOMPARE(hint.size(), size);
    QLabel *images[] = {hint.Image1, hint.Image2, hint.Image3, hint.Image4, hint.Image5};
    // The rows keep tag between 1 and 5, which this index needs: tag 1 picks Image1 and tag 5
    // picks Image5.
    QLabel *chosen = images[tag - 1];
    QCOMPARE(chosen->pixmap().size(), size);
    QCOMPARE(chosen->geometry(), QRect(QPoint(0, 0), size));
}

// The window is shown first because QWidget::isVisible is true only when every ancestor is visible
// too. Without show(), even Image3 would read as hidden.
void TestHelpAndAbout::nextHelpShowsOnlyTheNewPicture()
{
    QWidget owner;
    TFormMyHint hint(&owner);
    hint.show();
    hint.showPictureOf(1, u"重现期P(年)："_s);
    hint.showPictureOf(3, u"流量校正系数k："_s);
    // After switching from tag 1 (385×319) to tag 3, the window shrinks to 385×111, so nothing of
    // the first picture's size remains.
    QCOMPARE(hint.size(), QSize(385, 111));
    QCOMPARE(hint.windowTitle(), u"流量校正系数k"_s);
    for (QLabel *image : {hint.Image1, hint.Image2, hint.Image4, hint.Image5})
        QVERIFY(!image->isVisible());
    QVERIFY(hint.Image3->isVisible());
}

// ShowParameterHelp does not return until the window is hidden, so the click is queued with a
// zero-delay timer beforehand. It fires inside that call's event loop. If the call returned
// without running events, clicked would stay false.
void TestHelpAndAbout::clickOnThePictureClosesTheModalWindow()
{
    QWidget owner;
    owner.show();
    // Starts null; ShowParameterHelp creates the window into it. A QPointer turns null if its
    // object is deleted, so the later checks prove the click hid the window rather than destroying
    // it.
    QPointer<TFormMyHint> FormMyHint;
    bool clicked = false;
    auto clickWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            QVERIFY(FormMyHint && FormMyHint->isVisible());
            // (100, 50) lies inside the tag 4 picture, which is 385×176.
            QTest::mouseClick(FormMyHint->Image4, Qt::LeftButton, {}, QPoint(100, 50));
            clicked = true;
        });
    };
    clickWhenShown();
    ShowParameterHelp(FormMyHint, &owner, 4, u"汇水面积F(m2)："_s);
    QVERIFY(clicked);
    QVERIFY(FormMyHint);
    QVERIFY(!FormMyHint->isVisible());
    // The window created by the first call is owned by the widget passed in.
    QCOMPARE(FormMyHint->parentWidget(), &owner);

    // The same window serves the next button.
    TFormMyHint *first = FormMyHint;
    clicked = false;
    // The second timer clicks Image5, the label that tag 5 shows, at a point inside its 385×294
    // picture.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(FormMyHint->Image5, Qt::LeftButton, {}, QPoint(10, 10));
        clicked = true;
    });
    ShowParameterHelp(FormMyHint, &owner, 5, u"综合径流系数ψ："_s);
    QVERIFY(clicked);
    // The pointer still names the first window, so the second button reuses it and only its title
    // and picture change.
    QCOMPARE(FormMyHint.data(), first);
    QCOMPARE(FormMyHint->windowTitle(), u"综合径流系数ψ"_s);
}

// ShowAbout shows the box and returns only after it closes. The timer reads the labels while the
// box is open, then presses OK, which must leave the dialog accepted.
void TestHelpAndAbout::aboutBox()
{
    QWidget mainWindow;
    // A known main-window geometry makes the centring check below meaningful.
    mainWindow.setGeometry(200, 100, 459, 591);
    mainWindow.show();
    // Starts empty. ShowAbout creates the box into it on the first call and keeps it there for the
    // next call.
    std::unique_ptr<TFormAbout> FormAbout;
    QStringList seen;
    // Each QTimer::singleShot fires once, so this helper has to be called again before every
    // ShowAbout call.
    auto readAndClose = [&] {
        QTimer::singleShot(0, [&] {
            seen = {FormAbout->windowTitle(), FormAbout->Label2->text(), FormAbout->Label_Version->text(),
                    FormAbout->Label_FormulaNum->text(), FormAbout->Label_LastUpdateDate->text()};
            QVERIFY(FormAbout->isVisible());
            QTest::mouseClick(FormAbout->ButtonOK, Qt::LeftButton);
        });
    };
    readAndClose();
    // Each label joins a fixed prefix to its argument. For example, version "1.10" becomes the
    // label ending in "Ver1.10", and "196" follows the formula-count prefix.
    ShowAbout(FormAbout, &mainWindow, u"1.10"_s, u"196"_s, u"2024年12月"_s);
    QCOMPARE(seen, (QStringList{u"关于"_s, u"霁川衡流"_s, u"版本：Ver1.10"_s, u"公式总数：196"_s, u"最后更新：2024年12月"_s}));
    QCOMPARE(FormAbout->result(), int(QDialog::Accepted));
    QCOMPARE(FormAbout->size(), QSize(249, 180));
    // The box stays on top but has no parent, so it is not owned by the main window.
    QVERIFY(FormAbout->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!FormAbout->parentWidget());
    // Centred, up to the rounding of the two frames' halves.
    QVERIFY((FormAbout->frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength() <= 4);
    // The six text and link lines share one size, 213×20.
    for (QLabel *line : {FormAbout->Label2, FormAbout->Label_Version, FormAbout->Label_FormulaNum,
                         FormAbout->Label_LastUpdateDate, FormAbout->LinkLabel1, FormAbout->Label_License})
        QCOMPARE(line->size(), QSize(213, 20));
    // OK sits wholly below the group box, so the two never overlap.
    QVERIFY(FormAbout->ButtonOK->geometry().top() > FormAbout->GroupBox5->geometry().bottom());

    // A second call reuses the box with the new texts.
    TFormAbout *first = FormAbout.get();
    readAndClose();
    ShowAbout(FormAbout, &mainWindow, u"1.10"_s, u"197"_s, u"2025年1月"_s);
    // The same object is reused, and only the count and date texts change.
    QCOMPARE(FormAbout.get(), first);
    QCOMPARE(seen.at(3), u"公式总数：197"_s);
    QCOMPARE(seen.at(4), u"最后更新：2025年1月"_s);
}

// Emitting linkActivated directly stands in for a click on the link. The hook must then receive
// exactly one URL, the build's web address.
void TestHelpAndAbout::aboutLinkOpensTheWebAddress()
{
    TFormAbout about;
    // The build configuration holds the address as UTF-8 bytes.
    const QString web = QString::fromUtf8(BuildConfig::WebAddress);
    QVERIFY(about.LinkLabel1->text().contains(web));
    emit about.LinkLabel1->linkActivated(web);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(web)});
}

void TestHelpAndAbout::aboutNamesTheLicence()
{
    TFormAbout about;
    QVERIFY(about.Label_License->text().contains(u"GPL-3.0-or-later"_s));
    // Unlike the build addresses, the licence address is stored as UTF-16.
    const QString licence = QString::fromUtf16(TFormAbout::LicenseAddress);
    QVERIFY(about.Label_License->text().contains(licence));
    emit about.Label_License->linkActivated(licence);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(licence)});
}

// The manual is looked for only at the top of the folder and only as a .pdf. With both the dated
// and the undated manual present, the undated one is expected. A dated one alone still counts.
// Other stems, other extensions and files in subfolders find nothing, and an empty expected name
// means nothing opens.
void TestHelpAndAbout::userManual_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");

    QTest::newRow("of two manuals the first listed opens")
        << QStringList{u"软件说明书2019.pdf"_s, u"软件说明书.pdf"_s} << u"软件说明书.pdf"_s;
    QTest::newRow("a dated manual alone opens") << QStringList{u"软件说明书2019.pdf"_s} << u"软件说明书2019.pdf"_s;
    QTest::newRow("no manual opens nothing") << QStringList{u"说明.pdf"_s, u"软件说明书.txt"_s} << QString();
    QTest::newRow("a manual in a subfolder is not looked for")
        << QStringList{u"doc/软件说明书.pdf"_s} << QString();
}

// Builds the listed files in a temporary folder. It then checks that FindUserManual returns the
// manual's full path or an empty string, and that OpenUserManual hands the hook a local-file URL
// for that path or calls it not at all.
void TestHelpAndAbout::userManual()
{
    QFETCH(QStringList, files);
    QFETCH(QString, opened);

    QTemporaryDir appDir;
    for (const QString &name : files) {
        // QFile does not create folders, so the "doc/" row needs its folder made first.
        QDir().mkpath(QFileInfo(appDir.filePath(name)).path());
        QFile file(appDir.filePath(name));
        // The files stay empty, since only their names matter here. Each one is closed when its
        // QFile leaves scope at the end of the iteration.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The folder is given with a trailing slash here. nothingToOpenWithIsSaid passes the same kind
    // of path without one.
    const QString appDirWithSlash = appDir.path() + u'/';
    QCOMPARE(FindUserManual(appDirWithSlash), opened.isEmpty() ? QString() : appDir.filePath(opened));
    OpenUserManual(appDirWithSlash);
    if (opened.isEmpty())
        QVERIFY(m_opened.isEmpty());
    else
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(appDir.filePath(opened))});
}

void TestHelpAndAbout::discussionGroupOpensItsAddress()
{
    OpenDiscussionGroup();
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QString::fromUtf8(BuildConfig::DiscussionGroupAddress))});
}

// The what column picks which opener is called. The shown column is the target the notice must
// name on its last line.
void TestHelpAndAbout::nothingToOpenWithIsSaid_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("shown");

    QTest::newRow("the manual without a PDF viewer") << u"manual"_s << u"软件说明书.pdf"_s;
    QTest::newRow("About's web address without a browser") << u"about"_s << QString::fromUtf8(BuildConfig::WebAddress);
    QTest::newRow("the discussion group without a browser")
        << u"group"_s << QString::fromUtf8(BuildConfig::DiscussionGroupAddress);
}

// With the hook answering false, each opener still asks the desktop exactly once and then sends
// exactly one notice, which ends with a newline and the target.
void TestHelpAndAbout::nothingToOpenWithIsSaid()
{
    QFETCH(QString, what);
    QFETCH(QString, shown);

    // This is set after init has installed the hook, which reads the flag live, so every call in
    // this test gets false.
    m_desktopOpens = false;
    QTemporaryDir appDir;
    // The manual is created for every row. Only the manual row uses it, because OpenUserManual
    // asks the desktop only when a manual is found.
    QFile manual(appDir.filePath(u"软件说明书.pdf"_s));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    if (what == u"manual"_s) {
        OpenUserManual(appDir.path());
        // For the manual row, the notice names the file by its full path in native separators, so
        // the expected text is rebuilt the same way.
        shown = QDir::toNativeSeparators(appDir.filePath(shown));
    } else if (what == u"about"_s) {
        TFormAbout about;
        emit about.LinkLabel1->linkActivated(shown);
    } else {
        OpenDiscussionGroup();
    }
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_notices.size(), 1);
    // The notice itself is printed when the check fails, so a wrong wording can be seen at once.
    QVERIFY2(m_notices[0].endsWith(u'\n' + shown), qPrintable(m_notices[0]));
}

QTEST_MAIN(TestHelpAndAbout)
#include "tst_helpandabout.moc"
