// The question asked before closing the main window loses the interactive input.
#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;

/* Accepted by "Quit", rejected by "Don't quit", Escape and the frame's close button. */
class InteractiveCloseDialog : public QDialog {
    Q_OBJECT
public:
    explicit InteractiveCloseDialog(QWidget *parent = nullptr, const char *name = nullptr);
    /* False once the user asked not to see the dialog again. */
    bool showAgain() const;

    QPushButton *quitButton;
    QPushButton *dontQuitButton;
    QCheckBox *dontShowAgainBox;
};
