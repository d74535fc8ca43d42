// Multi-line editor: keyboard, mouse, context menu, clipboard, and drag and drop.
#include "widgets/qtmultilineedit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

/* ---- keyboard ------------------------------------------------------------------------ */

/*
 * The character code a key press carries: Control with a letter gives the control code, as
 * X11 sends it (test events carry the plain letter); characters beyond Latin-1 give 0.
 */
static int keyAscii(const QKeyEvent *e)
{
    // An event with no text, such as an arrow key, gives 0 as well, so keyPressEvent checks for
    // empty text before it takes 0 to mean a character beyond Latin-1.
    const QString t = e->text();
    if (t.isEmpty())
        return 0;
    const ushort c = t[0].unicode();
    if (c > 0xff)
        return 0;
    // Masking with 0x1f folds both cases onto one code: 'k' is 0x6b and 'K' is 0x4b, and both give
    // 0x0b. The 0x80 limit leaves accented Latin-1 letters as they are.
    if ((e->modifiers() & Qt::ControlModifier) && c < 0x80 && QChar(c).isLetter())
        return c & 0x1f;
    return c;
}

static bool isUndoKey(int k) { return k == Qt::Key_Undo || k == Qt::Key_F14; }
static bool isCopyKey(int k) { return k == Qt::Key_Copy || k == Qt::Key_F16; }
static bool isPasteKey(int k) { return k == Qt::Key_Paste || k == Qt::Key_F18; }
static bool isCutKey(int k) { return k == Qt::Key_Cut || k == Qt::Key_F20; }

/* A read-only editor scrolls the view; only Home and End move the cursor. */
void QtMultiLineEdit::readOnlyKey(QKeyEvent *e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Whole rows that fit in the view: 205 pixels with 20-pixel cells give a page of 10. The lower
    // bound of 1 prevents a division by zero when the cell height is 0.
    const int page = viewHeight() / std::max(1, cellHeight());
    const int k = e->key();
    if (ctrl && k == Qt::Key_C) {
        if (d->echoMode == Normal)
            copy();
        return;
    }
    switch (k) {
    case Qt::Key_Up:       setTopCell(topCell() - 1); break;
    case Qt::Key_Down:     setTopCell(topCell() + 1); break;
    case Qt::Key_PageDown: setTopCell(topCell() + page); break;
    case Qt::Key_PageUp:   setTopCell(std::max(0, topCell() - page)); break;
    case Qt::Key_Home:     setCursorPosition(0, 0, shift); break;
    case Qt::Key_End:
        // The column after the last character of the last row; rows must hold at least one entry
        // here.
        setCursorPosition(numLines() - 1, rows.back().text.length(), shift);
        break;
    case Qt::Key_Left:     setXOffset(xOffset() - viewWidth() / 10); break;
    case Qt::Key_Right:    setXOffset(xOffset() + viewWidth() / 10); break;
    default:
        if (isCopyKey(k)) {
            if (d->echoMode == Normal)
                copy();
        } else {
            // Ignoring the event lets Qt offer the key to the parent widget.
            e->ignore();
        }
    }
}

// Receives the keys that keyPressEvent neither inserts as text nor sends to controlKey.
void QtMultiLineEdit::plainKey(QKeyEvent *e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const int k = e->key();
    switch (k) {
    // A tab has code 9, which is below 32, so keyPressEvent does not take it for printable text
    // and it is inserted here instead.
    case Qt::Key_Tab:       insert(e->text()); break;
    case Qt::Key_Backspace: backspace(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        newLine();
        emit returnPressed();
        break;
    case Qt::Key_Delete:    del(); break;
    case Qt::Key_Home:      home(shift); break;
    case Qt::Key_End:       end(shift); break;
    case Qt::Key_Left:      cursorLeft(shift, true); break;
    case Qt::Key_Right:     cursorRight(shift, true); break;
    case Qt::Key_Up:        cursorUp(shift); break;
    case Qt::Key_Down:      cursorDown(shift); break;
    case Qt::Key_PageUp:    pageUp(shift); break;
    case Qt::Key_PageDown:  pageDown(shift); break;
    default:
        if (isUndoKey(k))
            undo();
        else if (isCopyKey(k)) {
            if (d->echoMode == Normal)
                copy();
        } else if (isPasteKey(k))
            paste();
        else if (isCutKey(k))
            cut();
        else
            e->ignore();
    }
}

// Letters follow Emacs-style cursor bindings alongside the usual clipboard ones, so Control+A goes
// to the line start rather than selecting everything. Shift is passed on to the cursor moves so
// that they extend the mark.
void QtMultiLineEdit::controlKey(QKeyEvent *e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_A:     home(shift); break;
    case Qt::Key_B:     cursorLeft(shift, true); break;
    case Qt::Key_C:
        if (d->echoMode == Normal)
            copy();
        break;
    case Qt::Key_D:     del(); break;
    case Qt::Key_E:     end(shift); break;
    case Qt::Key_F:     cursorRight(shift, true); break;
    case Qt::Key_H:     backspace(); break;
    case Qt::Key_K:     killLine(); break;
    case Qt::Key_N:     cursorDown(shift); break;
    case Qt::Key_P:     cursorUp(shift); break;
    case Qt::Key_V:     paste(); break;
    case Qt::Key_X:     cut(); break;
    case Qt::Key_Y:     redo(); break;
    case Qt::Key_Z:     undo(); break;
    case Qt::Key_Home:  setCursorPosition(0, 0, shift); break;
    case Qt::Key_End:
        setCursorPosition(numLines() - 1, rows.back().text.length(), shift);
        break;
    case Qt::Key_Left:  wordLeft(shift); break;
    case Qt::Key_Right: wordRight(shift); break;
    case Qt::Key_Up:    cursorUp(shift); break;
    case Qt::Key_Down:  cursorDown(shift); break;
    default:            e->ignore();
    }
}

/* textChanged is emitted once, at the end, when the key changed the text. */
void QtMultiLineEdit::keyPressEvent(QKeyEvent *e)
{
    // Clearing textDirty confines the report to this key's change, and handlingEvent keeps
    // operations such as paste() from emitting textChanged themselves. Each way out of this method
    // has to reset handlingEvent, or later calls from outside would stay silent.
    textDirty = false;
    d->handlingEvent = true;
    if (readOnly) {
        readOnlyKey(e);
        d->handlingEvent = false;
        return;
    }
    const int k = e->key();
    const int ascii = keyAscii(e);
    // Delete can carry the text 0x7f, which is 127 and would pass the test for printable codes
    // below; these keys must go to the key handlers and never be inserted as characters.
    const bool special = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Delete
                         || k == Qt::Key_Backspace;
    // Text with code 0 is beyond Latin-1 and is inserted. Control+K yields 11, fails both tests
    // and goes on to controlKey, while a plain 'k' yields 107 and is inserted.
    if (!e->text().isEmpty() && !special && (ascii == 0 || ascii >= 32))
        insert(e->text());
    else if (e->modifiers() & Qt::ControlModifier)
        controlKey(e);
    else
        plainKey(e);
    // The flag is cleared before the signal goes out, so that a slot which calls cut() or paste()
    // gets its own change reported.
    d->handlingEvent = false;
    if (textDirty)
        emit textChanged();
}

/* Editing keys are kept from the application's shortcuts. */
bool QtMultiLineEdit::event(QEvent *e)
{
    // Qt sends ShortcutOverride before it tries shortcuts; accepting it makes the key arrive as an
    // ordinary key press. A read-only editor claims nothing, so the application's shortcuts keep
    // working there.
    if (e->type() == QEvent::ShortcutOverride && !readOnly) {
        auto *k = static_cast<QKeyEvent *>(e);
        static const int plainKeys[] = {Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_Backspace};
        static const int ctrlKeys[] = {Qt::Key_A, Qt::Key_C, Qt::Key_E, Qt::Key_V, Qt::Key_X,
                                       Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Up,
                                       Qt::Key_Right, Qt::Key_Down};
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        // Which list applies depends on Control alone. Control+Z and Control+Y are in neither
        // list, so an application shortcut on them takes precedence over controlKey.
        if (ctrl ? std::find(std::begin(ctrlKeys), std::end(ctrlKeys), k->key()) != std::end(ctrlKeys)
                 : std::find(std::begin(plainKeys), std::end(plainKeys), k->key()) != std::end(plainKeys))
            k->accept();
    }
    return QtTableView::event(e);
}

/* ---- mouse ------------------------------------------------------------------------------- */

int QtMultiLineEdit::charClass(QChar c)
{
    // Characters of equal class form one run for word marking: 1 is blank or unprintable, 2 is
    // letters and the marks below, 3 is the rest. "~/src" is thus a single run, while digits are
    // class 3, so in "abc123" the run ends after the c.
    if (!c.isPrint() || c.isSpace())
        return 1;
    static const QString wordMarks = QStringLiteral("-+:./\\@$~");
    if (c.isLetter() || wordMarks.contains(c))
        return 2;
    return 3;
}

/* p is in widget coordinates: the frame and the horizontal scroll come off x before the
 * row's measure turns it into a column. */
int QtMultiLineEdit::positionAt(const QPoint &p, int *col, int *line) const
{
    int x = p.x() - minViewX();
    int l = findRow(p.y());
    // No row lies at this height. On the top frame the first visible row is used; otherwise x is
    // moved to the full cell width, so that a point below the text aims at the end of the last
    // visible row.
    if (l < 0) {
        if (p.y() < lineWidth()) {
            l = topCell();
        } else {
            l = lastRowVisible();
            x = cellWidth();
        }
    }
    // The clamp needs at least one line, since its upper bound must not fall below 0.
    l = std::clamp(l, 0, numLines() - 1);
    *col = columnAtX(x + xOffset(), l);
    *line = l;
    return l;
}

// With clearMark the mark collapses to the new position, which then serves as the anchor for
// marking by mouse. Without it the mark stays and just the cursor moves, as dragMoveEvent needs.
void QtMultiLineEdit::moveCursorToPoint(const QPoint &p, bool clearMark)
{
    int col, newLine;
    positionAt(p, &col, &newLine);
    cursorCol = col;
    desiredX = 0;
    if (clearMark) {
        const bool hadMark = hasMark;
        anchorCol = dragCol = cursorCol;
        anchorLine = dragLine = newLine;
        showMark(false);
        // An old mark may have covered many rows, so the whole widget is repainted; without one,
        // the rows the cursor leaves and enters are enough.
        if (hadMark) {
            cursorLine = newLine;
            update();
            return;
        }
    }
    if (newLine != cursorLine)
        repaintRow(cursorLine);
    cursorLine = newLine;
    repaintRow(cursorLine);
}

// Moves the column to the edge of its run, away from the anchor. In "foo bar" column 5 becomes 7
// when the anchor comes first and 4 when it comes last. The direction is read from the mark's
// present ends, so call this before moveMarkEnd.
void QtMultiLineEdit::extendToWordEdge(int *col, int *line) const
{
    const QString s = displayedText(*line);
    // A column at or past the end has no character to classify and is left unchanged.
    if (*col < 0 || *col >= s.length())
        return;
    const int cls = charClass(s[*col]);
    const bool anchorFirst = anchorLine < dragLine || (anchorLine == dragLine && anchorCol < dragCol);
    if (anchorFirst) {
        while (*col < s.length() && charClass(s[*col]) == cls)
            (*col)++;
    } else {
        // The bounds test must come first, because the loop may step to -1 at the start of a line.
        // The increment after it undoes the one step too many.
        while (*col >= 0 && charClass(s[*col]) == cls)
            (*col)--;
        (*col)++;
    }
}

void QtMultiLineEdit::mousePressEvent(QMouseEvent *e)
{
    stopAutoScroll();
    const QPoint pos = e->position().toPoint();
    // Kept so that mouseMoveEvent can measure how far the mouse has travelled since the press.
    d->dragStartPos = pos;
    if (e->button() == Qt::RightButton) {
        runContextMenu(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton && e->button() != Qt::MiddleButton)
        return;
    int col, line;
    positionAt(pos, &col, &line);
    if (e->modifiers() & Qt::ShiftModifier) {
        wordMarking = false;
        dragMarking = true;
        // The height test matters because positionAt maps a point below the text onto a real row,
        // which might lie in the mark.
        setCursorPosition(line, col, true);
    } else if (isInMark(col, line) && d->echoMode == Normal && pos.y() < totalHeight()) {
        // The cursor stays put for now, since the press may become a drag of the marked text or
        // turn out to be a simple click. Movement or the timer settles the first case,
        // mouseReleaseEvent the second.
        d->dragPrimed = true;
        d->dragTimer->start(QApplication::startDragTime());
    } else {
        wordMarking = false;
        dragMarking = true;
        moveCursorToPoint(pos, true);
    }
}

void QtMultiLineEdit::mouseMoveEvent(QMouseEvent *e)
{
    // Once the mouse moves, distance decides whether a drag begins, no longer time.
    d->dragTimer->stop();
    const QPoint pos = e->position().toPoint();
    if (d->dragPrimed) {
        // The distance adds both axes: with a start distance of 10, a move of 6 across and 5 down
        // makes 11 and starts the drag. Shorter moves return without marking anything.
        if ((d->dragStartPos - pos).manhattanLength() > QApplication::startDragDistance())
            startDrag();
        return;
    }
    if (!dragMarking)
        return;
    if (!rect().contains(pos)) {
        if (!autoScrolling)
            startAutoScroll();
    } else {
        stopAutoScroll();
    }
    int col, line;
    positionAt(pos, &col, &line);
    if (wordMarking)
        extendToWordEdge(&col, &line);
    if (col == dragCol && line == dragLine)
        return;
    // The old end is saved before moveMarkEnd changes it, because the rows between both ends alter
    // their marking. Going from row 3 to row 6 repaints rows 3 to 6.
    const int oldDragLine = dragLine;
    moveMarkEnd(col, line);
    for (int r = std::min(oldDragLine, line); r <= std::max(oldDragLine, line); r++)
        repaintRow(r);
}

/* A middle-button release pastes the X11 selection where the platform has one. */
void QtMultiLineEdit::mouseReleaseEvent(QMouseEvent *e)
{
    stopAutoScroll();
    // A click in the mark that started no drag places the cursor, also when a small move
    // stopped the drag timer: the primed drag must not outlive the click.
    if (d->dragTimer->isActive() || d->dragPrimed) {
        d->dragTimer->stop();
        d->dragPrimed = false;
        moveCursorToPoint(e->position().toPoint(), true);
    }
    wordMarking = false;
    dragMarking = false;
    textDirty = false;
    d->handlingEvent = true;
    // A mark whose two ends coincide covers nothing, so it is switched off.
    if (anchorCol == dragCol && anchorLine == dragLine)
        showMark(false);
    // This has to follow the block above: after a click inside the mark, the mark is gone and the
    // cursor stands at the click, so pasteFrom inserts there instead of replacing the marked text.
    if (e->button() == Qt::MiddleButton && !readOnly
        && QGuiApplication::clipboard()->supportsSelection())
        pasteFrom("plain", QClipboard::Selection);
    d->handlingEvent = false;
    if (!readOnly && textDirty)
        emit textChanged();
}

void QtMultiLineEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (!(e->modifiers() & Qt::ShiftModifier)) {
        // Uses the cursor placed by the first click of the pair, not this event's position.
        markWordAt(cursorCol, cursorLine);
    } else {
        int col = cursorCol, line = cursorLine;
        extendToWordEdge(&col, &line);
        moveMarkEnd(col, line);
    }
    // Both flags stay set until the button is released, so moving on with the button held extends
    // the mark by whole words.
    dragMarking = true;
    wordMarking = true;
    repaintRow(cursorLine);
}

void QtMultiLineEdit::wheelEvent(QWheelEvent *e)
{
    QApplication::sendEvent(verticalScrollBar(), e);
}

void QtMultiLineEdit::focusInEvent(QFocusEvent *)
{
    stopAutoScroll();
    if (!d->blinkTimer->isActive())
        restartBlink();
    // Showing the cursor at once avoids waiting for the next blink to see where the focus went.
    cursorOn = true;
    repaintRow(cursorLine);
}

void QtMultiLineEdit::focusOutEvent(QFocusEvent *)
{
    stopAutoScroll();
    d->blinkTimer->stop();
    if (cursorOn) {
        cursorOn = false;
        repaintRow(cursorLine);
    }
}

void QtMultiLineEdit::blinkTimerTimeout()
{
    cursorOn = !cursorOn;
    repaintRow(cursorLine);
}

/* ---- automatic scrolling --------------------------------------------------------------- */

void QtMultiLineEdit::startAutoScroll()
{
    if (autoScrolling)
        return;
    // Each run starts at the slow pace again: 50 ms between ticks, with 5 as the countdown to the
    // first speed-up.
    d->scrollInterval = 50;
    d->scrollAccelCount = 5;
    d->scrollTimer->start(50);
    autoScrolling = true;
}

void QtMultiLineEdit::stopAutoScroll()
{
    if (!autoScrolling)
        return;
    d->scrollTimer->stop();
    autoScrolling = false;
}

/* Moves the cursor toward the mouse while it is outside the view, faster as time goes on. */
void QtMultiLineEdit::scrollTimerTimeout()
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    // The count is tested before it is lowered, so starting from 5 it is the sixth tick that
    // shortens the interval by 1 ms, and each sixth tick after that. At an interval of 0 the
    // shortening ends.
    if (d->scrollAccelCount-- <= 0 && d->scrollInterval) {
        d->scrollAccelCount = 5;
        d->scrollInterval--;
        d->scrollTimer->start(d->scrollInterval);
    }
    // Cursor steps per tick grow as the interval shrinks: 1 step from 50 down to 41 ms, 2 at 40
    // and 10 at 0.
    const int steps = std::max(1, (50 - d->scrollInterval) / 5);
    // While the marked text is being dragged, scrolling begins in a 16-pixel band inside the edge,
    // the same band dragMoveEvent uses, and the cursor moves without altering the mark. When
    // marking, the mouse has to leave the widget.
    const int margin = d->dragPrimed ? 16 : 0;
    const bool mark = !d->dragPrimed;
    for (int i = 0; i < steps; i++) {
        if (p.y() < margin)
            moveCursorUp(mark, false);
        else if (p.y() > height() - margin)
            moveCursorDown(mark, false);
        else if (p.x() < margin)
            moveCursorLeft(mark, false, false);
        else if (p.x() > width() - margin)
            moveCursorRight(mark, false, false);
        else {
            // The mouse is back inside, so the scrolling ends by itself and needs no further mouse
            // event.
            stopAutoScroll();
            break;
        }
    }
}

/* ---- the context menu ---------------------------------------------------------------------- */

/* True when some text format other than plain text is offered. */
static bool hasSpecialText(const QMimeData *data)
{
    if (!data)
        return false;
    for (const QString &f : data->formats()) {
        // Five characters are compared from position 5, so "text/plain;charset=utf-8" still counts
        // as plain, while "text/html" counts as special.
        if (f.startsWith(QLatin1String("text/"), Qt::CaseInsensitive)
            && f.mid(5, 5).compare(QLatin1String("plain"), Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

/* The caller owns the menu; its items are connected to the editor's operations. */
QMenu *QtMultiLineEdit::buildContextMenu()
{
    // The editor is the parent, so it destroys the menu if the caller has not done so first.
    auto *menu = new QMenu(this);
    const QClipboard *cb = QGuiApplication::clipboard();
    const bool editable = !readOnly;
    const bool nonEmpty = length() > 0;
    const int last = numLines() - 1;
    const bool allMarked = hasMark && anchorLine == 0 && anchorCol == 0 && dragLine == last
                           && dragCol == rows[last].text.length();
    struct Item {
        const char *label;
        bool enabled;
        void (QtMultiLineEdit::*slot)();
    };
    // A null label stands for a separator. A null slot marks an item connected separately below:
    // copy() is const and pasteSpecial() needs a position, so neither fits the slot type.
    const Item items[] = {
        {"Undo",             !d->undoList.empty(),                      &QtMultiLineEdit::undo},
        {"Redo",             !d->redoList.empty(),                      &QtMultiLineEdit::redo},
        {nullptr,            false,                                     nullptr},
        {"Cut",              editable && hasMark,                       &QtMultiLineEdit::cut},
        {"Copy",             hasMark,                                   nullptr},
        {"Paste",            editable && !cb->text().isEmpty(),         &QtMultiLineEdit::paste},
        {"Paste special...", editable && hasSpecialText(cb->mimeData()), nullptr},
        {"Clear",            editable && nonEmpty,                      &QtMultiLineEdit::clear},
        {nullptr,            false,                                     nullptr},
        {"Select All",       nonEmpty && !allMarked,                    &QtMultiLineEdit::selectAll},
    };
    for (const Item &item : items) {
        if (!item.label) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(tr(item.label));
        a->setEnabled(item.enabled);
        if (item.slot)
            connect(a, &QAction::triggered, this, item.slot);
    }
    // Separators count as actions too, so Copy is at 4 and Paste special at 6. Adding or moving a
    // row in the table above means changing these indices.
    const QList<QAction *> actions = menu->actions();
    connect(actions[4], &QAction::triggered, this, [this] { copy(); });
    connect(actions[6], &QAction::triggered, this, [this] { pasteSpecial(QCursor::pos()); });
    return menu;
}

void QtMultiLineEdit::runContextMenu(const QPoint &globalPos)
{
    QMenu *menu = buildContextMenu();
    // Blocks until the menu closes. When opened from mousePressEvent, handlingEvent is not set, so
    // a chosen Cut or Paste emits textChanged itself.
    menu->exec(globalPos);
    delete menu;
}

/* ---- clipboard ------------------------------------------------------------------------------- */

/* An operation called from outside an event reports its change itself; inside one, the event
 * handler reports it once at its end. */
void QtMultiLineEdit::emitTextChangedIfDirty()
{
    if (textDirty && !d->handlingEvent)
        emit textChanged();
}

void QtMultiLineEdit::copy() const
{
    // With nothing marked the clipboard keeps its present contents; masked text is never put on
    // it.
    const QString t = markedText();
    if (!t.isEmpty() && d->echoMode == Normal)
        QGuiApplication::clipboard()->setText(t);
}

void QtMultiLineEdit::copyText() const
{
    copy();
}

void QtMultiLineEdit::cut()
{
    if (!hasMark)
        return;
    // Called from outside, a leftover flag must not be reported as this cut's change. Inside an
    // event the flag may already record an earlier edit and is kept.
    if (!d->handlingEvent)
        textDirty = false;
    // The copy must come before del(), which removes the marked text. In other echo modes the text
    // is deleted without reaching the clipboard.
    if (d->echoMode == Normal)
        copy();
    del();
    emitTextChangedIfDirty();
}

void QtMultiLineEdit::paste()
{
    pasteSubType("plain");
}

void QtMultiLineEdit::pasteSubType(const QByteArray &subtype)
{
    pasteFrom(subtype, QClipboard::Clipboard);
}

/* Control characters other than newline and tab become spaces; one undo step. */
void QtMultiLineEdit::pasteFrom(const QByteArray &subtype, int clipboardMode)
{
    if (!d->handlingEvent)
        textDirty = false;
    // The begin and end commands bracket the deletion of the mark and the insertion, so that one
    // undo reverts both.
    recordUndo(new QBeginCommand);
    if (hasMark)
        del();
    // A local variable is needed because QClipboard::text() takes the subtype by non-const
    // reference and may write to it.
    QString sub = QString::fromLatin1(subtype);
    QString t = QGuiApplication::clipboard()->text(sub, QClipboard::Mode(clipboardMode));
    if (!t.isEmpty()) {
        if (hasMark)
            showMark(false);
        for (QChar &c : t) {
            if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
                c = QLatin1Char(' ');
        }
        insertAt(t, cursorLine, cursorCol, false);
        showMark(false);
        desiredX = 0;
        ensureCursorVisible();
    }
    emitTextChangedIfDirty();
    recordUndo(new QEndCommand);
}

void QtMultiLineEdit::pasteSpecial(const QPoint &pos)
{
    // Asks even when a single subtype is offered. An empty answer means that nothing was available
    // or the menu was dismissed, and nothing is pasted.
    const QByteArray sub = chooseSubtype(QGuiApplication::clipboard()->mimeData(), true, pos);
    if (!sub.isEmpty())
        pasteSubType(sub);
}

/* The text subtypes the data offers, each once; asks with a menu when there is a choice. */
QByteArray QtMultiLineEdit::chooseSubtype(const QMimeData *source, bool alwaysAsk,
                                          const QPoint &pos)
{
    if (!source)
        return QByteArray();
    QStringList subtypes;
    const QStringList formats = source->formats();
    for (const QString &format : formats) {
        // Parameters are cut off first, so "text/plain" and "text/plain;charset=utf-8" both become
        // "plain" and are listed once.
        const QString f = format.section(QLatin1Char(';'), 0, 0);
        if (f.startsWith(QLatin1String("text/")) && !subtypes.contains(f.mid(5)))
            subtypes << f.mid(5);
    }
    if (subtypes.isEmpty())
        return QByteArray();
    if (subtypes.size() == 1 && !alwaysAsk)
        return subtypes.first().toLatin1();
    QMenu menu(this);
    for (const QString &s : subtypes)
        menu.addAction(s);
    QAction *chosen = menu.exec(pos);
    // The text is read while the menu still exists, as the action is destroyed with it on return.
    return chosen ? chosen->text().toLatin1() : QByteArray();
}

/* ---- drag and drop ----------------------------------------------------------------------------- */

static bool canDecodeText(const QMimeData *data)
{
    if (!data)
        return false;
    for (const QString &f : data->formats())
        if (f.startsWith(QLatin1String("text/"), Qt::CaseInsensitive))
            return true;
    return false;
}

static QString decodeText(const QMimeData *data, const QByteArray &subtype)
{
    // Returns a null string, which dropEvent takes as a sign to leave the text alone.
    if (subtype.isEmpty())
        return QString();
    // Plain text is left to Qt to decode; other subtypes are read as raw bytes and taken as UTF-8.
    if (subtype == "plain")
        return data->text();
    return QString::fromUtf8(data->data(QLatin1String("text/") + QString::fromLatin1(subtype)));
}

void QtMultiLineEdit::dndTimeout()
{
    startDrag();
}

/* The drag is flagged as ours while it runs, so that a drop on this editor moves the text. */
void QtMultiLineEdit::startDrag()
{
    // Events are still delivered while exec() waits, so a timer left running could start a second
    // drag from within the first.
    d->dragTimer->stop();
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setText(markedText());
    drag->setMimeData(mime);
    d->ownDragActive = true;
    if (readOnly) {
        // Only copying is offered, so that no drop target can ask for the text to be removed from
        // a read-only editor.
        drag->exec(Qt::CopyAction);
    } else {
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        // A move to another widget leaves the original to be deleted here. For a drop on this
        // editor dropEvent has already handled the removal, and a second del() would take away
        // further text.
        if (action == Qt::MoveAction && drag->target() != this) {
            if (!d->handlingEvent)
                textDirty = false;
            del();
            emitTextChangedIfDirty();
        }
    }
    // Both flags must last through exec(): dropEvent and dragMoveEvent read the first one, and
    // scrollTimerTimeout reads the second.
    d->ownDragActive = false;
    d->dragPrimed = false;
    drag->deleteLater();
}

/* Qt delivers drag moves only to a widget that accepted the enter. */
void QtMultiLineEdit::dragEnterEvent(QDragEnterEvent *e)
{
    // The text cursor shows where the drop would land, even if the editor has no focus.
    cursorOn = true;
    repaintRow(cursorLine);
    if (!readOnly && canDecodeText(e->mimeData()))
        e->acceptProposedAction();
}

void QtMultiLineEdit::dragMoveEvent(QDragMoveEvent *e)
{
    if (readOnly)
        return;
    if (canDecodeText(e->mimeData()))
        e->accept();
    const QPoint pos = e->position().toPoint();
    d->dragForcesCursor = true;
    // The mark is kept, because it may be the very text being dragged.
    moveCursorToPoint(pos, false);
    d->dragForcesCursor = false;
    // The rectangle leaves a 16-pixel border: in a widget of 200 by 100 it spans x 16 to 183 and y
    // 16 to 83, and a position outside it starts scrolling.
    if (!QRect(16, 16, width() - 32, height() - 32).contains(pos))
        startAutoScroll();
    if (d->ownDragActive && e->dropAction() == Qt::MoveAction)
        e->acceptProposedAction();
}

void QtMultiLineEdit::dragLeaveEvent(QDragLeaveEvent *)
{
    if (cursorOn) {
        cursorOn = false;
        repaintRow(cursorLine);
    }
    stopAutoScroll();
}

/* A move within the editor is one undo step; a drop into the mark changes nothing. */
void QtMultiLineEdit::dropEvent(QDropEvent *e)
{
    if (readOnly)
        return;
    const QPoint pos = e->position().toPoint();
    // The menu needs global coordinates. It appears only when several text subtypes are offered.
    const QByteArray sub = chooseSubtype(e->mimeData(), false, mapToGlobal(pos));
    QString t = decodeText(e->mimeData(), sub);
    if (t.isNull())
        return;
    // Turns CR LF line ends into single newlines: "a\r\nb" becomes "a\nb".
    t.remove(QLatin1Char('\r'));
    if (d->ownDragActive && e->dropAction() == Qt::MoveAction) {
        e->acceptProposedAction();
        int col, line;
        positionAt(pos, &col, &line);
        const bool after = isAfterMark(col, line);
        // A position neither before nor after the mark lies within it, and then the text is not
        // touched.
        if (after || isBeforeMark(col, line)) {
            if (after) {
                int l1, c1, l2, c2;
                // The target was measured with the marked text still present, so it must be
                // shifted back by what del() will remove, and the range has to be read before that
                // call. Targets before the mark need no change.
                markedRange(&l1, &c1, &l2, &c2);
                if (line == l2) {
                    line = l1;
                    col += c1 - c2;
                } else {
                    line -= l2 - l1;
                }
            }
            recordUndo(new QBeginCommand);
            del();
            setCursorPosition(line, col, false);
            insert(t, true);
            recordUndo(new QEndCommand);
        }
    } else {
        // Copies and text from elsewhere leave the marked text in place: the mark is cleared and
        // the cursor set to the drop point before inserting.
        moveCursorToPoint(pos, true);
        insert(t, true);
    }
    update();
    emit textChanged();
}
