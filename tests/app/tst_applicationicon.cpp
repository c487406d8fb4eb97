// The application icon carried inside the program: every size drawn for the
// desktop's icon theme is there, drawn for its own size (not blank, not
// scaled from another).

#include "ApplicationIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

class TestApplicationIcon : public QObject
{
    Q_OBJECT

private slots:
    void everyThemeSizeIsDrawn_data();
    void everyThemeSizeIsDrawn();
};

void TestApplicationIcon::everyThemeSizeIsDrawn_data()
{
    QTest::addColumn<int>("size");

    QTest::newRow("16 pixels, the menu and the title bar") << 16;
    QTest::newRow("32 pixels, the task bar") << 32;
    QTest::newRow("256 pixels, the software centre") << 256;
}

void TestApplicationIcon::everyThemeSizeIsDrawn()
{
    QFETCH(int, size);
    const QIcon icon = ApplicationIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    // Opaque in the middle (the rounded square), clear in the corner.
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

QTEST_MAIN(TestApplicationIcon)
#include "tst_applicationicon.moc"
