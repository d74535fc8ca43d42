// Saving the output window's text to a file and printing it row by row.
#include "gui/mainwindow/applicationwindow.h"
#include "gui/filewriter.h"
#include "gui/prompter.h"
#include "gui/vemraoutput.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

// Writes the output pane's text to a file the user picks, or draws its lines on the window's
// printer. saveOutputAs repeats name, overwrite question and write until one attempt succeeds or
// the user gives up. Dialogs go through Prompter::current() and results through setStatus.
static const QString caption = QStringLiteral("XVemra 4.3");
static const int statusTime = 10000;
static const int margin = 10;   /* device units left of and above every printed row */

bool ApplicationWindow::saveOutputAs()
{
    Prompter *prompter = Prompter::current();
    for (;;) {
        QString name = prompter->saveFileName(this, QStringLiteral("Save output window"),
                                              QString(), QString());
        // An empty name means the dialog was cancelled. Refusing to overwrite, in contrast, leads
        // back to the name dialog.
        if (name.isEmpty()) break;
        if (QFile::exists(name)
            && prompter->question(this, caption,
                                  name + QStringLiteral(" already exists.\nDo you want to overwrite it?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            continue;
        /* Read only now: output that arrived while a dialog was open is saved too. */
        if (saveAs(output->text(), name)) {
            setStatus(QStringLiteral("Output saved to %1").arg(name), statusTime);
            return true;
        }
        setStatus(QStringLiteral("Could not write to %1").arg(name), statusTime);
        // Save starts over with a new name; only Cancel ends the loop and reports the abort.
        if (prompter->question(this, caption,
                               QStringLiteral("Could not save the contents of the output window!"),
                               QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save)
            == QMessageBox::Cancel)
            break;
    }
    setStatus(QStringLiteral("Saving aborted"), statusTime);
    return false;
}

/* A failed write keeps the old file. */
bool ApplicationWindow::saveAs(const QString &text, const QString &fileName)
{
    return writeWholeFile(fileName, text.toUtf8());
}

void ApplicationWindow::print()
{
    int page = 1;
    if (!Prompter::current()->printSetup(printer, this)) {
        setStatus(QStringLiteral("Printing aborted"));
        return;
    }
    setStatus(QStringLiteral("Printing..."));
    QPainter painter;
    if (!painter.begin(printer)) {
        setStatus(QStringLiteral("Printing aborted"));
        return;
    }
    // The font is set before measuring, so lineSpacing is in the printer's units, which differ
    // from the screen's.
    painter.setFont(output->font());
    const int spacing = painter.fontMetrics().lineSpacing();
    const int width = printer->width(), height = printer->height();
    int y = 0;
    for (int i = 0; i < output->numLines(); i++) {
        int top = margin + y;
        // The row's top decides. With height 200 and spacing 15 the tops run 10, 25 and so on to
        // 190; the next, 205, exceeds 190 and starts a page.
        if (top > height - margin) {
            page++;
            setStatus(QStringLiteral("Printing (page %1)...").arg(page));
            printer->newPage();
            // top was computed for the old page, so it is reset along with y.
            y = 0;
            top = margin;
        }
        painter.drawText(QRect(margin, top, width, spacing),
                         Qt::TextExpandTabs | Qt::TextDontClip, output->textLine(i));
        y += spacing;
    }
    painter.end();
    setStatus(QStringLiteral("Printing completed"));
}
