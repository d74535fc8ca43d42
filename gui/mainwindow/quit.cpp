// Closing the main window: the pane division is stored and the property file written.
#include "gui/mainwindow/applicationwindow.h"

#include <QCloseEvent>
#include <QSplitter>

void ApplicationWindow::closeEvent(QCloseEvent *event)
{
    QList<int> sizes = splitter->sizes();
    if (!sizes.isEmpty()) {
        setApplicationProperty(QStringLiteral("topSize"), QString::number(sizes.first()));
        setApplicationProperty(QStringLiteral("bottomSize"), QString::number(sizes.last()));
    }
    saveProperties();
    event->accept();
}
