// The area picture window: which file a city shows, the double-click
// toggle, the menu toggle, following the main window, dragging, and a
// picture that cannot be decoded.
#include "ProportionalImage.h"
#include "UnitAreaDefine.h"

#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test function, and each row of a data-driven one, gets a fresh temporary res folder, a
// shown owner window and a TAreaDefine bound to both. init builds them and cleanup tears them
// down.
class TestAreaDefine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void searchOrder_data();
    void searchOrder();
    void hiddenWindowComesBackBesideTheOwner();
    void followsTheOwnersMoveResizeAndMaximise();
    void doubleClickToggles_data();
    void doubleClickToggles();
    void sizeSurvivesTheNextPicture();
    void menuToggleDestroysAndRecreates();
    void menuDoesNothingWhileOwnerHidden();
    void undecodablePictureIsReported();
    void dragMovesTheWindow();
    void placedWhereTheScreenHasRoom_data();
    void placedWhereTheScreenHasRoom();

private:
    // A picture of the given size in the format of its extension.
    void picture(const QString &name, QSize size);
    // The res subfolder that init creates and hands to TAreaDefine as its picture folder.
    // picture() writes the test's files into it.
    QString res() const { return m_dir->filePath(u"res"_s); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<TAreaDefine> m_area;
    // Filled by the error sink as flat pairs, caption then text, so one report adds two entries.
    QStringList m_errors;
};

void TestAreaDefine::init()
{
    // A new directory per test, so a picture written by one test never enters another test's
    // search.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(u"res"_s));
    m_owner = std::make_unique<QWidget>();
    // Room on the right of it for the card on the test's 800 × 600 screen.
    m_owner->setGeometry(100, 80, 300, 400);
    m_owner->show();
    // Waiting for exposure gives the owner a real frame geometry before the area window is placed
    // against it.
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
    m_area = std::make_unique<TAreaDefine>(m_owner.get(), res());
    m_errors.clear();
    // Reports go into the list instead of being shown, so a test can compare them and a stray
    // report fails the empty check.
    TAreaDefine::setErrorSink([this](const QString &caption, const QString &text) { m_errors << caption << text; });
}

void TestAreaDefine::cleanup()
{
    // The sink is static and its lambda captures this. It is cleared first so that nothing
    // reported while the objects go lands in the fixture.
    TAreaDefine::setErrorSink({});
    // The area goes before the owner it refers to, and both go before the directory holding the
    // pictures.
    m_area.reset();
    m_owner.reset();
    m_dir.reset();
}

// Qt reads GIF but does not write it: a one-colour GIF of our own, each
// pixel coded after a clear code so that the codes stay 3 bits wide.
static QByteArray gifPicture(QSize size)
{
    QByteArray gif("GIF89a");
    // GIF stores 16-bit values low byte first: a width of 300 is written as 0x2c, 0x01.
    auto word = [&](int value) { gif.append(char(value & 0xff)).append(char(value >> 8)); };
    word(size.width());
    word(size.height());
    gif.append("\x80\x00\x00", 3);         // a global table of two colours
    gif.append("\x00\x80\x80\xff\xff\xff", 6);
    // The image descriptor follows: its position at 0, 0, its size, then a zero flags byte.
    gif.append(',');
    word(0);
    word(0);
    word(size.width());
    word(size.height());
    gif.append('\0');
    gif.append('\x02'); // minimum code size
    // LZW codes are packed least significant bit first, as GIF requires.
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Each 3-bit code goes in at bit offset count, and whole bytes are moved out. After codes 4,
    // 0, 4 the bits are 0x104 at count 9: byte 0x04 is written and 1 bit is kept.
    auto code = [&](int value) {
        bits |= quint32(value) << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    // Each pixel costs a clear code and colour index 0, 6 bits. The table is reset before it can
    // grow, so no code ever needs a fourth bit.
    for (int pixel = 0; pixel < size.width() * size.height(); ++pixel) {
        code(4);
        code(0);
    }
    // With a minimum code size of 2 the clear code is 4 and end-of-information is 5.
    code(5);
    // Leftover bits are flushed as one last byte, padded with zeros.
    if (count > 0)
        data.append(char(bits & 0xff));
    // Image data goes in sub-blocks of at most 255 bytes, each preceded by its length byte.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size())).append(block);
    }
    // A zero-length block ends the data and ';' ends the file.
    gif.append('\0').append(';');
    return gif;
}

void TestAreaDefine::picture(const QString &name, QSize size)
{
    // Only GIF goes through the hand-made writer. For other extensions QImage::save picks the
    // format from the file name.
    if (name.endsWith(u".gif"_s)) {
        QFile file(res() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(gifPicture(size));
        return;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY2(image.save(res() + u'/' + name), qPrintable(name));
}

// Each row lists the files to create, the province and city asked for, and the file expected on
// screen. An empty expected file means nothing is shown.
void TestAreaDefine::searchOrder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("shown");

    const QStringList bothJpg{u"山西.jpg"_s, u"山西-孝义.jpg"_s};
    QTest::newRow("the province's jpg outranks the city's own jpg") << bothJpg << u"山西"_s << u"孝义"_s << u"山西.jpg"_s;
    QTest::newRow("the province's jpg serves every other city") << bothJpg << u"山西"_s << u"太原"_s << u"山西.jpg"_s;
    const QStringList pngAndGif{u"山西-孝义.png"_s, u"山西.gif"_s};
    QTest::newRow("the extension order outranks the province before the city")
        << pngAndGif << u"山西"_s << u"孝义"_s << u"山西-孝义.png"_s;
    QTest::newRow("a city without its own picture gets the province's gif")
        << pngAndGif << u"山西"_s << u"太原"_s << u"山西.gif"_s;
    QTest::newRow("a user's own bmp is found by the same search")
        << QStringList{u"湖北-武汉.bmp"_s} << u"湖北"_s << u"武汉"_s << u"湖北-武汉.bmp"_s;
    QTest::newRow("a user's own jpg outranks the shipped png card")
        << QStringList{u"广东-深圳(西部).png"_s, u"广东-深圳(西部).jpg"_s} << u"广东"_s << u"深圳(西部)"_s
        << u"广东-深圳(西部).jpg"_s;
    QTest::newRow("a picture of another province is not taken")
        << QStringList{u"山西.jpg"_s} << u"陕西"_s << u"西安"_s << QString();
#ifdef Q_OS_WIN
    QTest::newRow("upper-case extensions: Windows' file names ignore case")
        << QStringList{u"北京.JPG"_s} << u"北京"_s << u"北京"_s << u"北京.JPG"_s;
#else
    QTest::newRow("upper-case extensions are not looked for")
        << QStringList{u"北京.JPG"_s} << u"北京"_s << u"北京"_s << QString();
#endif
}

void TestAreaDefine::searchOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, shown);

    // Each file a width of its own, so that the shown picture tells its file.
    for (int index = 0; index < files.size(); ++index)
        picture(files[index], QSize(100 + 10 * index, 80));

    // The return value is true only when a picture was found and shown.
    QCOMPARE(m_area->ShowAreaDefine(province, city), !shown.isEmpty());
    TFormAreaDefine *form = m_area->FormAreaDefine();
    // The form exists even when no picture is found, so this also holds for the rows that show
    // nothing.
    QVERIFY(form);
    QCOMPARE(form->isVisible(), !shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(form->Image_AreaDefine->picture().width(), 100 + 10 * files.indexOf(shown));
    // A city without a picture is not an error: nothing is reported.
    QVERIFY(m_errors.isEmpty());
}

void TestAreaDefine::hiddenWindowComesBackBesideTheOwner()
{
    picture(u"北京.png"_s, QSize(120, 90));
    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    TFormAreaDefine *form = m_area->FormAreaDefine();
    form->move(700, 600); // dragged away by the user

    // A city without a picture hides the window but keeps the same form, as the comparison below
    // shows.
    QVERIFY(!m_area->ShowAreaDefine(u"湖北"_s, u"武汉"_s));
    QVERIFY(!form->isVisible());
    m_owner->move(150, 90);
    QCOMPARE(form->pos(), QPoint(700, 600)); // a hidden window does not follow

    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    QCOMPARE(m_area->FormAreaDefine(), form);
    QVERIFY(form->isVisible());
    // Shown again, the window is placed afresh against the owner's right edge, not at the spot it
    // was dragged to.
    QCOMPARE(form->pos(), QPoint(m_owner->frameGeometry().right() + 1, m_owner->frameGeometry().top()));
}

void TestAreaDefine::followsTheOwnersMoveResizeAndMaximise()
{
    picture(u"北京.png"_s, QSize(120, 90));
    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    TFormAreaDefine *form = m_area->FormAreaDefine();
    QCOMPARE(form->pos(), QPoint(m_owner->frameGeometry().right() + 1, m_owner->frameGeometry().top()));
    // The window appears beside the owner without taking the focus.
    QVERIFY(!form->isActiveWindow());

    m_owner->move(40, 30);
    // QTRY is needed because the owner's move reaches the form through events, not at once.
    QTRY_COMPARE(form->pos(), QPoint(m_owner->frameGeometry().right() + 1, m_owner->frameGeometry().top()));
    // A resize moves the edge the window stands against: it follows.
    m_owner->resize(400, 500);
    QTRY_COMPARE(form->pos(), QPoint(m_owner->frameGeometry().right() + 1, m_owner->frameGeometry().top()));
    // Maximised, the owner leaves no room beside it: the window stays on
    // the screen, in its lower right corner.
    m_owner->showMaximized();
    const QRect screen = m_owner->screen()->availableGeometry();
    // QRect::bottomRight is inclusive, hence the added (1, 1). On an 800 × 600 area a 300 × 350
    // window lands at (500, 250).
    QTRY_COMPARE(form->pos(), screen.bottomRight() + QPoint(1, 1) - QPoint(form->width(), form->height()));
    m_owner->showNormal();
    QTRY_COMPARE(form->pos(), QPoint(m_owner->frameGeometry().right() + 1, m_owner->frameGeometry().top()));
}

void TestAreaDefine::doubleClickToggles_data()
{
    QTest::addColumn<QSize>("pictureSize");
    // The window's expected size after the first and the second double-click.
    QTest::addColumn<QSize>("afterFirst");
    QTest::addColumn<QSize>("afterSecond");

    QTest::newRow("natural size, then back to the default")
        << QSize(520, 610) << QSize(520, 610) << QSize(300, 350);
    QTest::newRow("a picture as wide as the default window stays at the default")
        << QSize(300, 500) << QSize(300, 350) << QSize(300, 350);
    QTest::newRow("a smaller picture shrinks the window to it")
        << QSize(200, 100) << QSize(200, 100) << QSize(300, 350);
}

void TestAreaDefine::doubleClickToggles()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QSize, afterFirst);
    QFETCH(QSize, afterSecond);

    picture(u"北京.png"_s, pictureSize);
    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    TFormAreaDefine *form = m_area->FormAreaDefine();
    // The expected sizes are pixels at 96 dpi, so the test first checks it runs at that dpi.
    QCOMPARE(form->logicalDpiX(), 96);
    // Every row starts from the default 300 × 350 window, whatever the picture's size.
    QCOMPARE(form->size(), QSize(300, 350));
    const QPoint corner = form->pos();

    QTest::mouseDClick(form->Image_AreaDefine, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(form->size(), afterFirst);
    QTest::mouseDClick(form->Image_AreaDefine, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(form->size(), afterSecond);
    QCOMPARE(form->pos(), corner); // it grows and shrinks to the right and down
}

void TestAreaDefine::sizeSurvivesTheNextPicture()
{
    picture(u"北京.png"_s, QSize(500, 400));
    picture(u"湖北.png"_s, QSize(200, 200));
    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    TFormAreaDefine *form = m_area->FormAreaDefine();
    QTest::mouseDClick(form->Image_AreaDefine, Qt::LeftButton, {}, QPoint(20, 20));
    // The double-click took the window to the picture's natural 500 × 400.
    QCOMPARE(form->size(), QSize(500, 400));

    QVERIFY(m_area->ShowAreaDefine(u"湖北"_s, u"武汉"_s));
    // The size the user chose is kept when a different picture is shown.
    QCOMPARE(form->size(), QSize(500, 400));
    // Scaled up to fit the inside of the frame, aspect kept, centred.
    const QRect drawn = form->Image_AreaDefine->pictureRect();
    // The 200 × 200 picture is scaled to the widget's full height and stays square.
    QCOMPARE(drawn.width(), drawn.height());
    QCOMPARE(drawn.height(), form->Image_AreaDefine->height());
}

void TestAreaDefine::menuToggleDestroysAndRecreates()
{
    picture(u"北京.png"_s, QSize(500, 400));
    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    // A QPointer turns null when the form is deleted, which tells destruction from hiding.
    QPointer<TFormAreaDefine> first = m_area->FormAreaDefine();
    QTest::mouseDClick(first->Image_AreaDefine, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(first->size(), QSize(500, 400));

    m_area->menu_ShowAreaDefineClick(false, u"北京"_s, u"北京"_s);
    QVERIFY(!m_area->FormAreaDefine());
    // Unticking the menu deletes the form rather than hiding it.
    QVERIFY(first.isNull());

    m_area->menu_ShowAreaDefineClick(true, u"北京"_s, u"北京"_s);
    TFormAreaDefine *second = m_area->FormAreaDefine();
    QVERIFY(second);
    QVERIFY(second->isVisible());
    // The new form starts at the default size: the enlarged size died with the old form.
    QCOMPARE(second->size(), QSize(300, 350));
    // The picture is loaded again at its natural size.
    QCOMPARE(second->Image_AreaDefine->picture().size(), QSize(500, 400));
}

void TestAreaDefine::menuDoesNothingWhileOwnerHidden()
{
    picture(u"北京.png"_s, QSize(120, 90));
    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    m_owner->hide();
    m_area->menu_ShowAreaDefineClick(false, u"北京"_s, u"北京"_s);
    // With the owner hidden, unticking the menu leaves the form in place.
    QVERIFY(m_area->FormAreaDefine());
}

void TestAreaDefine::undecodablePictureIsReported()
{
    picture(u"北京.png"_s, QSize(120, 90));
    // A file with the province's jpg name but bytes no decoder accepts.
    QFile broken(res() + u"/湖北.jpg"_s);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    picture(u"湖北-武汉.png"_s, QSize(140, 90)); // never reached: the search stops

    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    TFormAreaDefine *form = m_area->FormAreaDefine();
    form->move(650, 500);

    // The undecodable file makes the call return false after one report.
    QVERIFY(!m_area->ShowAreaDefine(u"湖北"_s, u"武汉"_s));
    const QString path = QDir::toNativeSeparators(res() + u"/湖北.jpg"_s);
    // The report carries the path with native separators, so it matches the platform's own form.
    QCOMPARE(m_errors, (QStringList{u"错误"_s, u"出错：无法显示适用范围图片“"_s + path
                                                    + u"”：文件已损坏或不是JPG图片。请换一个图片，或把它从 res 文件夹中删去。"_s}));
    // After the failure the form stays visible where the user left it, still showing the last good
    // 120 × 90 picture.
    QVERIFY(form->isVisible());
    QCOMPARE(form->pos(), QPoint(650, 500));
    QCOMPARE(form->Image_AreaDefine->picture().size(), QSize(120, 90));
}

void TestAreaDefine::dragMovesTheWindow()
{
    picture(u"北京.png"_s, QSize(120, 90));
    QVERIFY(m_area->ShowAreaDefine(u"北京"_s, u"北京"_s));
    TFormAreaDefine *form = m_area->FormAreaDefine();
    const QPoint start = form->pos();
    QWidget *image = form->Image_AreaDefine;
    // Mouse events are built with both local and global positions and delivered synchronously, so
    // the form has moved by the time send returns.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, image->mapFromGlobal(QPointF(global)), QPointF(global), Qt::RightButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(image, &event);
    };
    // Any button drags; the window keeps the grabbed point under the mouse.
    const QPoint grabbed = image->mapToGlobal(QPoint(30, 30));
    send(QEvent::MouseButtonPress, grabbed, Qt::RightButton);
    send(QEvent::MouseMove, grabbed + QPoint(30, 20), Qt::RightButton);
    // The form moves by exactly the mouse's offset from the press point.
    QCOMPARE(form->pos(), start + QPoint(30, 20));
    send(QEvent::MouseMove, grabbed + QPoint(45, 45), Qt::RightButton);
    QCOMPARE(form->pos(), start + QPoint(45, 45));
    send(QEvent::MouseButtonRelease, grabbed + QPoint(45, 45), Qt::NoButton);
    send(QEvent::MouseMove, grabbed + QPoint(90, 90), Qt::NoButton);
    // After release a move of the mouse no longer drags the window.
    QCOMPARE(form->pos(), start + QPoint(45, 45));
}

void TestAreaDefine::placedWhereTheScreenHasRoom_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QPoint>("placed");

    // A 1000 × 800 screen; the card is 300 × 350.
    QTest::newRow("room on the right: beside it") << QRect(100, 80, 459, 591) << QPoint(559, 80);
    // Beside the owner the card would reach 960 + 300 = 1260. On its left it starts at 500 − 300 =
    // 200.
    QTest::newRow("owner near the right edge: on its left") << QRect(500, 80, 460, 591) << QPoint(200, 80);
    QTest::newRow("no room either side: on the screen, its lower right corner")
        << QRect(150, 80, 600, 591) << QPoint(700, 450);
    QTest::newRow("maximised owner: on the screen, its lower right corner")
        << QRect(0, 0, 1000, 800) << QPoint(700, 450);
    QTest::newRow("owner low on the screen: the card's bottom stays on it")
        << QRect(100, 600, 459, 300) << QPoint(559, 450);
}

void TestAreaDefine::placedWhereTheScreenHasRoom()
{
    QFETCH(QRect, owner);
    QFETCH(QPoint, placed);

    // PlaceBeside takes the owner's frame, the card's size and the screen's available area, so it
    // is tested without any window.
    const QPoint at = PlaceBeside(owner, QSize(300, 350), QRect(0, 0, 1000, 800));
    QCOMPARE(at, placed);
}

QTEST_MAIN(TestAreaDefine)
#include "tst_areadefine.moc"
