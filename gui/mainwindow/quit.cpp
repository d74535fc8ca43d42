// Closing the main window: the question about the interactive input, the layout and the
// property file written, the documents closed, or the process ended while an engine computes.
#include "gui/mainwindow/applicationwindow.h"
#include "gui/mainwindow/interactiveclosedialog.h"

#include "gui/documents/vemrainput.h"
#include "gui/help/helpwindow.h"
#include "gui/prompter.h"
#include "gui/vemraoutput.h"
#include "interp/base/frontend.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <unistd.h>

InteractiveCloseDialog::InteractiveCloseDialog(QWidget *parent, const char *name)
    : QDialog(parent)
{
    if (name) setObjectName(QString::fromLatin1(name));
    setModal(true);
    setWindowTitle(QStringLiteral("XVemra 4.3"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto *message = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(QMessageBox::standardIcon(QMessageBox::Warning));
    message->addWidget(icon, 0);
    auto *text = new QLabel(QStringLiteral("If you quit XVemra now, unsaved changes\n"
                                           "to the Interactive Document will be lost.\n"
                                           "Do you want to quit anyway?"),
                            this);
    text->setAlignment(Qt::AlignVCenter);
    message->addWidget(text, 0);
    layout->addLayout(message, 5);
    layout->addSpacing(15);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    quitButton = new QPushButton(QStringLiteral("Quit"), this);
    buttons->addWidget(quitButton, 1);
    dontQuitButton = new QPushButton(QStringLiteral("Don't quit"), this);
    buttons->addWidget(dontQuitButton, 1);
    buttons->addStretch(1);
    layout->addLayout(buttons, 5);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(dontQuitButton, &QPushButton::clicked, this, &QDialog::reject);
    /* Return and Enter must never quit by accident. */
    dontQuitButton->setDefault(true);
    dontQuitButton->setFocusPolicy(Qt::StrongFocus);
    dontQuitButton->setFocus();

    auto *box = new QHBoxLayout;
    dontShowAgainBox = new QCheckBox(QStringLiteral("Don't show this dialog again"), this);
    box->addWidget(dontShowAgainBox, 0);
    layout->addLayout(box, 5);
}

bool InteractiveCloseDialog::showAgain() const { return !dontShowAgainBox->isChecked(); }

/*
 * A close that does not go on leaves the interpreter as "Don't quit" does: no pending
 * interruption, and no quit request unless a computation runs (its quit belongs to it).
 */
void ApplicationWindow::closeEvent(QCloseEvent *e)
{
    e->ignore();
    auto stayOpen = [this] {
        output->engineInterrupted(false);
        if (!output->isExecuting()) fe_clear_quit_request();
    };
    const QString warningKey = QStringLiteral("showInteractiveDocumentCloseWarning");
    if (applicationProperty(warningKey) == QLatin1String("1")) {
        InteractiveCloseDialog dialog(this);
        const int answer = Prompter::current()->execDialog(&dialog);
        setApplicationProperty(warningKey, dialog.showAgain() ? QStringLiteral("1") : QStringLiteral("0"));
        if (answer != QDialog::Accepted) {
            stayOpen();
            return;
        }
    }
    storeLayout();
    saveProperties();
    if (!input->closeAllDocuments()) {
        stayOpen();
        return;
    }
    if (output->isExecuting()) {
        /* The engine thread still runs: static destructors must not pull its data away. */
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    delete helpWindow;
    helpWindow = nullptr;
    e->accept();
}

void ApplicationWindow::closeWindow() { input->closeCurrentDocument(); }
