// A push button added to a row of buttons, named for the tests and wired to
// its action: the tool windows' export and command rows.
#pragma once

#include <QBoxLayout>
#include <QPushButton>

#include <functional>

inline QPushButton *AddButton(QWidget *owner, QBoxLayout *row, const QString &objectName, const QString &text,
                              const std::function<void()> &action)
{
    auto *button = new QPushButton(text, owner);
    button->setObjectName(objectName);
    QObject::connect(button, &QPushButton::clicked, owner, action);
    row->addWidget(button);
    return button;
}
