// Lets a boolean signal switch one menu item on and off.
#include "gui/menuitemenabler.h"

#include <QAction>

void MenuItemEnabler::setItemEnabled(bool enable)
{
    if (item) item->setEnabled(enable);
}
