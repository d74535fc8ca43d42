// The one road by which the program asks the user anything modal: message boxes and dialogs.
#include "gui/prompter.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>

// Passes each question to the matching Qt dialog and returns once the user has answered. Callers
// go through Prompter::current, which yields the installed object or else the default one, so
// changing a single pointer redirects them all. The methods are virtual, so a subclass can replace
// some and inherit the rest.
QMessageBox::StandardButton Prompter::critical(QWidget *parent, const QString &caption,
                                               const QString &text)
{
    return QMessageBox::critical(parent, caption, text, QMessageBox::StandardButtons(QMessageBox::Ok), QMessageBox::Ok);
}

QMessageBox::StandardButton Prompter::warning(QWidget *parent, const QString &caption,
                                              const QString &text)
{
    return QMessageBox::warning(parent, caption, text, QMessageBox::StandardButtons(QMessageBox::Ok), QMessageBox::Ok);
}

// The default button is the one Enter picks, so it must be among the buttons passed.
QMessageBox::StandardButton Prompter::question(QWidget *parent, const QString &caption,
                                               const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::question(parent, caption, text, buttons, defaultButton);
}

int Prompter::exec(QMessageBox *box) { return box->exec(); }

// A dialog with WA_DeleteOnClose, such as PreferencesDialog, is already deleted when this returns:
// the caller may use the number but not the pointer.
int Prompter::execDialog(QDialog *dialog) { return dialog->exec(); }

QString Prompter::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                               const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList Prompter::openFileNames(QWidget *parent, const QString &caption,
                                    const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString Prompter::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                               const QString &filter)
{
    /* The program asks its own question before it overwrites a file: the dialog's would
       ask a second time. */
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// On cancel Qt returns the initial font, so only *ok tells a refusal from choosing the same font
// again.
QFont Prompter::font(bool *ok, const QFont &initial, QWidget *parent)
{
    return QFontDialog::getFont(ok, initial, parent);
}

bool Prompter::printSetup(QPrinter *printer, QWidget *parent)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// A static object, so current has something to return before the first install and after a null
// one.
static Prompter defaultPrompter;
static Prompter *installedPrompter = nullptr;

Prompter *Prompter::current() { return installedPrompter ? installedPrompter : &defaultPrompter; }

// The prompter must stay alive until another or null is installed, since current hands out the
// bare pointer.
void Prompter::install(Prompter *prompter) { installedPrompter = prompter; }
