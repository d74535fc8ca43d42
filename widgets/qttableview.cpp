// Scrollable grid of cells: rows, columns, offsets, scroll bars and cell painting.
#include "widgets/qttableview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <climits>

// The square where the two scroll bars meet: it only covers the corner and paints nothing.
class QCornerSquare : public QWidget
{
public:
    explicit QCornerSquare(QWidget *parent, const char *name = nullptr) : QWidget(parent)
    {
        if (name)
            setObjectName(QString::fromLatin1(name));
        setAutoFillBackground(true);   // Qt 6 children are transparent unless they fill
    }

protected:
    void paintEvent(QPaintEvent *) override {}
};

// An internal check that failed: reported, never fatal (the widget goes on unchanged).
static void warnAssertion(const char *expression, int line)
{
    qWarning("ASSERT: \"%s\" in %s (%d)", expression, "qttableview", line);
}

// Products and sums of cell sizes can pass INT_MAX on huge tables; offsets saturate instead.
static int clampToInt(qint64 v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

QtTableView::QtTableView(QWidget *parent, const char *name, Qt::WindowFlags f)
    : QFrame(parent, f)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

QtTableView::~QtTableView()
{
    delete verScrollBar;
    delete horScrollBar;
    delete cornerSquare;
}

QByteArray QtTableView::nameForWarning() const
{
    return objectName().isEmpty() ? QByteArray("unnamed") : objectName().toLocal8Bit();
}

/* --- rows, columns and their sizes ------------------------------------------------------- */

void QtTableView::setNumRows(int rows)
{
    if (rows < 0) {
        qWarning("QtTableView::setNumRows: (%s) Negative argument %d.", nameForWarning().constData(), rows);
        return;
    }
    if (rows == nRows)
        return;
    if (autoUpdate() && isVisible()) {
        int oldLastVisible = lastRowVisible();
        nRows = rows;
        if (lastRowVisible() != oldLastVisible)
            repaint(0, 0, width(), height(), false);
    } else {
        nRows = rows;
    }
    updateScrollBars(SbVerRange);
    updateFrameSize();
}

void QtTableView::setNumCols(int cols)
{
    if (cols < 0) {
        qWarning("QtTableView::setNumCols: (%s) Negative argument %d.", nameForWarning().constData(), cols);
        return;
    }
    if (cols == nCols)
        return;
    int oldCols = nCols;
    nCols = cols;
    if (autoUpdate() && isVisible() && lastColVisible() >= oldCols)
        repaint(0, 0, width(), height(), true);
    updateScrollBars(SbHorRange);
    updateFrameSize();
}

int QtTableView::cellWidth(int)
{
    return fixedCellWidth;
}

int QtTableView::cellHeight(int)
{
    return fixedCellHeight;
}

void QtTableView::setCellWidth(int w)
{
    if (w == fixedCellWidth)
        return;
    if (uint(w) > 32767) {
        qWarning("QtTableView::setCellWidth: (%s) Argument out of range (%d)", nameForWarning().constData(), w);
        return;
    }
    fixedCellWidth = w;
    updateScrollBars(SbHorSteps | SbHorRange);
    if (autoUpdate() && isVisible())
        repaint(0, 0, width(), height(), true);
}

void QtTableView::setCellHeight(int h)
{
    if (h == fixedCellHeight)
        return;
    if (uint(h) > 32767) {
        qWarning("QtTableView::setCellHeight: (%s) Argument out of range (%d)", nameForWarning().constData(), h);
        return;
    }
    fixedCellHeight = h;
    if (autoUpdate() && isVisible())
        repaint(0, 0, width(), height(), true);
    updateScrollBars(SbVerSteps | SbVerRange);
}

int QtTableView::totalWidth()
{
    return totalSize(false);
}

int QtTableView::totalHeight()
{
    return totalSize(true);
}

/* The size of one cell on an axis: the fixed size, or the derived class's answer. */
int QtTableView::cellSize(bool vertical, int index)
{
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    if (fixed)
        return fixed;
    return vertical ? cellHeight(index) : cellWidth(index);
}

int QtTableView::totalSize(bool vertical)
{
    int count = vertical ? nRows : nCols;
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    if (fixed)
        return clampToInt(qint64(fixed) * count);
    qint64 sum = 0;
    for (int i = 0; i < count; i++)
        sum += cellSize(vertical, i);
    return clampToInt(sum);
}

/* --- offsets ------------------------------------------------------------------------------ */

void QtTableView::setTopCell(int row)
{
    setTopLeftCell(row, -1);
}

void QtTableView::setLeftCell(int col)
{
    setTopLeftCell(-1, col);
}

/* Pixel start of a cell on an axis: limited to the largest offset with fixed sizes; with
   variable sizes the sum of the cells before it. Only existing cells are asked for their size. */
int QtTableView::cellStart(bool vertical, int index)
{
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    if (fixed) {
        qint64 start = qint64(index) * fixed;
        int limit = maxAxisOffset(vertical);
        return start > limit ? limit : int(start);
    }
    int count = vertical ? nRows : nCols;
    qint64 start = 0;
    for (int i = 0; i < index && i < count; i++)
        start += cellSize(vertical, i);
    return clampToInt(start);
}

void QtTableView::setTopLeftCell(int row, int col)
{
    int x = col >= 0 ? cellStart(false, col) : m_xOffset;
    int y = row >= 0 ? cellStart(true, row) : m_yOffset;
    setOffset(x, y, true);
}

void QtTableView::setXOffset(int x)
{
    setOffset(x, m_yOffset, true);
}

void QtTableView::setYOffset(int y)
{
    setOffset(m_xOffset, y, true);
}

/* Finds the first (partly) visible cell of an axis for a new offset, sets that cell and its
   delta, and returns the offset as limited (fixed sizes) and snapped (snap flag). */
int QtTableView::placeAxis(bool vertical, int pos)
{
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    bool snap = testTableFlags(vertical ? TfSnapToVerGrid : TfSnapToHorGrid);
    int &first = vertical ? m_topCell : m_leftCell;
    int &delta = vertical ? topCellDelta : leftCellDelta;
    if (fixed) {
        pos = qMin(pos, maxAxisOffset(vertical));
        first = pos / fixed;
        if (snap) {
            pos = first * fixed;
            delta = 0;
        } else {
            delta = pos % fixed;
        }
        return pos;
    }
    int count = vertical ? nRows : nCols;
    int cell = 0;
    qint64 start = 0;
    while (cell < count - 1 && pos >= start + cellSize(vertical, cell)) {
        start += cellSize(vertical, cell);
        cell++;
    }
    first = cell;
    if (snap) {
        pos = int(start);
        delta = 0;
    } else {
        delta = int(pos - start);
    }
    return pos;
}

void QtTableView::setOffset(int x, int y, bool updateScrBars)
{
    bool snapPending = (testTableFlags(TfSnapToHorGrid) && leftCellDelta != 0)
                       || (testTableFlags(TfSnapToVerGrid) && topCellDelta != 0);
    if (!snapPending && x == m_xOffset && y == m_yOffset)
        return;
    x = placeAxis(false, qMax(x, 0));
    y = placeAxis(true, qMax(y, 0));
    int dx = x - m_xOffset;
    int dy = y - m_yOffset;
    m_xOffset = x;
    m_yOffset = y;
    if (autoUpdate() && isVisible())
        scrollView(dx, dy);
    if (updateScrBars)
        updateScrollBars(SbVerValue | SbHorValue);
}

/* Moves what the view shows; Qt repaints what the move uncovers. */
void QtTableView::scrollView(int dx, int dy)
{
    if (dx != 0 || dy != 0)
        QWidget::scroll(-dx, -dy, contentsRect());
}

void QtTableView::snapToGrid(bool horizontal, bool vertical)
{
    int newCol = -1;
    int newRow = -1;
    if (horizontal && leftCellDelta != 0) {
        int w = cellSize(false, m_leftCell);
        newCol = leftCellDelta >= w / 2 ? m_leftCell + 1 : m_leftCell;
    }
    if (vertical && topCellDelta != 0) {
        int h = cellSize(true, m_topCell);
        newRow = topCellDelta >= h / 2 ? m_topCell + 1 : m_topCell;
    }
    setTopLeftCell(newRow, newCol);
}

/* --- flags and auto update ------------------------------------------------------------------ */

// New or cleared flags that change the range of a scroll bar, in the order of the flag table.
static const struct { uint flag; uint scrollBarBit; } rangeFlags[] = {
    {QtTableView::TfAutoVerScrollBar,  QtTableView::SbVerRange},
    {QtTableView::TfAutoHorScrollBar,  QtTableView::SbHorRange},
    {QtTableView::TfScrollLastHorCell, QtTableView::SbHorRange},
    {QtTableView::TfScrollLastVerCell, QtTableView::SbVerRange},
    {QtTableView::TfSnapToHorGrid,     QtTableView::SbHorRange},
    {QtTableView::TfSnapToVerGrid,     QtTableView::SbVerRange},
};

void QtTableView::setTableFlags(uint f)
{
    uint newBits = f & ~m_tableFlags;
    m_tableFlags |= f;
    uint repaintMask = TfCutCellsVer | TfCutCellsHor;
    bool wasAutoUpdate = autoUpdate();
    setAutoUpdate(false);

    if (newBits & TfVerScrollBar)
        setVerScrollBar(true, true);
    if (newBits & TfHorScrollBar)
        setHorScrollBar(true, true);
    for (const auto &entry : rangeFlags)
        if (newBits & entry.flag)
            updateScrollBars(entry.scrollBarBit);
    if (((newBits & TfSnapToHorGrid) && leftCellDelta != 0)
        || ((newBits & TfSnapToVerGrid) && topCellDelta != 0)) {
        snapToGrid(newBits & TfSnapToHorGrid, newBits & TfSnapToVerGrid);
        repaintMask |= TfSnapToHorGrid | TfSnapToVerGrid;
    }

    if (wasAutoUpdate) {
        setAutoUpdate(true);
        updateScrollBars(0);
        updateFrameSize();   // the frame missed any scroll bar switched while updates were off
        if (isVisible() && (newBits & repaintMask))
            repaint(0, 0, width(), height(), true);
    }
}

void QtTableView::clearTableFlags(uint f)
{
    uint cleared = f & m_tableFlags;
    m_tableFlags &= ~f;
    uint repaintMask = TfCutCellsVer | TfCutCellsHor;
    bool wasAutoUpdate = autoUpdate();
    setAutoUpdate(false);

    if (cleared & TfVerScrollBar)
        setVerScrollBar(false, true);
    if (cleared & TfHorScrollBar)
        setHorScrollBar(false, true);
    if (cleared & TfScrollLastHorCell) {
        int limit = maxXOffset();
        if (m_xOffset > limit) {
            setOffset(limit, m_yOffset, true);
            repaintMask |= TfScrollLastHorCell;
        }
        updateScrollBars(SbHorRange);
    }
    if (cleared & TfScrollLastVerCell) {
        int limit = maxYOffset();
        if (m_yOffset > limit) {
            setOffset(m_xOffset, limit, true);
            repaintMask |= TfScrollLastVerCell;
        }
        updateScrollBars(SbVerRange);
    }
    if (((cleared & TfSmoothHorScrolling) && leftCellDelta != 0)
        || ((cleared & TfSmoothVerScrolling) && topCellDelta != 0)) {
        snapToGrid(cleared & TfSmoothHorScrolling, cleared & TfSmoothVerScrolling);
        repaintMask |= TfSmoothHorScrolling | TfSmoothVerScrolling;
    }
    if (cleared & TfSnapToHorGrid)
        updateScrollBars(SbHorRange);
    if (cleared & TfSnapToVerGrid)
        updateScrollBars(SbVerRange);

    if (wasAutoUpdate) {
        setAutoUpdate(true);
        updateScrollBars(0);
        updateFrameSize();   // the frame missed any scroll bar switched while updates were off
        if (isVisible() && (cleared & repaintMask))
            repaint(0, 0, width(), height(), true);
    }
}

void QtTableView::setAutoUpdate(bool on)
{
    if (autoUpdateOn == on)
        return;
    autoUpdateOn = on;
    if (on) {
        showOrHideScrollBars();
        updateScrollBars(0);
    }
}

/* --- view geometry and lookups --------------------------------------------------------------- */

int QtTableView::minViewX() const
{
    return frameWidth();
}

int QtTableView::minViewY() const
{
    return frameWidth();
}

int QtTableView::maxViewX() const
{
    int bar = testTableFlags(TfVerScrollBar) ? verticalScrollBar()->sizeHint().width() : 0;
    return width() - 1 - frameWidth() - bar;
}

int QtTableView::maxViewY() const
{
    int bar = testTableFlags(TfHorScrollBar) ? horizontalScrollBar()->sizeHint().height() : 0;
    return height() - 1 - frameWidth() - bar;
}

int QtTableView::viewWidth() const
{
    return maxViewX() - minViewX() + 1;
}

int QtTableView::viewHeight() const
{
    return maxViewY() - minViewY() + 1;
}

QRect QtTableView::viewRect() const
{
    return QRect(frameWidth(), frameWidth(), viewWidth(), viewHeight());
}

/*
 * The cell under a position on an axis, measured from the first cell in the view. With fixed
 * sizes the result is not limited to the cell count; with variable sizes it is the count when the
 * position lies beyond the last cell. -1 when there are no cells or the position is outside the
 * view (unless goOutsideView, which still refuses positions before the view).
 */
int QtTableView::findRawCell(bool vertical, int pos, int *cellMax, int *cellMin, bool goOutsideView) const
{
    int count = vertical ? nRows : nCols;
    int minView = vertical ? minViewY() : minViewX();
    int maxView = vertical ? maxViewY() : maxViewX();
    int delta = vertical ? topCellDelta : leftCellDelta;
    int first = vertical ? m_topCell : m_leftCell;
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    if (count == 0)
        return -1;
    if (!goOutsideView && (pos < minView || pos > maxView))
        return -1;
    if (pos < minView) {
        if (vertical)
            qWarning("QtTableView::findRawRow: (%s) internal error: yPos < minViewY() && goOutsideView not supported. (%d,%d)",
                     nameForWarning().constData(), pos, m_yOffset);
        else
            qWarning("QtTableView::findRawCol: (%s) internal error: xPos < minViewX() && goOutsideView not supported. (%d,%d)",
                     nameForWarning().constData(), pos, m_xOffset);
        return -1;
    }
    if (fixed) {
        int cell = (pos - minView + delta) / fixed;
        if (cellMax)
            *cellMax = (cell + 1) * fixed + minView - delta - 1;
        if (cellMin)
            *cellMin = cell * fixed + minView - delta;
        return cell + first;
    }
    QtTableView *self = const_cast<QtTableView *>(this);   // cellWidth/cellHeight are not const
    int cell = first;
    int top = minView - delta;
    int lastTop = top;
    int bottom = top;
    if (cell >= count)
        warnAssertion(vertical ? "r < nRows" : "c < nCols", __LINE__);
    while (cell < count) {
        lastTop = top;
        bottom = top + self->cellSize(vertical, cell);
        if (bottom > pos)
            break;
        top = bottom;
        cell++;
    }
    if (cellMax)
        *cellMax = bottom - 1;
    if (cellMin)
        *cellMin = lastTop;
    return cell;
}

int QtTableView::findRawRow(int yPos, int *cellMaxY, int *cellMinY, bool goOutsideView) const
{
    return findRawCell(true, yPos, cellMaxY, cellMinY, goOutsideView);
}

int QtTableView::findRawCol(int xPos, int *cellMaxX, int *cellMinX, bool goOutsideView) const
{
    return findRawCell(false, xPos, cellMaxX, cellMinX, goOutsideView);
}

int QtTableView::findCell(bool vertical, int pos) const
{
    int cellMax = 0;
    int cell = findRawCell(vertical, pos, &cellMax, nullptr, false);
    if (cell < 0)
        return -1;
    int maxView = vertical ? maxViewY() : maxViewX();
    if (testTableFlags(vertical ? TfCutCellsVer : TfCutCellsHor) && cellMax > maxView)
        return -1;
    return cell < (vertical ? nRows : nCols) ? cell : -1;
}

int QtTableView::findRow(int yPos) const
{
    return findCell(true, yPos);
}

int QtTableView::findCol(int xPos) const
{
    return findCell(false, xPos);
}

int QtTableView::lastCellVisible(bool vertical) const
{
    int count = vertical ? nRows : nCols;
    int maxView = vertical ? maxViewY() : maxViewX();
    int cellMax = 0;
    int cell = findRawCell(vertical, maxView, &cellMax, nullptr, false);
    if (cell == -1 || cell >= count)
        return count - 1;
    if (testTableFlags(vertical ? TfCutCellsVer : TfCutCellsHor) && cellMax > maxView)
        return cell == (vertical ? m_topCell : m_leftCell) ? -1 : cell - 1;
    return cell;
}

int QtTableView::lastRowVisible() const
{
    return lastCellVisible(true);
}

int QtTableView::lastColVisible() const
{
    return lastCellVisible(false);
}

/* Whether a cell's leading edge lies in the view; the edge goes to *pos when pos is not null. */
bool QtTableView::cellPos(bool vertical, int index, int *pos) const
{
    int first = vertical ? m_topCell : m_leftCell;
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    int minView = vertical ? minViewY() : minViewX();
    int maxView = vertical ? maxViewY() : maxViewX();
    int delta = vertical ? topCellDelta : leftCellDelta;
    if (index < first)
        return false;
    int edge;
    if (fixed) {
        int last = lastCellVisible(vertical);
        if (last == -1 || index > last)
            return false;
        edge = (index - first) * fixed + minView - delta;
    } else {
        // A cell that does not exist has no size to ask for.
        if (index >= (vertical ? nRows : nCols))
            return false;
        QtTableView *self = const_cast<QtTableView *>(this);
        edge = minView - delta;
        for (int cell = first; cell < index; cell++) {
            edge += self->cellSize(vertical, cell);
            if (edge > maxView)
                return false;
        }
        if (edge > maxView)
            return false;
    }
    if (pos)
        *pos = edge;
    return true;
}

bool QtTableView::rowYPos(int row, int *yPos) const
{
    return cellPos(true, row, yPos);
}

bool QtTableView::colXPos(int col, int *xPos) const
{
    return cellPos(false, col, xPos);
}

/* The largest offset on an axis (see the TfScrollLast... and TfSnapTo... flags); never negative. */
int QtTableView::maxAxisOffset(bool vertical)
{
    int count = vertical ? nRows : nCols;
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    int view = vertical ? viewHeight() : viewWidth();
    int total = totalSize(vertical);
    int result;
    if (count == 0) {
        result = 0;
    } else if (testTableFlags(vertical ? TfScrollLastVerCell : TfScrollLastHorCell)) {
        result = count == 1 ? total - view : total - cellSize(vertical, count - 1);
    } else if (testTableFlags(vertical ? TfSnapToVerGrid : TfSnapToHorGrid)) {
        if (fixed) {
            result = total - (view / fixed) * fixed;
        } else {
            // Walk left from the end to the first cell edge at or after the unsnapped limit.
            int goal = total - view;
            int pos = total;
            int cell = count - 1;
            while (cell > 0 && pos > goal + cellSize(vertical, cell)) {
                pos -= cellSize(vertical, cell);
                cell--;
            }
            if (goal + cellSize(vertical, cell) == pos)
                result = goal;
            else
                result = goal < pos ? pos : 0;
        }
    } else {
        result = total - view;
    }
    return qMax(result, 0);
}

int QtTableView::maxXOffset()
{
    return maxAxisOffset(false);
}

int QtTableView::maxYOffset()
{
    return maxAxisOffset(true);
}

int QtTableView::maxCellOffset(bool vertical)
{
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    int offset = maxAxisOffset(vertical);
    if (fixed)
        return offset / fixed;
    int count = vertical ? nRows : nCols;
    int cell = 0;
    while (cell < count && offset > cellSize(vertical, cell)) {
        offset -= cellSize(vertical, cell);
        cell++;
    }
    return cell;
}

int QtTableView::maxColOffset()
{
    return maxCellOffset(false);
}

int QtTableView::maxRowOffset()
{
    return maxCellOffset(true);
}

/* --- scroll bars ------------------------------------------------------------------------------ */

QScrollBar *QtTableView::makeScrollBar(bool vertical) const
{
    QtTableView *self = const_cast<QtTableView *>(this);
    auto *bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, self);
    bar->setCursor(Qt::ArrowCursor);
    bar->resize(bar->sizeHint());
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::NoFocus);
    if (vertical) {
        connect(bar, &QScrollBar::valueChanged, self, &QtTableView::verSbValue);
        connect(bar, &QScrollBar::sliderMoved, self, &QtTableView::verSbSliding);
        connect(bar, &QScrollBar::sliderReleased, self, &QtTableView::verSbSlidingDone);
    } else {
        connect(bar, &QScrollBar::valueChanged, self, &QtTableView::horSbValue);
        connect(bar, &QScrollBar::sliderMoved, self, &QtTableView::horSbSliding);
        connect(bar, &QScrollBar::sliderReleased, self, &QtTableView::horSbSlidingDone);
    }
    bar->hide();
    return bar;
}

QScrollBar *QtTableView::verticalScrollBar() const
{
    if (!verScrollBar)
        verScrollBar = makeScrollBar(true);
    return verScrollBar;
}

QScrollBar *QtTableView::horizontalScrollBar() const
{
    if (!horScrollBar)
        horScrollBar = makeScrollBar(false);
    return horScrollBar;
}

void QtTableView::setHorScrollBar(bool on, bool update)
{
    switchScrollBar(false, on, update);
}

void QtTableView::setVerScrollBar(bool on, bool update)
{
    switchScrollBar(true, on, update);
}

void QtTableView::switchScrollBar(bool vertical, bool on, bool update)
{
    uint flag = vertical ? TfVerScrollBar : TfHorScrollBar;
    uint otherFlag = vertical ? TfHorScrollBar : TfVerScrollBar;
    uint group = vertical ? SbVerGroup : SbHorGroup;
    uint otherGroup = vertical ? SbHorGroup : SbVerGroup;
    if (on) {
        m_tableFlags |= flag;
        vertical ? verticalScrollBar() : horizontalScrollBar();
        if (update)
            updateScrollBars(SbAll);
        else
            pendingScrollBarUpdates |= SbAll;
        if (testTableFlags(otherFlag))
            coverCornerSquare(true);
        if (autoUpdate())
            pendingScrollBarUpdates |= group;
    } else {
        m_tableFlags &= ~flag;
        QScrollBar *bar = vertical ? verScrollBar : horScrollBar;
        if (!bar)
            return;
        coverCornerSquare(false);
        bool hideBar = autoUpdate() && bar->isVisible();
        if (hideBar)
            bar->hide();
        if (update)
            updateScrollBars(otherGroup);
        else
            pendingScrollBarUpdates |= otherGroup;
        if (hideBar && isVisible()) {
            // Paint over the strip the bar leaves behind.
            if (vertical)
                repaint(bar->x(), bar->y(), bar->width(), height() - bar->y(), true);
            else
                repaint(bar->x(), bar->y(), width() - bar->x(), bar->height(), true);
        }
    }
    if (update)
        updateFrameSize();
}

void QtTableView::coverCornerSquare(bool enable)
{
    coveringCornerSquare = enable;
    if (enable && !cornerSquare) {
        cornerSquare = new QCornerSquare(this);
        cornerSquare->setGeometry(maxViewX() + frameWidth() + 1, maxViewY() + frameWidth() + 1,
                                  verticalScrollBar()->sizeHint().width(),
                                  horizontalScrollBar()->sizeHint().height());
    }
    if (autoUpdate() && cornerSquare)
        cornerSquare->setVisible(enable);
}

/* Brings one scroll bar up to date with the pending bits of its group, and shows it. */
void QtTableView::updateOneScrollBar(bool vertical)
{
    QScrollBar *bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    int view = vertical ? viewHeight() : viewWidth();
    uint shift = vertical ? 0 : 4;   // the horizontal bits are the vertical ones shifted
    QSize hint = bar->sizeHint();
    if (pendingScrollBarUpdates & (SbVerGeometry << shift)) {
        if (vertical)
            bar->setGeometry(width() - hint.width(), 0, hint.width(), view + 2 * frameWidth());
        else
            bar->setGeometry(0, height() - hint.height(), view + 2 * frameWidth(), hint.height());
    }
    if (pendingScrollBarUpdates & (SbVerSteps << shift)) {
        bar->setSingleStep(fixed ? qMin(fixed, view / 2) : 16);
        bar->setPageStep(view);
    }
    if (pendingScrollBarUpdates & (SbVerRange << shift))
        bar->setRange(0, maxAxisOffset(vertical));
    if (pendingScrollBarUpdates & (SbVerValue << shift))
        bar->setValue(vertical ? m_yOffset : m_xOffset);
    if (!bar->isVisible())
        bar->show();
}

/*
 * A request made while the update runs is not dropped: Qt sends a resize event when
 * updateFrameSize moves the frame, and a derived class answering it (a new cell width, say)
 * calls back here.  Such requests are carried out by another round before the update returns.
 * The rounds settle at once in practice; the bound only guards against two wishes that undo
 * each other.
 */
void QtTableView::updateScrollBars(uint mask)
{
    pendingScrollBarUpdates |= mask;
    if (inScrollBarUpdate) {
        lateScrollBarUpdates |= mask;
        return;
    }
    inScrollBarUpdate = 1;
    for (int round = 0; round < 4; round++) {
        lateScrollBarUpdates = 0;
        if (!carryOutScrollBarUpdates() || !lateScrollBarUpdates)
            break;
        pendingScrollBarUpdates = lateScrollBarUpdates;
    }
    lateScrollBarUpdates = 0;
    inScrollBarUpdate = 0;
}

/* One round of updateScrollBars; false when auto update is off or the widget hidden, which
   leaves the bits pending. */
bool QtTableView::carryOutScrollBarUpdates()
{
    if ((testTableFlags(TfAutoHorScrollBar) && (pendingScrollBarUpdates & SbHorRange))
        || (testTableFlags(TfAutoVerScrollBar) && (pendingScrollBarUpdates & SbVerRange)))
        doAutoScrollBars();
    if (!autoUpdate())
        return false;
    // An automatic bar that is off scrolls the view back to the start.
    if (m_yOffset > 0 && testTableFlags(TfAutoVerScrollBar) && !testTableFlags(TfVerScrollBar))
        setYOffset(0);
    if (m_xOffset > 0 && testTableFlags(TfAutoHorScrollBar) && !testTableFlags(TfHorScrollBar))
        setXOffset(0);
    if (!isVisible())
        return false;
    if (testTableFlags(TfHorScrollBar) && (pendingScrollBarUpdates & SbHorGroup))
        updateOneScrollBar(false);
    if (testTableFlags(TfVerScrollBar) && (pendingScrollBarUpdates & SbVerGroup))
        updateOneScrollBar(true);
    if (coveringCornerSquare && cornerSquare && (pendingScrollBarUpdates & (SbVerGeometry | SbHorGeometry)))
        cornerSquare->move(maxViewX() + frameWidth() + 1, maxViewY() + frameWidth() + 1);
    pendingScrollBarUpdates = 0;
    return true;
}

/* The size the cells need on an axis; with variable sizes the sum stops once it passes limit. */
int QtTableView::neededSize(bool vertical, int limit)
{
    int count = vertical ? nRows : nCols;
    int fixed = vertical ? fixedCellHeight : fixedCellWidth;
    if (fixed)
        return clampToInt(qint64(fixed) * count);
    qint64 sum = 0;
    for (int i = 0; i < count && sum <= limit; i++)
        sum += cellSize(vertical, i);
    return clampToInt(sum);
}

void QtTableView::doAutoScrollBars()
{
    int availableWidth = width() - frameWidth() - minViewX();
    int availableHeight = height() - frameWidth() - minViewY();
    bool wantVer = testTableFlags(TfVerScrollBar);
    bool wantHor = testTableFlags(TfHorScrollBar);
    bool autoHor = testTableFlags(TfAutoHorScrollBar);
    bool autoVer = testTableFlags(TfAutoVerScrollBar);
    int needWidth = 0;
    int needHeight = 0;
    if (autoHor) {
        needWidth = neededSize(false, availableWidth);
        wantHor = needWidth > availableWidth;
    }
    if (autoVer) {
        needHeight = neededSize(true, availableHeight);
        wantVer = needHeight > availableHeight;
    }
    // A bar takes room from the other axis, which may then need its bar too.
    if (autoHor && wantVer && !wantHor) {
        availableWidth -= verticalScrollBar()->sizeHint().width();
        wantHor = needWidth > availableWidth;
    }
    if (autoVer && wantHor && !wantVer) {
        availableHeight -= horizontalScrollBar()->sizeHint().height();
        wantVer = needHeight > availableHeight;
    }
    setHorScrollBar(wantHor, false);
    setVerScrollBar(wantVer, false);
    updateFrameSize();
}

void QtTableView::showOrHideScrollBars()
{
    if (!autoUpdate())
        return;
    if (verScrollBar) {
        if (testTableFlags(TfVerScrollBar)) {
            if (!verScrollBar->isVisible())
                pendingScrollBarUpdates |= SbVerGroup;
        } else if (verScrollBar->isVisible()) {
            verScrollBar->hide();
        }
    }
    if (horScrollBar) {
        if (testTableFlags(TfHorScrollBar)) {
            if (!horScrollBar->isVisible())
                pendingScrollBarUpdates |= SbHorGroup;
        } else if (horScrollBar->isVisible()) {
            horScrollBar->hide();
        }
    }
    if (cornerSquare) {
        bool both = testTableFlags(TfVerScrollBar) && testTableFlags(TfHorScrollBar);
        if (both != cornerSquare->isVisible())
            cornerSquare->setVisible(both);
    }
}

void QtTableView::updateFrameSize()
{
    int rw = width() - (testTableFlags(TfVerScrollBar) ? verticalScrollBar()->sizeHint().width() : 0);
    int rh = height() - (testTableFlags(TfHorScrollBar) ? horizontalScrollBar()->sizeHint().height() : 0);
    rw = qMax(rw, 0);
    rh = qMax(rh, 0);
    if (!autoUpdate())
        return;
    int oldWidth = frameRect().width();
    int oldHeight = frameRect().height();
    setFrameRect(QRect(0, 0, rw, rh));
    // Only the old and the new frame edge need painting again.
    if (rw != oldWidth)
        update(qMin(oldWidth, rw) - frameWidth() - 2, 0, frameWidth() + 4, rh);
    if (rh != oldHeight)
        update(0, qMin(oldHeight, rh) - frameWidth() - 2, rw, frameWidth() + 4);
}

void QtTableView::horSbValue(int v)
{
    setOffset(v, m_yOffset, false);
}

void QtTableView::horSbSliding(int v)
{
    slideScrollBar(false, v);
}

void QtTableView::horSbSlidingDone()
{
    if (testTableFlags(TfSnapToHorGrid) && testTableFlags(TfSmoothHorScrolling))
        snapToGrid(true, false);
}

void QtTableView::verSbValue(int v)
{
    setOffset(m_xOffset, v, false);
}

void QtTableView::verSbSliding(int v)
{
    slideScrollBar(true, v);
}

void QtTableView::verSbSlidingDone()
{
    if (testTableFlags(TfSnapToVerGrid) && testTableFlags(TfSmoothVerScrolling))
        snapToGrid(false, true);
}

/* While the slider is dragged with smooth scrolling, the view follows to the pixel; snapping
   waits for the release. */
void QtTableView::slideScrollBar(bool vertical, int v)
{
    uint snap = vertical ? TfSnapToVerGrid : TfSnapToHorGrid;
    uint smooth = vertical ? TfSmoothVerScrolling : TfSmoothHorScrolling;
    bool suspend = testTableFlags(snap) && testTableFlags(smooth);
    if (suspend)
        m_tableFlags &= ~snap;
    if (vertical)
        setOffset(m_xOffset, v, false);
    else
        setOffset(v, m_yOffset, false);
    if (suspend)
        m_tableFlags |= snap;
}

/*
 * After the derived class changed cell sizes behind the table's back: the cells and deltas are
 * computed again for the current offset, and the scroll bars' steps and ranges follow.
 */
void QtTableView::updateTableSize()
{
    const bool wasOn = autoUpdate();
    setAutoUpdate(false);
    const int x = m_xOffset++;      // a different offset: setOffset never skips the call
    setOffset(x, m_yOffset, false);
    setAutoUpdate(wasOn);
    updateScrollBars(SbHorSteps | SbHorRange | SbVerSteps | SbVerRange);
    showOrHideScrollBars();
}

/* --- widget events ---------------------------------------------------------------------------- */

void QtTableView::setVisible(bool visible)
{
    if (visible)
        showOrHideScrollBars();
    QFrame::setVisible(visible);
}

void QtTableView::resizeEvent(QResizeEvent *)
{
    updateScrollBars(SbAll);
    showOrHideScrollBars();
    updateFrameSize();
    setOffset(qMin(m_xOffset, maxXOffset()), qMin(m_yOffset, maxYOffset()), true);
}

/* --- painting ------------------------------------------------------------------------------------- */

void QtTableView::setupPainter(QPainter *)
{
}

/*
 * Qt paints only inside paintEvent, so a synchronous repaint asks Qt to repaint the rectangle at
 * once and carries the erase choice to paintEvent in eraseInPaint. Inside a paint event Qt would
 * refuse a nested repaint; the rectangle is then queued for the next one.
 */
void QtTableView::repaint(int x, int y, int w, int h, bool erase)
{
    if (!isVisible() || !autoUpdate())
        return;
    if (w < 0)
        w = width() - x;
    if (h < 0)
        h = height() - y;
    QRect r(x, y, w, h);
    if (r.isEmpty())
        return;
    if (testAttribute(Qt::WA_WState_InPaintEvent)) {
        update(r);
        return;
    }
    bool erasing = erase && !testAttribute(Qt::WA_NoSystemBackground);
    if (erasing)
        eraseInPaint = 1;
    QWidget::repaint(r);
    if (erasing)
        eraseInPaint = 0;
}

void QtTableView::updateCell(int row, int col, bool erase)
{
    /* repaint would do nothing; finding the cell costs scroll-bar metrics, and a long
       insertion with updates off asks once for every row it makes. */
    if (!isVisible() || !autoUpdate())
        return;
    int x = 0;
    int y = 0;
    if (!colXPos(col, &x) || !rowYPos(row, &y))
        return;
    QRect cell(x, y, cellSize(false, col), cellSize(true, row));
    repaint(cell & viewRect(), erase);
}

void QtTableView::updateView()
{
    repaint(viewRect(), true);
}

void QtTableView::paintEvent(QPaintEvent *e)
{
    if (pendingScrollBarUpdates) {
        uint erasing = eraseInPaint;
        updateScrollBars(0);
        eraseInPaint = erasing;
    }
    QPainter p(this);
    p.setBackground(palette().brush(backgroundRole()));
    QRect r = e->rect();
    int fw = frameWidth();
    if (!contentsRect().contains(r, true)) {
        drawFrame(&p);
        r.setLeft(qMax(r.left(), fw));
        r.setTop(qMax(r.top(), fw));
    }
    r.setRight(qMin(r.right(), maxViewX()));
    r.setBottom(qMin(r.bottom(), maxViewY()));
    setupPainter(&p);

    int firstRow = findRow(r.top());
    int firstCol = findCol(r.left());
    int xStart = 0;
    int yStart = 0;
    if (!colXPos(firstCol, &xStart) || !rowYPos(firstRow, &yStart)) {
        p.fillRect(r, p.background());
        return;
    }
    paintCells(&p, r, firstRow, firstCol, xStart, yStart);
}

/*
 * Paints the cells that meet r, starting with (firstRow, firstCol) whose top-left corner is
 * (xStart, yStart), then fills the part of r that no cell covers with the background.
 */
void QtTableView::paintCells(QPainter *p, const QRect &r, int firstRow, int firstCol, int xStart, int yStart)
{
    int maxX = r.right();
    int maxY = r.bottom();
    int viewMaxX = maxViewX();
    int viewMaxY = maxViewY();
    QRect view = viewRect();
    bool cutVer = testTableFlags(TfCutCellsVer);
    bool cutHor = testTableFlags(TfCutCellsHor);
    bool clipAll = testTableFlags(TfClipCellPainting);
    bool framed = frameWidth() > 0;
    int x = maxX + 1;   // nothing is filled on the right when no row was painted
    int y = yStart;
    for (int row = firstRow; y <= maxY && row < nRows; row++) {
        int rowHeight = cellSize(true, row);
        if (cutVer && y + rowHeight > viewMaxY + 1)
            break;
        x = xStart;
        for (int col = firstCol; x <= maxX && col < nCols; col++) {
            int colWidth = cellSize(false, col);
            if (cutHor && x + colWidth > viewMaxX + 1)
                break;
            QRect cell(x, y, colWidth, rowHeight);
            QRect painted = cell & r;
            if (!painted.isEmpty()) {
                m_cellUpdateRect = painted.translated(-x, -y);
                if (eraseInPaint)
                    p->fillRect(painted, p->background());
                bool clip = clipAll || (framed && !view.contains(cell));
                if (clip)
                    p->setClipRect(painted);   // device coordinates: set before the translation
                p->setWorldTransform(QTransform::fromTranslate(x, y));
                paintCell(p, row, col);
                if (clip)
                    p->setClipping(false);
                p->resetTransform();
            }
            x += colWidth;
        }
        y += rowHeight;
    }
    if (x <= maxX) {
        QRect right(QPoint(x, view.top()), QPoint(view.right(), qMin(maxY, y)));
        p->fillRect(right & r, p->background());
    }
    if (y <= maxY) {
        QRect below(QPoint(view.left(), y), view.bottomRight());
        p->fillRect(below & r, p->background());
    }
}
