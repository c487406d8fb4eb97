// The window's place and size kept between runs under a real window manager,
// whose frame a program can mistake for its client area: started under
// Xvfb with openbox by tests/app/run-with-window-manager.sh.

#include "UnitStormCalc.h"
#include "support/CatalogueFixture.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWindowPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void placeAndSizeSurviveRestarts();
    void maximisedStateAndNormalPlaceSurviveRestarts();

private:
    std::unique_ptr<TFormStormCalc> start();

    CatalogueFixture m_catalogue;
    QString m_cataloguePath;
    QTemporaryDir m_appDir;
    QTemporaryDir m_settingsDir;
};

void TestWindowPlace::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs an X server with a window manager (tests/app/run-with-window-manager.sh)");
    m_cataloguePath = m_catalogue
                          .storm({CatalogueFixture::stormHeader(),
                                  CatalogueFixture::stormRow(1, u"测试省"_s, u"甲市"_s, 4369, u"2001"_s, u"0.811"_s, {},
                                                             u"8"_s, u"0.711"_s)})
                          .build();
}

std::unique_ptr<TFormStormCalc> TestWindowPlace::start()
{
    auto window = std::make_unique<TFormStormCalc>(TAppPaths::under(m_appDir.path(), m_settingsDir.path()),
                                                   m_cataloguePath);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()) || !QTest::qWaitFor([&] { return window->isStarted(); }))
        return nullptr;
    // The window manager places the frame after the first idle moment too.
    QTest::qWait(300);
    return window;
}

void TestWindowPlace::placeAndSizeSurviveRestarts()
{
    QRect place;
    {
        auto window = start();
        QVERIFY(window);
        const QRect screen = window->screen()->availableGeometry();
        // The user drags the window and pulls its corner.
        window->resize(800, 737);
        window->move(screen.topLeft() + QPoint(120, 90));
        QTRY_COMPARE(window->size(), QSize(800, 737));
        QTest::qWait(300);
        place = window->geometry();
    }
    for (int run = 0; run < 3; ++run) {
        auto window = start();
        QVERIFY(window);
        QCOMPARE(window->geometry(), place);
    }
}

void TestWindowPlace::maximisedStateAndNormalPlaceSurviveRestarts()
{
    QRect normal;
    {
        auto window = start();
        QVERIFY(window);
        const QRect screen = window->screen()->availableGeometry();
        window->resize(700, 650);
        window->move(screen.topLeft() + QPoint(60, 50));
        QTRY_COMPARE(window->size(), QSize(700, 650));
        QTest::qWait(300);
        normal = window->geometry();
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        QTRY_VERIFY(window->width() > 700);
        QTest::qWait(300);
    }
    auto window = start();
    QVERIFY(window);
    QTRY_VERIFY(window->isMaximized());
    // Un-maximised, it goes back to where it stood before.
    window->showNormal();
    QTRY_COMPARE(window->geometry(), normal);
}

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
