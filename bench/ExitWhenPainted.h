// Ends the event loop of a start-up benchmark's child at the first idle
// moment at which the window is ready and its text box has been painted
// while ready. Shared by the program and the bare window it is measured
// against, so both stop at the same point.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

// A child still running after this long is taken as hung.
constexpr int ChildTimeoutMs = 60000;

class ExitWhenPainted : public QObject
{
public:
    ExitWhenPainted(QWidget *painted, std::function<bool()> ready)
        : m_ready(std::move(ready))
    {
        painted->installEventFilter(this);
        QTimer::singleShot(ChildTimeoutMs, [] { QCoreApplication::exit(2); });
    }

    // Called from showEvent: from here on every idle moment checks.
    void start()
    {
        if (!m_polling) {
            m_polling = true;
            poll();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_ready())
            m_paintedReady = true;
        return QObject::eventFilter(watched, event);
    }

private:
    void poll()
    {
        QTimer::singleShot(0, this, [this] {
            if (m_paintedReady)
                QCoreApplication::quit();
            else
                poll();
        });
    }

    std::function<bool()> m_ready;
    bool m_polling = false;
    bool m_paintedReady = false;
};
