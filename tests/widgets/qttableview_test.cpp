// Tests of the table view: lookups and offsets at the edges, snapping, flags, scroll bars, painting.
#include "widgets/qttableview.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

#include <vector>

// What one paintCell call saw.
struct PaintedCell {
    int row, col;
    QRect updateRect;   // cellUpdateRect during the call
    bool clipped;       // the painter was clipped
    QRect clip;         // the clip in cell coordinates, when clipped
};

// A table whose cells record their painting; sizes are fixed unless widths/heights are given.
class GridView : public QtTableView
{
public:
    explicit GridView(const char *name = nullptr) : QtTableView(nullptr, name) {}

    using QtTableView::cellHeight;   // the overrides below would hide the fixed-size accessors
    using QtTableView::cellWidth;
    using QtTableView::findRawCol;
    using QtTableView::findRawRow;
    using QtTableView::snapToGrid;

    std::vector<int> widths;          // variable column widths (used when fixed width is 0)
    std::vector<int> heights;         // variable row heights
    std::vector<PaintedCell> painted;
    std::vector<QRect> paintRects;    // update rectangles of the paint events
    bool overpaint = false;           // cell (0,0) paints far beyond its edges

    // The call without arguments reads the fixed width, so a fixed width of 0 sends the lookup to
    // the vector. at() throws for a column that has no entry, so a test must fill widths for all
    // its columns before they are asked for.
    int cellWidth(int col) override { return cellWidth() ? cellWidth() : widths.at(col); }
    int cellHeight(int row) override { return cellHeight() ? cellHeight() : heights.at(row); }

protected:
    void paintCell(QPainter *p, int row, int col) override
    {
        // Recorded before any drawing. The clip is asked for only when the painter has one, and it
        // comes back in the painter's own coordinates, which are those of the cell being painted;
        // without a clip an empty rectangle is stored.
        painted.push_back({row, col, cellUpdateRect(), p->hasClipping(),
                           p->hasClipping() ? p->clipBoundingRect().toAlignedRect() : QRect()});
        // The fill covers -20 to 39 in cell coordinates, so in a grid of 10-pixel cells it reaches
        // as far as row 3 and column 3.
        if (overpaint && row == 0 && col == 0)
            p->fillRect(-20, -20, 60, 60, Qt::red);
    }
    void paintEvent(QPaintEvent *e) override
    {
        // Stored before the base class paints, so a paint event that touches no cell is counted
        // too.
        paintRects.push_back(e->rect());
        QtTableView::paintEvent(e);
    }
};

// Waits until Qt has no more paint events queued for the view (none came for 20 ms).
static void settle(GridView &view)
{
    // Gives up after 50 rounds of 20 ms, about a second, without reporting a failure; a view that
    // keeps painting therefore doesn't hang the test.
    for (int tries = 0; tries < 50; tries++) {
        size_t seen = view.paintRects.size();
        QTest::qWait(20);
        if (view.paintRects.size() == seen)
            break;
    }
}

// A shown, exposed grid of fixed cells with no frame and nothing left to paint.
static void showGrid(GridView &view, int rows, int cols, int cellSize, int w, int h)
{
    view.setNumRows(rows);
    view.setNumCols(cols);
    view.setCellWidth(cellSize);
    view.setCellHeight(cellSize);
    view.resize(w, h);
    view.show();
    // On a timeout QVERIFY records the failure and returns from this helper only: the calling test
    // carries on, with its records not cleared.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    settle(view);
    // Cleared only after settling, so that what a test counts later comes from its own calls and
    // not from the first showing.
    view.painted.clear();
    view.paintRects.clear();
}

// A shown table with a scroll bar switched on; a cell size of 0 leaves that axis variable.
static void showWithBar(GridView &view, int rows, int cols, int cellWidth, int cellHeight,
                        QSize size, uint barFlag)
{
    view.setNumRows(rows);
    view.setNumCols(cols);
    view.setCellWidth(cellWidth);
    view.setCellHeight(cellHeight);
    view.resize(size);
    // The flag is set before the view is shown and the helper doesn't settle, so callers wait with
    // QTRY_ macros until the bar is up. The paint records aren't cleared here either.
    view.setTableFlags(barFlag);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

// One column as wide as the view, set again at every resize event, as an editor follows its
// view with its cell width.
class ViewWideGrid : public GridView
{
protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QtTableView::resizeEvent(e);
        // Runs inside whatever caused the resize. When that is the table's own scroll-bar update,
        // this call asks for another change while the first is still under way.
        setCellWidth(viewWidth());
    }
};

// Qt Test runs each private slot as a test, except automaticBars_data, which supplies the rows for
// automaticBars. Every test builds its own views, so none depends on what an earlier one left
// behind.
class QtTableViewTest : public QObject
{
    Q_OBJECT

private slots:
    void maxOffsetsFollowFlags();
    void badArgumentsWarnAndChangeNothing();
    void findRowWithFixedHeights();
    void findRowWithVariableHeights();
    void cutCellsHideThePartlyVisibleRow();
    void setOffsetLimitsAndSnaps();
    void snapToGridRoundsToTheNearerEdge();
    void maxOffsetWithVariableSnap();
    void setTopLeftCellAndSetTableFlagsSnap();
    void hiddenBarWaitsForTheFirstPaint();
    void automaticBars_data();
    void automaticBars();
    void scrollBarSteps();
    void autoBarOffScrollsBackToTheStart();
    void requestsDuringAnUpdateAreCarriedOut();
    void smoothSlidingSnapsOnRelease();
    void cornerSquareWithBothBars();
    void repaintCallsOnlyTheTouchedCells();
    void repaintExtentsAndRefusals();
    void emptyTablePaintsBackground();
    void setNumRowsRepaintsWhenTheLastRowMoves();
    void cutRowsAreNotPainted();
    void clipCellPaintingKeepsMarksInTheCell();
    void updateTableSizeFollowsNewCellSizes();
};

void QtTableViewTest::maxOffsetsFollowFlags()
{
    GridView view;
    view.setNumRows(100);
    view.setNumCols(1);
    view.setCellHeight(16);
    view.setCellWidth(50);
    view.resize(100, 100);
    QCOMPARE(view.viewHeight(), 100);
    // 100 rows of 16 make 1600, less the 100 visible pixels.
    QCOMPARE(view.maxYOffset(), 1500);
    view.setTableFlags(QtTableView::TfSnapToVerGrid);
    // 1500 lies inside row 93 (1488 to 1503), so the limit moves up to the next row edge, 94 * 16.
    // Rounding down would leave the end of the last row out of reach.
    QCOMPARE(view.maxYOffset(), 1504);
    view.clearTableFlags(QtTableView::TfSnapToVerGrid);
    view.setTableFlags(QtTableView::TfScrollLastVerCell);
    // The last row may now scroll up to the top edge: 99 * 16. The snap flag was cleared first so
    // that this flag is measured alone.
    QCOMPARE(view.maxYOffset(), 1584);
    view.clearTableFlags(QtTableView::TfScrollLastVerCell);

    view.setYOffset(2000);
    QCOMPARE(view.yOffset(), 1500);
    QCOMPARE(view.topCell(), 93);
    QCOMPARE(view.topCellOffset(), 1500 - 93 * 16);

    // Narrower than the view: never negative.
    QCOMPARE(view.maxXOffset(), 0);
    view.setTableFlags(QtTableView::TfSnapToHorGrid | QtTableView::TfScrollLastHorCell);
    QCOMPARE(view.maxXOffset(), 0);
}

void QtTableViewTest::badArgumentsWarnAndChangeNothing()
{
    GridView unnamed;
    unnamed.setNumRows(4);
    // The message has to be announced before the call that prints it. Qt Test compares the whole
    // text and also fails the test if the message never comes.
    QTest::ignoreMessage(QtWarningMsg, "QtTableView::setNumRows: (unnamed) Negative argument -1.");
    unnamed.setNumRows(-1);
    QCOMPARE(unnamed.numRows(), 4);

    GridView view("grid");
    view.setNumCols(3);
    view.setCellWidth(7);
    view.setCellHeight(9);
    QTest::ignoreMessage(QtWarningMsg, "QtTableView::setNumCols: (grid) Negative argument -3.");
    view.setNumCols(-3);
    QCOMPARE(view.numCols(), 3);
    QTest::ignoreMessage(QtWarningMsg, "QtTableView::setCellWidth: (grid) Argument out of range (32768)");
    view.setCellWidth(32768);
    QTest::ignoreMessage(QtWarningMsg, "QtTableView::setCellWidth: (grid) Argument out of range (-1)");
    view.setCellWidth(-1);
    QCOMPARE(view.cellWidth(), 7);
    QTest::ignoreMessage(QtWarningMsg, "QtTableView::setCellHeight: (grid) Argument out of range (40000)");
    view.setCellHeight(40000);
    QCOMPARE(view.cellHeight(), 9);
    // 32767 is the largest size accepted, one below the refused 32768. 0 is accepted as well,
    // since it switches the axis to variable widths.
    view.setCellWidth(32767);
    QCOMPARE(view.cellWidth(), 32767);
    view.setCellWidth(0);
    QCOMPARE(view.cellWidth(), 0);

    view.setNumRows(2);
    view.resize(50, 50);
    QTest::ignoreMessage(QtWarningMsg,
        "QtTableView::findRawRow: (grid) internal error: yPos < minViewY() && goOutsideView not supported. (-4,0)");
    // The last argument asks for a result even outside the view, but that works only past the far
    // edge. A position before the view gives a warning and -1.
    QCOMPARE(view.findRawRow(-4, nullptr, nullptr, true), -1);
    QTest::ignoreMessage(QtWarningMsg,
        "QtTableView::findRawCol: (grid) internal error: xPos < minViewX() && goOutsideView not supported. (-2,0)");
    QCOMPARE(view.findRawCol(-2, nullptr, nullptr, true), -1);

    // Variable heights, and a top row that no longer exists: reported, and no row is found.
    GridView shrunk;
    shrunk.heights = {10, 10, 10, 10};
    shrunk.setNumRows(4);
    shrunk.setNumCols(1);
    shrunk.setCellWidth(10);
    shrunk.resize(50, 50);
    // Rows start at 0, 10, 20 and 30, so 35 falls into row 3. The offset is taken although all 40
    // pixels would fit into the view.
    shrunk.setYOffset(35);
    QCOMPARE(shrunk.topCell(), 3);
    // The top row stays at 3 while only rows 0 and 1 are left, which is the state the lookup below
    // has to report.
    shrunk.setNumRows(2);
    // A pattern is used because the number in parentheses is a source position and changes with
    // edits to the table's code.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ASSERT: \"r < nRows\" in qttableview \\(\\d+\\)$"));
    QCOMPARE(shrunk.findRow(5), -1);
}

void QtTableViewTest::findRowWithFixedHeights()
{
    GridView view;
    view.setNumRows(10);
    view.setNumCols(3);
    view.setCellHeight(16);
    view.setCellWidth(16);
    view.resize(100, 100);
    QCOMPARE(view.findRow(40), 2);
    int maxY = 0, minY = 0;
    // The far edge comes before the near one in the argument list. Both are inclusive: row 2
    // covers 32 to 47.
    QCOMPARE(view.findRawRow(40, &maxY, &minY), 2);
    QCOMPARE(minY, 32);
    QCOMPARE(maxY, 47);
    QCOMPARE(view.findRow(-1), -1);
    // The view's pixels run from 0 to 99. Row 6 (96 to 111) does cover 100, but findRow answers
    // only for positions inside the view.
    QCOMPARE(view.findRow(100), -1);   // below the view

    view.setYOffset(5);
    QCOMPARE(view.topCell(), 0);
    QCOMPARE(view.topCellOffset(), 5);
    QCOMPARE(view.findRow(40), 2);      // (40 + 5) / 16
    QCOMPARE(view.findCol(16), 1);
    QCOMPARE(view.findCol(47), 2);
    QCOMPARE(view.findCol(48), -1);     // right of the last column
    int y = 0;
    QVERIFY(view.rowYPos(1, &y));
    // Row 1 starts at 16 in the table, less the offset of 5.
    QCOMPARE(y, 11);

    view.setNumRows(3);                 // rows end at 48 - 5 = 43
    QCOMPARE(view.findRow(42), 2);
    QCOMPARE(view.findRow(60), -1);
    QCOMPARE(view.lastRowVisible(), 2);
    QVERIFY(!view.rowIsVisible(3));
}

void QtTableViewTest::findRowWithVariableHeights()
{
    GridView view;
    // No fixed size is set in this test, so both axes take their sizes from the vectors. The rows
    // cover 0 to 9, 10 to 29 and 30 to 59.
    view.heights = {10, 20, 30};
    view.widths = {25, 25};
    view.setNumRows(3);
    view.setNumCols(2);
    view.resize(100, 100);
    int maxY = 0, minY = 0;
    QCOMPARE(view.findRawRow(15, &maxY, &minY), 1);
    QCOMPARE(minY, 10);
    QCOMPARE(maxY, 29);
    QCOMPARE(view.findRow(59), 2);
    QCOMPARE(view.findRawRow(65, &maxY), 3);   // below the last row: the row count
    // Same position as the raw lookup above: findRow turns the row count into -1, so its callers
    // get either a real row or -1.
    QCOMPARE(view.findRow(65), -1);
    QCOMPARE(view.findCol(49), 1);
    QCOMPARE(view.findCol(50), -1);
    QCOMPARE(view.totalHeight(), 60);
    QCOMPARE(view.lastRowVisible(), 2);
    int y = 0;
    QVERIFY(view.rowYPos(2, &y));
    QCOMPARE(y, 30);

    view.setYOffset(15);                        // inside row 1
    QCOMPARE(view.topCell(), 1);
    QCOMPARE(view.topCellOffset(), 5);
    QCOMPARE(view.findRow(0), 1);
    // Row 0 ends at 10, above the offset of 15, so it has no position in the view and the call
    // returns false.
    QVERIFY(!view.rowYPos(0, &y));
    QVERIFY(view.rowYPos(2, &y));
    QCOMPARE(y, 15);
}

void QtTableViewTest::cutCellsHideThePartlyVisibleRow()
{
    GridView view;
    view.setNumRows(5);
    view.setNumCols(1);
    view.setCellHeight(16);
    view.setCellWidth(10);
    view.resize(20, 10);                        // one partly visible row
    QCOMPARE(view.lastRowVisible(), 0);
    QVERIFY(view.rowIsVisible(0));
    view.setTableFlags(QtTableView::TfCutCellsVer);
    // -1 means that no row is visible: the only one in sight is 16 high in a view of 10, and the
    // flag counts whole rows only.
    QCOMPARE(view.lastRowVisible(), -1);
    QVERIFY(!view.rowIsVisible(0));
    QCOMPARE(view.findRow(3), -1);

    view.resize(20, 40);                        // rows 0, 1 whole; row 2 cut
    QCOMPARE(view.lastRowVisible(), 1);
    // Position 35 lies in row 2 (32 to 47), which the view cuts at 39, so it is treated as empty
    // space. 31 is the last pixel of row 1, which is whole.
    QCOMPARE(view.findRow(35), -1);
    QCOMPARE(view.findRow(31), 1);
}

void QtTableViewTest::setOffsetLimitsAndSnaps()
{
    GridView view;
    view.setNumRows(100);
    view.setNumCols(100);
    view.setCellWidth(10);
    view.setCellHeight(10);
    view.resize(100, 100);
    // Starts away from 0, so that the negative request after it has something to move.
    view.setOffset(30, 30, true);
    view.setOffset(-10, -10, true);
    QCOMPARE(view.xOffset(), 0);
    QCOMPARE(view.yOffset(), 0);

    view.setTableFlags(QtTableView::TfSnapToHorGrid);
    view.setXOffset(25);
    // Setting an offset with the snap flag on goes back to the edge at or before it, so 25 gives
    // 20. snapToGrid rounds the same 25 to 30, as the next test shows.
    QCOMPARE(view.xOffset(), 20);
    QCOMPARE(view.leftCell(), 2);
    QCOMPARE(view.leftCellOffset(), 0);
    view.setXOffset(5000);
    QCOMPARE(view.xOffset(), 900);
}

void QtTableViewTest::snapToGridRoundsToTheNearerEdge()
{
    struct Case { const char *name; int x; int snapped; };
    const Case cases[] = {
        {"delta 5 moves on", 25, 30},
        {"delta 4 stays", 24, 20},
        {"on an edge", 40, 40},
    };
    // Cells are 10 wide, so a remainder of half a cell or more moves on to the next edge: 25
    // leaves 5 and goes to 30, 24 leaves 4 and goes back to 20.
    for (const Case &c : cases) {
        GridView view;
        view.setNumRows(1);
        view.setNumCols(100);
        view.setCellWidth(10);
        view.setCellHeight(10);
        view.resize(100, 100);
        view.setXOffset(c.x);
        // The first argument is the horizontal axis, the second the vertical one. No snap flag is
        // needed for this direct call.
        view.snapToGrid(true, false);
        QVERIFY2(view.xOffset() == c.snapped, c.name);
        QVERIFY2(view.leftCellOffset() == 0, c.name);
    }
}

void QtTableViewTest::maxOffsetWithVariableSnap()
{
    GridView view;
    view.widths = {30, 40, 50};
    view.setNumRows(1);
    view.setNumCols(3);
    view.setCellHeight(10);
    view.resize(100, 50);
    // The columns add up to 120, less the view's 100.
    QCOMPARE(view.maxXOffset(), 20);
    view.setTableFlags(QtTableView::TfSnapToHorGrid);
    QCOMPARE(view.maxXOffset(), 30);            // the start of column 1
    view.widths = {30, 20, 80};                 // goal 30 is itself an edge
    QCOMPARE(view.maxXOffset(), 30);
    view.setTableFlags(QtTableView::TfScrollLastHorCell);
    // Column 2 starts at 30 + 20 = 50. The snap flag from above is still on, since setTableFlags
    // adds to the flags already set.
    QCOMPARE(view.maxXOffset(), 50);            // the last column at the left edge
}

void QtTableViewTest::setTopLeftCellAndSetTableFlagsSnap()
{
    GridView view;
    view.setNumRows(100);
    view.setNumCols(1);
    view.setCellHeight(10);
    view.setCellWidth(10);
    view.resize(50, 100);
    view.setTopCell(95);                        // limited to the largest offset
    // Row 95 starts at 950, but 1000 - 100 = 900 is the largest offset, which puts row 90 at the
    // top.
    QCOMPARE(view.yOffset(), 900);
    QCOMPARE(view.topCell(), 90);
    view.setYOffset(57);
    view.setTableFlags(QtTableView::TfSnapToVerGrid);   // new snap flag meets a partly hidden row
    // 57 is 7 into row 5, more than half of its 10 pixels, so the view moves on to row 6.
    QCOMPARE(view.yOffset(), 60);
    QCOMPARE(view.topCellOffset(), 0);

    GridView variable;
    variable.heights = {5, 10, 20, 40};
    variable.setNumRows(4);
    variable.setNumCols(1);
    variable.setCellWidth(10);
    variable.resize(50, 30);
    variable.setTopCell(3);
    QCOMPARE(variable.yOffset(), 35);           // variable sizes are not limited
    QCOMPARE(variable.topCell(), 3);
    variable.setTopCell(9);                     // beyond the table: the end of the last row
    QCOMPARE(variable.yOffset(), 75);
    QCOMPARE(variable.topCell(), 3);
}

void QtTableViewTest::hiddenBarWaitsForTheFirstPaint()
{
    GridView view;
    view.setNumRows(50);
    view.setNumCols(50);
    view.setCellWidth(10);
    view.setCellHeight(10);
    view.resize(100, 100);
    view.setTableFlags(QtTableView::TfHorScrollBar);
    QScrollBar *bar = view.horizontalScrollBar();
    QVERIFY(bar);
    QVERIFY(bar->isHidden());
    // The hidden bar's height is already taken from the view, so offsets and visible rows are
    // worked out as if it were showing.
    QCOMPARE(view.maxViewY(), 99 - bar->sizeHint().height());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(0, 100 - bar->sizeHint().height(), 100, bar->sizeHint().height()));
    QCOMPARE(bar->maximum(), view.maxXOffset());
    QCOMPARE(view.frameRect(), QRect(0, 0, 100, 100 - bar->sizeHint().height()));

    view.clearTableFlags(QtTableView::TfHorScrollBar);
    // Switching the flag off hides the bar at once, so no waiting is needed here, unlike when it
    // appears.
    QVERIFY(!bar->isVisible());
    QCOMPARE(view.frameRect(), QRect(0, 0, 100, 100));
}

void QtTableViewTest::automaticBars_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("colWidthLessBar");   // column width as the widget width minus this
    QTest::addColumn<int>("extraWidth");        // column width as 200 plus this
    QTest::addColumn<bool>("verBar");
    QTest::addColumn<bool>("horBar");
    // 10 rows of 16 need 160 > 150: the vertical bar then leaves too little width.
    QTest::newRow("rows overflow, columns then too") << 10 << 2 << 0 << true << true;
    // The column is exactly as wide as what the vertical bar leaves. An exact fit must not bring
    // on the horizontal bar.
    QTest::newRow("rows overflow, columns still fit") << 10 << -1 << 0 << true << false;
    // 9 rows need 144: they fit until the horizontal bar takes its height.
    QTest::newRow("columns overflow, rows then too") << 9 << 0 << 10 << true << true;
    // 9 * 16 = 144 fits into 150, and the column of 200 just fills the width of 200.
    QTest::newRow("everything fits") << 9 << 0 << 0 << false << false;
}

void QtTableViewTest::automaticBars()
{
    QFETCH(int, rows);
    QFETCH(int, colWidthLessBar);
    QFETCH(int, extraWidth);
    QFETCH(bool, verBar);
    QFETCH(bool, horBar);
    GridView view;
    int barWidth = view.verticalScrollBar()->sizeHint().width();
    // Only the sign of colWidthLessBar matters. Positive gives a column half a bar narrower than
    // the widget, which fits until the vertical bar comes; negative gives one narrower by a whole
    // bar, which still fits beside it; 0 gives 200 plus extraWidth. The bar's width comes from its
    // size hint, as it depends on the style.
    int colWidth = colWidthLessBar > 0 ? 200 - barWidth / 2
                 : colWidthLessBar < 0 ? 200 - barWidth
                                       : 200 + extraWidth;
    view.setNumCols(1);
    view.setCellWidth(colWidth);
    view.setCellHeight(16);
    view.resize(200, 150);
    view.setTableFlags(QtTableView::TfAutoVerScrollBar | QtTableView::TfAutoHorScrollBar);
    // The rows are set last, with the automatic flags already on, so this call has to work out the
    // bars again.
    view.setNumRows(rows);
    // The flags are settled before the view is shown; the bar widgets follow only after the
    // showing, which is why their visibility is checked separately below.
    QCOMPARE(view.testTableFlags(QtTableView::TfVerScrollBar), verBar);
    QCOMPARE(view.testTableFlags(QtTableView::TfHorScrollBar), horBar);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_COMPARE(view.verticalScrollBar()->isVisible(), verBar);
    QCOMPARE(view.horizontalScrollBar()->isVisible(), horBar);
}

void QtTableViewTest::scrollBarSteps()
{
    GridView variable;
    variable.widths = std::vector<int>(40, 37);
    showWithBar(variable, 1, 40, 0, 10, QSize(300, 100), QtTableView::TfHorScrollBar);
    QTRY_VERIFY(variable.horizontalScrollBar()->isVisible());
    // Variable columns offer no common width to step by: the step is 16 here, not the 37 that the
    // columns happen to share.
    QCOMPARE(variable.horizontalScrollBar()->singleStep(), 16);
    QCOMPARE(variable.horizontalScrollBar()->pageStep(), 300);

    GridView wide;
    showWithBar(wide, 1, 5, 500, 10, QSize(300, 100), QtTableView::TfHorScrollBar);
    QTRY_VERIFY(wide.horizontalScrollBar()->isVisible());
    // A step of a whole 500-pixel column would jump past more than the 300 pixels in view, so the
    // step is half the view instead.
    QCOMPARE(wide.horizontalScrollBar()->singleStep(), 150);
    QCOMPARE(wide.horizontalScrollBar()->maximum(), 2500 - 300);
}

// Qt sends a resize event when the frame moves for a scroll bar that comes: a cell width set
// there, in the middle of the scroll-bar update, still decides which bars are on.
void QtTableViewTest::requestsDuringAnUpdateAreCarriedOut()
{
    ViewWideGrid view;
    view.setNumRows(1);
    view.setNumCols(1);
    view.setCellWidth(400);
    view.setCellHeight(16);
    view.setTableFlags(QtTableView::TfAutoVerScrollBar | QtTableView::TfAutoHorScrollBar);
    view.resize(400, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.cellWidth(), 400);
    // At 250 the old column of 400 is too wide and calls for a horizontal bar. The resize handler
    // then narrows the column to 250, so the bar is no longer needed and its flag must be off
    // again by the end.
    view.resize(250, 100);
    QCOMPARE(view.cellWidth(), 250);
    QVERIFY(!view.testTableFlags(QtTableView::TfHorScrollBar));
    QCOMPARE(view.maxXOffset(), 0);
    QTRY_VERIFY(!view.horizontalScrollBar()->isVisible());
    // The full height shows that no space is left reserved for the bar.
    QCOMPARE(view.viewHeight(), 100);
}

void QtTableViewTest::autoBarOffScrollsBackToTheStart()
{
    GridView view;
    showGrid(view, 100, 1, 16, 100, 100);
    view.setTableFlags(QtTableView::TfAutoVerScrollBar);
    QVERIFY(view.testTableFlags(QtTableView::TfVerScrollBar));
    QTRY_VERIFY(view.verticalScrollBar()->isVisible());
    view.setYOffset(500);
    QCOMPARE(view.verticalScrollBar()->value(), 500);
    // Three rows take 48 of the 100 pixels, so the automatic bar goes. With no bar left to scroll
    // back, the offset has to return to 0 or the rows would stay out of sight.
    view.setNumRows(3);
    QVERIFY(!view.testTableFlags(QtTableView::TfVerScrollBar));
    QCOMPARE(view.yOffset(), 0);
    QVERIFY(!view.verticalScrollBar()->isVisible());
}

void QtTableViewTest::smoothSlidingSnapsOnRelease()
{
    struct Case { const char *name; int slide; int snapped; };
    const Case cases[] = {
        {"nearer the row above", 37, 32},
        {"nearer the row below", 45, 48},
    };
    for (const Case &c : cases) {
        GridView view;
        showGrid(view, 100, 1, 16, 100, 100);
        view.setTableFlags(QtTableView::TfSnapToVerGrid | QtTableView::TfSmoothVerScrolling
                           | QtTableView::TfVerScrollBar);
        QScrollBar *bar = view.verticalScrollBar();
        // The slider must be down before it is moved, because Qt emits sliderMoved only for a
        // slider that is held.
        bar->setSliderDown(true);
        bar->setSliderPosition(c.slide);   // emits sliderMoved
        // While the slider is held, the offset follows it exactly although the snap flag stays
        // set.
        QVERIFY2(view.yOffset() == c.slide, c.name);
        QVERIFY2(view.testTableFlags(QtTableView::TfSnapToVerGrid), c.name);
        bar->setSliderDown(false);         // emits sliderReleased
        // With rows of 16, 37 is 5 into row 2 and goes back to 32, while 45 is 13 into it and goes
        // on to 48.
        QVERIFY2(view.yOffset() == c.snapped, c.name);
    }
}

void QtTableViewTest::cornerSquareWithBothBars()
{
    GridView view;
    showGrid(view, 100, 100, 10, 120, 100);
    view.setTableFlags(QtTableView::TfVerScrollBar | QtTableView::TfHorScrollBar);
    QWidget *corner = nullptr;
    // The corner is picked out as the direct child that isn't a scroll bar. Another plain child
    // widget in the table would make this search ambiguous.
    for (QWidget *child : view.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QScrollBar *>(child))
            corner = child;
    QVERIFY(corner);
    QTRY_VERIFY(corner->isVisible());
    QCOMPARE(corner->pos(), QPoint(view.maxViewX() + 1, view.maxViewY() + 1));
    QCOMPARE(view.verticalScrollBar()->geometry().height(), view.viewHeight());
    view.clearTableFlags(QtTableView::TfHorScrollBar);
    QVERIFY(!corner->isVisible());
}

void QtTableViewTest::repaintCallsOnlyTheTouchedCells()
{
    for (bool clipping : {false, true}) {
        GridView view;
        showGrid(view, 10, 10, 10, 100, 100);
        if (clipping)
            view.setTableFlags(QtTableView::TfClipCellPainting);
        // Setting the flag may cause painting of its own, so the records are cleared only after it
        // has settled.
        settle(view);
        view.painted.clear();
        view.repaint(15, 15, 10, 10, false);
        QCOMPARE(view.paintRects.back(), QRect(15, 15, 10, 10));
        QCOMPARE(int(view.painted.size()), 4);
        // The repainted area runs from 15 to 24 on both axes. Cell 1 (10 to 19) gets its own
        // pixels 5 to 9, cell 2 (20 to 29) its pixels 0 to 4. The list also fixes the order: row
        // by row, left to right.
        const PaintedCell expected[] = {
            {1, 1, QRect(5, 5, 5, 5), clipping, QRect(5, 5, 5, 5)},
            {1, 2, QRect(0, 5, 5, 5), clipping, QRect(0, 5, 5, 5)},
            {2, 1, QRect(5, 0, 5, 5), clipping, QRect(5, 0, 5, 5)},
            {2, 2, QRect(0, 0, 5, 5), clipping, QRect(0, 0, 5, 5)},
        };
        for (int i = 0; i < 4; i++) {
            const PaintedCell &got = view.painted[i];
            QCOMPARE(got.row, expected[i].row);
            QCOMPARE(got.col, expected[i].col);
            QCOMPARE(got.updateRect, expected[i].updateRect);
            QCOMPARE(got.clipped, expected[i].clipped);
            if (clipping)
                QCOMPARE(got.clip, expected[i].clip);
        }
    }
}

void QtTableViewTest::repaintExtentsAndRefusals()
{
    GridView view;
    showGrid(view, 10, 10, 10, 100, 100);
    view.repaint(10, 10, -1, -1, true);
    // A negative width or height reaches to the edge of the view: 100 - 10 = 90. That touches rows
    // and columns 1 to 9, hence 81 cells.
    QCOMPARE(view.paintRects.back(), QRect(10, 10, 90, 90));
    QCOMPARE(int(view.painted.size()), 81);

    view.paintRects.clear();
    // Three requests that must paint nothing: an empty width, automatic updates switched off, and
    // a hidden view. Updates are switched on again before hiding, so that the last case depends on
    // the hiding alone.
    view.repaint(10, 10, 0, 20, true);
    view.setAutoUpdate(false);
    view.repaint(0, 0, 50, 50, true);
    view.setAutoUpdate(true);
    view.hide();
    view.repaint(0, 0, 50, 50, true);
    QVERIFY(view.paintRects.empty());

    // A single cell, cut to the view.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Ten rows just fill the view and would hold the offset at 0; with twenty, an offset of 5 is
    // allowed.
    view.setNumRows(20);
    view.setYOffset(5);
    settle(view);
    view.painted.clear();
    view.updateCell(0, 3, false);
    // Row 0 runs from -5 to 4 in the view, so only 5 of its pixels are repainted. In cell
    // coordinates that strip starts at y 5, as checked below.
    QCOMPARE(view.paintRects.back(), QRect(30, 0, 10, 5));
    QCOMPARE(int(view.painted.size()), 1);
    QCOMPARE(view.painted[0].row, 0);
    QCOMPARE(view.painted[0].col, 3);
    QCOMPARE(view.painted[0].updateRect, QRect(0, 5, 10, 5));
}

void QtTableViewTest::emptyTablePaintsBackground()
{
    GridView view;
    view.resize(60, 40);
    view.setCellWidth(10);
    view.setCellHeight(10);
    QPalette palette = view.palette();
    palette.setColor(view.backgroundRole(), Qt::blue);
    view.setPalette(palette);
    // grab() renders the widget into a pixmap without its being shown, so the paint code runs with
    // no window on screen.
    QImage image = view.grab().toImage();
    QVERIFY(view.painted.empty());
    QCOMPARE(QColor(image.pixel(30, 20)), QColor(Qt::blue));
}

void QtTableViewTest::setNumRowsRepaintsWhenTheLastRowMoves()
{
    GridView view;
    showGrid(view, 10, 2, 10, 50, 100);
    view.setNumRows(10);
    view.setNumRows(20);                        // the last visible row stays 9
    QVERIFY(view.paintRects.empty());
    view.setNumRows(5);
    // Checked without waiting: the repaint has to happen inside setNumRows. The last visible row
    // moves from 9 to 4, and the whole view is painted so that the old rows are wiped too.
    QCOMPARE(int(view.paintRects.size()), 1);
    QCOMPARE(view.paintRects.back(), QRect(0, 0, 50, 100));
    // 5 rows of 2 columns.
    QCOMPARE(int(view.painted.size()), 10);
}

void QtTableViewTest::cutRowsAreNotPainted()
{
    for (bool cut : {false, true}) {
        GridView view;
        showGrid(view, 10, 1, 10, 20, 25);
        if (cut)
            view.setTableFlags(QtTableView::TfCutCellsVer);
        settle(view);
        view.painted.clear();
        view.repaint(true);
        // A height of 25 holds two whole rows of 10 and half of a third, which the flag leaves
        // out.
        QCOMPARE(int(view.painted.size()), cut ? 2 : 3);
        QCOMPARE(view.lastRowVisible(), cut ? 1 : 2);
    }
}

void QtTableViewTest::clipCellPaintingKeepsMarksInTheCell()
{
    for (bool clipping : {false, true}) {
        GridView view;
        view.setNumRows(3);
        view.setNumCols(3);
        view.setCellWidth(10);
        view.setCellHeight(10);
        view.resize(30, 30);
        view.overpaint = true;
        QPalette palette = view.palette();
        palette.setColor(view.backgroundRole(), Qt::white);
        view.setPalette(palette);
        if (clipping)
            view.setTableFlags(QtTableView::TfClipCellPainting);
        QImage image = view.grab().toImage();
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(Qt::red));
        QColor outside = clipping ? QColor(Qt::white) : QColor(Qt::red);
        // Cell (0,0) paints first and the other cells draw nothing, so red that spills over stays
        // in the image. These two pixels lie in cells (0,1) and (2,2), both within reach of the
        // fill.
        QCOMPARE(QColor(image.pixel(15, 5)), outside);
        QCOMPARE(QColor(image.pixel(25, 25)), outside);
    }
}

/* Cell sizes changed behind the table's back: the same offset falls into other cells, and the
 * scroll bar's range follows the new total. */
void QtTableViewTest::updateTableSizeFollowsNewCellSizes()
{
    GridView view;
    view.heights = std::vector<int>(20, 10);
    showWithBar(view, 20, 1, 50, 0, QSize(60, 100), QtTableView::TfVerScrollBar);
    view.setYOffset(25);
    QCOMPARE(view.topCell(), 2);
    QCOMPARE(view.topCellOffset(), 5);
    QTRY_COMPARE(view.verticalScrollBar()->maximum(), 200 - view.viewHeight());

    view.heights = std::vector<int>(20, 20);
    // The table can't notice a change in the vector by itself. This call makes it find the top row
    // again and reset the bar's range.
    view.updateTableSize();
    QCOMPARE(view.yOffset(), 25);
    // Offset 25 was 5 pixels into row 2 with rows of 10; with rows of 20 it is 5 pixels into row
    // 1.
    QCOMPARE(view.topCell(), 1);
    QCOMPARE(view.topCellOffset(), 5);
    QCOMPARE(view.verticalScrollBar()->maximum(), 400 - view.viewHeight());
    QCOMPARE(view.verticalScrollBar()->value(), 25);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(QtTableViewTest)
#include "qttableview_test.moc"
