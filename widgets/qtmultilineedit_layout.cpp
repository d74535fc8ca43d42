// Multi-line editor: the text model, measuring with tabs, line breaking and layout settings.
#include "widgets/qtmultilineedit.h"
#include "widgets/qtmultilineedit_p.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>

static int defaultTabStopChars = 8;

/* 8 x 8 arrow drawn at the end of rows that word wrap broke anywhere */
static const char *const wrapArrowXpm[] = {
    "     8     8        2            1",
    ". c None",
    "# c #000000",
    "........",
    "..####..",
    "..#####.",
    ".....##.",
    ".#..###.",
    ".#####..",
    ".####...",
    ".#####..",
};

/* ---- reading the text ------------------------------------------------------------- */

/* Sized once: a long output is some megabytes, which growing step by step copies again. */
QString QtMultiLineEdit::text() const
{
    qsizetype size = 0;
    for (size_t i = 0; i < rows.size(); i++)
        size += rows[i].text.size() + (rows[i].endsParagraph && i + 1 < rows.size() ? 1 : 0);
    QString all;
    if (size > 0)       // an empty text stays the null string it always was
        all.reserve(size);
    for (size_t i = 0; i < rows.size(); i++) {
        all += rows[i].text;
        if (rows[i].endsParagraph && i + 1 < rows.size())
            all += QLatin1Char('\n');
    }
    return all;
}

QString QtMultiLineEdit::textLine(int line) const
{
    if (line < 0 || line >= numLines())
        return QString();
    const QString &s = rows[line].text;
    return s.isNull() ? QString(QLatin1String("")) : s;
}

int QtMultiLineEdit::numLines() const
{
    return int(rows.size());
}

int QtMultiLineEdit::length() const
{
    int n = 0;
    for (const QtMultiLineEditRow &r : rows)
        n += r.text.length() + (r.endsParagraph ? 1 : 0);
    return n - 1;
}

int QtMultiLineEdit::maxLineWidth() const
{
    return d->maxLineWidth;
}

QString QtMultiLineEdit::displayedText(int line) const
{
    if (line < 0 || line >= numLines())
        return QString();
    switch (d->echoMode) {
    case NoEcho:
        return QString(QLatin1String(""));
    case Password:
        return QString(rows[line].text.length(), QLatin1Char('*'));
    default:
        return textLine(line);
    }
}

int QtMultiLineEdit::positionToOffset(int line, int col) const
{
    line = std::clamp(line, 0, numLines() - 1);
    col = std::clamp(col, 0, int(rows[line].text.length()));
    int offset = col;
    for (int i = 0; i < line; i++)
        offset += rows[i].text.length() + (rows[i].endsParagraph ? 1 : 0);
    return offset;
}

/* An offset past the end gives (numLines(), 0), one line past the last, which the
 * cursor operations clamp. */
void QtMultiLineEdit::offsetToPosition(int offset, int *line, int *col) const
{
    if (offset <= 0) {
        *line = *col = 0;
        return;
    }
    int rest = offset;
    for (int i = 0; i < numLines(); i++) {
        int len = rows[i].text.length();
        if (len >= rest) {
            *line = i;
            *col = rest;
            return;
        }
        rest -= len + (rows[i].endsParagraph ? 1 : 0);
    }
    if (!rows.back().endsParagraph) {
        *line = numLines() - 1;
        *col = rows.back().text.length();
    } else {
        *line = numLines();
        *col = 0;
    }
}

/* ---- measuring -------------------------------------------------------------------- */

void QtMultiLineEdit::setDefaultTabStop(int chars)
{
    defaultTabStopChars = chars;
}

int QtMultiLineEdit::defaultTabStop()
{
    return defaultTabStopChars;
}

/* Never 0: every tab computation divides by it. */
int QtMultiLineEdit::tabStopPixels(const QFontMetrics &fm) const
{
    int x = fm.horizontalAdvance(QLatin1Char('x'));
    if (x == 0)
        x = fm.maxWidth();
    return std::max(1, x * defaultTabStopChars);
}

/*
 * Tabs advance to the next multiple of the tab width, (w / tw + 1) * tw, here as in
 * line breaking, cursor columns and painting.  Widths are summed per character in 1/64
 * pixel (mleUnit) and rounded only at the end, the one measure that layout, painting and
 * the mouse share.
 */
int QtMultiLineEdit::tabbedWidth(const QFontMetrics &fm, const QString &s, int start, int count,
                                 int alignment) const
{
    if (s.isEmpty())
        return 0;
    const int len = s.length();
    const bool left = mleLeftAligned(alignment);
    const int end = count >= len - start ? len : start + count;
    const QFontMetricsF fmf(font());
    const qint64 tabUnits = qint64(tabStopPixels(fm)) * mleUnit;
    qint64 w = -fm.leftBearing(start < len ? s[start] : QChar()) * mleUnit;
    for (int i = start; i < end; i++)
        w = advancePast(s, i, w, left, tabUnits, fmf);
    return mleUnitsToPixels(w);
}

int QtMultiLineEdit::textWidth(const QString &s) const
{
    int w = s.isNull() ? 0 : tabbedWidth(fontMetrics(), s, 0, s.length(), d->alignment);
    return w + 2 * d->hMargin + d->extraMargin;
}

int QtMultiLineEdit::textWidth(int line) const
{
    if (line < 0 || line >= numLines())
        return 0;
    if (d->echoMode == Password)
        return textWidth(displayedText(line));
    return rows[line].width;
}

/* The column for a pixel x relative to the start of the text area of width width. */
int QtMultiLineEdit::columnInText(const QString &s, const QFontMetrics &fm, int x, int width,
                                  int alignment) const
{
    if (s.isEmpty())
        return 0;
    x = std::min(x, width);
    if (x <= 0)
        return 0;
    const bool left = mleLeftAligned(alignment);
    qint64 pos = -fm.leftBearing(s[0]) * mleUnit;
    if (mleCentred(alignment))
        pos = qint64(width - tabbedWidth(fm, s, 0, s.length(), alignment)) / 2 * mleUnit;
    else if (mleRightAligned(alignment))
        pos = qint64(width - tabbedWidth(fm, s, 0, s.length(), alignment)) * mleUnit;
    const QFontMetricsF fmf(font());
    const qint64 tabUnits = qint64(tabStopPixels(fm)) * mleUnit;
    const qint64 xUnits = qint64(x) * mleUnit;
    int i = 0, last = 1;     // last: the characters of the last step, 2 for a surrogate pair
    qint64 before = 0;
    while (i < s.length() && pos < xUnits) {
        before = pos;
        pos = advancePast(s, i, pos, left, tabUnits, fmf);
        last = mleCharLength(s, i);
        i += last;
    }
    if (pos <= xUnits)
        return i;
    if (i == 0)
        return 0;
    if (pos > qint64(width) * mleUnit)
        return i - last;
    /* the nearer edge of the character (or tab) under x */
    return xUnits - before >= (pos - before) / 2 ? i : i - last;
}

int QtMultiLineEdit::xAtColumn(int col, int line) const
{
    if (line < 0 || line >= numLines())
        return d->hMargin;
    const QString s = displayedText(line);
    int x = tabbedWidth(fontMetrics(), s, 0, std::min(col, int(s.length())), d->alignment) - 1;
    const int room = cellWidth() - 2 * d->hMargin - rows[line].width;
    if (mleCentred(d->alignment))
        x += room / 2;
    else if (mleRightAligned(d->alignment))
        x += room;
    return x + d->hMargin;
}

/* The position after the last character of a broken row is the start of the next row. */
int QtMultiLineEdit::columnAtX(int x, int line) const
{
    const QString s = displayedText(line);
    if (s.isNull())
        return 0;
    int col = columnInText(s, fontMetrics(), x - d->hMargin,
                           cellWidth() - 2 * d->hMargin - d->extraMargin, d->alignment);
    const QtMultiLineEditRow &r = rows[line];
    if (!r.endsParagraph && col == r.text.length() && col >= 1)
        col--;
    return col;
}

void QtMultiLineEdit::setContentWidth(int w)
{
    if (w == d->maxLineWidth)
        return;
    const bool wasOn = autoUpdate();
    setAutoUpdate(false);
    d->maxLineWidth = w;
    setCellWidth(d->wordWrap == WidgetWidth ? w : std::max(w, contentsRect().width()));
    setAutoUpdate(wasOn);
    if (wasOn && d->wordWrap != WidgetWidth)
        update();
}

void QtMultiLineEdit::updateContentWidth()
{
    int w = 0;
    switch (d->echoMode) {
    case NoEcho:
        w = textWidth(QString(QLatin1String("")));
        break;
    case Password: {
        int longest = 0;
        for (const QtMultiLineEditRow &r : rows)
            longest = std::max(longest, int(r.text.length()));
        w = textWidth(QString(longest, QLatin1Char('*')));
        break;
    }
    default:
        for (const QtMultiLineEditRow &r : rows)
            w = std::max(w, r.width);
    }
    setContentWidth(w);
}

/* ---- line breaking ---------------------------------------------------------------- */

/*
 * The advance of s[i] in 1/64 pixel.  A surrogate pair is measured whole on its first half;
 * the second half adds nothing.
 */
int QtMultiLineEdit::charAdvance(const QString &s, int i, const QFontMetricsF &fm) const
{
    const QChar c = s[i];
    const ushort code = c.unicode();
    if (code >= 1 && code <= 127) {
        if (!d->charWidthCache[code])
            d->charWidthCache[code] = qRound(fm.horizontalAdvance(c) * mleUnit);
        return d->charWidthCache[code];
    }
    if (c.isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate())
        return 0;
    if (mleCharLength(s, i) == 2)
        return qRound(fm.horizontalAdvance(s.mid(i, 2)) * mleUnit);
    return qRound(fm.horizontalAdvance(c) * mleUnit);
}

/* The position (1/64 pixel) after s[i] when s[i] starts at pos. */
qint64 QtMultiLineEdit::advancePast(const QString &s, int i, qint64 pos, bool left,
                                    qint64 tabUnits, const QFontMetricsF &fm) const
{
    if (left && s[i] == QLatin1Char('\t'))
        return (pos / tabUnits + 1) * tabUnits;
    return pos + charAdvance(s, i, fm);
}

/* The pixel room for a row's text when wrapping at the widget's width: the view's width,
 * without a vertical scroll bar that is shown, so that no row ends under the bar.  While auto
 * update is off every row is broken for the view's width held when it went off, though a
 * scroll bar may come and go meanwhile (setText empties the editor first): when updates
 * resume at that width, nothing is left to break again. */
int QtMultiLineEdit::wrapLimitWidth() const
{
    const bool held = d->wordWrap == WidgetWidth && !autoUpdate() && d->heldViewWidth > 0;
    return (held ? d->heldViewWidth : viewWidth()) - 2 * d->hMargin - d->extraMargin;
}

/* A row's width from the measure of its text, which starts at minus its left bearing. */
int QtMultiLineEdit::closeRowWidth(qint64 lineWidth) const
{
    return mleUnitsToPixels(lineWidth) + 2 * d->hMargin + d->extraMargin;
}

/*
 * Breaks the text of one paragraph, whole.text (which may still hold newlines), into display
 * rows appended to out; the last of them takes whole.endsParagraph.  Without a break the row
 * is whole itself, which keeps its width while its text is empty.  limitWidth is the room
 * for a row's text when wrapping at the widget's width (wrapLimitWidth, asked once by the
 * caller: it measures a scroll bar).  A place on the paragraph follows its character; one in
 * the first row stays on the paragraph, as it was, so that a place at the first break moves
 * on to the start of the second row.  Returns the widest row made.
 */
int QtMultiLineEdit::breakParagraph(const QtMultiLineEditRow &whole,
                                    std::vector<QtMultiLineEditRow> &out, RowPlace &cursor,
                                    RowPlace &anchor, int limitWidth) const
{
    const QFontMetrics fm = fontMetrics();
    const QFontMetricsF fmf(font());
    const QString &s = whole.text;
    const int len = s.length();
    const bool left = mleLeftAligned(d->alignment);
    const qint64 tabUnits = qint64(tabStopPixels(fm)) * mleUnit;
    /* Widths in 1/64 pixel, each row's counted from minus its first character's left
     * bearing, as tabbedWidth counts: a row's stored width is the width it is painted at. */
    auto rowOrigin = [&](int from) -> qint64 {
        return from < len && s[from] != QLatin1Char('\n') ? -fm.leftBearing(s[from]) * mleUnit
                                                          : 0;
    };
    const int first = int(out.size());
    int i = 0, start = 0, w = 0, lastBreak = -1;
    qint64 lineWidth = rowOrigin(0), lastBreakWidth = 0;
    QtMultiLineEditRow row = whole;
    for (RowPlace *p : {&cursor, &anchor})
        if (p->on)
            p->line = first;

    auto follow = [&](RowPlace &p, int end) {
        if (p.on && start <= p.col && p.col <= end) {
            p.line = int(out.size());
            p.col -= start;
            p.on = p.line == first;
        }
    };

    while (i < len) {
        bool doBreak = false;
        const QChar c = s[i];
        if (c != QLatin1Char('\n')) {
            /* the measured characters 1 to 127 straight from the cache: the loop's hot path */
            const ushort code = c.unicode();
            const int cached = code < 128 && !(left && code == '\t') ? d->charWidthCache[code] : 0;
            lineWidth = cached ? lineWidth + cached
                               : advancePast(s, i, lineWidth, left, tabUnits, fmf);
        }
        if (d->wordWrap != NoWrap && lastBreak >= start && c != QLatin1Char('\n')) {
            bool limit = false;
            switch (d->wordWrap) {
            case WidgetWidth:       // in whole pixels, as the row's width will be stored
                limit = mleUnitsToPixels(lineWidth) >= limitWidth;
                break;
            case FixedColumnWidth:
                limit = d->wrapColumnOrWidth >= 0 && i - start >= d->wrapColumnOrWidth;
                break;
            case FixedPixelWidth:
                limit = d->wrapColumnOrWidth >= 0
                        && mleUnitsToPixels(lineWidth) > d->wrapColumnOrWidth - d->extraMargin;
                break;
            default:
                break;
            }
            if (limit) {
                if (lastBreak > start) {
                    i = lastBreak;
                    lineWidth = lastBreakWidth;
                } else if (i > start) {
                    i--;
                    lineWidth = lastBreakWidth;     // the width up to the new row end
                }
                doBreak = true;
            }
        }
        if (doBreak || s[i] == QLatin1Char('\n')) {
            row.text = s.mid(start, i - start + (doBreak ? 1 : 0));
            row.width = closeRowWidth(lineWidth);
            w = std::max(w, row.width);
            const int end = doBreak ? i + 1 : i;
            follow(cursor, end);
            follow(anchor, end);
            start = i + 1;
            lastBreak = start;
            lineWidth = rowOrigin(start);
            const bool formerEnd = row.endsParagraph;
            row.endsParagraph = !doBreak;
            out.push_back(std::move(row));
            row = QtMultiLineEditRow();     // a null text and width 0 until closed
            row.endsParagraph = formerEnd;
        }
        if (s[i].isSpace() || d->wrapPolicy == Anywhere) {
            lastBreak = i;
            lastBreakWidth = lineWidth;
        }
        if (lastBreak <= start)
            lastBreakWidth = lineWidth;
        i++;
    }

    if (start < len) {
        row.text = s.mid(start);
        row.width = closeRowWidth(lineWidth);
    }
    for (RowPlace *p : {&cursor, &anchor}) {
        if (p->on && p->col >= start) {
            p->line = int(out.size());
            p->col -= start;
        }
    }
    w = std::max(w, row.width);
    out.push_back(std::move(row));
    d->rowsLaidOut += int(out.size()) - first;
    return w;
}

/* Where a cursor or anchor at (posLine, posCol) goes when the row line became count + 1 rows,
 * place telling where it went when it lay in that row. */
static void moveAfterBreak(int &posLine, int &posCol, bool wasOn, int placeLine, int placeCol,
                           int line, int count)
{
    if (wasOn) {
        posLine = line + placeLine;
        posCol = placeCol;
    } else if (posLine > line) {
        posLine += count;
    }
}

/*
 * Cuts one row, which holds the whole text of a paragraph (it may still contain newlines),
 * into display rows.  removed is the number of rows merged into it before, used only to move
 * the rows below on the screen.  The cursor and the anchor follow their characters.  The rows
 * made go in with one insertion, which moves the rows below once.
 */
void QtMultiLineEdit::breakLine(int line, int removed)
{
    int topY = 0;
    const bool hadTop = rowYPos(line, &topY);
    std::vector<QtMultiLineEditRow> made;
    RowPlace cursor, anchor;
    cursor.on = cursorLine == line;
    cursor.col = cursorCol;
    anchor.on = anchorLine == line;
    anchor.col = anchorCol;
    const bool cursorOnLine = cursor.on, anchorOnLine = anchor.on;
    const int w = breakParagraph(rows[line], made, cursor, anchor, wrapLimitWidth());
    const int count = int(made.size()) - 1;
    moveAfterBreak(cursorLine, cursorCol, cursorOnLine, cursor.line, cursor.col, line, count);
    moveAfterBreak(anchorLine, anchorCol, anchorOnLine, anchor.line, anchor.col, line, count);
    if (count > 0)
        d->rowsLaidOut += numLines() - line - 1;
    rows[line] = std::move(made[0]);
    rows.insert(rows.begin() + line + 1, std::make_move_iterator(made.begin() + 1),
                std::make_move_iterator(made.end()));

    setContentWidth(std::max(d->maxLineWidth, w));
    const bool wasOn = autoUpdate();
    setAutoUpdate(false);
    truncateToMaxLines();
    setAutoUpdate(wasOn);

    if (wasOn && hadTop)
        scrollRowsBelow(topY, count, removed);
    for (int r = line; r <= line + count && r < numLines(); r++)
        repaintRow(r);
}

/*
 * After a paragraph that started at topY grew from removed + 1 to count + 1 rows, the rows
 * below it move on the screen with one scroll instead of being repainted.
 */
void QtMultiLineEdit::scrollRowsBelow(int topY, int count, int removed)
{
    const int ch = cellHeight();
    const int y = topY + (count + 1) * ch;
    const int shift = (count - removed) * ch;
    const QRect cr = contentsRect();
    if (shift == 0 || y < cr.top() || y > cr.bottom())
        return;
    int bottom = cr.bottom() + 1;
    int maxY = 0;
    if (d->maxLines >= 0 && rowYPos(d->maxLines - 1, &maxY)) {
        maxY += ch;
        if (maxY > y && maxY < bottom)
            bottom = maxY;
    }
    // The rows below start at y - shift before the move and at y after it.
    const int from = std::min(y, y - shift);
    if (from < bottom)
        scroll(0, shift, QRect(cr.left(), from, cr.width(), bottom - from));
}

/* The rows that follow line in its paragraph are joined to it with one erasure, which moves
 * the rows below once, and the paragraph is broken again. */
void QtMultiLineEdit::reflowParagraph(int line, int removed)
{
    int last = line;
    if (d->wordWrap != NoWrap)
        while (last < numLines() - 1 && !rows[last].endsParagraph)
            last++;
    if (last > line) {
        QtMultiLineEditRow &row = rows[line];
        auto join = [&](int &posLine, int &posCol) {
            if (posLine > last) {
                posLine -= last - line;
            } else if (posLine > line) {
                for (int r = line; r < posLine; r++)
                    posCol += rows[r].text.length();
                posLine = line;
            }
        };
        join(cursorLine, cursorCol);
        join(anchorLine, anchorCol);
        for (int r = line + 1; r <= last; r++)
            row.text += rows[r].text;
        row.endsParagraph = rows[last].endsParagraph;
        d->rowsLaidOut += numLines() - last - 1;
        rows.erase(rows.begin() + line + 1, rows.begin() + last + 1);
        removed += last - line;
    }
    breakLine(line, removed);
}

/*
 * Breaks every paragraph again in one pass into a new row list: a row that ends its paragraph
 * and fits the widget's width is kept as it is, every other paragraph is joined and broken
 * anew.  (The test uses the widget's width in every wrap mode.)  The cursor and the anchor
 * follow their characters.
 */
void QtMultiLineEdit::reflowAll()
{
    if (d->wordWrap == NoWrap)
        return;
    const int limit = wrapLimitWidth();
    const int n = numLines();
    std::vector<QtMultiLineEditRow> laidOut;
    laidOut.reserve(rows.size());
    int newCursorLine = cursorLine, newCursorCol = cursorCol;
    int newAnchorLine = anchorLine, newAnchorCol = anchorCol;
    int widest = 0;
    for (int line = 0; line < n;) {
        QtMultiLineEditRow &r = rows[line];
        if (r.endsParagraph && r.width < limit) {
            if (cursorLine == line)
                newCursorLine = int(laidOut.size());
            if (anchorLine == line)
                newAnchorLine = int(laidOut.size());
            widest = std::max(widest, r.width);
            laidOut.push_back(std::move(r));
            d->rowsLaidOut++;
            line++;
            continue;
        }
        RowPlace cursor, anchor;
        auto enter = [](RowPlace &place, int posCol, int before) {
            place.on = true;
            place.col = before + posCol;
        };
        if (cursorLine == line)
            enter(cursor, cursorCol, 0);
        if (anchorLine == line)
            enter(anchor, anchorCol, 0);
        int last = line;
        while (last < n - 1 && !rows[last].endsParagraph)
            last++;
        const bool ends = rows[last].endsParagraph;
        QtMultiLineEditRow whole = std::move(r);    // the old rows are dropped after the pass
        for (int next = line + 1; next <= last; next++) {
            if (cursorLine == next)
                enter(cursor, cursorCol, int(whole.text.length()));
            if (anchorLine == next)
                enter(anchor, anchorCol, int(whole.text.length()));
            whole.text += rows[next].text;
            rows[next].text = QString();    // freed now, for the rows made next to reuse
        }
        whole.endsParagraph = ends;
        const bool cursorHere = cursor.on, anchorHere = anchor.on;
        widest = std::max(widest, breakParagraph(whole, laidOut, cursor, anchor, limit));
        if (cursorHere) {
            newCursorLine = cursor.line;
            newCursorCol = cursor.col;
        }
        if (anchorHere) {
            newAnchorLine = anchor.line;
            newAnchorCol = anchor.col;
        }
        line = last + 1;
    }
    rows.swap(laidOut);
    cursorLine = newCursorLine;
    cursorCol = newCursorCol;
    anchorLine = newAnchorLine;
    anchorCol = newAnchorCol;

    d->maxLineWidth = 0;
    setContentWidth(widest);
    const bool wasOn = autoUpdate();
    setAutoUpdate(false);
    truncateToMaxLines();
    setAutoUpdate(wasOn);
    if (autoUpdate())
        update();
}

/* Returns the number of rows removed. */
int QtMultiLineEdit::truncateToMaxLines()
{
    int removed = 0;
    while (d->maxLines >= 0 && numLines() > std::max(1, d->maxLines)) {
        const int gone = numLines() - 1;
        rows[gone - 1].endsParagraph = true;
        rows.pop_back();
        removed++;
        const int lastLength = rows[gone - 1].text.length();
        if (anchorLine >= gone) {
            anchorLine = gone - 1;
            anchorCol = std::min(anchorCol, lastLength);
        }
        if (dragLine >= gone) {
            dragLine = gone - 1;
            dragCol = std::min(dragCol, lastLength);
        }
        if (cursorLine >= gone) {
            cursorLine = gone - 1;
            cursorCol = lastLength;
        }
    }
    setNumRows(numLines());
    return removed;
}

/* ---- layout settings -------------------------------------------------------------- */

QtMultiLineEdit::WordWrap QtMultiLineEdit::wordWrap() const { return d->wordWrap; }
int QtMultiLineEdit::wrapColumnOrWidth() const { return d->wrapColumnOrWidth; }
QtMultiLineEdit::WrapPolicy QtMultiLineEdit::wrapPolicy() const { return d->wrapPolicy; }
int QtMultiLineEdit::maxLines() const { return d->maxLines; }
int QtMultiLineEdit::maxLength() const { return d->maxLength; }
int QtMultiLineEdit::maxLineLength() const { return d->maxLineLength; }
QtMultiLineEdit::EchoMode QtMultiLineEdit::echoMode() const { return d->echoMode; }
int QtMultiLineEdit::hMargin() const { return d->hMargin; }
int QtMultiLineEdit::alignment() const { return d->alignment; }
void *QtMultiLineEdit::userPointer() const { return d->userPointer; }

void QtMultiLineEdit::setWordWrap(WordWrap mode)
{
    if (mode == d->wordWrap)
        return;
    d->wordWrap = mode;
    d->heldViewWidth = viewWidth();     // while updates are off, rows are broken for it
    if (d->wrapPolicy == Anywhere) {
        d->wrapArrow = QPixmap(wrapArrowXpm);
        d->extraMargin = 8;
        if (mode == WidgetWidth) {
            /* The rows fit the view: a bar or an offset that another mode left would only
               hide the start of every row. */
            clearTableFlags(TfAutoHorScrollBar | TfHorScrollBar);
            setXOffset(0);
        } else {
            setTableFlags(TfAutoHorScrollBar);
        }
    } else {
        d->extraMargin = 0;
        setTableFlags(TfAutoHorScrollBar);
    }
    const QString all = text();
    if (!all.isEmpty())
        setText(all);
}

/* Only the two fixed modes break at the value: in the others the rows stay as they are, and
 * a long text is not laid out for nothing on its way to a fixed mode. */
void QtMultiLineEdit::setWrapColumnOrWidth(int value)
{
    if (value == d->wrapColumnOrWidth)
        return;
    d->wrapColumnOrWidth = value;
    if (d->wordWrap == FixedPixelWidth || d->wordWrap == FixedColumnWidth)
        setText(text());
}

void QtMultiLineEdit::setWrapPolicy(WrapPolicy policy)
{
    if (policy == d->wrapPolicy)
        return;
    d->wrapPolicy = policy;
    if (d->wordWrap != NoWrap) {
        const WordWrap mode = d->wordWrap;
        d->wordWrap = NoWrap;
        setWordWrap(mode);
    }
}

void QtMultiLineEdit::setSizePolicyForMaxLines()
{
    if (d->maxLines >= 1 && d->maxLines <= 6)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QtMultiLineEdit::setMaxLines(int n)
{
    d->maxLines = n == 0 ? -1 : n;
    setSizePolicyForMaxLines();
    if (truncateToMaxLines() > 0) {
        updateContentWidth();
        update();
    }
}

void QtMultiLineEdit::setMaxLength(int n)
{
    d->maxLength = n;
}

/* Cuts the rows to n characters when the limit tightens; rows are not re-broken and later
 * insertions are not limited. */
void QtMultiLineEdit::setMaxLineLength(int n)
{
    const int former = d->maxLineLength;
    d->maxLineLength = n;
    if (n < 0 || (former >= 0 && former <= n))
        return;
    for (QtMultiLineEditRow &r : rows) {
        if (r.text.length() > n) {
            r.text.truncate(n);
            r.width = textWidth(r.text);
        }
    }
    cursorCol = std::min(cursorCol, n);
    anchorCol = std::min(anchorCol, n);
    dragCol = std::min(dragCol, n);
    update();
    updateContentWidth();
}

void QtMultiLineEdit::setEchoMode(EchoMode mode)
{
    if (mode == d->echoMode)
        return;
    d->echoMode = mode;
    updateContentWidth();
    update();
}

void QtMultiLineEdit::setHMargin(int margin)
{
    if (margin == d->hMargin)
        return;
    d->hMargin = margin;
    updateContentWidth();
    update();
}

void QtMultiLineEdit::setAlignment(int flags)
{
    if (flags == d->alignment)
        return;
    d->alignment = flags;
    update();
}

void QtMultiLineEdit::setUserPointer(void *pointer)
{
    d->userPointer = pointer;
}
