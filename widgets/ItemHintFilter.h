// Hints of the province and city lists: the text of the item under the
// pointer, following it from item to item while the hint is shown.
#pragma once

#include <QObject>

class QListWidget;

class TItemHintFilter : public QObject
{
public:
    // Installs itself on the list's viewport; owned by the list.
    static void install(QListWidget *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TItemHintFilter(QListWidget *list);
    void showHint(const QPoint &viewportPos, const QPoint &globalPos, bool onlyWhileVisible);

    QListWidget *m_list;
};
