// The About box of the "&Help" menu: the interface's version and its author.
#include "gui/mainwindow/applicationwindow.h"
#include "gui/prompter.h"

#include "gui/icons/about.xpm"

void ApplicationWindow::about()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("XVemra 4.3"),
                    QStringLiteral("Interface version 1.0 by\n"
                                   "The Vemra developers <vemra@localhost>"),
                    QMessageBox::Ok, this);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIconPixmap(QPixmap(about_xpm));
    Prompter::current()->exec(&box);
}
