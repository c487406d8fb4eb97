// The message boxes a test's code would have shown, as "caption|text" in the
// order they came, caught for one scope instead of opening on the screen.
#pragma once

#include "MessageBoxes.h"

#include <QString>
#include <QStringList>

class MessageLog
{
public:
    MessageLog()
    {
        MessageBoxes::setSink([this](MessageBoxes::Kind, const QString &caption, const QString &text) {
            m_messages << caption + u'|' + text;
        });
    }
    ~MessageLog() { MessageBoxes::setSink({}); }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    const QStringList &messages() const { return m_messages; }

private:
    QStringList m_messages;
};
