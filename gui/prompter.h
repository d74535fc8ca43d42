// The one road by which the program asks the user anything modal: message boxes and dialogs.
#pragma once
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;
class QWidget;

/*
 * Every modal box and every file, font and print dialog of the program is asked through
 * Prompter::current().  The program uses the default, which shows the real dialogs; tests
 * install a subclass that records the questions and gives scripted answers.
 */
class Prompter {
public:
    virtual ~Prompter() = default;

    /* Message boxes: the answer is the button chosen. */
    virtual QMessageBox::StandardButton critical(QWidget *parent, const QString &caption,
                                                 const QString &text);
    virtual QMessageBox::StandardButton warning(QWidget *parent, const QString &caption,
                                                const QString &text);
    virtual QMessageBox::StandardButton question(QWidget *parent, const QString &caption,
                                                 const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton);

    /* A box built by the caller, shown modally; the answer is the box's result. */
    virtual int exec(QMessageBox *box);
    /* Any other dialog built by the caller, shown modally; the answer is its result. */
    virtual int execDialog(QDialog *dialog);

    /* File dialogs: the empty text (or list) when the user cancels. */
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter);
    virtual QStringList openFileNames(QWidget *parent, const QString &caption,
                                      const QString &dir, const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter);

    /* The font dialog: *ok tells whether the user accepted. */
    virtual QFont font(bool *ok, const QFont &initial, QWidget *parent);

    /* The printer set-up: true when the user chose to print. */
    virtual bool printSetup(QPrinter *printer, QWidget *parent);

    static Prompter *current();
    /* Installs a prompter (not owned); null restores the default. */
    static void install(Prompter *prompter);
};
