// The pictures of the main window's commands, made once by the constructor.
#pragma once
#include "gui/mainwindow/applicationwindow.h"

#include <QIcon>
#include <QPixmap>

/* Each icon has its own greyed picture for the disabled state. */
struct ApplicationWindow::Icons {
    QIcon newDocument, openFile, save, closeDocument, print, quit, undo, redo, cut, copy, paste,
        previousPage, nextPage, execute, interrupt, clearOutput, outputOnTop, outputOnBottom,
        selectFont, wordCompletion, helpContents, whatsThis;
    QPixmap window;   /* the window's icon, also the help window's and the About item's */
};
