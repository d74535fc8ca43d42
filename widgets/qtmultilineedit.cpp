// Multi-line editor: construction, painting of one row, geometry and size hints.
#include "widgets/qtmultilineedit.h"
#include "widgets/qtmultilineedit_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>
#include <algorithm>

/* ---- construction ----------------------------------------------------------------------- */

QtMultiLineEdit::QtMultiLineEdit(QWidget *parent, const char *name)
    : QtTableView(parent, name), d(new QtMultiLineEditData)
{
    setCellHeight(fontMetrics().lineSpacing());
    setNumCols(1);
    desiredX = 0;
    setTableFlags(TfAutoVerScrollBar | TfAutoHorScrollBar | TfClipCellPainting
                  | TfSmoothVerScrolling);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    // Every row paints all of its cell through the paint buffer: no erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_KeyCompression);
    setFocusPolicy(Qt::WheelFocus);
    setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setCursor(Qt::ArrowCursor);
    horizontalScrollBar()->setCursor(Qt::ArrowCursor);

    d->blinkTimer = new QTimer(this);
    d->scrollTimer = new QTimer(this);
    d->dragTimer = new QTimer(this);
    connect(d->blinkTimer, &QTimer::timeout, this, &QtMultiLineEdit::blinkTimerTimeout);
    connect(d->scrollTimer, &QTimer::timeout, this, &QtMultiLineEdit::scrollTimerTimeout);
    connect(d->dragTimer, &QTimer::timeout, this, &QtMultiLineEdit::dndTimeout);

    d->scrollInterval = 0;
    pristine = true;
    appendEmptyRow();
    truncateToMaxLines();
    setContentWidth(rows[0].width);
    setAcceptDrops(true);
    setSizePolicyForMaxLines();
}

QtMultiLineEdit::~QtMultiLineEdit()
{
    delete d;
    d = nullptr;
}

/*
 * Rows broken while auto update is off are broken for the view's width held when it went off
 * (wrapLimitWidth).  A scroll bar may come or go before it is back on (the output window
 * inserts its text so): then every row is broken again, so that none ends under the bar.
 */
void QtMultiLineEdit::setAutoUpdate(bool on)
{
    if (on == autoUpdate())
        return;
    if (!on) {
        if (d && d->wordWrap == WidgetWidth)
            d->heldViewWidth = viewWidth();
        QtTableView::setAutoUpdate(false);
        return;
    }
    QtTableView::setAutoUpdate(true);
    if (d && d->wordWrap == WidgetWidth && viewWidth() != d->heldViewWidth) {
        reflowToView();
        update();
    }
}

/* Breaks every row again for the view's width, and once more when that made the vertical
 * scroll bar come or go; auto update is off meanwhile and comes back as it was. */
void QtMultiLineEdit::reflowToView()
{
    const bool wasOn = autoUpdate();
    setAutoUpdate(false);
    d->heldViewWidth = viewWidth();     // the width the pass breaks for
    reflowAll();
    if (viewWidth() != d->heldViewWidth) {
        d->heldViewWidth = viewWidth();
        reflowAll();
    }
    d->heldViewWidth = viewWidth();     // the rows fit it: nothing left for setAutoUpdate
    setAutoUpdate(wasOn);
}

/* ---- painting ------------------------------------------------------------------------------- */

static QPixmap *sharedPaintBuffer = nullptr;

static void cleanupPaintBuffer()
{
    delete sharedPaintBuffer;
    sharedPaintBuffer = nullptr;
}

/* One pixmap for all editors, grown on demand, freed when the application ends. */
QPixmap *QtMultiLineEdit::paintBuffer(int w, int h)
{
    w = std::max(1, w);
    h = std::max(1, h);
    if (!sharedPaintBuffer) {
        sharedPaintBuffer = new QPixmap(w, h);
        qAddPostRoutine(cleanupPaintBuffer);
    }
    if (sharedPaintBuffer->width() < w || sharedPaintBuffer->height() < h)
        *sharedPaintBuffer = QPixmap(w, h);
    return sharedPaintBuffer;
}

/*
 * Draws a row's text with its glyph origin at x, clipped at right.  Each character is drawn
 * at the place the editor's own measure gives it (tabbedWidth), not where a shaped run would
 * put it: rows are broken, the wrap arrow placed and mouse positions turned into columns
 * with that measure, and a run's own widths drift from it by a pixel every few characters.
 * The characters of the font itself go out as one glyph run; any other character (drawn
 * in a fallback font) goes alone.
 */
void QtMultiLineEdit::drawRowText(QPainter &p, const QString &s, int x, int right,
                                  const QFontMetrics &fm) const
{
    if (s.isEmpty())
        return;
    p.save();
    p.setClipRect(QRect(x, 0, right - x + 1, cellHeight()), Qt::IntersectClip);
    const QRectF shown = p.clipBoundingRect();
    const int baseline = fm.ascent();
    const bool left = mleLeftAligned(d->alignment);
    const QFontMetricsF fmf(font());
    if (!d->rawFont.isValid())
        d->rawFont = QRawFont::fromFont(font());
    const QRawFont &raw = d->rawFont;
    QList<quint32> glyphs;
    QList<QPointF> places;
    const qint64 tabUnits = qint64(tabStopPixels(fm)) * mleUnit;
    const qreal origin = x + fm.leftBearing(s[0]);   // where tabbedWidth counts from 0
    qint64 pos = -fm.leftBearing(s[0]) * mleUnit;
    for (int i = 0; i < s.length(); i++) {
        /* a glyph may reach beyond its advance: a margin of a line's height either side */
        const qreal at = origin + qreal(pos) / mleUnit;
        if (at - fm.height() > shown.right())
            break;
        const qint64 next = advancePast(s, i, pos, left, tabUnits, fmf);
        const int n = mleCharLength(s, i);
        const bool reaches = origin + qreal(next) / mleUnit + fm.height() >= shown.left();
        if (reaches && s[i] != QLatin1Char('\t')) {
            const QString c = s.mid(i, n);
            const QList<quint32> index = raw.isValid() ? raw.glyphIndexesForString(c)
                                                       : QList<quint32>();
            if (index.size() == 1 && index[0] != 0) {
                glyphs << index[0];
                places << QPointF(at, baseline);
            } else {
                p.drawText(QPointF(at, baseline), c);
            }
        }
        pos = next;
        i += n - 1;
    }
    if (!glyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(places);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    p.restore();
}

void QtMultiLineEdit::paintCell(QPainter *p, int row, int)
{
    const QPalette &pal = palette();
    const QFontMetrics fm(p->font());
    const QString s = displayedText(row);
    if (s.isNull()) {
        const QByteArray name = objectName().isEmpty() ? QByteArray("unnamed")
                                                       : objectName().toLocal8Bit();
        qWarning("QtMultiLineEdit::paintCell: (%s) no text at line %d", name.constData(), row);
        return;
    }
    const QRect u = cellUpdateRect();
    QPixmap *buffer = paintBuffer(u.width(), u.height());
    if (!mleCheck(buffer != nullptr, "buffer", __LINE__))
        return;
    buffer->fill(pal.color(QPalette::Base));
    QPainter bp(buffer);
    bp.setFont(p->font());
    bp.translate(-u.left(), -u.top());

    int markFrom = 0, markTo = 0;
    int l1, c1, l2, c2;
    if (markedRange(&l1, &c1, &l2, &c2) && row >= l1 && row <= l2) {
        markFrom = row == l1 ? c1 : 0;
        markTo = row == l2 ? c2 : s.length();
    }

    const int w = rows[row].width;
    const int cw = cellWidth();
    const int ch = cellHeight();
    const int avail = cw - 2 * d->hMargin;
    int x = d->hMargin - fm.leftBearing(s.isEmpty() ? QChar() : s[0]);
    if (mleCentred(d->alignment))
        x += (avail - w) / 2;
    else if (mleRightAligned(d->alignment))
        x += avail - w;
    const int right = cw - d->hMargin - 1;
    bp.setPen(pal.color(QPalette::Text));
    drawRowText(bp, s, x, right, fm);

    if (!rows[row].endsParagraph && d->wrapPolicy == Anywhere)
        bp.drawPixmap(x + w - d->hMargin - d->extraMargin, 0, d->wrapArrow);

    if (markFrom != markTo) {
        int x1 = xAtColumn(markFrom, row);
        int x2 = xAtColumn(markTo, row);
        if (markFrom == 0)
            x1 -= 2;
        if (markTo == s.length())
            x2 += 3;
        const QRect band(x1, 0, x2 - x1, ch);
        bp.setClipRect(band);
        bp.fillRect(band, pal.brush(QPalette::Highlight));
        bp.setPen(pal.color(QPalette::HighlightedText));
        drawRowText(bp, s, x, right, fm);
        bp.setClipping(false);
    }

    if (row == cursorLine && cursorOn && !readOnly) {
        const int cx = std::max(0, xAtColumn(std::min(cursorCol, int(s.length())), row));
        if (hasFocus() || d->dragForcesCursor) {
            bp.setPen(pal.color(QPalette::Text));
            bp.drawLine(cx, 0, cx, fm.height() - 2);
            const QTransform &t = p->worldTransform();
            const QRect focus(qRound(cx + t.dx()), qRound(t.dy()), 1, fm.ascent());
            if (focus != d->microFocus) {
                d->microFocus = focus;
                updateMicroFocus(Qt::ImCursorRectangle);
            }
        }
    }
    bp.end();
    p->drawPixmap(u.left(), u.top(), *buffer, 0, 0, u.width(), u.height());
}

QVariant QtMultiLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle)
        return d->microFocus;
    return QtTableView::inputMethodQuery(query);
}

QPoint QtMultiLineEdit::cursorPoint() const
{
    const QString line = textLine(cursorLine);
    mleCheck(!line.isNull(), "line", __LINE__);
    const int x = tabbedWidth(fontMetrics(), line, 0, cursorCol, d->alignment) + d->hMargin - 1;
    return QPoint(x, cursorLine * cellHeight() + viewRect().top());
}

/* ---- fonts and geometry ------------------------------------------------------------------- */

/* A new font re-measures every row. */
void QtMultiLineEdit::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange && d) {
        std::fill(std::begin(d->charWidthCache), std::end(d->charWidthCache), 0);
        d->rawFont = QRawFont();
        setCellHeight(fontMetrics().lineSpacing());
        /* The rows of a paragraph that word wrap broke are joined and measured again by
           reflowAll: only a row that is a paragraph of its own needs measuring first. */
        for (size_t i = 0; i < rows.size(); i++) {
            const bool alone = rows[i].endsParagraph && (i == 0 || rows[i - 1].endsParagraph);
            if (alone || d->wordWrap == NoWrap)
                rows[i].width = textWidth(rows[i].text);
        }
        reflowAll();
        updateContentWidth();
    }
    QtTableView::changeEvent(e);
}

QSize QtMultiLineEdit::sizeHint() const
{
    ensurePolished();
    const int lines = d->maxLines >= 1 && d->maxLines <= 5 ? d->maxLines : 6;
    const QFontMetrics fm = fontMetrics();
    int h = fm.lineSpacing() * (lines - 1) + fm.height() + 2 * frameWidth();
    const int w = 35 * fm.horizontalAdvance(QLatin1Char('x'));
    if (maximumHeight() < 32767)
        h = maximumHeight();
    return QSize(w, h);
}

QSize QtMultiLineEdit::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    int h = fm.lineSpacing() + 3 * frameWidth();
    int w = fm.maxWidth() + frameWidth();
    if (testTableFlags(TfVerScrollBar | TfAutoVerScrollBar))
        w += verticalScrollBar()->sizeHint().width();
    if (testTableFlags(TfHorScrollBar | TfAutoHorScrollBar))
        h += horizontalScrollBar()->sizeHint().height();
    return QSize(w, h);
}

void QtMultiLineEdit::setFixedVisibleLines(int lines)
{
    setFixedHeight(fontMetrics().lineSpacing() * lines + 2 * frameWidth());
}

/* Wrapping at the widget's width re-breaks the text for the new width; in the other modes
 * the cell width follows the view, so that a narrower window scrolls only what its rows
 * need.  Resizing a shown editor removes its mark. */
void QtMultiLineEdit::resizeEvent(QResizeEvent *e)
{
    const int before = viewWidth();
    QtTableView::resizeEvent(e);
    if (d->wordWrap == WidgetWidth) {
        const int now = viewWidth();
        if (e->oldSize().width() != width() || now != before) {
            const bool wasOn = autoUpdate();
            reflowToView();
            if (wasOn)
                repaint(0, 0, width(), height(), false);
        }
    } else {
        d->maxLineWidth = 0;
        updateContentWidth();
    }
    if (isVisible())
        deselect();
}
