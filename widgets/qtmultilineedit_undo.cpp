// Multi-line editor: the undo history, its commands, merging, the depth limit and replay.
#include "widgets/qtmultilineedit.h"

/* ---- merging ------------------------------------------------------------------------- */

/* Repeated Backspace: the new deletion ends where the previous one began. */
bool QDelTextCmd::merge(QtMultiLineEditCommand *other)
{
    if (other->type() != type())
        return false;
    auto *prev = static_cast<QDelTextCmd *>(other);
    if (offset + text.length() != prev->offset)
        return false;
    prev->text.prepend(text);
    prev->offset = offset;
    return true;
}

/*
 * Typing on at the end of the previous insertion.  A line break closes the insertion: it
 * merges as the last character of its line, and nothing merges after it, so that one undo
 * takes back at most the line being typed and its break, never a whole document typed in
 * one go.
 */
bool QInsTextCmd::merge(QtMultiLineEditCommand *other)
{
    if (other->type() != type())
        return false;
    auto *prev = static_cast<QInsTextCmd *>(other);
    if (offset != prev->offset + prev->text.length())
        return false;
    if (prev->text.contains(QLatin1Char('\n')))
        return false;
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
    if (lineBreak >= 0 && lineBreak != text.length() - 1)
        return false;
    prev->text += text;
    return true;
}

/* ---- recording ----------------------------------------------------------------------- */

/*
 * Drops the oldest command, or the whole compound edit it begins.  A compound edit that is
 * still being recorded (its end not yet in the list) stays: dropping its begin would leave an
 * end without a begin, and undo would then run past the edit.
 */
static void dropOldestGroup(QtMultiLineEditCommandList &list)
{
    size_t count = 0;
    int level = 0;
    do {
        level += list[count++]->terminator();
    } while (level > 0 && count < list.size());
    if (level > 0)
        return;
    list.erase(list.begin(), list.begin() + count);
}

/*
 * Takes ownership of cmd.  Any recording empties the redo list, also one that merges into
 * the last command: a later redo would otherwise replay at offsets that no longer hold.
 */
void QtMultiLineEdit::recordUndo(QtMultiLineEditCommand *cmd)
{
    std::unique_ptr<QtMultiLineEditCommand> owned(cmd);
    if (d->undoList.empty()) {
        emit undoAvailable(true);
    } else if (cmd->merge(d->undoList.back().get())) {
        owned.reset();
    }
    if (owned) {
        if (int(d->undoList.size()) >= d->undoDepth && !d->undoList.empty())
            dropOldestGroup(d->undoList);
        d->undoList.push_back(std::move(owned));
    }
    if (!d->redoList.empty()) {
        d->redoList.clear();
        emit redoAvailable(false);
    }
}

void QtMultiLineEdit::recordRedo(QtMultiLineEditCommand *cmd)
{
    if (d->redoList.empty())
        emit redoAvailable(true);
    d->redoList.emplace_back(cmd);
}

/* Records the deletion of the one character (or line break) after (line, col). */
void QtMultiLineEdit::recordCharDeletion(int offset, int line, int col)
{
    setCursorPosition(line, col, false);
    int nextLine, nextCol;
    offsetToPosition(offset + 1, &nextLine, &nextCol);
    setCursorPosition(nextLine, nextCol, true);
    recordUndo(new QDelTextCmd(offset, markedText()));
    setCursorPosition(line, col, false);
}

void QtMultiLineEdit::clearUndoHistory()
{
    d->undoList.clear();
    d->redoList.clear();
    emit undoAvailable(false);
    emit redoAvailable(false);
}

bool QtMultiLineEdit::isUndoEnabled() const { return d->undoEnabled; }
int QtMultiLineEdit::undoDepth() const { return d->undoDepth; }
void QtMultiLineEdit::setUndoDepth(int depth) { d->undoDepth = depth; }

void QtMultiLineEdit::setUndoEnabled(bool enable)
{
    if (enable == d->undoEnabled)
        return;
    d->undoEnabled = enable;
    if (!enable)
        clearUndoHistory();
}

/* ---- replaying ----------------------------------------------------------------------- */

/* Puts the text back in for a deletion undone or an insertion redone, takes it out
 * otherwise; Begin and End do nothing. */
void QtMultiLineEdit::applyCommand(QtMultiLineEditCommand *cmd, bool undo)
{
    if (cmd->type() != 3 && cmd->type() != 4)
        return;
    auto *c = static_cast<QDelTextCmd *>(cmd);
    const bool putIn = (c->type() == 4) == undo;
    int line1, col1, line2, col2;
    offsetToPosition(c->offset, &line1, &col1);
    if (putIn) {
        setCursorPosition(line1, col1, false);
        insertAt(c->text, line1, col1, false);
        offsetToPosition(c->offset + c->text.length(), &line2, &col2);
        setCursorPosition(line2, col2, false);
        return;
    }
    offsetToPosition(c->offset + c->text.length(), &line2, &col2);
    anchorCol = col1;
    anchorLine = line1;
    setCursorPosition(line2, col2, false);
    dragCol = col2;
    dragLine = line2;
    showMark(true);
    del();
}

/* Moves one command or compound edit from one list to the other, replaying it. */
void QtMultiLineEdit::replay(bool undo)
{
    QtMultiLineEditCommandList &from = undo ? d->undoList : d->redoList;
    textDirty = false;
    const bool wasEnabled = d->undoEnabled;
    d->undoEnabled = false;
    int level = 0;
    do {
        if (from.empty())
            break;      // the depth limit dropped the start of this compound edit
        std::unique_ptr<QtMultiLineEditCommand> cmd = std::move(from.back());
        from.pop_back();
        applyCommand(cmd.get(), undo);
        level += cmd->terminator();
        if (undo) {
            if (from.empty())
                emit undoAvailable(false);
            recordRedo(cmd.release());
        } else {
            if (from.empty())
                emit redoAvailable(false);
            if (d->undoList.empty())
                emit undoAvailable(true);
            d->undoList.push_back(std::move(cmd));
        }
    } while (level != 0);
    d->undoEnabled = wasEnabled;
    if (textDirty)
        emit textChanged();
    textDirty = false;
}

void QtMultiLineEdit::undo()
{
    if (d->undoList.empty() || readOnly)
        return;
    replay(true);
}

void QtMultiLineEdit::redo()
{
    if (d->redoList.empty() || readOnly)
        return;
    replay(false);
}
