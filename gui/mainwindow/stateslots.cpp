// The main window follows the documents, the output window and the clipboard: the caption,
// the status fields and the enabled state of the menu items.
#include "gui/mainwindow/applicationwindow.h"

#include "gui/vemraoutput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

void ApplicationWindow::documentSelected(const QString &fileName)
{
    static const QString title = QStringLiteral("XVemra 4.3");
    if (fileName.isNull()) setWindowTitle(title + QStringLiteral(": New Document"));
    else setWindowTitle(title + QStringLiteral(": ") + fileName);
}

void ApplicationWindow::showCursorPosition(int line, int column)
{
    cursorPositionLabel->setText(QStringLiteral("Line: %1 Col: %2").arg(line + 1).arg(column + 1));
}

void ApplicationWindow::setHistoryIndex(int index)
{
    historyIndexLabel->setText(QStringLiteral("HI: %1").arg(index + 1));
}

/* An empty text is text all the same: only a clipboard without text disables pasting. */
void ApplicationWindow::setPasteAvailable()
{
    const QMimeData *data = clipboard->mimeData();
    const bool available = !clipboard->text().isNull() || (data && data->hasText());
    pasteButton->defaultAction()->setEnabled(available);
    pasteItemId->setEnabled(available);
}

void ApplicationWindow::selectAll()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *editor = qobject_cast<QtMultiLineEdit *>(focus)) editor->selectAll();
}

void ApplicationWindow::interruptComputation() { output->engineInterrupted(true); }

void ApplicationWindow::setCloseItemEnabled(bool enable) { closeItemId->setEnabled(enable); }

void ApplicationWindow::setCopyCutItemEnabled(bool enable)
{
    copyItemId->setEnabled(enable);
    cutItemId->setEnabled(enable);
}

void ApplicationWindow::setRedoItemEnabled(bool enable) { redoItemId->setEnabled(enable); }

void ApplicationWindow::setUndoItemEnabled(bool enable) { undoItemId->setEnabled(enable); }

void ApplicationWindow::setSaveItemEnabled(bool b) { saveItemId->setEnabled(b); }

void ApplicationWindow::setExecutionDisabled(bool disabled) { emit execButtonEnabled(!disabled); }
