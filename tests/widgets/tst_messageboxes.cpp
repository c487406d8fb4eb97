// The message boxes as a user sees them: a server's reply written as markup
// (bold text, a link to click) is shown as the characters it is.
#include "MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void showsEveryTextAsPlainText_data();
    void showsEveryTextAsPlainText();
};

void TestMessageBoxes::showsEveryTextAsPlainText_data()
{
    QTest::addColumn<QString>("box");

    QTest::newRow("a server's reply") << "reply";
    QTest::newRow("a notice") << "notice";
    QTest::newRow("an error") << "error";
    QTest::newRow("a question") << "ask";
}

void TestMessageBoxes::showsEveryTextAsPlainText()
{
    QFETCH(QString, box);

    const QString text = QStringLiteral("<b>恭喜中奖</b><br><a href=\"http://192.0.2.1/\">点此领取奖励</a>");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, this, [&] {
        auto *open = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!open)
            return;
        auto *label = open->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            format = label->textFormat();
            shown = label->text();
        }
        open->reject();
    });
    if (box == u"reply")
        MessageBoxes::showReply(nullptr, text);
    else if (box == u"notice")
        MessageBoxes::showNotice(nullptr, text);
    else if (box == u"error")
        MessageBoxes::showError(nullptr, text);
    else
        MessageBoxes::ask(nullptr, text);

    // As plain text the markup is characters on the screen, with no link.
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(shown.endsWith(text));
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
