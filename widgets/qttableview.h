// Scrollable grid of cells: rows, columns, offsets, scroll bars and cell painting.
#ifndef VEMRA_WIDGETS_QTTABLEVIEW_H
#define VEMRA_WIDGETS_QTTABLEVIEW_H

#include <QFrame>
#include <QRect>

class QCornerSquare;
class QPainter;
class QPaintEvent;
class QResizeEvent;
class QScrollBar;

/*
 * The table view knows nothing of what its cells hold: a derived class says how many rows and
 * columns there are, their sizes (fixed, or per cell through cellWidth/cellHeight) and paints one
 * cell at a time in paintCell. Pixel positions given to and returned by the lookups are widget
 * coordinates. The view area lies inside the frame, left of and above the scroll bars that are on.
 * Bad arguments are reported with qWarning and leave the table unchanged.
 *
 * "Auto update" is the table's own flag (setAutoUpdate): while it is off, moves and flag changes
 * only update the fields, and scroll-bar work stays pending until it is switched on again or the
 * next paint event. It does not switch Qt's updates-enabled state, which would reach the scroll
 * bars too.
 */
class QtTableView : public QFrame
{
    Q_OBJECT

public:
    /* --- table flags (any combination) ------------------------------------------ */
    enum QtTableFlag : uint {
        TfVerScrollBar       = 0x00001,  // the vertical scroll bar is on
        TfHorScrollBar       = 0x00002,  // the horizontal scroll bar is on
        TfAutoVerScrollBar   = 0x00004,  // TfVerScrollBar follows whether the rows fit
        TfAutoHorScrollBar   = 0x00008,  // TfHorScrollBar follows whether the columns fit
        TfClipCellPainting   = 0x00100,  // every paintCell is clipped to the visible part of its cell
        TfCutCellsVer        = 0x00200,  // a row reaching below the view is neither painted nor visible
        TfCutCellsHor        = 0x00400,  // a column reaching right of the view likewise
        TfScrollLastHorCell  = 0x00800,  // may scroll until the last column is at the left edge
        TfScrollLastVerCell  = 0x01000,  // may scroll until the last row is at the top edge
        TfSmoothHorScrolling = 0x02000,  // no horizontal snapping while the slider is dragged
        TfSmoothVerScrolling = 0x04000,  // no vertical snapping while the slider is dragged
        TfSnapToHorGrid      = 0x08000,  // the horizontal offset always starts at a column edge
        TfSnapToVerGrid      = 0x10000,  // the vertical offset always starts at a row edge
    };

    /* --- scroll-bar update bits (what updateScrollBars brings up to date) ------- */
    enum QtTableScrollBarBit : uint {
        SbVerGeometry = 0x01,
        SbVerSteps    = 0x02,
        SbVerRange    = 0x04,
        SbVerValue    = 0x08,
        SbHorGeometry = 0x10,
        SbHorSteps    = 0x20,
        SbHorRange    = 0x40,
        SbHorValue    = 0x80,
        SbVerGroup    = 0x0f,
        SbHorGroup    = 0xf0,
        SbAll         = 0xff,
    };

    QtTableView(QWidget *parent = nullptr, const char *name = nullptr,
                Qt::WindowFlags f = Qt::WindowFlags());
    ~QtTableView() override;

    /* --- rows, columns and their sizes ---------------------------------------- */
    int numRows() const { return nRows; }
    virtual void setNumRows(int rows);
    int numCols() const { return nCols; }
    virtual void setNumCols(int cols);

    // A derived class that overrides cellWidth(int) needs "using QtTableView::cellWidth;" to keep
    // the fixed-size accessor cellWidth() visible; the same holds for cellHeight.
    virtual int cellWidth(int col);     // fixedCellWidth; derived classes override for variable widths
    virtual int cellHeight(int row);    // fixedCellHeight; likewise
    int cellWidth() const { return fixedCellWidth; }     // 0: variable widths
    int cellHeight() const { return fixedCellHeight; }   // 0: variable heights
    virtual void setCellWidth(int w);   // 0..32767; 0 means variable widths
    virtual void setCellHeight(int h);
    virtual int totalWidth();
    virtual int totalHeight();

    /* --- offsets ---------------------------------------------------------------- */
    int topCell() const { return m_topCell; }
    virtual void setTopCell(int row);
    int leftCell() const { return m_leftCell; }
    virtual void setLeftCell(int col);
    virtual void setTopLeftCell(int row, int col);   // a negative index keeps that axis
    int xOffset() const { return m_xOffset; }
    virtual void setXOffset(int x);
    int yOffset() const { return m_yOffset; }
    virtual void setYOffset(int y);
    virtual void setOffset(int x, int y, bool updateScrBars = true);
    int leftCellOffset() const { return leftCellDelta; }   // pixels of leftCell left of the view
    int topCellOffset() const { return topCellDelta; }     // pixels of topCell above the view

    /* --- flags and auto update -------------------------------------------------- */
    uint tableFlags() const { return m_tableFlags; }
    bool testTableFlags(uint f) const { return (m_tableFlags & f) != 0; }
    virtual void setTableFlags(uint f);
    void clearTableFlags(uint f = ~0u);
    bool autoUpdate() const { return autoUpdateOn; }
    virtual void setAutoUpdate(bool on);

    /* --- view geometry and lookups ---------------------------------------------- */
    int minViewX() const;
    int minViewY() const;
    int maxViewX() const;
    int maxViewY() const;
    int viewWidth() const;
    int viewHeight() const;
    QRect viewRect() const;
    int findRow(int yPos) const;                 // the row under yPos, or -1
    int findCol(int xPos) const;                 // the column under xPos, or -1
    bool rowYPos(int row, int *yPos) const;      // true when the row's top lies in the view
    bool colXPos(int col, int *xPos) const;      // true when the column's left lies in the view
    bool rowIsVisible(int row) const { return rowYPos(row, nullptr); }
    bool colIsVisible(int col) const { return colXPos(col, nullptr); }
    int lastRowVisible() const;
    int lastColVisible() const;
    int maxXOffset();
    int maxYOffset();
    int maxColOffset();
    int maxRowOffset();

    /* --- scroll bars ---------------------------------------------------------------- */
    QScrollBar *verticalScrollBar() const;       // created, hidden, on first use
    QScrollBar *horizontalScrollBar() const;

    /* --- repainting (synchronous: paintEvent runs before these return) -------------- */
    void repaint(int x, int y, int w, int h, bool erase = true);   // w, h < 0: to the edge
    void repaint(const QRect &r, bool erase = true) { repaint(r.x(), r.y(), r.width(), r.height(), erase); }
    void repaint(bool erase = true) { repaint(0, 0, width(), height(), erase); }
    void updateCell(int row, int col, bool erase = true);
    void updateView();
    void updateTableSize();

    /* Widget visibility: the scroll bars are brought in line before the table is shown. */
    void setVisible(bool visible) override;

protected:
    /* --- what derived classes implement ---------------------------------------------- */
    virtual void paintCell(QPainter *p, int row, int col) = 0;   // cell's top-left is (0,0)
    virtual void setupPainter(QPainter *p);                       // once per paint event
    QRect cellUpdateRect() const { return m_cellUpdateRect; }     // part of the cell being painted

    /* --- scroll-bar machinery -------------------------------------------------------- */
    virtual void setHorScrollBar(bool on, bool update = true);
    virtual void setVerScrollBar(bool on, bool update = true);
    void updateScrollBars(uint mask);
    void updateScrollBars() { updateScrollBars(0); }
    void coverCornerSquare(bool enable);
    void doAutoScrollBars();
    void showOrHideScrollBars();
    void updateFrameSize();
    void snapToGrid(bool horizontal, bool vertical);

    int findRawRow(int yPos, int *cellMaxY, int *cellMinY = nullptr, bool goOutsideView = false) const;
    int findRawCol(int xPos, int *cellMaxX, int *cellMinX = nullptr, bool goOutsideView = false) const;

    /* --- event handlers ----------------------------------------------------------------- */
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private slots:
    void horSbValue(int v);
    void horSbSliding(int v);
    void horSbSlidingDone();
    void verSbValue(int v);
    void verSbSliding(int v);
    void verSbSlidingDone();

private:
    /* Each axis helper serves both twins: vertical true for rows, false for columns. */
    int cellSize(bool vertical, int index);
    int findRawCell(bool vertical, int pos, int *cellMax, int *cellMin, bool goOutsideView) const;
    int findCell(bool vertical, int pos) const;
    bool cellPos(bool vertical, int index, int *pos) const;
    int lastCellVisible(bool vertical) const;
    int maxAxisOffset(bool vertical);
    int maxCellOffset(bool vertical);
    int totalSize(bool vertical);
    int neededSize(bool vertical, int limit);
    int cellStart(bool vertical, int index);
    int placeAxis(bool vertical, int pos);
    void switchScrollBar(bool vertical, bool on, bool update);
    void updateOneScrollBar(bool vertical);
    bool carryOutScrollBarUpdates();
    void slideScrollBar(bool vertical, int v);
    void scrollView(int dx, int dy);
    void paintCells(QPainter *p, const QRect &r, int firstRow, int firstCol, int xStart, int yStart);
    QScrollBar *makeScrollBar(bool vertical) const;
    QByteArray nameForWarning() const;

    int nRows = 0;                 // number of rows, never negative
    int nCols = 0;                 // number of columns, never negative
    int m_xOffset = 0;             // horizontal pixel offset of the view into the table, >= 0
    int m_yOffset = 0;             // vertical pixel offset, >= 0
    int m_leftCell = 0;            // leftmost, possibly partly hidden, column in the view
    int m_topCell = 0;             // topmost, possibly partly hidden, row in the view
    int leftCellDelta = 0;         // pixels of m_leftCell left of the view
    int topCellDelta = 0;          // pixels of m_topCell above the view
    int fixedCellHeight = 0;       // height of every row; 0: heights come from cellHeight
    int fixedCellWidth = 0;        // width of every column; 0: widths come from cellWidth
    uint eraseInPaint : 1 = 0;             // a repaint asked for erasing: cells get the background first
    uint coveringCornerSquare : 1 = 0;     // the corner square between the scroll bars is wanted
    uint pendingScrollBarUpdates : 8 = 0;  // scroll-bar update bits not yet carried out
    uint inScrollBarUpdate : 1 = 0;        // updateScrollBars is running (stops re-entry)
    uint lateScrollBarUpdates : 8 = 0;     // bits asked for while it runs: another round
    uint m_tableFlags = 0;         // the Tf... flags
    QRect m_cellUpdateRect;        // during paintCell: painted part of the cell, cell coordinates
    mutable QScrollBar *verScrollBar = nullptr;   // owned child, created on first use
    mutable QScrollBar *horScrollBar = nullptr;   // owned child, created on first use
    QCornerSquare *cornerSquare = nullptr;        // owned child, created when both bars are on
    bool autoUpdateOn = true;      // the table's own auto-update flag
};

#endif
