// Lets a boolean signal switch one menu item on and off.
#pragma once
#include <QObject>

class QAction;

/* Holds the item's action (not owned); the enabled state lives in the action. */
class MenuItemEnabler : public QObject {
    Q_OBJECT
public:
    explicit MenuItemEnabler(QAction *item) : QObject(nullptr), item(item) {}

public slots:
    void setItemEnabled(bool enable);

private:
    QAction *item;
};
