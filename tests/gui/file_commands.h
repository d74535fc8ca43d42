// What the tests of the main window's file commands share: Save Output As run as its menu
// item runs it, and the messages of the window's message area.
#pragma once
#include "gui/mainwindow/applicationwindow.h"

#include <QStatusBar>
#include <QStringList>

/* The window's saveOutputAs(), a private slot, called through the meta-object. */
inline bool saveOutputOf(ApplicationWindow *window)
{
    bool result = false;
    QMetaObject::invokeMethod(window, "saveOutputAs", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, result));
    return result;
}

/* Appends every message the window shows to *messages while context lives; false when the
   window has no message area. */
inline bool recordStatuses(ApplicationWindow *window, QObject *context, QStringList *messages)
{
    QStatusBar *messageBar = nullptr;
    for (QStatusBar *bar : window->statusBar()->findChildren<QStatusBar *>())
        if (bar != window->statusBar()) messageBar = bar;
    if (!messageBar) return false;
    QObject::connect(messageBar, &QStatusBar::messageChanged, context,
                     [messages](const QString &text) { if (!text.isEmpty()) messages->append(text); });
    return true;
}
