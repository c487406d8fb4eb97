// The one error type of the program: an exception that carries the text the
// user is shown. Handlers catch it and show "出错：" followed by message().
#pragma once

#include <QString>

#include <exception>

class OmbrolexError : public std::exception
{
public:
    explicit OmbrolexError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
