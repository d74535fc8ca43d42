// The "&Settings" menu: where the output window sits, how it wraps, completion, indentation,
// the font and the dialog of the word-completion files.
#include "gui/mainwindow/applicationwindow.h"

#include "gui/preferencesdialog.h"
#include "gui/prompter.h"
#include "gui/vemraoutput.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QSplitter>

#include <cstdlib>

void ApplicationWindow::setWordWrap(QAction *item)
{
    QString mode;
    for (const WordWrap &wrap : std::as_const(wordWraps)) {
        wrap.itemId->setChecked(wrap.itemId == item);
        if (wrap.itemId == item) mode = wrap.mode;
    }
    if (mode.isNull()) return;   /* not a word-wrap item: nothing was selected */
    setApplicationProperty(QStringLiteral("wordWrap"), mode);
    wordWrapLabel->setText(QStringLiteral("WW: ") + mode);
    output->selectWordWrap(mode);
}

/* Every item but "Output on Top" counts as the bottom position. */
void ApplicationWindow::setOutputWindowPosition(QAction *item)
{
    const bool top = item == outputOnTopItemId;
    outputOnTopItemId->setChecked(top);
    outputOnBottomItemId->setChecked(!top);
    setApplicationProperty(QStringLiteral("outputWindowPosition"),
                           top ? QStringLiteral("top") : QStringLiteral("bottom"));
    if (top) splitter->insertWidget(0, output);
    else splitter->addWidget(output);
    splitter->setCollapsible(splitter->indexOf(output), false);
    splitter->refresh();
}

void ApplicationWindow::autoCompleting() { setAutoCompleting(!autoCompletingItemId->isChecked()); }

void ApplicationWindow::autoIndenting()
{
    if (autoIndentingItemId) setAutoIndenting(!autoIndentingItemId->isChecked());
}

void ApplicationWindow::setAutoCompleting(bool on)
{
    autoCompletingItemId->setChecked(on);
    setApplicationProperty(QStringLiteral("autoCompletion"), on ? QStringLiteral("1") : QStringLiteral("0"));
    autoCompletingLabel->setText(on ? QStringLiteral("AC: On") : QStringLiteral("AC: Off"));
    emit autoCompleting(on);
}

/* The key is stored only while the user's file gives it a value. */
void ApplicationWindow::setAutoIndenting(bool on)
{
    if (autoIndentingItemId) autoIndentingItemId->setChecked(on);
    if (!applicationProperty(QStringLiteral("autoIndentation")).isNull())
        setApplicationProperty(QStringLiteral("autoIndentation"),
                               on ? QStringLiteral("1") : QStringLiteral("0"));
    autoIndentingLabel->setText(on ? QStringLiteral("AI: On") : QStringLiteral("AI: Off"));
    emit autoIndenting(on);
}

/*
 * The family's upright style nearest to normal weight, by the name the family gives it; null
 * when the family has none.  The dialog preselects a style by its name and knows upright ones
 * only as "Normal" or "Regular": for a family that calls it otherwise ("Book", "Roman") it
 * would preselect the first style of its list, which may be slanted, and OK would then make
 * every pane italic.
 */
static QString uprightStyle(const QString &family, int size)
{
    QString best;
    int bestDistance = 0;
    for (const QString &style : QFontDatabase::styles(family)) {
        const QFont face = QFontDatabase::font(family, style, size);
        if (face.style() != QFont::StyleNormal) continue;
        const int distance = std::abs(face.weight() - QFont::Normal);
        if (best.isNull() || distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

/*
 * The dialog starts from the stored family and size, upright and of normal weight.  A stored
 * family that is not installed is shown in the panes as the family the system put in its
 * place, and the dialog starts from that one: given a family its list lacks, the dialog would
 * start from a default of its own, and accepting a new size alone would then put that default
 * into the panes.
 */
QFont ApplicationWindow::fontDialogStart()
{
    bool isNumber = false;
    const int size = applicationProperty(QStringLiteral("fontSize")).toInt(&isNumber, 10);
    const QString stored = applicationProperty(QStringLiteral("fontName"));
    QFont start(stored, isNumber ? size : 12, QFont::Normal, false);
    if (!QFontDatabase::hasFamily(stored))
        start.setFamily(QFontInfo(output->font()).family());
    const QString style = uprightStyle(start.family(), start.pointSize());
    if (!style.isNull()) start.setStyleName(style);
    return start;
}

/* The stored family changes only when the user picked another family than the dialog
 * started from; otherwise the stored one stays, with whatever else was chosen. */
void ApplicationWindow::applyChosenFont(QFont chosen, const QFont &start)
{
    if (chosen.family() == start.family())
        chosen.setFamily(applicationProperty(QStringLiteral("fontName")));
    selectFont(chosen);
}

void ApplicationWindow::selectFont()
{
    const QFont start = fontDialogStart();
    bool ok = false;
    const QFont chosen = Prompter::current()->font(&ok, start, nullptr);
    if (ok) applyChosenFont(chosen, start);
}

void ApplicationWindow::selectFont(QFont f)
{
    setApplicationProperty(QStringLiteral("fontName"), f.family());
    setApplicationProperty(QStringLiteral("fontSize"), QString::number(f.pointSize(), 10));
    emit FontSelected(f);
}

/* Modal and self-deleting; it lists the states of the last reload. */
void ApplicationWindow::showPreferencesDialog()
{
    auto *dialog = new PreferencesDialog(this);
    connect(dialog, qOverload<QStringList>(&PreferencesDialog::addCompletionFiles), this,
            &ApplicationWindow::loadCompletionFiles);
    connect(dialog, qOverload<QStringList>(&PreferencesDialog::loadCompletionFiles), this,
            &ApplicationWindow::loadCompletionFiles);
    connect(dialog, qOverload<QStringList>(&PreferencesDialog::removeCompletionFiles), this,
            &ApplicationWindow::removeCompletionFiles);
    connect(dialog, qOverload<QStringList>(&PreferencesDialog::unloadCompletionFiles), this,
            &ApplicationWindow::unloadCompletionFiles);
    connect(this, &ApplicationWindow::wordFileListUpdated, dialog,
            &PreferencesDialog::updateWordFileList);
    emit wordFileListUpdated(wordFileStates);
    dialog->show();
}
