// The first input tab: the document the user types commands into, with an input history.
#include "gui/documents/interactivedocument.h"

#include <QKeyEvent>

// Keeps a list of earlier command texts and lets one editor page walk through it with Alt+Left and
// Alt+Right. The constructor starts on the new page with an empty history, so pageIndex 0 equals
// the size 0. Leaving the new page stashes its text in pendingText, and coming back restores it;
// each move leaves completion mode first and drops the undo records afterwards, so an undo cannot
// bring one page's text into another. Moves end by emitting the page signals, from which listeners
// learn the index and whether an older page exists.
InteractiveDocument::InteractiveDocument(VemraOutput *statusSource, QWidget *keyTarget,
                                         QWidget *parent, const char *name)
    : VemraDocument(QString(), statusSource, keyTarget, parent, name), active(true),
      pageIndex(0)
{
}

// Going forward is offered on every page of an active document, because nextPage on the new page
// stores its text and starts a fresh one.
void InteractiveDocument::setActive(bool b)
{
    active = b;
    emit previousPageAvailable(b && hasPreviousPage());
    emit nextPageAvailable(b);
    emit isActive(b);
}

void InteractiveDocument::resetUndoHistory()
{
    // Switching undo off discards the recorded commands; the former setting is put back, so a
    // document with undo off stays that way.
    const bool enabled = isUndoEnabled();
    setUndoEnabled(false);
    setUndoEnabled(enabled);
}

/* A page is shown from its top left, where setText leaves the cursor: the offset the page
   before was scrolled to would hide the start of its lines and the cursor. */
void InteractiveDocument::showText(const QString &text)
{
    setText(text);
    setOffset(0, 0);
}

void InteractiveDocument::showPendingText()
{
    showText(pendingText);
    pendingText.clear();
}

void InteractiveDocument::emitPageSignals()
{
    emit previousPageAvailable(hasPreviousPage());
    emit pageIndexChanged(pageIndex);
}

void InteractiveDocument::addHistoryPage(const QString &text, bool fromInteractivePage,
                                         bool advance)
{
    // A text equal to the newest entry is not stored again, so running the same set twice leaves
    // one page; older duplicates are kept.
    if (history.isEmpty() || history.last() != text) {
        if (history.isEmpty())
            pageIndex = 1;
        else if (onNewPage())
            pageIndex = int(history.size()) + 1;
        history.append(text);
    }
    if (advance) {
        leaveCompletionMode();
        showPendingText();
        pageIndex = int(history.size());
    }
    emitPageSignals();
    // A set from a source document must not report this page's cursor, since the user is looking
    // at another page.
    if (fromInteractivePage) emitCursorPosition();
}

void InteractiveDocument::previousPage()
{
    if (!history.isEmpty() && pageIndex > 0) {
        leaveCompletionMode();
        if (onNewPage()) {
            // Only the new page is stashed. Edits to a history page are dropped on leaving unless
            // Shift+Return stored them.
            pendingText = text();
            pageIndex = int(history.size()) - 1;
        } else {
            --pageIndex;
        }
        showText(history.at(pageIndex));
        resetUndoHistory();
    }
    emitPageSignals();
    emitCursorPosition();
}

void InteractiveDocument::nextPage()
{
    const int n = int(history.size());
    if (history.isEmpty() || pageIndex == n) {
        if (!text().isEmpty()) {
            leaveCompletionMode();
            // The text is stored without advancing, so addHistoryPage leaves the editor alone and
            // the clear below empties it.
            addHistoryPage(text(), true, false);
            clear();
            resetUndoHistory();
        }
    } else if (pageIndex < n - 1) {
        leaveCompletionMode();
        ++pageIndex;
        showText(history.at(pageIndex));
        resetUndoHistory();
    } else {
        leaveCompletionMode();
        pageIndex = n;
        showPendingText();
        resetUndoHistory();
    }
    emitPageSignals();
    emitCursorPosition();
}

void InteractiveDocument::deleteCurrentHistoryPage()
{
    const int n = int(history.size());
    if (onNewPage()) {
        if (!text().isEmpty()) {
            leaveCompletionMode();
            clear();
            resetUndoHistory();
        }
    } else if (pageIndex < n - 1) {
        leaveCompletionMode();
        history.removeAt(pageIndex);
        // The next newer page has moved into the freed place: deleting page 1 of 0 to 2 shows the
        // former page 2 at index 1.
        showText(history.at(pageIndex));
        resetUndoHistory();
    } else {
        leaveCompletionMode();
        // Removing the last page makes the size equal to pageIndex, so the index already names the
        // new page and only its text has to be restored.
        history.removeLast();
        showPendingText();
        resetUndoHistory();
    }
}

void InteractiveDocument::clearHistory()
{
    history.clear();
    pageIndex = 0;
    emit previousPageAvailable(false);
    emit pageIndexChanged(0);
}

bool InteractiveDocument::event(QEvent *e)
{
    // Accepting a ShortcutOverride makes Qt deliver the key to this widget as a normal key press
    // instead of triggering a menu shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool altPaging = (k->modifiers() & Qt::AltModifier)
                               && (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right);
        const bool ctrlDelete = k->modifiers() == Qt::ControlModifier
                                && k->key() == Qt::Key_Delete;
        if (altPaging || ctrlDelete) {
            e->accept();
            return true;
        }
    }
    return VemraDocument::event(e);
}

void InteractiveDocument::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers state = e->modifiers();
    if (state & Qt::AltModifier) {
        if (key == Qt::Key_Left) previousPage();
        else if (key == Qt::Key_Right) nextPage();
        else VemraDocument::keyPressEvent(e);
        return;
    }
    // On the new page Shift+Return falls through to the base class, which hands the text over;
    // here onNewPage() being false also keeps the index within the list.
    if (key == Qt::Key_Return && state == Qt::ShiftModifier && !onNewPage()) {
        history[pageIndex] = text();   /* store the edits into the shown page */
        return;
    }
    if (state == Qt::ControlModifier && key == Qt::Key_Delete) {
        deleteCurrentHistoryPage();
        return;
    }
    VemraDocument::keyPressEvent(e);
}
