// The completing editor: proposals of word completions while typing, and availability flags.
#include "widgets/completingmultilineedit.h"
#include "widgets/wordcompletions.h"

#include <QKeyEvent>

/* Characters of an identifier-like word: ASCII letters, digits, underscore and dot. */
static bool isWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
           || u == '_' || u == '.';
}

/* Home, End, the arrows, the page keys and the rest of that block. */
static bool isCursorKey(int k)
{
    return k >= Qt::Key_Home && k <= Qt::Key_Home + 0xf;
}

/* Shift, Control, Meta, Alt, the lock keys and the rest of that block. */
static bool isModifierKey(int k)
{
    return k >= Qt::Key_Shift && k <= Qt::Key_Shift + 0xf;
}

CompletingMultiLineEdit::CompletingMultiLineEdit(QWidget *parent, const char *name)
    : QtMultiLineEdit(parent, name)
{
    connect(this, &QtMultiLineEdit::copyAvailable, this, &CompletingMultiLineEdit::setCopyAvailable);
    connect(this, &QtMultiLineEdit::redoAvailable, this, &CompletingMultiLineEdit::setRedoAvailable);
    connect(this, &QtMultiLineEdit::undoAvailable, this, &CompletingMultiLineEdit::setUndoAvailable);
    connect(this, &QtMultiLineEdit::textChanged, this, &CompletingMultiLineEdit::setSaveAvailable);
}

void CompletingMultiLineEdit::setWordCompletions(WordCompletions *table)
{
    completions = table;
}

void CompletingMultiLineEdit::setAutoCompleting(bool on)
{
    autoCompleting = on;
}

/* Removing the proposal changes the text, which is reported at once: the key handler drops
 * proposals itself, so this runs only for a mouse press or a call from outside. */
void CompletingMultiLineEdit::leaveCompletionMode()
{
    if (!inCompletionMode)
        return;
    const bool removing = proposalShown();   /* a selection made since is the user's */
    if (removing)
        del();
    inCompletionMode = false;
    if (removing && !d->handlingEvent)
        emit textChanged();
}

void CompletingMultiLineEdit::setSaveAvailable()
{
    const bool now = edited();
    if (now == m_saveAvailable)
        return;
    m_saveAvailable = now;
    emit saveAvailable(this, now);
}

void CompletingMultiLineEdit::setModifiedAndUpdateSave(bool modified)
{
    setEdited(modified);
    setSaveAvailable();
}

void CompletingMultiLineEdit::emitCursorPosition()
{
    int line, col;
    getCursorPosition(&line, &col);
    if (line == lastLine && col == lastCol)
        return;
    lastLine = line;
    lastCol = col;
    emit cursorPositionChanged(line, col);
}

/* ---- the prefix and the candidates ------------------------------------------------------ */

/* The run of word characters that ends right before the cursor. */
void CompletingMultiLineEdit::takePrefix()
{
    getCursorPosition(&completionLine, &completionColumn);
    const QString line = textLine(completionLine);
    int start = std::min(completionColumn, int(line.length()));
    while (start > 0 && isWordChar(line[start - 1]))
        start--;
    prefix = line.mid(start, completionColumn - start);
    prefixLength = prefix.length();
}

bool CompletingMultiLineEdit::atWordEnd() const
{
    int line, col;
    getCursorPosition(&line, &col);
    const QString s = textLine(line);
    return col >= s.length() || !isWordChar(s[col]);
}

int CompletingMultiLineEdit::wrapIndex(int index) const
{
    const int n = candidates.size();
    return ((index % n) + n) % n;
}

/* Whether the proposal still stands marked at the cursor where it was put.  The edit menu,
 * the toolbar and the tabs paste, undo, select or move without a key reaching this editor;
 * after that the marked text, if any, is the user's and no proposal is shown. */
bool CompletingMultiLineEdit::proposalShown() const
{
    int line1, col1, line2, col2, line, col;
    if (candidates.isEmpty() || !markedRange(&line1, &col1, &line2, &col2))
        return false;
    getCursorPosition(&line, &col);
    const int shown = wrapIndex(nextCandidate + (cycledBackward ? 1 : -1));
    return line1 == completionLine && col1 == completionColumn && line == line2 && col == col2
           && markedText() == candidates[shown].mid(prefixLength);
}

/* Replaces the proposal shown, if any, by the rest of candidate index. */
void CompletingMultiLineEdit::showCandidate(int index)
{
    if (hasMarkedText())
        del();
    insert(candidates[index].mid(prefixLength), true);
}

/* nextCandidate stays one place past the shown candidate in the direction of the last step,
 * so a change of direction first moves it back over the shown one. */
void CompletingMultiLineEdit::stepCandidates(bool backward)
{
    if (backward != cycledBackward)
        nextCandidate += backward ? -2 : 2;
    nextCandidate = wrapIndex(nextCandidate);
    showCandidate(nextCandidate);
    nextCandidate = wrapIndex(nextCandidate + (backward ? -1 : 1));
    cycledBackward = backward;
}

/* Control with Up or Down: any prefix, also an empty one, and no word-end test. */
void CompletingMultiLineEdit::requestCompletion(bool backward)
{
    takePrefix();
    candidates = completions->completions(prefix);
    if (candidates.isEmpty())
        return;
    inCompletionMode = true;
    nextCandidate = backward ? candidates.size() - 1 : 0;
    cycledBackward = backward;
    stepCandidates(backward);
}

void CompletingMultiLineEdit::proposeWhileTyping()
{
    takePrefix();
    if (prefixLength < 3)
        return;
    candidates = completions->completions(prefix);
    if (candidates.isEmpty() || !atWordEnd())
        return;
    inCompletionMode = true;
    nextCandidate = 0;
    cycledBackward = false;
    stepCandidates(false);
}

/* ---- events --------------------------------------------------------------------------------- */

/*
 * The proposal is dropped, accepted or cycled before the ordinary key handling and proposed
 * after it.  textChanged is emitted once for the whole key, also when only the proposal
 * changed the text.
 */
void CompletingMultiLineEdit::keyPressEvent(QKeyEvent *e)
{
    const int k = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    textDirty = false;
    if (inCompletionMode && !proposalShown())
        inCompletionMode = false;   /* changed behind our back: nothing of it is ours to drop */
    if (completions && (k == Qt::Key_Up || k == Qt::Key_Down)
        && (inCompletionMode || ctrl)) {
        if (inCompletionMode)
            stepCandidates(k == Qt::Key_Up);
        else
            requestCompletion(k == Qt::Key_Up);
        if (textDirty)
            emit textChanged();
        emitCursorPosition();
        return;
    }
    bool left = false;
    if (inCompletionMode && !isModifierKey(k)) {
        if (k == Qt::Key_Right) {
            deselect();
        } else if (k == Qt::Key_Left) {
            deselect();
            insert(QStringLiteral("()"), false);
        } else {
            del();
        }
        inCompletionMode = false;
        left = true;
    }
    bool changed = textDirty, reported = false;
    if (!(left && (k == Qt::Key_Right || k == Qt::Key_Delete))) {
        QtMultiLineEdit::keyPressEvent(e);
        reported = textDirty;       // the base handler emitted textChanged for its change
    }
    if (completions && autoCompleting && !isModifierKey(k) && k != Qt::Key_Delete
        && (!isCursorKey(k) || left)) {
        textDirty = false;
        proposeWhileTyping();
        changed = changed || textDirty;
    }
    if (changed && !reported)
        emit textChanged();
    emitCursorPosition();
}

void CompletingMultiLineEdit::mousePressEvent(QMouseEvent *e)
{
    leaveCompletionMode();
    QtMultiLineEdit::mousePressEvent(e);
    emitCursorPosition();
}

void CompletingMultiLineEdit::focusInEvent(QFocusEvent *e)
{
    QtMultiLineEdit::focusInEvent(e);
    emitCursorPosition();
}
