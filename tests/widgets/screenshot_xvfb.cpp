// Widget tests that need a real X server (run under xvfb-run): a screenshot of an editor and a
// table view in a window, the X11 selection, and a real drag of marked text.
#include "widgets/qtmultilineedit.h"
#include "widgets/qttableview.h"
#include "tests/widgets/editor_test_helpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QClipboard>
#include <QDir>
#include <QTimer>
#include <QWindow>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

/* A grid that numbers its cells. */
class NumberGrid : public QtTableView {
public:
    NumberGrid()
    {
        setNumRows(30);
        setNumCols(8);
        setCellWidth(48);
        setCellHeight(20);
        setTableFlags(TfAutoVerScrollBar | TfAutoHorScrollBar | TfClipCellPainting);
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    }

protected:
    void paintCell(QPainter *p, int row, int col) override
    {
        const QRect cell(0, 0, cellWidth(), cellHeight());
        p->fillRect(cell, (row + col) % 2 ? QColor(230, 236, 250) : Qt::white);
        p->drawText(cell, Qt::AlignCenter, QString("%1,%2").arg(row).arg(col));
    }
};

class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void editorAndTableInARealWindow();
    void middleButtonPastesTheSelection();
    void heldPressInTheMarkDragsTheText();
    void wrapArrowsInARealWindow();
};

void ScreenshotTest::editorAndTableInARealWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *editor = new QtMultiLineEdit;
    editor->setWordWrap(QtMultiLineEdit::WidgetWidth);
    editor->setText("Use R ::= Q[x,y,z];\nI := Ideal(x^2 - y, y^2 - z);\nGBasis(I);\n"
                    "-- a long line that word wrap breaks at the width of the widget, "
                    "so that it takes more than one row\n\tindented by a tab");
    editor->setSelection(1, 0, 1, 5);
    auto *grid = new NumberGrid;
    grid->setMinimumSize(260, 200);
    layout->addWidget(editor);
    layout->addWidget(grid);
    window.resize(640, 240);
    QApplication::setCursorFlashTime(0);    // a steady cursor, visible in the screenshot
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    editor->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(editor->hasFocus());
    QTest::qWait(200);

    const QPixmap shot = window.screen()->grabWindow(window.winId());
    const QImage image = shot.toImage();
    QVERIFY(!image.isNull());
    const QString dir = qEnvironmentVariable("VEMRA_ARTIFACTS", QDir::currentPath());
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath("widgets_screenshot.png");
    QVERIFY(shot.save(file));
    qInfo("screenshot saved as %s", qPrintable(file));

    // The mark is painted in the highlight colour inside the editor's part of the window.
    const QColor highlight = editor->palette().color(QPalette::Highlight);
    const QRect area(editor->mapTo(&window, QPoint(0, 0)), editor->size());
    bool found = false;
    for (int y = area.top(); y <= area.bottom() && !found; y++)
        for (int x = area.left(); x <= area.right() && !found; x++)
            found = image.pixelColor(x, y) == highlight;
    QVERIFY(found);
}

/* X11 has a selection besides the clipboard: the middle button pastes the selection. */
void ScreenshotTest::middleButtonPastesTheSelection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
    QClipboard *clipboard = QGuiApplication::clipboard();
    QVERIFY(clipboard->supportsSelection());
    QtMultiLineEdit editor;
    editor.resize(200, 100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setText("ab");
    clipboard->setText("picked", QClipboard::Selection);
    clipboard->setText("copied", QClipboard::Clipboard);
    QTest::mouseClick(&editor, Qt::MiddleButton, {}, QPoint(editor.width() - 20, 10));
    QCOMPARE(editor.text(), QString("abpicked"));
    editor.setReadOnly(true);
    QTest::mouseClick(&editor, Qt::MiddleButton, {}, QPoint(editor.width() - 20, 10));
    QCOMPARE(editor.text(), QString("abpicked"));
}

/* An editor that tells where a column of its first row lies and whether its drag runs. */
class DragProbe : public QtMultiLineEdit {
public:
    QPoint pointOf(int col) const
    {
        return QPoint(frameWidth() + xAtColumn(col, 0) + 1, frameWidth() + cellHeight() / 2);
    }
    bool dragging() const { return d->ownDragActive; }
};

/* A press in the mark that is held starts a real drag once the drag start delay has passed;
 * releasing the button after the mark moves the text there, as one undo step. */
void ScreenshotTest::heldPressInTheMarkDragsTheText()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
    DragProbe editor;
    editor.resize(300, 100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setText("one two three");
    editor.setSelection(0, 0, 0, 4);
    QWindow *window = editor.windowHandle();
    const QPoint target = editor.pointOf(13);
    bool dragged = false, released = false;
    // The drag runs an event loop of its own; a timer ends it with the release.
    QTimer::singleShot(QApplication::startDragTime() + 300, &editor, [&] {
        dragged = editor.dragging();
        QTest::mouseMove(window, target);
        QTest::mouseRelease(window, Qt::LeftButton, {}, target);
        released = true;
    });
    QTest::mousePress(window, Qt::LeftButton, {}, editor.pointOf(1));
    QTRY_VERIFY_WITH_TIMEOUT(released, 5000);
    QVERIFY(dragged);
    QTRY_VERIFY(!editor.dragging());
    QCOMPARE(editor.text(), QString("two threeone "));
    QCOMPARE(editor.markedText(), QString("one "));
    editor.undo();
    QCOMPARE(editor.text(), QString("one two three"));
}


/* An editor that tells where the arrow of a row broken by word wrap belongs. */
class ArrowProbe : public QtMultiLineEdit {
public:
    /* -1 for a row that ends its paragraph or is not shown */
    int arrowX(int line) const
    {
        int y = 0;
        if (rows[line].endsParagraph || !rowYPos(line, &y))
            return -1;
        const QString s = rows[line].text;
        return minViewX() - xOffset() + hMargin() - fontMetrics().leftBearing(s[0])
               + rows[line].width - hMargin() - 8;
    }
    int rowTop(int line) const
    {
        int y = 0;
        rowYPos(line, &y);
        return y;
    }
    int viewRight() const { return viewRect().right(); }
};

/* Word wrap at the widget's width breaking anywhere: each broken row's arrow stands right of
 * its text and left of the vertical scroll bar, in a monospace and a proportional font as the
 * X server draws them. */
void ScreenshotTest::wrapArrowsInARealWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    QList<ArrowProbe *> editors;
    for (const char *family : {"DejaVu Sans Mono", "DejaVu Sans"}) {
        auto *editor = new ArrowProbe;
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(13);
        editor->setFont(font);
        editor->setWrapPolicy(QtMultiLineEdit::Anywhere);
        editor->setWordWrap(QtMultiLineEdit::WidgetWidth);
        editor->setText(QString("I := Ideal(x^2 - y*z, y^3 - x*z, z^2 - WAVY*x); ").repeated(30));
        layout->addWidget(editor);
        editors << editor;
    }
    window.resize(640, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);

    const QPixmap shot = window.screen()->grabWindow(window.winId());
    const QImage image = shot.toImage();
    const QString dir = qEnvironmentVariable("VEMRA_ARTIFACTS", QDir::currentPath());
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath("wrap_arrows_screenshot.png");
    QVERIFY(shot.save(file));
    qInfo("screenshot saved as %s", qPrintable(file));

    for (ArrowProbe *editor : editors) {
        QVERIFY(editor->verticalScrollBar()->isVisible());
        int arrows = 0;
        for (int line = 0; line < editor->numLines(); line++) {
            const int x = editor->arrowX(line);
            if (x < 0)
                continue;
            const QPoint at = editor->mapTo(&window, QPoint(x, editor->rowTop(line)));
            const int bottom = editor->mapTo(&window, editor->rect().bottomLeft()).y();
            if (at.y() + editor->cellHeight() > bottom)
                continue;       // the last row shown may be cut off at the bottom
            int found = -1;
            for (int dx = -1; dx <= 1 && found < 0; dx++)
                if (arrowAt(image, at.x() + dx, at.y()))
                    found = at.x() + dx;
            QVERIFY2(found >= 0, qPrintable(QString("%1, row %2").arg(editor->font().family())
                                                .arg(line)));
            const int left = editor->mapTo(&window, QPoint(0, 0)).x();
            QVERIFY(found - left + 6 <= editor->viewRight());   // its last column is clear
            arrows++;
        }
        QVERIFY(arrows > 3);
    }
}

QTEST_MAIN(ScreenshotTest)
#include "screenshot_xvfb.moc"
