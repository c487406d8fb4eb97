// The floor bench_startup measures the program against: a bare Qt window of
// the main window's client size, in its font, showing a line of Chinese. It
// links Qt Widgets and nothing of ours, so what the program costs beyond it
// is the program's own doing. It exits once its text has been painted.

#include "ExitWhenPainted.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

namespace {

// Designed client size of the main window at 96 pixels per inch.
constexpr int ClientWidth = 459;
constexpr int ClientHeight = 591;

class MinimalWindow : public QMainWindow
{
public:
    MinimalWindow()
    {
        // The main window's font: its Windows name, else the Noto CJK that
        // stands in for it, at 12 pixels.
        QFont font;
        font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
        font.setPixelSize(12 * logicalDpiX() / 96);
        setFont(font);
        auto *text = new QPlainTextEdit(QStringLiteral("霁川衡流"));
        setCentralWidget(text);
        text->setFixedSize(ClientWidth * logicalDpiX() / 96, ClientHeight * logicalDpiY() / 96);
        m_exit = new ExitWhenPainted(text->viewport(), [] { return true; });
        m_exit->setParent(this);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMainWindow::showEvent(event);
        m_exit->start();
    }

private:
    ExitWhenPainted *m_exit;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MinimalWindow window;
    window.show();
    return app.exec();
}
