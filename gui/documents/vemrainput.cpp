// The input tabs: creating, labelling, selecting and closing documents; routing command sets.
#include "gui/documents/vemrainput.h"

#include "gui/documents/interactivedocument.h"
#include "gui/icons.h"
#include "gui/prompter.h"
#include "gui/vemraoutput.h"

#include <QFileInfo>
#include <QTabBar>

#include "gui/icons/modified.xpm"

// Manages the tabs of one permanent interactive document and a list of source documents, and
// stands between them and the surrounding window. Signals of the documents are passed on, and on
// each tab change selected() reports the new page's state afresh. The position in the documents
// list gives a tab its number, so whatever alters the list has to relabel the tabs. Texts handed
// over by a page meet in executeCommandSet, which records them in the interactive history and,
// with Control held, runs them.
static const QString programCaption = QStringLiteral("XVemra 4.3");

VemraInput::VemraInput(VemraOutput *statusOut, VemraOutput *execOut, QWidget *parent,
                       const char *name)
    : QTabWidget(parent), statusOutput(statusOut), execOutput(execOut),
      font(QStringLiteral("Courier"), 12, QFont::Normal, false), completions(nullptr),
      autoCompleting(false), autoIndenting(false)
{
    if (name) setObjectName(QString::fromLatin1(name));
    interactive = new InteractiveDocument(statusOutput, execOutput, this, nullptr);
    // The interactive page's saveAvailable is not connected: its tab is never relabelled, and
    // selected() reports saving as unavailable for it.
    connect(interactive, &VemraDocument::execute, this, &VemraInput::executeCommandSet);
    connect(interactive, &CompletingMultiLineEdit::cursorPositionChanged, this,
            &VemraInput::cursorPositionChanged);
    connect(interactive, &QtMultiLineEdit::copyAvailable, this, &VemraInput::copyAvailable);
    connect(interactive, &QtMultiLineEdit::redoAvailable, this, &VemraInput::redoAvailable);
    connect(interactive, &QtMultiLineEdit::undoAvailable, this, &VemraInput::undoAvailable);
    connect(interactive, &VemraDocument::toggleAutoCompletionMode, this,
            &VemraInput::toggleAutoCompletionMode);
    modifiedIcon = makeIconSet(modified_xpm);
    addTab(interactive, QStringLiteral("Interactive (&0)"));
    // Connected only after the first addTab, which already changes the current tab, so selected()
    // does not run during construction. The interactive page starts out active, which fits tab 0
    // being shown.
    connect(this, &QTabWidget::currentChanged, this,
            [this](int index) { selected(tabText(index)); });
    interactive->setFocus();
    interactive->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
}

VemraInput::~VemraInput()
{
    // Only source documents are in this list; the interactive page is a child widget and is
    // deleted by Qt with its parent.
    qDeleteAll(documents);
    documents.clear();
}

VemraDocument *VemraInput::currentDocument() const
{
    // Gives null when there is no current tab, so callers have to check.
    return qobject_cast<VemraDocument *>(currentWidget());
}

int VemraInput::documentNumber(VemraDocument *doc) const
{
    if (doc == interactive) return 0;
    const qsizetype k = documents.indexOf(doc);
    return k < 0 ? -1 : int(k) + 1;
}

QString VemraInput::makeTabLabel(const QString &fileName, int number, bool withAccelerator)
{
    const QString name = fileName.isEmpty() ? QStringLiteral("Untitled")
                                            : QFileInfo(fileName).fileName();
    // Only one digit can serve as an accelerator key: file b.txt becomes "b.txt (&3)" as number 3
    // but "b.txt (12)" as number 12. The number is filled into the suffix alone, so a %1 in a file
    // name stays as it is.
    const bool accelerator = withAccelerator && number <= 9;
    return name + (accelerator ? QStringLiteral(" (&%1)") : QStringLiteral(" (%1)")).arg(number);
}

QList<VemraDocument *> VemraInput::allDocuments() const
{
    QList<VemraDocument *> all{interactive};
    return all + documents;
}

void VemraInput::labelDocument(VemraDocument *doc, bool modified)
{
    const int number = documentNumber(doc);
    const int index = indexOf(doc);
    // Leaves out the interactive page (0), an unknown document (-1) and one that has no tab.
    if (number <= 0 || index < 0) return;
    setTabText(index, makeTabLabel(doc->getFileName(), number, true));
    setTabIcon(index, modified ? modifiedIcon : QIcon());
}

VemraDocument *VemraInput::createDocument(const QString &fileName)
{
    auto *doc = new VemraDocument(fileName, statusOutput, execOutput, this, nullptr);
    doc->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    doc->setModifiedAndUpdateSave(false);
    doc->setFont(font);
    // A new document takes over the current settings here, since the setters below reach only
    // documents that already exist.
    doc->setWordCompletions(completions);
    doc->setAutoCompleting(autoCompleting);
    doc->setAutoIndenting(autoIndenting);
    connect(doc, &VemraDocument::execute, this, &VemraInput::executeCommandSet);
    connect(doc, &CompletingMultiLineEdit::cursorPositionChanged, this,
            &VemraInput::cursorPositionChanged);
    connect(doc, &QtMultiLineEdit::copyAvailable, this, &VemraInput::copyAvailable);
    connect(doc, &QtMultiLineEdit::redoAvailable, this, &VemraInput::redoAvailable);
    connect(doc, &QtMultiLineEdit::undoAvailable, this, &VemraInput::undoAvailable);
    connect(doc, &CompletingMultiLineEdit::saveAvailable, this, &VemraInput::emitSaveAvailable);
    connect(doc, &VemraDocument::toggleAutoCompletionMode, this,
            &VemraInput::toggleAutoCompletionMode);
    // The list comes first: setCurrentWidget below leads to selected(), which labels the document
    // by its place in the list and would skip an unknown one.
    documents.append(doc);
    addTab(doc, makeTabLabel(fileName, int(documents.size()), true));
    setCurrentWidget(doc);
    if (fileName.isEmpty()) status(QStringLiteral("New document created"));
    return doc;
}

void VemraInput::updateDisplayNames()
{
    // Numbers follow the list, so after the first of three documents is closed, the other two
    // change from 2 and 3 to 1 and 2.
    for (VemraDocument *doc : std::as_const(documents)) labelDocument(doc, doc->canSave());
}

// Callers must keep the interactive page out, as its tab would be removed although it is not in
// the list. The pointer is dangling once a listed document has been removed.
void VemraInput::removeDocument(VemraDocument *doc)
{
    const int index = indexOf(doc);
    // removeTab does not delete the page. It may select another tab and so run selected() while
    // the document is still listed; the numbers are put right at the end.
    if (index >= 0) removeTab(index);
    if (documents.removeOne(doc)) delete doc;
    updateDisplayNames();
}

// Returns whether the document may be closed. With removeFromTab false it only asks, and saves if
// told to, leaving the removal to closeAllDocuments.
bool VemraInput::closeDocument(VemraDocument *doc, bool removeFromTab)
{
    if (doc == interactive) {
        status(QStringLiteral("The interactive document cannot be closed"));
        return false;
    }
    if (!doc->edited()) {
        if (removeFromTab) removeDocument(doc);
        status(QStringLiteral("No unsaved changes. Document closed."));
        return true;
    }
    // Built before any removal, because the document and its number are gone by the time the
    // closing messages are shown.
    const QString label = makeTabLabel(doc->getFileName(), documentNumber(doc), false);
    /* Escape answers Cancel: a stray key press never throws changes away. */
    const QMessageBox::StandardButton answer = Prompter::current()->question(
        this, programCaption,
        QStringLiteral("The document ") + label
            + QStringLiteral(" has been modified.\nWould you like to save it?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        const bool saved = saveDocument(doc);
        if (saved && removeFromTab) {
            removeDocument(doc);
            status(label + QStringLiteral(" has been closed"));
        }
        // A failed or aborted save counts as a refusal, so the document stays open with its
        // changes.
        return saved;
    }
    if (answer == QMessageBox::No) {
        if (removeFromTab) removeDocument(doc);
        status(label + QStringLiteral(" has been closed"));
        return true;
    }
    status(label + QStringLiteral(" has not been closed"));
    return false;
}

bool VemraInput::closeCurrentDocument()
{
    VemraDocument *doc = currentDocument();
    if (!doc || doc == interactive) {
        status(QStringLiteral("The interactive document cannot be closed"));
        return false;
    }
    return closeDocument(doc, true);
}

bool VemraInput::closeAllDocuments()
{
    qsizetype agreed = 0;
    bool all = true;
    // The first pass only asks, so the list does not change while it is walked. It stops at the
    // first refusal: if the third of five documents is refused, agreed is 2, the first two are
    // removed and the rest stay.
    for (VemraDocument *doc : std::as_const(documents)) {
        if (!closeDocument(doc, false)) {
            all = false;
            break;
        }
        ++agreed;
    }
    // A copy, because removeDocument shortens the documents list during the loop.
    const QList<VemraDocument *> going = documents.mid(0, agreed);
    for (VemraDocument *doc : going) removeDocument(doc);
    return all;
}

// The label is not used; the page is taken from the current tab. Undo, redo, copy and cursor state
// are sent again because the documents emit them only for themselves, and listeners still hold the
// values of the page before.
void VemraInput::selected(const QString &)
{
    VemraDocument *doc = currentDocument();
    if (!doc) return;
    const bool isInteractive = doc == interactive;
    emit documentSelected(isInteractive ? QStringLiteral("Interactive Document")
                                        : doc->getFileName());
    emit redoAvailable(doc->canRedo());
    emit undoAvailable(doc->canUndo());
    emit copyAvailable(doc->canCopy());
    int line, col;
    doc->getCursorPosition(&line, &col);
    emit cursorPositionChanged(line, col);
    if (!isInteractive) {
        emitSaveAvailable(doc, doc->canSave());
        emit closeAvailable(true);
        // Switches the history paging signals off while a source document is shown; the other
        // branch turns them on again.
        interactive->setActive(false);
    } else {
        emitSaveAvailable(doc, false);
        emit closeAvailable(false);
        interactive->setActive(true);
    }
}

void VemraInput::emitSaveAvailable(CompletingMultiLineEdit *editor, bool b)
{
    auto *doc = qobject_cast<VemraDocument *>(editor);
    // The tab icon follows the document that sent the signal, whichever tab is in front.
    if (doc && doc != interactive) labelDocument(doc, b);
    emit saveAvailable(b);
}

void VemraInput::setFont(const QFont &f)
{
    // Kept for documents created later; the loop reaches the existing ones, the interactive page
    // included.
    font = f;
    for (VemraDocument *doc : allDocuments()) doc->setFont(f);
}

void VemraInput::copy()
{
    if (VemraDocument *doc = currentDocument(); doc && doc->canCopy()) doc->copy();
}

void VemraInput::cut()
{
    // Cutting needs marked text just as copying does, so canCopy serves as the test for both.
    if (VemraDocument *doc = currentDocument(); doc && doc->canCopy()) doc->cut();
}

void VemraInput::paste()
{
    if (VemraDocument *doc = currentDocument()) doc->paste();
}

void VemraInput::redo()
{
    if (VemraDocument *doc = currentDocument(); doc && doc->canRedo()) doc->redo();
}

void VemraInput::undo()
{
    if (VemraDocument *doc = currentDocument(); doc && doc->canUndo()) doc->undo();
}

void VemraInput::execute()
{
    // Acts like Ctrl+Return: the text is recorded and also run, whereas execInput without an
    // argument passes no modifier and has it recorded only.
    if (VemraDocument *doc = currentDocument()) doc->execInput(Qt::ControlModifier);
}

void VemraInput::setAutoCompleting(bool on)
{
    autoCompleting = on;
    for (VemraDocument *doc : allDocuments()) doc->setAutoCompleting(on);
}

void VemraInput::setAutoIndenting(bool on)
{
    autoIndenting = on;
    for (VemraDocument *doc : allDocuments()) doc->setAutoIndenting(on);
}

void VemraInput::setWordCompletions(WordCompletions *_wordCompletions)
{
    completions = _wordCompletions;
    for (VemraDocument *doc : allDocuments()) doc->setWordCompletions(_wordCompletions);
}

void VemraInput::executeCommandSet(QString commands, bool markedText,
                                   Qt::KeyboardModifiers buttonState)
{
    // Control and Alt together drop the request: it is neither recorded nor run.
    if ((buttonState & Qt::ControlModifier) && (buttonState & Qt::AltModifier)) return;
    /* Only a set from the interactive page moves it on: one run from a source document
       must not replace the text the user is still writing there. */
    const bool fromInteractive = currentWidget() == interactive;
    // Ctrl+Return on the whole interactive page runs it and moves on to the new page; with Shift
    // added it runs but the text stays, and a marked part also leaves the page in place.
    const bool advance = fromInteractive && !(buttonState & Qt::ShiftModifier) && !markedText;
    interactive->addHistoryPage(commands, fromInteractive, advance);
    // Without Control, or without an output window, the set is recorded only. Recording comes
    // first, so the history already holds the set when it starts to run.
    if ((buttonState & Qt::ControlModifier) && execOutput) execOutput->execInput(commands);
}
