// Multi-line editor: the cursor, the mark and every operation that changes the text.
#include "widgets/qtmultilineedit.h"
#include "widgets/qtmultilineedit_p.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTimer>
#include <algorithm>

/* ---- rows ------------------------------------------------------------------------------ */

void QtMultiLineEdit::appendEmptyRow()
{
    // The width is measured even though the row has no text, because a row's width includes the
    // margins and the content width is later taken from it.
    QtMultiLineEditRow r;
    r.text = QString(QLatin1String(""));
    r.width = textWidth(r.text);
    rows.push_back(r);
}

// Each call begins a new half period, so a cursor that has just moved stays in its current phase
// for a full interval before it toggles.
void QtMultiLineEdit::restartBlink()
{
    d->blinkTimer->stop();
    // The flash time covers one on phase and one off phase, so each phase lasts half of it: 1000
    // ms gives a 500 ms timer.
    const int interval = QApplication::cursorFlashTime() / 2;
    if (interval > 0)       // a flash time of 0 means a steady cursor
        d->blinkTimer->start(interval);
}

/* ---- reading the cursor and the mark --------------------------------------------------- */

void QtMultiLineEdit::getCursorPosition(int *line, int *col) const
{
    // Either pointer may be null when the caller wants just one of the two numbers.
    if (line)
        *line = cursorLine;
    if (col)
        *col = cursorCol;
}

bool QtMultiLineEdit::atBeginning() const
{
    return cursorLine == 0 && cursorCol == 0;
}

bool QtMultiLineEdit::atEnd() const
{
    // The column is compared with >= so that a cursor standing past the end of the last row still
    // counts as being at the end. deleteRaw relies on this: when the result is false and the
    // cursor is at a row's end, a following row exists.
    return cursorLine == numLines() - 1 && cursorCol >= rows.back().text.length();
}

bool QtMultiLineEdit::edited() const { return d->edited; }
void QtMultiLineEdit::setEdited(bool on) { d->edited = on; }

/* The mark's ends in text order; a second end past the last row is clamped to its end. */
bool QtMultiLineEdit::markedRange(int *line1, int *col1, int *line2, int *col2) const
{
    // With no mark the four outputs stay untouched, so callers must test the result before reading
    // them.
    if (!hasMark)
        return false;
    int l1 = anchorLine, c1 = anchorCol, l2 = dragLine, c2 = dragCol;
    // Marking backwards leaves the anchor after the moving end. Anchor (3, 2) with moving end (1,
    // 5), as line and column, is returned as 1, 5, 3, 2. The members themselves are not reordered,
    // since the anchor has to stay the fixed end.
    if (l1 > l2 || (l1 == l2 && c1 > c2)) {
        std::swap(l1, l2);
        std::swap(c1, c2);
    }
    if (l2 >= numLines()) {
        l2 = numLines() - 1;
        c2 = rows[l2].text.length();
    }
    *line1 = l1; *col1 = c1; *line2 = l2; *col2 = c2;
    return true;
}

// Rows are joined with a newline only where endsParagraph is set, so breaks made by word wrap do
// not show up in the result. Rows "abc " (wrapped) and "def" marked in full give "abc def". The
// length therefore matches the offsets used by the undo commands.
QString QtMultiLineEdit::markedText() const
{
    int l1, c1, l2, c2;
    if (!markedRange(&l1, &c1, &l2, &c2))
        return QString();
    if (l1 == l2)
        return rows[l1].text.mid(c1, c2 - c1);
    QString t = rows[l1].text.mid(c1);
    if (rows[l1].endsParagraph)
        t += QLatin1Char('\n');
    for (int i = l1 + 1; i < l2; i++) {
        t += rows[i].text;
        if (rows[i].endsParagraph)
            t += QLatin1Char('\n');
    }
    t += rows[l2].text.left(c2);
    return t;
}

// The comparison is strict: a position exactly at the mark's start is not before it, and isInMark
// accepts it instead.
bool QtMultiLineEdit::isBeforeMark(int col, int line) const
{
    int l1, c1, l2, c2;
    if (!markedRange(&l1, &c1, &l2, &c2))
        return false;
    return l1 > line || (l1 == line && c1 > col);
}

bool QtMultiLineEdit::isAfterMark(int col, int line) const
{
    int l1, c1, l2, c2;
    if (!markedRange(&l1, &c1, &l2, &c2))
        return false;
    return l2 < line || (l2 == line && c2 < col);
}

bool QtMultiLineEdit::isInMark(int col, int line) const
{
    int l1, c1, l2, c2;
    if (!markedRange(&l1, &c1, &l2, &c2))
        return false;
    // Both ends are inclusive. For a mark from column 2 to column 5 of one row, columns 2, 3, 4
    // and 5 are all inside, although the character after column 5 is not marked.
    const bool startBefore = l1 < line || (l1 == line && c1 <= col);
    const bool endAfter = l2 > line || (l2 == line && c2 >= col);
    return startBefore && endAfter;
}

/* ---- the mark ------------------------------------------------------------------------- */

void QtMultiLineEdit::showMark(bool on)
{
    // An unchanged state returns without a signal or a repaint. Code that moves the ends of an
    // existing mark must therefore repaint by itself, as selectAll and setCursorPosition do.
    if (on == hasMark)
        return;
    hasMark = on;
    // copyAvailable is sent in Normal echo mode only, so with hidden or masked text listeners are
    // not told that there is something to copy.
    if (d->echoMode == Normal)
        emit copyAvailable(on);
    update();
}

// The cursor travels with the moving end. The anchor must be set before the call, because the mark
// exists exactly when the new place differs from it; moving back onto the anchor removes the mark.
void QtMultiLineEdit::moveMarkEnd(int col, int line)
{
    // hasMark is part of the test because without a mark the ends may already match while showMark
    // still has to run.
    if (hasMark && dragCol == col && dragLine == line && cursorCol == col && cursorLine == line)
        return;
    dragCol = cursorCol = col;
    dragLine = cursorLine = line;
    showMark(!(col == anchorCol && line == anchorLine));
}

/* Marks the run of printable, non-space characters around col; the cursor stays. */
void QtMultiLineEdit::markWordAt(int col, int line)
{
    if (line < 0 || line >= numLines())
        return;
    const QString &s = rows[line].text;
    auto inWord = [&](int i) { return i >= 0 && i < s.length() && s[i].isPrint() && !s[i].isSpace(); };
    // The scan starts at the character left of col, so a click just behind a word still takes that
    // word. In "foo bar", column 5 steps back to the space at 3 and sets the anchor to 4; the
    // forward scan then ends at 7, which marks "bar".
    int i = std::min(col, int(s.length())) - 1;
    while (inWord(i))
        i--;
    anchorCol = i + 1;
    anchorLine = line;
    int j = anchorCol;
    while (inWord(j))
        j++;
    dragCol = j;
    dragLine = line;
    if (anchorCol != dragCol)
        showMark(true);
}

void QtMultiLineEdit::selectAll()
{
    anchorCol = anchorLine = 0;
    dragLine = numLines() - 1;
    dragCol = rows[dragLine].text.length();
    // An empty text has nothing to mark. The cursor is left where it was, unlike in moveMarkEnd.
    if (dragLine != 0 || dragCol != 0)
        showMark(true);
    // showMark repaints only when the mark appears, so this covers the case where a smaller mark
    // has just grown.
    if (autoUpdate())
        update();
}

void QtMultiLineEdit::deselect()
{
    showMark(false);
}

void QtMultiLineEdit::setSelection(int line1, int col1, int line2, int col2)
{
    // The order matters: the first call drops any old mark and places the cursor, and the second
    // then finds no mark and anchors a new one at that cursor.
    setCursorPosition(line1, col1, false);
    setCursorPosition(line2, col2, true);
}

/* ---- visibility ------------------------------------------------------------------------ */

void QtMultiLineEdit::ensureCursorVisible()
{
    // While updates are off nothing scrolls, so code that turns them off has to call this again,
    // or set the view itself, after turning them on.
    if (!autoUpdate())
        return;
    if (lineNotFullyVisible(cursorLine)) {
        // A row above the last visible one is brought to the top of the view, any other row to the
        // bottom.
        if (cursorLine < lastRowVisible())
            setTopCell(cursorLine);
        else
            scrollLineToBottom(cursorLine);
    }
    const int x = xAtColumn(cursorCol, cursorLine);
    // Sideways scrolling leaves 10 pixels between the cursor and the edge. With a view 200 wide at
    // offset 0, a cursor at x = 250 gives offset 60 and then stands at 190 in the view.
    if (x < xOffset())
        setXOffset(x - 10);
    else if (x > xOffset() + viewWidth())
        setXOffset(x - viewWidth() + 10);
}

bool QtMultiLineEdit::lineNotFullyVisible(int line) const
{
    int y = 0;
    if (!rowYPos(line, &y) || y < 0)
        return true;
    // Up to two pixels may be cut off at the bottom. With cells of 16 and a view of 100, a row at
    // y = 86 still counts as fully visible (86 + 16 - 2 = 100), while one at 87 does not.
    return y + cellHeight() - 2 > viewHeight();
}

void QtMultiLineEdit::scrollLineToBottom(int line)
{
    setYOffset(std::max(0, cellHeight() * (line + 1) - viewHeight()));
}

/* ---- cursor motion ---------------------------------------------------------------------- */

void QtMultiLineEdit::setCursorPosition(int line, int col, bool mark)
{
    const int oldLine = cursorLine;
    // A new mark is anchored at the cursor's old place, so this has to come before the cursor
    // moves. An existing mark keeps its anchor.
    if (mark && !hasMark) {
        anchorCol = cursorCol;
        anchorLine = cursorLine;
    }
    cursorLine = std::clamp(line, 0, numLines() - 1);
    cursorCol = std::clamp(col, 0, int(rows[cursorLine].text.length()));
    desiredX = 0;
    ensureCursorVisible();
    if (mark) {
        moveMarkEnd(cursorCol, cursorLine);
        // When a mark is merely extended, showMark sees no change and does not repaint, so every
        // row between the old and the new line is repainted here.
        for (int r = std::min(oldLine, cursorLine); r <= std::max(oldLine, cursorLine); r++)
            repaintRow(r);
    } else {
        repaintRow(oldLine);
        if (cursorLine != oldLine)      // else the cursor would show only at the next blink
            repaintRow(cursorLine);
        showMark(false);
    }
}

/* The frame every cursor motion shares: anchor, blink, move, mark end, repaint. */
void QtMultiLineEdit::moveCursorFrame(bool mark, int line, int col)
{
    if (mark && !hasMark) {
        anchorCol = cursorCol;
        anchorLine = cursorLine;
    }
    d->blinkTimer->stop();
    cursorOn = true;
    const int oldLine = cursorLine;
    cursorLine = line;
    cursorCol = col;
    if (mark)
        moveMarkEnd(cursorCol, cursorLine);
    repaintRow(oldLine);
    if (cursorLine != oldLine)
        repaintRow(cursorLine);
    restartBlink();
}

void QtMultiLineEdit::moveCursorLeft(bool mark, bool clearMark, bool wrap)
{
    if (cursorCol > 0 || (wrap && cursorLine > 0)) {
        int line = cursorLine;
        // The column is first cut to the row's length, so a cursor past the end moves to just
        // before the last character.
        int col = std::min(cursorCol, int(rows[line].text.length())) - 1;
        if (col < 0) {
            if (line == 0) {
                col = 0;
            } else {
                line--;
                const QtMultiLineEditRow &prev = rows[line];
                col = prev.text.length();
                // The end of a wrapped row and the start of the next row are the same text offset,
                // so stopping at the end would not move back in the text. From the start of "def"
                // after the wrapped row "abc ", the cursor goes to column 3, not 4. A row of one
                // character keeps its end as the stop.
                if (prev.text.length() > 1 && !prev.endsParagraph)
                    col--;
            }
        }
        moveCursorFrame(mark, line, col);
        desiredX = 0;
    }
    ensureCursorVisible();
    if (clearMark)
        showMark(false);
}

void QtMultiLineEdit::moveCursorRight(bool mark, bool clearMark, bool wrap)
{
    const QtMultiLineEditRow &r = rows[cursorLine];
    int limit = r.text.length();
    // This mirrors moveCursorLeft: in a wrapped row the last stop is before its final character.
    // From column 3 of the wrapped row "abc ", the next step is column 0 of the following row.
    if (r.text.length() > 1 && !r.endsParagraph)
        limit--;
    const bool last = cursorLine == numLines() - 1;
    if (cursorCol < limit || (wrap && !last)) {
        int line = cursorLine, col = cursorCol + 1;
        if (col > limit) {
            if (!last) {
                line++;
                col = 0;
            } else {
                col = r.text.length();
            }
        }
        moveCursorFrame(mark, line, col);
        desiredX = 0;
    }
    ensureCursorVisible();
    if (clearMark)
        showMark(false);
}

void QtMultiLineEdit::moveCursorUp(bool mark, bool clearMark)
{
    if (cursorLine > 0) {
        // The x position is taken at the first vertical step and kept for the following ones, so
        // passing through a short row does not lose the column. Horizontal motion and edits set it
        // back to 0.
        if (!desiredX)
            desiredX = xAtColumn(cursorCol, cursorLine);
        moveCursorFrame(mark, cursorLine - 1, columnAtX(desiredX, cursorLine - 1));
    }
    ensureCursorVisible();
    if (clearMark)
        showMark(false);
}

void QtMultiLineEdit::moveCursorDown(bool mark, bool clearMark)
{
    if (cursorLine < numLines() - 1) {
        if (!desiredX)
            desiredX = xAtColumn(cursorCol, cursorLine);
        moveCursorFrame(mark, cursorLine + 1, columnAtX(desiredX, cursorLine + 1));
    }
    ensureCursorVisible();
    if (clearMark)
        showMark(false);
}

void QtMultiLineEdit::cursorLeft(bool mark, bool wrap) { moveCursorLeft(mark, !mark, wrap); }
void QtMultiLineEdit::cursorRight(bool mark, bool wrap) { moveCursorRight(mark, !mark, wrap); }
void QtMultiLineEdit::cursorUp(bool mark) { moveCursorUp(mark, !mark); }
void QtMultiLineEdit::cursorDown(bool mark) { moveCursorDown(mark, !mark); }

// This works on the display row, so in a wrapped paragraph the cursor goes to the start of the
// current row and not of the paragraph. The mark is dropped even when the cursor has no way to go.
void QtMultiLineEdit::home(bool mark)
{
    if (cursorCol != 0)
        moveCursorFrame(mark, cursorLine, 0);
    desiredX = 0;
    ensureCursorVisible();
    if (!mark)
        showMark(false);
}

void QtMultiLineEdit::end(bool mark)
{
    const int len = rows[cursorLine].text.length();
    if (cursorCol != len)
        moveCursorFrame(mark, cursorLine, len);
    desiredX = 0;
    ensureCursorVisible();
    if (!mark)
        showMark(false);
}

/* The end of a word motion: the cursor shows at once and blinks anew. */
void QtMultiLineEdit::moveByWord(int line, int col, bool mark)
{
    const int oldLine = cursorLine;
    cursorOn = true;
    setCursorPosition(line, col, mark);
    repaintRow(oldLine);
    repaintRow(cursorLine);
    restartBlink();
}

void QtMultiLineEdit::wordRight(bool mark)
{
    int x = cursorCol, y = cursorLine;
    QString s = textLine(y);
    // From white space, or from the row's end, the cursor goes to the next word, moving at most
    // one row down. If that row holds nothing but white space, the cursor ends up at its end.
    if (x >= s.length() || s[x].isSpace()) {
        while (x < s.length() && s[x].isSpace())
            x++;
        if (x >= s.length() && y < numLines() - 1) {
            y++;
            x = 0;
            s = textLine(y);
            while (x < s.length() && s[x].isSpace())
                x++;
        }
    } else {
        while (x < s.length() && !s[x].isSpace())
            x++;
        int next = x;
        while (next < s.length() && s[next].isSpace())
            next++;
        // Trailing white space is not entered: in "ab cd" a move from 0 lands on 3, but in "ab  "
        // it stops at 2, right behind the word.
        if (next < s.length())
            x = next;
    }
    moveByWord(y, x, mark);
}

void QtMultiLineEdit::wordLeft(bool mark)
{
    int y = cursorLine;
    QString s = textLine(y);
    int x = std::min(cursorCol, int(s.length()));
    while (x > 0 && s[x - 1].isSpace())
        x--;
    // Crossing to the row above stops behind its last word rather than at that word's start. From
    // column 0 below "ab cd ", the cursor lands on column 5 of the upper row; the next call goes
    // to 3.
    if (x == 0 && y > 0) {
        y--;
        s = textLine(y);
        x = s.length();
        while (x > 0 && s[x - 1].isSpace())
            x--;
    } else {
        while (x > 0 && !s[x - 1].isSpace())
            x--;
    }
    moveByWord(y, x, mark);
}

void QtMultiLineEdit::pageDown(bool mark)
{
    const int oldLine = cursorLine;
    const bool wasOn = beginPage(mark);
    // The page is counted in whole rows; the divisor is held at 1 or more so that a zero cell
    // height cannot divide by zero.
    const int page = viewHeight() / std::max(1, cellHeight());
    const int rowCount = numLines();
    int newTop = topCell();
    // The new top is limited to rowCount - page - 1. With 100 rows, a page of 10 and top row 85,
    // the target 95 becomes 89. If all rows fit in one page, the top stays and only the cursor
    // moves.
    if (rowCount > page)
        newTop = topCell() + page < rowCount - page - 1 ? topCell() + page : rowCount - page - 1;
    if (newTop == topCell()) {
        if (cursorLine != rowCount - 1) {
            cursorLine = std::min(cursorLine + page, rowCount - 1);
            cursorCol = columnAtX(desiredX, cursorLine);
            if (mark)
                moveMarkEnd(cursorCol, cursorLine);
            ensureCursorVisible();
        }
    } else {
        // The cursor keeps its distance from the top of the view. topCell() must still give the
        // old top here, so setTopCell comes afterwards.
        cursorLine = std::clamp(newTop + (cursorLine - topCell()), 0, rowCount - 1);
        cursorCol = columnAtX(desiredX, cursorLine);
        if (mark)
            moveMarkEnd(cursorCol, cursorLine);
        setTopCell(newTop);
    }
    finishPage(mark, wasOn, oldLine);
}

void QtMultiLineEdit::pageUp(bool mark)
{
    const int oldLine = cursorLine;
    const bool wasOn = beginPage(mark);
    const int ch = std::max(1, cellHeight());
    const int page = viewHeight() / ch;
    int rel = cursorLine - topCell();
    // The row at index page is the one cut by the lower edge: with cells of 16 and a view of 100,
    // page is 6 and row 6 shows 4 pixels. A cursor there goes one row higher after the scroll,
    // onto a row shown whole.
    const bool partlyVisibleBottom = rel == page && viewHeight() % ch != 0;
    int newTop = std::max(0, topCell() - page);
    if (numLines() < page) {
        newTop = 0;
        rel = 0;
    }
    // No scrolling is possible, so the cursor alone moves up by a page, stopping at the first row.
    if (newTop == topCell()) {
        cursorLine = std::max(0, cursorLine - page);
        cursorCol = columnAtX(desiredX, cursorLine);
        if (mark)
            moveMarkEnd(cursorCol, cursorLine);
    } else {
        cursorLine = std::min(newTop + rel, numLines() - 1);
        if (partlyVisibleBottom)
            cursorLine--;
        cursorLine = std::max(0, cursorLine);
        cursorCol = columnAtX(desiredX, cursorLine);
        if (mark)
            moveMarkEnd(cursorCol, cursorLine);
        setTopCell(newTop);
    }
    finishPage(mark, wasOn, oldLine);
}

/* The common start of pageUp and pageDown: repaints wait while marking, the cursor moves
   onto a fully visible line, its x is kept for the line it lands on, and a new mark is
   anchored. Returns whether updates were on. */
bool QtMultiLineEdit::beginPage(bool mark)
{
    // The old state is returned so that finishPage turns updates on again only if they were on
    // before the page move.
    const bool wasOn = autoUpdate();
    if (mark)
        setAutoUpdate(false);
    if (lineNotFullyVisible(cursorLine))
        cursorLine = topCell();
    if (!desiredX)
        desiredX = xAtColumn(cursorCol, cursorLine);
    if (mark && !hasMark) {
        // The anchor is taken after the cursor has been brought into the view, so a new mark
        // starts at that place and not at the one scrolled out of sight.
        anchorCol = cursorCol;
        anchorLine = cursorLine;
    }
    return wasOn;
}

/* The common end of pageUp and pageDown. */
void QtMultiLineEdit::finishPage(bool mark, bool wasOn, int oldLine)
{
    if (wasOn) {
        if (!mark) {
            repaintRow(oldLine);
            repaintRow(cursorLine);
        } else {
            setAutoUpdate(true);
            update();
        }
    }
    if (!mark)
        showMark(false);
}

/* ---- inserting --------------------------------------------------------------------------- */

/* The part of text that the length limit lets in. */
QString QtMultiLineEdit::cutToMaxLength(const QString &text) const
{
    if (d->maxLength < 0 || length() + text.length() <= d->maxLength)
        return text;
    // With a limit of 10 and 8 characters present, a text of 5 is cut to its first 2. A text
    // already over the limit takes in nothing.
    return text.left(std::max(0, d->maxLength - length()));
}

/* True when t, inserted into row at a place, needs no re-breaking of the paragraph. */
bool QtMultiLineEdit::fitsWithoutBreak(const QtMultiLineEditRow &row, const QString &t,
                                       int newLength, const QFontMetrics &fm) const
{
    // A newline ends a paragraph and a tab's width depends on where it stands, so neither can be
    // judged by adding t's own width to the row.
    if (t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\t')))
        return false;
    // row.text already contains t at this point, but row.width is still the width from before the
    // insertion. Refreshing the width before this call would count t twice.
    const int grown = tabbedWidth(fm, t, 0, t.length(), d->alignment) + row.width;
    switch (d->wordWrap) {
    case WidgetWidth:
        return grown < wrapLimitWidth();
    case FixedPixelWidth:
        return d->wrapColumnOrWidth < 0 || grown < d->wrapColumnOrWidth;
    case FixedColumnWidth:
        // The test is strict: with a limit of 80 columns, a new length of 79 passes and 80 goes to
        // the full re-breaking. A negative limit means that there is none.
        return d->wrapColumnOrWidth < 0 || newLength < d->wrapColumnOrWidth;
    default:
        return true;
    }
}

// Inserts without recording an undo step; insertAt does the recording. The text is put into one
// row whole, newlines included, and the layout step chosen below then splits it. The place is
// clamped into the text first.
void QtMultiLineEdit::insertAtRaw(const QString &text, int line, int col, bool mark)
{
    pristine = false;
    d->blinkTimer->stop();
    cursorOn = true;
    const int oldWidth = viewWidth();
    line = std::clamp(line, 0, numLines() - 1);
    col = std::clamp(col, 0, int(rows[line].text.length()));
    const QString t = cutToMaxLength(text);
    /* Counting the offset walks every row above: only a marked insertion needs it, and a
       file loaded line by line must not pay it per line. */
    const int startOffset = mark ? positionToOffset(line, col) : 0;

    QtMultiLineEditRow &row = rows[line];
    if (row.text.isEmpty() && !t.isEmpty())
        row.text = t;       // shared, not copied: setText and the output window bring megabytes
    else
        row.text.insert(col, t);
    if (mark) {
        anchorCol = col;
        anchorLine = line;
    }
    // A cursor exactly at the insertion point moves behind the new text. The column may lie far
    // beyond the final row for now, as it counts in the unbroken text until the layout step has
    // run.
    if (cursorCol == col && cursorLine == line)
        cursorCol += t.length();

    const QFontMetrics fm = fontMetrics();
    const bool onlyNewlines =
        std::all_of(t.begin(), t.end(), [](QChar c) { return c == QLatin1Char('\n'); });
    auto hasSpace = [](const QString &s, int n) {
        for (int i = 0; i < n && i < s.length(); i++)
            if (s[i].isSpace())
                return true;
        return false;
    };
    if (d->wordWrap == NoWrap || (col == 0 && onlyNewlines)) {
        breakLine(line, 0);
    } else if (fitsWithoutBreak(row, t, row.text.length(), fm)
               && (!hasSpace(t, t.length()) || hasSpace(row.text, col))) {
        row.width = textWidth(row.text);
        setContentWidth(std::max(d->maxLineWidth, row.width));
        repaintRow(line);
    } else if (line > 0 && !rows[line - 1].endsParagraph) {
        reflowParagraph(line - 1, 0);   // the insertion may pull text back onto that row
    } else {
        reflowParagraph(line, 0);
    }
    // Breaking may have moved the text to other rows, so the end is found by offset and not by row
    // and column: 5 characters inserted at offset 10 end at 15 however they are wrapped.
    if (mark)
        markInsertedText(startOffset + t.length());
    truncateToMaxLines();
    if (!t.isEmpty()) {     // nothing let in (length limit, empty text): nothing to report
        textDirty = true;
        d->edited = true;
    }
    if (autoUpdate()) {
        ensureCursorVisible();
        restartBlink();
        // A changed view width makes the limit used for the other rows out of date, so all
        // paragraphs are laid out again.
        if (d->wordWrap == WidgetWidth && viewWidth() != oldWidth) {
            setAutoUpdate(false);       // a scroll bar came or went
            reflowAll();
            setAutoUpdate(true);
            update();
        }
    }
}

/*
 * The mark ends where the inserted text ends, also when the cursor stood elsewhere: ending it
 * at such a cursor would mark text that was never inserted, and the next key would delete it.
 */
void QtMultiLineEdit::markInsertedText(int endOffset)
{
    int line, col;
    offsetToPosition(endOffset, &line, &col);
    line = std::min(line, numLines() - 1);
    col = std::min(col, int(rows[line].text.length()));
    moveMarkEnd(col, line);
}

void QtMultiLineEdit::insertAt(const QString &text, int line, int col, bool mark)
{
    if (!d->undoEnabled) {
        insertAtRaw(text, line, col, mark);
        return;
    }
    const QString t = cutToMaxLength(text);
    // The offset is computed before the insertion, while line and col still refer to the old rows.
    // What is recorded is the text cut to the length limit; undoing with the full text would
    // remove characters that were not inserted.
    if (!t.isEmpty())       // an insertion of nothing is no step to undo
        recordUndo(new QInsTextCmd(positionToOffset(line, col), t));
    d->undoEnabled = false;
    insertAtRaw(text, line, col, mark);
    d->undoEnabled = true;
}

void QtMultiLineEdit::insert(const QString &text, bool mark)
{
    pristine = false;
    // The state is saved because del() clears the mark, and the end of the compound step must
    // still match its beginning. Together they make replacing marked text one undo step.
    const bool hadMark = hasMark;
    if (hadMark) {
        recordUndo(new QBeginCommand);
        del();
    }
    const int len = rows[cursorLine].text.length();
    if (cursorCol > len)
        cursorCol = len;
    else if (overwrite && !hadMark && cursorCol < len)
        del();
    insertAt(text, cursorLine, cursorCol, mark);
    ensureCursorVisible();
    if (hadMark)
        recordUndo(new QEndCommand);
}

void QtMultiLineEdit::insert(const QString &text)
{
    insert(text, false);
}

void QtMultiLineEdit::insertChar(QChar c)
{
    insert(QString(c));
}

void QtMultiLineEdit::newLine()
{
    insert(QString(QLatin1Char('\n')), false);
}

/* The cursor keeps its numbers: it is not shifted by the lines inserted before it. */
void QtMultiLineEdit::insertLine(const QString &text, int line)
{
    const int oldCol = cursorCol, oldLine = cursorLine;
    if (line >= 0 && line < numLines()) {
        insertAt(text + QLatin1Char('\n'), line, 0, false);
    } else {
        // An untouched editor takes the text into its single empty row. Without this test the
        // first line appended, or the text given to setText, would end up below a blank line.
        if (!pristine) {
            QtMultiLineEditRow r;
            r.text = QString(QLatin1String(""));
            rows.push_back(r);
            textDirty = true;       // a new line, even when the text put on it is empty
            d->edited = true;
        }
        insertAt(text, numLines() - 1, 0, false);
    }
    cursorLine = std::clamp(oldLine, 0, numLines() - 1);
    cursorCol = std::clamp(oldCol, 0, int(rows[cursorLine].text.length()));
}

void QtMultiLineEdit::append(const QString &text)
{
    const bool wasEnabled = d->undoEnabled;
    setUndoEnabled(false);
    insertLine(text, -1);
    setUndoEnabled(wasEnabled);
    emit textChanged();
}

/* ---- removing ----------------------------------------------------------------------------- */

void QtMultiLineEdit::removeLine(int line)
{
    // The removal is not recorded, and the stored offsets count from the start of the text, so
    // older steps would apply at wrong places. The history goes even when line turns out to be
    // past the end.
    clearUndoHistory();
    if (line >= numLines())
        return;
    if (!mleCheck(line >= 0, "r", __LINE__))
        return;
    if (cursorLine >= line && cursorLine > 0)
        cursorLine--;
    bool repaintDue = autoUpdate() && rowIsVisible(line);
    // The content width can shrink only if one of the widest rows goes, so the search over all
    // rows is limited to that case.
    const bool recompute = rows[line].width == d->maxLineWidth;
    rows.erase(rows.begin() + line);
    // rows must hold at least one entry, because the cursor code indexes it without a test. The
    // replacement row is pristine, so the next appended line fills it.
    if (rows.empty()) {
        appendEmptyRow();
        setContentWidth(rows[0].width);
        pristine = true;
    }
    cursorCol = std::min(cursorCol, int(rows[cursorLine].text.length()));
    if (truncateToMaxLines() > 0)
        repaintDue = false;
    else if (recompute)
        updateContentWidth();
    ensureCursorVisible();
    if (repaintDue)
        update();
    textDirty = true;
    d->edited = true;
}

void QtMultiLineEdit::setText(const QString &text)
{
    const bool wasEnabled = d->undoEnabled;
    setUndoEnabled(false);
    const bool wasOn = autoUpdate();
    setAutoUpdate(false);
    // emptyText would send textChanged for the intermediate empty text; blocking it leaves the
    // single signal sent after the new text is in.
    const bool wasBlocked = blockSignals(true);
    emptyText();        // no step to undo: the history goes
    clearUndoHistory();
    blockSignals(wasBlocked);
    insertLine(text, -1);
    emit textChanged();
    setAutoUpdate(wasOn);
    if (wasOn)
        update();
    setUndoEnabled(wasEnabled);
}

/* Recorded for undo even while undo is disabled, so that clearing can always be undone. */
void QtMultiLineEdit::clear()
{
    // The text is copied into the command before the rows are dropped. The offset is 0 because the
    // whole text goes.
    recordUndo(new QDelTextCmd(0, text()));
    emptyText();
}

/* clear without the step to undo it. */
void QtMultiLineEdit::emptyText()
{
    d->edited = true;
    rows.clear();
    cursorLine = cursorCol = 0;
    anchorLine = anchorCol = dragLine = dragCol = 0;
    appendEmptyRow();
    truncateToMaxLines();
    setContentWidth(rows[0].width);
    pristine = true;
    showMark(false);
    if (autoUpdate())
        update();
    if (!d->handlingEvent)
        emit textChanged();
    update();
}

void QtMultiLineEdit::del()
{
    if (!d->undoEnabled) {
        deleteRaw();
        return;
    }
    const bool wasOn = autoUpdate();
    setAutoUpdate(false);
    int l1, c1, l2, c2;
    // Offset and text are taken while the mark still stands, since deleteRaw removes it. Marking
    // from column 2 of "abcd" to column 1 of the next paragraph "ef" records offset 2 and "cd\ne".
    if (markedRange(&l1, &c1, &l2, &c2)) {
        recordUndo(new QBeginCommand);
        // appended directly: a deletion inside a compound edit neither merges nor drops
        d->undoList.emplace_back(new QDelTextCmd(positionToOffset(l1, c1), markedText()));
        recordUndo(new QEndCommand);
    } else {
        recordDeletionAtCursor();
    }
    setAutoUpdate(wasOn);
    d->undoEnabled = false;
    deleteRaw();
    d->undoEnabled = true;
}

/*
 * Records what deleteRaw removes when there is no mark.  At the end of a row that word wrap
 * broke, deleteRaw drops the row's last character (the white space it was broken at), so
 * that character is what is recorded; recording the character after the cursor instead would
 * put every later undo step at a wrong offset.
 */
void QtMultiLineEdit::recordDeletionAtCursor()
{
    if (atEnd())
        return;
    const QtMultiLineEditRow &r = rows[cursorLine];
    const int offset = positionToOffset(cursorLine, cursorCol);
    // For the wrapped row "abc " with the cursor at column 4 and offset 4, this records the space
    // at offset 3. At column 0 nothing is recorded, because deleteAtCursor then removes no
    // character and merely joins the rows.
    if (cursorCol >= r.text.length() && !r.endsParagraph) {
        if (cursorCol > 0 && !r.text.isEmpty())
            recordUndo(new QDelTextCmd(offset - 1, r.text.right(1)));
        return;
    }
    recordCharDeletion(offset, cursorLine, cursorCol);
}

void QtMultiLineEdit::deleteRaw()
{
    const int oldWidth = viewWidth();
    int l1, c1, l2, c2;
    // The range is read before showMark(false), as markedRange reports nothing once the mark is
    // gone.
    if (markedRange(&l1, &c1, &l2, &c2)) {
        showMark(false);
        textDirty = true;
        d->edited = true;
        if (l1 == l2)
            deleteWithinRow(l1, c1, c2);
        else
            deleteAcrossRows(l1, c1, l2, c2);
        // Both ends are moved to the cursor so that they do not keep pointing at rows that were
        // erased.
        anchorCol = dragCol = cursorCol;
        anchorLine = dragLine = cursorLine;
    } else if (!atEnd()) {
        textDirty = true;
        d->edited = true;
        deleteAtCursor();
    }
    if (d->wordWrap == WidgetWidth && viewWidth() != oldWidth) {   // a scroll bar went
        const bool wasOn = autoUpdate();
        setAutoUpdate(false);
        reflowAll();
        setAutoUpdate(wasOn);
        if (autoUpdate())
            update();
    }
    desiredX = 0;
    ensureCursorVisible();
}

/* The marked characters col1 .. col2 - 1 of one row go; the paragraph is not re-broken. */
void QtMultiLineEdit::deleteWithinRow(int line, int col1, int col2)
{
    if (!mleCheck(line >= 0 && line < numLines(), "r", __LINE__))
        return;
    QtMultiLineEditRow &r = rows[line];
    const bool recompute = r.width == d->maxLineWidth;
    r.text.remove(col1, col2 - col1);
    r.width = textWidth(r.text);
    cursorCol = col1;
    cursorLine = line;
    if (autoUpdate())
        repaintRow(line);
    if (recompute)
        updateContentWidth();
}

/* The first row keeps what is before col1 and takes what is after col2 of the last row;
 * the joined row is not re-broken. */
void QtMultiLineEdit::deleteAcrossRows(int line1, int col1, int line2, int col2)
{
    const bool wasOn = autoUpdate();
    setAutoUpdate(false);
    // The single & makes all the checks run even when an earlier one fails.
    const bool ok = mleCheck(line1 >= 0, "markBeginY >= 0", __LINE__)
                    & mleCheck(line2 < numLines(), "markEndY < (int)contents->count()", __LINE__)
                    & mleCheck(line1 != line2, "firstR != lastR", __LINE__);
    if (ok) {
        QtMultiLineEditRow &first = rows[line1];
        const QtMultiLineEditRow &last = rows[line2];
        // The joined text is built before the erase, which would invalidate last. For rows 2 to 4,
        // the erase then removes rows 3 and 4 and keeps row 2.
        first.text = first.text.left(col1) + last.text.mid(col2);
        // The joined row ends as the last row did, so a hard newline behind the marked text
        // survives.
        first.endsParagraph = last.endsParagraph;
        first.width = textWidth(first.text);
        rows.erase(rows.begin() + line1 + 1, rows.begin() + line2 + 1);
        cursorCol = col1;
        cursorLine = line1;
    }
    desiredX = 0;
    truncateToMaxLines();
    updateContentWidth();
    setAutoUpdate(wasOn);
    if (wasOn)
        update();
}

/* Deletes the character after the cursor, or joins the cursor's row with the next. */
void QtMultiLineEdit::deleteAtCursor()
{
    QtMultiLineEditRow &r = rows[cursorLine];
    if (cursorCol >= r.text.length()) {
        if (!r.endsParagraph && cursorCol > 0) {
            // A wrapped row has no newline to delete, so its last character goes instead. Joining
            // "abc " and "def" gives "abcdef"; after a hard end both texts are joined unchanged.
            r.text.chop(1);
            cursorCol = std::min(cursorCol, int(r.text.length()));
        }
        const bool nonEmpty = !r.text.isEmpty();
        r.text += rows[cursorLine + 1].text;
        r.endsParagraph = rows[cursorLine + 1].endsParagraph;
        rows.erase(rows.begin() + cursorLine + 1);
        if (nonEmpty)
            reflowParagraph(cursorLine, 1);
        else
            breakLine(cursorLine, 1);
        return;
    }
    const bool recompute = r.width == d->maxLineWidth;
    r.text.remove(cursorCol, 1);
    reflowParagraph(cursorLine, 0);
    if (recompute)
        updateContentWidth();
}

/* Backspace at the very start of the text does nothing. */
void QtMultiLineEdit::backspace()
{
    if (!hasMark) {
        if (cursorLine == 0 && cursorCol == 0) {
            ensureCursorVisible();
            return;
        }
        // Moving left and deleting forwards removes the character before the cursor. At a row's
        // start moveCursorLeft lands before the last character of a wrapped row, or at the end of
        // a paragraph, where del() joins the two lines.
        cursorLeft(false, true);
    }
    del();
    ensureCursorVisible();
}

void QtMultiLineEdit::killLine()
{
    if (!d->undoEnabled) {
        killLineRaw();
        return;
    }
    const int line = cursorLine, col = cursorCol;
    // The mark goes first, because del(), which killLineRaw may call, would otherwise delete the
    // marked text instead of what is recorded here.
    deselect();
    recordUndo(new QBeginCommand);
    // This follows the two cases of killLineRaw: at the row's end it deletes like del(), elsewhere
    // it cuts the rest of the display row and leaves the newline. In "hello world" at column 5, "
    // world" is recorded.
    if (col >= rows[line].text.length())
        recordDeletionAtCursor();
    else
        recordUndo(new QDelTextCmd(positionToOffset(line, col), rows[line].text.mid(col)));
    recordUndo(new QEndCommand);
    // With undo off, the del() inside killLineRaw goes straight to deleteRaw and does not record
    // the same deletion a second time.
    d->undoEnabled = false;
    killLineRaw();
    d->undoEnabled = true;
}

void QtMultiLineEdit::killLineRaw()
{
    deselect();
    QtMultiLineEditRow &r = rows[cursorLine];
    if (cursorCol >= r.text.length()) {
        del();
        return;
    }
    const bool recompute = r.width == d->maxLineWidth;
    r.text.truncate(cursorCol);
    r.width = textWidth(r.text);
    repaintRow(cursorLine);
    if (recompute)
        updateContentWidth();
    // The shorter row may now have room for text from the rows that follow it in the same
    // paragraph.
    reflowParagraph(cursorLine, 0);
    textDirty = true;
    d->edited = true;
    desiredX = 0;
    ensureCursorVisible();
    showMark(false);
}

/* ---- simple settings ------------------------------------------------------------------------- */

void QtMultiLineEdit::setReadOnly(bool on)
{
    if (on == readOnly)
        return;
    readOnly = on;
    // This sets the shape of the mouse pointer, not the text cursor.
    setCursor(on ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void QtMultiLineEdit::setOverwriteMode(bool on)
{
    // Nothing is redrawn; the flag is read by insert() at the next insertion.
    overwrite = on;
}
