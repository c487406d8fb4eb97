// The update check's answer read into an offer, and the decision whether it
// is newer than the running version "1.10".
#include "OmbrolexError.h"
#include "Version.h"
#include "UpdateCheckResponse.h"

#include <QTest>

// Checks ParseUpdateCheckResponse on well-formed and rejected answers, IsNewerVersion against
// Ombrolex::Version, and SplitDelimitedItems on its own.
class TestUpdateCheckResponse : public QObject
{
    Q_OBJECT

private slots:
    void readsOffers_data();
    void readsOffers();
    void refusesAnswers_data();
    void refusesAnswers();
    void splitsItems_data();
    void splitsItems();
};

void TestUpdateCheckResponse::readsOffers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("whatNew");
    QTest::addColumn<bool>("newer");

    // The body is the version, the address, then notes, split by bars or CRLF and ended by @@@@;
    // whatNewText() ends each note with CRLF.
    QTest::newRow("newer version with two notes shows two lines")
        << QByteArray("1.11|http://h/u.zip|修正了北京公式|新增城市@@@@") << "1.11" << "http://h/u.zip"
        << QStringLiteral("修正了北京公式\r\n新增城市\r\n") << true;
    QTest::newRow("the running version itself is not newer")
        << QByteArray("1.10|http://h/u.zip@@@@") << "1.10" << "http://h/u.zip" << QString() << false;
    // Versions compare as decimal numbers: 1.100 equals 1.10, and 1.2 is above 1.10 because 0.2 >
    // 0.1.
    QTest::newRow("1.100 equals 1.10 as a decimal number")
        << QByteArray("1.100|http://h/u.zip@@@@") << "1.100" << "http://h/u.zip" << QString() << false;
    QTest::newRow("1.2 is newer than 1.10 as a decimal number")
        << QByteArray("1.2|http://h/u.zip@@@@") << "1.2" << "http://h/u.zip" << QString() << true;
    QTest::newRow("an older version is not newer")
        << QByteArray("1.09|http://h/u.zip@@@@") << "1.09" << "http://h/u.zip" << QString() << false;
    // Everything after the first @@@@ is ignored, including a second, higher version.
    QTest::newRow("text after the marker has no effect")
        << QByteArray("1.11|http://h/u.zip|说明@@@@</body></html>|9.99|x") << "1.11" << "http://h/u.zip"
        << QStringLiteral("说明\r\n") << true;
    QTest::newRow("CR LF lines read like bars")
        << QByteArray("1.11\r\nhttp://h/u.zip\r\n一\r\n二@@@@") << "1.11" << "http://h/u.zip"
        << QStringLiteral("一\r\n二\r\n") << true;
    // The CRLF before the marker ends an item, so an empty last note follows and whatNew ends with
    // "一\r\n\r\n".
    QTest::newRow("a trailing line end gives a last empty note")
        << QByteArray("1.11\r\nhttp://h/u.zip\r\n一\r\n@@@@") << "1.11" << "http://h/u.zip"
        << QStringLiteral("一\r\n\r\n") << true;
    QTest::newRow("version and address only give an empty memo")
        << QByteArray("1.11|http://h/u.zip@@@@") << "1.11" << "http://h/u.zip" << QString() << true;
    // The blanks, the tab and \x01 are trimmed from the version and the address; the trailing CRLF
    // still yields one empty note, so whatNew is "\r\n".
    QTest::newRow("blanks and control characters around version and address are trimmed")
        << QByteArray(" \t1.11\x01 | http://h/u.zip \r\n@@@@") << "1.11" << "http://h/u.zip" << QString("\r\n")
        << true;
    // Inside quotes a bar is kept as text, and a doubled quote becomes a single one.
    QTest::newRow("a quoted note keeps its bar and doubled quotes")
        << QByteArray("1.11|http://h/u.zip|\"a|b \"\"c\"\"\"@@@@") << "1.11" << "http://h/u.zip"
        << QStringLiteral("a|b \"c\"\r\n") << true;
}

void TestUpdateCheckResponse::readsOffers()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, version);
    QFETCH(QString, url);
    QFETCH(QString, whatNew);
    QFETCH(bool, newer);

    const TUpdateOffer offer = ParseUpdateCheckResponse(body);
    QCOMPARE(offer.versionText, version);
    QCOMPARE(offer.downZipUrl, url);
    QCOMPARE(offer.whatNewText(), whatNew);
    // offer.version is the parsed number, while versionText keeps the server's text verbatim, for
    // example "1.100".
    QCOMPARE(IsNewerVersion(offer.version, Ombrolex::Version), newer);
}

void TestUpdateCheckResponse::refusesAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    // An answer without @@@@ counts as empty and is refused with the missing-marker message.
    QTest::newRow("no marker counts as empty")
        << QByteArray("1.11|http://h/u.zip|说明")
        << QStringLiteral("更新服务器的回答不完整（缺少结束标记 @@@@），请稍后再试");
    QTest::newRow("a version without an address")
        << QByteArray("1.11@@@@") << QStringLiteral("更新服务器的回答缺少版本号或下载地址，请稍后再试");
    // A marker at the very start leaves neither a version nor an address before it.
    QTest::newRow("nothing before the marker")
        << QByteArray("@@@@1.11|x") << QStringLiteral("更新服务器的回答缺少版本号或下载地址，请稍后再试");
    // Version parsing is strict: a leading letter, a decimal comma or an empty field are each
    // refused and quoted in the message.
    QTest::newRow("a version that is not a number")
        << QByteArray("v1.11|http://h/u.zip@@@@") << QStringLiteral("更新服务器给出的版本号“v1.11”不是数字");
    QTest::newRow("a decimal comma is not a number")
        << QByteArray("1,11|http://h/u.zip@@@@") << QStringLiteral("更新服务器给出的版本号“1,11”不是数字");
    QTest::newRow("an empty version is not a number")
        << QByteArray("|http://h/u.zip@@@@") << QStringLiteral("更新服务器给出的版本号“”不是数字");
}

void TestUpdateCheckResponse::refusesAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    try {
        ParseUpdateCheckResponse(body);
        QFAIL("the answer was accepted");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestUpdateCheckResponse::splitsItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    // Empty text gives no items at all, yet "|" gives two empty ones.
    QTest::newRow("empty text has no items") << QString() << QStringList();
    QTest::newRow("empty items count") << "a||b" << QStringList{"a", "", "b"};
    QTest::newRow("a trailing bar yields a last empty item") << "a|b|" << QStringList{"a", "b", ""};
    QTest::newRow("a lone bar yields one empty item and a trailing one") << "|" << QStringList{"", ""};
    // After a closing quote, the following text starts a new item even without a bar: "\"a\"b|c"
    // gives a, b and c.
    QTest::newRow("text after a closing quote starts an item of its own")
        << "\"a\"b|c" << QStringList{"a", "b", "c"};
    // An unclosed quote swallows the bar, so the whole rest is one item.
    QTest::newRow("an unclosed quote runs to the end") << "\"a|b" << QStringList{"a|b"};
}

void TestUpdateCheckResponse::splitsItems()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitDelimitedItems(text), items);
}

QTEST_GUILESS_MAIN(TestUpdateCheckResponse)
#include "tst_updatecheckresponse.moc"
