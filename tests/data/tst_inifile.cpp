// TIniFile against real files in a temporary folder: the bytes it writes,
// the files it reads, and what it leaves alone.
#include "IniFile.h"
#include "OmbrolexError.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/SystemReasons.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The nine keys in GBK, spelled out byte for byte.
const QByteArray KeyProvince = "\xca\xa1";                                   // 省
// Each constant is a key exactly as it is stored on disk. The expected files below are built by
// joining these constants with ASCII '=' and CR LF, so a wrong byte here shows up as a byte
// mismatch in writesTheNineKeysInGbkWithCrLf.
const QByteArray KeyCity = "\xca\xd0";                                       // 市
const QByteArray KeyFormulaIndex = "\xb9\xab\xca\xbd\xb1\xe0\xba\xc5";       // 公式编号
const QByteArray KeyRepeatYear = "\xd6\xd8\xcf\xd6\xc6\xda";                 // 重现期
const QByteArray KeyStormTime = "\xbd\xb5\xd3\xea\xc0\xfa\xca\xb1";          // 降雨历时
const QByteArray KeyFlowK = "\xc1\xf7\xc1\xbf\xd0\xa3\xd5\xfd\xcf\xb5\xca\xfd"; // 流量校正系数
const QByteArray KeyFlowArea = "\xbb\xe3\xcb\xae\xc3\xe6\xbb\xfd";           // 汇水面积
const QByteArray KeyRunoff = "\xd7\xdb\xba\xcf\xbe\xb6\xc1\xf7\xcf\xb5\xca\xfd"; // 综合径流系数
const QByteArray KeyShowArea = "\xcf\xd4\xca\xbe\xca\xca\xd3\xc3\xb7\xb6\xce\xa7\xcd\xbc\xca\xbe"; // 显示适用范围图示

// A settings file as a person on Windows might leave it: a comment first, a
// foreign section, the section name in another case, blanks around a value,
// a commented-out key ending in a lone CR, a line ending in LF alone, an empty
// value, a second section of the same name, and a last line without a line end.
QByteArray handMadeFile()
{
    // The text is built as a QString and passed through gbk, so each character is written in that
    // encoding. The \r, \n and \r\n sequences stay exactly as written, which is what lets the
    // reading tests exercise each kind of line end.
    return gbk(QStringLiteral("; 霁川衡流 设置\r\n"
                              "[Window]\r\n"
                              "Left=120\r\n"
                              "\r\n"
                              "[lastdata]\r\n"
                              "省 =  江苏 \r\n"
                              "市=南京\n"
                              ";公式编号=5\r"
                              "公式编号=1\r\n"
                              "重现期=\r\n"
                              "Version=3\r\n"
                              "\r\n"
                              "[LASTDATA]\r\n"
                              "市=苏州\r\n"
                              "[OPTIONS]\r\n"
                              "显示适用范围图示=0"));
}

} // namespace

// Each slot that has a _data partner runs once for every row the partner adds. QFETCH pulls that
// row's columns by name, so each column's name and type in addColumn must match its QFETCH line
// exactly.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void writesTheNineKeysInGbkWithCrLf_data();
    void writesTheNineKeysInGbkWithCrLf();
    void readsHandMadeFile_data();
    void readsHandMadeFile();
    void writeKeepsOtherLines_data();
    void writeKeepsOtherLines();
    void missingGivesDefault_data();
    void missingGivesDefault();
    void readsInteger_data();
    void readsInteger();
    void readsBool_data();
    void readsBool();

    // The failing cases expect TIniFile to report errors by throwing OmbrolexError. They compare
    // the whole message text, so any change in wording breaks them.
    void failingWrite_data();
    void failingWrite();
    void failingRead_data();
    void failingRead();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    // Has no _data partner, so it runs once.
    void severalKeysInOneWrite();
};

void TestIniFile::writesTheNineKeysInGbkWithCrLf_data()
{
    QTest::addColumn<QStringList>("texts"); // 省, 市, then the five input texts
    QTest::addColumn<int>("formulaIndex");
    QTest::addColumn<bool>("showArea");
    QTest::addColumn<QByteArray>("expected");

    // formulaIndex 2 is written as the digit 2 and showArea true as 1. The section headers keep
    // the case that was passed to the write.
    QTest::newRow("Chinese names and the usual inputs")
        << QStringList{u"广东"_s, u"广州"_s, u"3"_s, u"10"_s, u"1"_s, u"500"_s, u"0.65"_s} << 2 << true
        << QByteArray("[LASTDATA]\r\n" + KeyProvince + "=\xb9\xe3\xb6\xab\r\n" + KeyCity + "=\xb9\xe3\xd6\xdd\r\n"
                      + KeyFormulaIndex + "=2\r\n" + KeyRepeatYear + "=3\r\n" + KeyStormTime + "=10\r\n" + KeyFlowK
                      + "=1\r\n" + KeyFlowArea + "=500\r\n" + KeyRunoff + "=0.65\r\n"
                      + "[OPTIONS]\r\n" + KeyShowArea + "=1\r\n");
    // Null QStrings are still written, as empty values. -1 keeps its sign, and false is written as
    // 0.
    QTest::newRow("nothing selected and empty boxes")
        << QStringList{QString(), QString(), QString(), QString(), QString(), QString(), QString()} << -1 << false
        << QByteArray("[LASTDATA]\r\n" + KeyProvince + "=\r\n" + KeyCity + "=\r\n" + KeyFormulaIndex + "=-1\r\n"
                      + KeyRepeatYear + "=\r\n" + KeyStormTime + "=\r\n" + KeyFlowK + "=\r\n" + KeyFlowArea + "=\r\n"
                      + KeyRunoff + "=\r\n" + "[OPTIONS]\r\n" + KeyShowArea + "=0\r\n");
}

void TestIniFile::writesTheNineKeysInGbkWithCrLf()
{
    QFETCH(QStringList, texts);
    QFETCH(int, formulaIndex);
    QFETCH(bool, showArea);
    QFETCH(QByteArray, expected);

    // Each row gets a new folder, so the first write creates options.ini. The expected bytes show
    // the keys in the order they were first written, each section's keys grouped under its header.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    // One object serves every write. Because the expected file holds all nine keys, each write
    // must keep the keys written before it.
    TIniFile ini(path);
    const QString LastData = u"LASTDATA"_s;
    ini.WriteString(LastData, u"省"_s, texts[0]);
    ini.WriteString(LastData, u"市"_s, texts[1]);
    ini.WriteInteger(LastData, u"公式编号"_s, formulaIndex);
    const QStringList inputKeys{u"重现期"_s, u"降雨历时"_s, u"流量校正系数"_s, u"汇水面积"_s, u"综合径流系数"_s};
    // The offset 2 skips province and city, which take the first two entries of texts.
    for (int i = 0; i < inputKeys.size(); ++i)
        ini.WriteString(LastData, inputKeys[i], texts[i + 2]);
    ini.WriteBool(u"OPTIONS"_s, u"显示适用范围图示"_s, showArea);

    // The comparison is exact: CR LF after every line, including the last, and no byte-order mark.
    QCOMPARE(fileBytes(path), expected);

    // A separate object reads the file back, so the values have to come from the bytes on disk.
    const TIniFile again(path);
    QCOMPARE(again.ReadString(LastData, u"省"_s, u"-"_s), texts[0]);
    QCOMPARE(again.ReadString(LastData, u"市"_s, u"-"_s), texts[1]);
    // The default 99 differs from both rows' values, so a missed key cannot pass.
    QCOMPARE(again.ReadInteger(LastData, u"公式编号"_s, 99), formulaIndex);
    for (int i = 0; i < inputKeys.size(); ++i)
        QCOMPARE(again.ReadString(LastData, inputKeys[i], u"-"_s), texts[i + 2]);
    // The default is the opposite of the expected value, so a missing key gives the wrong answer.
    QCOMPARE(again.ReadBool(u"OPTIONS"_s, u"显示适用范围图示"_s, !showArea), showArea);
}

void TestIniFile::readsHandMadeFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Every row reads from the same bytes.
    const QByteArray handMade = handMadeFile();
    QTest::newRow("value read without surrounding blanks") << handMade << u"LASTDATA"_s << u"省"_s << u"江苏"_s;
    // Both section and key differ in case from the file's [lastdata] and Version; ASCII case is
    // folded for both.
    QTest::newRow("key matched without regard to ASCII case")
        << handMade << u"LastData"_s << u"VERSION"_s << u"3"_s;
    // [lastdata] holds 南京 and the later [LASTDATA] holds 苏州, so the earlier section wins.
    QTest::newRow("first of two sections of the same name is used")
        << handMade << u"LASTDATA"_s << u"市"_s << u"南京"_s;
    // If a lone CR did not end a line, ';公式编号=5' and '公式编号=1' would form one comment line and the
    // default would come back.
    QTest::newRow("lone CR ends the commented-out line before a key")
        << handMade << u"LASTDATA"_s << u"公式编号"_s << u"1"_s;
    // The expected null QString compares equal to an empty QString, so this checks that the empty
    // value is returned rather than 默认.
    QTest::newRow("empty value read as empty, not as the default")
        << handMade << u"LASTDATA"_s << u"重现期"_s << QString();
    // Left sits in [Window], so reading it under LASTDATA gives the default.
    QTest::newRow("key of another section not seen") << handMade << u"LASTDATA"_s << u"Left"_s << u"默认"_s;
    QTest::newRow("last line without a line end read")
        << handMade << u"OPTIONS"_s << u"显示适用范围图示"_s << u"0"_s;
    // Without the byte-order mark these UTF-8 bytes would be read through the file's usual
    // encoding.
    QTest::newRow("UTF-8 byte-order mark selects UTF-8")
        << QByteArray("\xEF\xBB\xBF" + u"[LASTDATA]\r\n省=四川\r\n"_s.toUtf8()) << u"LASTDATA"_s << u"省"_s
        << u"四川"_s;
}

void TestIniFile::readsHandMadeFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    // putFile lays the row's raw bytes down, with no conversion.
    putFile(path, file);

    // The default 默认 differs from every expected value except the row that tests the default
    // itself.
    QCOMPARE(TIniFile(path).ReadString(section, key, u"默认"_s), expected);
}

void TestIniFile::writeKeepsOtherLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Only 市 in the first section changes. The LF-only and lone-CR line ends become CR LF, a CR LF
    // is added after the last line, and the blanks around 省's value and the second section's 市=苏州
    // are kept.
    QTest::newRow("changed value: every other line kept, line ends made CR LF")
        << handMadeFile() << u"LASTDATA"_s << u"市"_s << u"无锡"_s
        << gbk(u"; 霁川衡流 设置\r\n[Window]\r\nLeft=120\r\n\r\n[lastdata]\r\n省 =  江苏 \r\n市=无锡\r\n"
               u";公式编号=5\r\n公式编号=1\r\n重现期=\r\nVersion=3\r\n\r\n[LASTDATA]\r\n市=苏州\r\n"
               u"[OPTIONS]\r\n显示适用范围图示=0\r\n"_s);
    // The key is matched as 'left' and the line keeps that spelling; only the value changes.
    QTest::newRow("key found in another ASCII case keeps the file's spelling")
        << QByteArray("[Window]\r\nleft=1\r\n") << u"WINDOW"_s << u"LEFT"_s << u"2"_s
        << QByteArray("[Window]\r\nleft=2\r\n");
    // 市 lands right after 省=江苏, ahead of the blank line that precedes [OPTIONS].
    QTest::newRow("new key goes after the last line of its section")
        << gbk(u"[LASTDATA]\r\n省=江苏\r\n\r\n[OPTIONS]\r\n显示适用范围图示=1\r\n"_s) << u"LASTDATA"_s << u"市"_s
        << u"南京"_s << gbk(u"[LASTDATA]\r\n省=江苏\r\n市=南京\r\n\r\n[OPTIONS]\r\n显示适用范围图示=1\r\n"_s);
    QTest::newRow("new section goes at the end")
        << gbk(u"[LASTDATA]\r\n省=江苏\r\n"_s) << u"OPTIONS"_s << u"显示适用范围图示"_s << u"0"_s
        << gbk(u"[LASTDATA]\r\n省=江苏\r\n[OPTIONS]\r\n显示适用范围图示=0\r\n"_s);
    // The existing line's bytes come out unchanged, and the new section is appended in GBK.
    QTest::newRow("bytes that are not GBK text survive the write")
        << QByteArray("[Other]\r\nPath=\xff\xfe\x80\r\n") << u"LASTDATA"_s << u"省"_s << u"江苏"_s
        << QByteArray("[Other]\r\nPath=\xff\xfe\x80\r\n" + gbk(u"[LASTDATA]\r\n省=江苏\r\n"_s));
    // The input uses LF line ends. Afterwards the mark is kept, every line ends in CR LF, and the
    // new key is written as UTF-8.
    QTest::newRow("UTF-8 file keeps its byte-order mark and stays UTF-8")
        << QByteArray("\xEF\xBB\xBF" + u"[LASTDATA]\n省=四川\n"_s.toUtf8()) << u"LASTDATA"_s << u"市"_s
        << u"成都"_s << QByteArray("\xEF\xBB\xBF" + u"[LASTDATA]\r\n省=四川\r\n市=成都\r\n"_s.toUtf8());
}

void TestIniFile::writeKeepsOtherLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    putFile(path, before);

    // A temporary object makes a single write, so nothing but the file carries over to the read
    // below.
    TIniFile(path).WriteString(section, key, value);

    QCOMPARE(fileBytes(path), after);
    // For the case row, reading WINDOW/LEFT must find 'left=2' and not the default.
    QCOMPARE(TIniFile(path).ReadString(section, key, u"默认"_s), value);
}

void TestIniFile::missingGivesDefault_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    // 公式编号 appears only after ';', so it must count as absent.
    const QByteArray file = gbk(u"[LASTDATA]\r\n省=江苏\r\n;公式编号=3\r\n"_s);
    // A null QByteArray means the file is never created at all.
    QTest::newRow("no file") << QByteArray() << u"LASTDATA"_s << u"省"_s;
    QTest::newRow("no such section") << file << u"OPTIONS"_s << u"省"_s;
    QTest::newRow("no such key") << file << u"LASTDATA"_s << u"市"_s;
    QTest::newRow("key only in a comment") << file << u"LASTDATA"_s << u"公式编号"_s;
}

void TestIniFile::missingGivesDefault()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    // A null array means no file; this keeps that case apart from an empty file.
    if (!file.isNull())
        putFile(path, file);
    const TIniFile ini(path);

    QCOMPARE(ini.ReadString(section, key, u"默认"_s), u"默认"_s);
    QCOMPARE(ini.ReadInteger(section, key, 42), 42);
    // ReadBool is checked with both defaults, so a value found by mistake cannot match by
    // accident.
    QCOMPARE(ini.ReadBool(section, key, true), true);
    QCOMPARE(ini.ReadBool(section, key, false), false);
    // Reading never creates the file: if there was none before, there is none after.
    QCOMPARE(QFile::exists(path), !file.isNull());
}

void TestIniFile::readsInteger_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected"); // the default is 7

    QTest::newRow("decimal integer") << u"3"_s << 3;
    QTest::newRow("no formula selected") << u"-1"_s << -1;
    // Leading and trailing blanks are dropped before parsing.
    QTest::newRow("blanks around the number") << u"  12 "_s << 12;
    // Only the whole value, read as a decimal integer, counts; anything else gives the default 7.
    QTest::newRow("Chinese numeral is not an integer") << u"二"_s << 7;
    QTest::newRow("trailing letters are not an integer") << u"3a"_s << 7;
    QTest::newRow("fraction is not an integer") << u"1.5"_s << 7;
    // This gives 7, not 16.
    QTest::newRow("hexadecimal is not a decimal integer") << u"0x10"_s << 7;
    // This is past 2147483647, the largest 32-bit int, so it does not fit and gives the default.
    QTest::newRow("beyond the integer range") << u"99999999999"_s << 7;
    QTest::newRow("empty value") << QString() << 7;
}

void TestIniFile::readsInteger()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    // The value is spliced into a one-key file, so 公式编号 exists in every row and only the parse
    // decides the result.
    putFile(path, gbk(u"[LASTDATA]\r\n公式编号="_s + stored + u"\r\n"_s));

    QCOMPARE(TIniFile(path).ReadInteger(u"LASTDATA"_s, u"公式编号"_s, 7), expected);
}

void TestIniFile::readsBool_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    // Any integer other than 0 reads as true, as the 2 and -1 rows show.
    QTest::newRow("0 is false") << u"0"_s << true << false;
    QTest::newRow("1 is true") << u"1"_s << false << true;
    QTest::newRow("2 is true") << u"2"_s << false << true;
    QTest::newRow("-1 is true") << u"-1"_s << false << true;
    // Text that is not an integer gives the default; each value of the default is tested so the
    // result cannot be a fixed false.
    QTest::newRow("x gives the default true") << u"x"_s << true << true;
    QTest::newRow("x gives the default false") << u"x"_s << false << false;
    // The word true is not an integer, so it also falls back to the default.
    QTest::newRow("true as a word gives the default") << u"true"_s << false << false;
}

void TestIniFile::readsBool()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    // Every row writes the same key, and only the stored text changes.
    putFile(path, gbk(u"[OPTIONS]\r\n显示适用范围图示="_s + stored + u"\r\n"_s));

    QCOMPARE(TIniFile(path).ReadBool(u"OPTIONS"_s, u"显示适用范围图示"_s, defaultValue), expected);
}

void TestIniFile::failingWrite_data()
{
    QTest::addColumn<QString>("fileName"); // relative to the temporary folder
    QTest::addColumn<QString>("blocker");  // a plain file made first, or empty
    QTest::addColumn<QByteArray>("oldFile"); // the settings file before, or null
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // %1: the settings file's native path

    // A plain file named settings is created first, so the folder the path needs cannot be made.
    // The message ends with NotAFolderReason's text.
    QTest::newRow("folder of the file is a file")
        << u"settings/options.ini"_s << u"settings"_s << QByteArray() << u"5"_s
        << u"无法写入文件“%1”："_s + NotAFolderReason();
    // The value holds a line break followed by a section header. The write is refused with the
    // section and key named, and the old file remains.
    QTest::newRow("line break in the value refused, old file kept")
        << u"options.ini"_s << QString() << gbk(u"[LASTDATA]\r\n重现期=2\r\n"_s) << u"5\r\n[OPTIONS]"_s
        << u"无法写入文件“%1”：[LASTDATA] 重现期 的内容含有换行符"_s;
}

void TestIniFile::failingWrite()
{
    QFETCH(QString, fileName);
    QFETCH(QString, blocker);
    QFETCH(QByteArray, oldFile);
    QFETCH(QString, value);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    // The blocker's bytes are kept so the test can check afterwards that the failed write left it
    // untouched.
    const QByteArray blockerBytes("not a folder\r\n");
    if (!blocker.isEmpty())
        putFile(folder.filePath(blocker), blockerBytes);
    if (!oldFile.isNull())
        putFile(path, oldFile);
    // The listing is taken before the write, so any leftover or new entry after the failure is
    // caught.
    const QStringList entriesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // If nothing is thrown, thrown stays empty and the comparison with the message fails.
    QString thrown;
    try {
        TIniFile(path).WriteString(u"LASTDATA"_s, u"重现期"_s, value);
    } catch (const OmbrolexError &error) {
        thrown = error.message();
    }

    // The path in the message uses native separators, for example backslashes on Windows.
    QCOMPARE(thrown, message.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entriesBefore);
    if (!oldFile.isNull())
        QCOMPARE(fileBytes(path), oldFile);
    if (!blocker.isEmpty())
        QCOMPARE(fileBytes(folder.filePath(blocker)), blockerBytes);
}

void TestIniFile::failingRead_data()
{
    QTest::addColumn<QString>("kind"); // what stands where the settings file goes
    QTest::addColumn<QString>("message"); // %1: the settings file's native path

    // The same message is expected whatever stands in the file's place.
    const QString notRegular = u"无法读取文件“%1”：这不是普通文件。请把它删除或改名，再重新启动程序。"_s;
    QTest::newRow("settings file is a folder") << u"folder"_s << notRegular;
    // Opening a FIFO for reading waits for a writer, so the type has to be checked before the file
    // is read.
    QTest::newRow("settings file is a FIFO, which would block the read") << u"fifo"_s << notRegular;
    QTest::newRow("settings file links to a device") << u"device"_s << notRegular;
}

void TestIniFile::failingRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    if (kind == u"folder"_s) {
        // Creates a directory under the settings file's own name.
        QVERIFY(QDir(folder.path()).mkdir(u"options.ini"_s));
    } else {
#ifdef Q_OS_WIN
        // QSKIP ends the row here, so neither read nor write runs.
        QSKIP("Windows has no FIFOs and no /dev/zero");
#else
        if (kind == u"fifo"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
#endif
    }

    QString thrown;
    try {
        // The read must throw rather than quietly return the default.
        TIniFile(path).ReadString(u"LASTDATA"_s, u"省"_s, QString());
    } catch (const OmbrolexError &error) {
        thrown = error.message();
    }
    QCOMPARE(thrown, message.arg(QDir::toNativeSeparators(path)));

    // A write reads the file first and fails the same way.
    thrown.clear();
    try {
        TIniFile(path).WriteString(u"LASTDATA"_s, u"省"_s, u"北京"_s);
    } catch (const OmbrolexError &error) {
        thrown = error.message();
    }
    QCOMPARE(thrown, message.arg(QDir::toNativeSeparators(path)));
}

// A settings file of 13,751 bytes, as the owner's was. The limit counts from
// the size of the new file: "full" writes nothing, "4 KB" stops inside it,
// "one short" misses the last byte.
void TestIniFile::fullDiskKeepsTheOldFile_data()
{
    // The label is turned into a byte limit by FileSizeLimitFor.
    QTest::addColumn<QString>("limit");

    QTest::newRow("disk full") << u"full"_s;
    QTest::newRow("disk fills after 4 KB") << u"4 KB"_s;
    QTest::newRow("disk fills one byte short") << u"one short"_s;
}

void TestIniFile::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, limit);
    // Ends the row early when the macro's condition is not met.
    SKIP_WITHOUT_FILE_SIZE_LIMIT();

    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    // The file starts with 重现期=2, the one line the write changes.
    QByteArray old = gbk(u"[LASTDATA]\r\n省=北京\r\n重现期=2\r\n[历史]\r\n"_s);
    // Appends lines made of LineN=, 40 x characters and CR LF until the file holds at least 13,700
    // bytes.
    for (int i = 0; old.size() < 13700; ++i)
        old += "Line" + QByteArray::number(i) + "=" + QByteArray(40, 'x') + "\r\n";
    // Pad= and CR LF take 6 bytes, so the x run makes up the rest. For example, at 13,720 bytes
    // the run is 25 and the line is 31 bytes, which gives 13,751.
    old += "Pad=" + QByteArray(13751 - old.size() - 6, 'x') + "\r\n";
    QCOMPARE(old.size(), 13751);
    putFile(path, old);
    // Only one line ends in =2 CR LF, so expected is the old file with 2 changed to 10, one byte
    // longer at 13,752.
    const QByteArray expected = QByteArray(old).replace("=2\r\n", "=10\r\n");
    // The limit is worked out from the new file's size, 13,752 bytes here.
    const rlim_t bytes = FileSizeLimitFor(limit, expected.size());

    QString thrown;
    try {
        // The limit object is scoped to the try block, so it is destroyed before the final write
        // below.
        FileSizeLimit fileSizeLimit(bytes);
        TIniFile(path).WriteString(u"LASTDATA"_s, u"重现期"_s, u"10"_s);
    } catch (const OmbrolexError &error) {
        thrown = error.message();
    }

    // The error is reported as the file being too large, and the old file is kept.
    QCOMPARE(thrown, u"无法写入文件“%1”：文件太大"_s.arg(QDir::toNativeSeparators(path)));
    // The old file must be byte for byte as before.
    QCOMPARE(fileBytes(path), old);
    // Hidden is included so a leftover temporary file with a dot-name would show up too.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"options.ini"_s});

    // The same write with room to spare gives the file the limit cut short.
    TIniFile(path).WriteString(u"LASTDATA"_s, u"重现期"_s, u"10"_s);
    // This write runs after the limit object is gone and must give exactly the expected file.
    QCOMPARE(fileBytes(path), expected);
}

// Keys of two sections go to the file in one write; a value the file cannot
// hold stops the whole write, so the file never holds part of a set.
void TestIniFile::severalKeysInOneWrite()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    TIniFile ini(path);
    // Each entry is a section, a key and a value; the three are applied in a single write to a new
    // file.
    ini.WriteStrings({{u"LASTDATA"_s, u"省"_s, u"广东"_s}, {u"LASTDATA"_s, u"重现期"_s, u"3"_s},
                      {u"OPTIONS"_s, u"显示适用范围图示"_s, u"0"_s}});
    // Both LASTDATA keys come out under one header, in the order given, with OPTIONS after them.
    const QByteArray written = gbk(u"[LASTDATA]\r\n省=广东\r\n重现期=3\r\n[OPTIONS]\r\n显示适用范围图示=0\r\n"_s);
    QCOMPARE(fileBytes(path), written);

    // The 湖北 change in the same call is refused along with the bad value.
    QVERIFY_THROWS_EXCEPTION(OmbrolexError, ini.WriteStrings({{u"LASTDATA"_s, u"省"_s, u"湖北"_s},
                                                              {u"LASTDATA"_s, u"重现期"_s, u"5\n[x]"_s}}));
    // The file still holds the first write exactly, with no part of the second.
    QCOMPARE(fileBytes(path), written);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
