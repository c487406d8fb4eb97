/*
 * Checks that FileErrorText turns system error text into the program's own Chinese wording.
 * realFailures makes QFile really fail to open inside a temporary folder and passes its
 * errorString() straight in, so it checks this platform's actual wording. texts passes fixed
 * strings, including Windows phrasing and text behind a Qt "Cannot open …:" prefix. errnoValues
 * maps errno numbers. Text that matches no known case is expected back wrapped rather than
 * dropped, and empty input or errno 0 gives an empty string.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "FileErrorText.h"

class TestFileErrorText : public QObject {
    Q_OBJECT

private slots:
    // What QFile itself says on this system, not a copy of the text.
    void realFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "missing" << QStringLiteral("文件或文件夹不存在");
        QTest::newRow("folder") << "folder" << QStringLiteral("这是一个文件夹，不是文件");
        QTest::newRow("name too long") << "long" << QStringLiteral("文件名太长");
    }
    void realFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The default case is a name inside a fresh temporary folder, so the file surely does not
        // exist.
        QString path = dir.filePath(QStringLiteral("没有.csv"));
        // A folder cannot be opened as a file. 120 three-byte characters plus ".csv" make 364
        // bytes, which is past the usual 255-byte limit for a name.
        if (kind == QLatin1String("folder"))
            path = dir.path();
        else if (kind == QLatin1String("long"))
            path = dir.filePath(QString(120, QChar(0x96E8)) + QStringLiteral(".csv")); // 360 bytes in UTF-8
#ifdef Q_OS_WIN
        if (kind != QLatin1String("missing"))
            QSKIP("Windows words these cases differently");
#endif
        QFile file(path);
        QVERIFY(!file.open(QIODevice::ReadOnly));
        QCOMPARE(FileErrorText::fromSystemText(file.errorString()), expected);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full disk") << "No space left on device" << QStringLiteral("磁盘空间不足");
        QTest::newRow("windows full disk") << "There is not enough space on the disk." << QStringLiteral("磁盘空间不足");
        QTest::newRow("windows missing") << "The system cannot find the file specified." << QStringLiteral("文件或文件夹不存在");
        QTest::newRow("qt prefix") << "Cannot open x: Permission denied" << QStringLiteral("没有访问权限");
        // Text that matches no known case keeps the system's own words inside the generic wrapper,
        // so the user still sees them.
        QTest::newRow("unknown kept") << "Stale file handle" << QStringLiteral("系统错误（Stale file handle）");
        QTest::newRow("empty") << "" << QString();
    }
    void texts()
    {
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QCOMPARE(FileErrorText::fromSystemText(system), expected);
    }

    void errnoValues()
    {
        QCOMPARE(FileErrorText::fromErrno(ENOSPC), QStringLiteral("磁盘空间不足"));
        QCOMPARE(FileErrorText::fromErrno(ENOENT), QStringLiteral("文件或文件夹不存在"));
        // Errno 0 means no error and gives an empty string. EXDEV has no wording of its own, so
        // only the generic prefix is checked.
        QCOMPARE(FileErrorText::fromErrno(0), QString());
        QVERIFY(FileErrorText::fromErrno(EXDEV).startsWith(QStringLiteral("系统错误（")));
    }
};

QTEST_GUILESS_MAIN(TestFileErrorText)
#include "tst_fileerrortext.moc"
