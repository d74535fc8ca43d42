// Tests of the multi-line editor: text model, line breaking, editing, undo, input and painting.
#include "widgets/qtmultilineedit.h"

#include <QApplication>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QCursor>
#include <QLineEdit>
#include <QPainter>
#include <QAction>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QScrollBar>
#include "tests/widgets/editor_test_helpers.h"

#include <QSignalSpy>
#include <QTest>

/* Opens the editor's inner state to the tests. */
class Probe : public QtMultiLineEdit {
public:
    using QtMultiLineEdit::QtMultiLineEdit;
    QStringList rowTexts() const
    {
        QStringList out;
        for (const QtMultiLineEditRow &r : rows)
            out << r.text;
        return out;
    }
    QList<bool> rowEnds() const
    {
        QList<bool> out;
        for (const QtMultiLineEditRow &r : rows)
            out << r.endsParagraph;
        return out;
    }
    QList<int> undoTypes() const
    {
        QList<int> out;
        for (const auto &c : d->undoList)
            out << c->type();
        return out;
    }
    int redoCount() const { return int(d->redoList.size()); }
    int rowWidth(int line) const { return rows[line].width; }
    int extraMargin() const { return d->extraMargin; }
    void setOwnDrag(bool on) { d->ownDragActive = on; }
    void setDragPrimed(bool on) { d->dragPrimed = on; }
    QMenu *contextMenu() { return buildContextMenu(); }
    /* Widget coordinates just right of the place before (line, col): where a click puts
     * the cursor at that column. */
    QPoint pointOf(int line, int col)
    {
        int y = 0;
        rowYPos(line, &y);
        return QPoint(minViewX() + xAtColumn(col, line) + 1 - xOffset(), y + cellHeight() / 2);
    }
    using QtMultiLineEdit::recordUndo;
    using QtMultiLineEdit::positionAt;
    using QtMultiLineEdit::startAutoScroll;

    /* The colour at the cursor's place in the first row, each time that row is painted: the
     * row is painted a second time into an image, which a test can read back. */
    QList<QColor> paintedCursorPixels;
    void paintCell(QPainter *p, int row, int col) override
    {
        QtMultiLineEdit::paintCell(p, row, col);
        if (row != 0)
            return;
        QImage image(cellWidth(), cellHeight(), QImage::Format_RGB32);
        QPainter imagePainter(&image);
        imagePainter.setFont(p->font());
        QtMultiLineEdit::paintCell(&imagePainter, row, col);
        imagePainter.end();
        const QPoint at(xAtColumn(cursorCol, 0), cellHeight() / 2);
        if (cellUpdateRect().contains(at))
            paintedCursorPixels << image.pixelColor(at);
    }
};

/* Qt delivers a drop only to the widget that accepted the drag's entry. */
static void dropOn(QWidget *w, const QPoint &pos, Qt::DropAction action, const QMimeData *mime)
{
    QDragEnterEvent enter(pos, action, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(pos, action, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
}

/* Shows an editor 300 x 100 pixels in a window of its own; false when it never became exposed. */
static bool showEditor(QWidget &e)
{
    e.resize(300, 100);
    e.show();
    return QTest::qWaitForWindowExposed(&e);
}

class QtMultiLineEditTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void newEditorHasOneEmptyLine();
    void insertWithNewline();
    void wrapModes_data();
    void wrapModes();
    void widgetWidthWrapFollowsResize();
    void wrapPolicyAndScrollBarFlag();
    void offsetsRoundTrip_data();
    void offsetsRoundTrip();
    void echoModes();
    void maxLinesTruncates();
    void maxLength_data();
    void maxLength();
    void insertLineAndRemoveLine();
    void keys_data();
    void keys();
    void textChangedOncePerEvent();
    void undoRedoTyping();
    void undoMergingAndGroups();
    void redoAfterMergeIsDropped();
    void lineBreakClosesTyping();
    void undoDepthDropsWholeGroups();
    void clearAppendSetTextHistory();
    void undoOfDeleteAtWrappedRowEnd();
    void clipboard();
    void readOnlyKeys();
    void mouseMarkingAndWords();
    void dropFromOutside();
    void dropMovesOwnText();
    void contextMenuStates();
    void sizeHints();
    void paintsMarkAndCursor();
    void publishedInterface();
    void fontChangeRemeasures();
    void editingKeysBeatShortcuts();
    void cursorOnWrappedRowsAndShortPages();
    void insertAtMarksTheInsertedText();
    void resizingAShownEditorRemovesTheMark();
    void wrapArrowOnlyWhereBrokenAnywhere();
    void oneMeasureForRowsArrowAndClicks_data();
    void oneMeasureForRowsArrowAndClicks();
    void charactersOutsideTheFont();
    void cursorNeedsFocusOrADrag();
    void clickInTheMarkWithASmallMove();
    void autoScrollKeepsTheDraggedMark();
    void dropMovesAcrossLines();
    void contextMenuItemsAct();
    void tabsAgreeEverywhere();
    void rowsBrokenWithUpdatesOffMakeRoomForTheScrollBar();
};

/* ---- text model and line breaking --------------------------------------------------- */

void QtMultiLineEditTest::newEditorHasOneEmptyLine()
{
    Probe e;
    QCOMPARE(e.numLines(), 1);
    QCOMPARE(e.text(), QString());
    QCOMPARE(e.length(), 0);
    QCOMPARE(e.textLine(0), QString(""));
    QVERIFY(!e.textLine(0).isNull());
    QVERIFY(e.textLine(1).isNull());
    QVERIFY(e.atBeginning());
    QVERIFY(e.atEnd());
}

void QtMultiLineEditTest::insertWithNewline()
{
    Probe e;
    e.insert("abc\n");
    QCOMPARE(e.rowTexts(), QStringList({"abc", ""}));
    QCOMPARE(e.rowEnds(), QList<bool>({true, true}));
    QCOMPARE(e.text(), QString("abc\n"));
    QCOMPARE(e.length(), 4);
    QCOMPARE(cursorText(e), QString("1,0"));
}

/* Pixel width of the first n characters as the editor measures them: their fractional
 * widths summed and rounded once. */
static int charsWidth(const QString &s, int n)
{
    QFontMetricsF fm(QApplication::font());
    qreal w = 0;
    for (int i = 0; i < n; i++)
        w += fm.horizontalAdvance(s[i]);
    return qRound(w);
}

void QtMultiLineEditTest::wrapModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    const int col = QtMultiLineEdit::FixedColumnWidth, pix = QtMultiLineEdit::FixedPixelWidth;
    const int ws = QtMultiLineEdit::AtWhiteSpace, any = QtMultiLineEdit::Anywhere;
    const QString abc = "aaaa bbbb cccc";
    QTest::newRow("columns at white space")
        << col << ws << 10 << abc << QStringList({"aaaa bbbb ", "cccc"});
    QTest::newRow("one long word stays whole")
        << col << ws << 5 << "abcdefghijkl" << QStringList({"abcdefghijkl"});
    QTest::newRow("long word after a space gets its own row")
        << col << ws << 5 << "aa bbbbbbbbbb" << QStringList({"aa ", "bbbbbbbbbb"});
    QTest::newRow("anywhere cuts at the column")
        << col << any << 5 << "abcdefghijkl" << QStringList({"abcde", "fghij", "kl"});
    QTest::newRow("paragraphs break separately")
        << col << ws << 6 << "aaa bbb\nccc ddd" << QStringList({"aaa ", "bbb", "ccc ", "ddd"});
    QTest::newRow("text ending in a newline")
        << col << ws << 10 << abc + "\n" << QStringList({"aaaa bbbb ", "cccc", ""});
    QTest::newRow("pixels at white space")
        << pix << ws << charsWidth(abc, 11) << abc << QStringList({"aaaa bbbb ", "cccc"});
    QTest::newRow("pixels anywhere leave room for the arrow")
        << pix << any << charsWidth("aaaaa", 5) + 8 << "aaaaaaaaaaaa"
        << QStringList({"aaaaa", "aaaaa", "aa"});
    QTest::newRow("no wrap keeps lines")
        << int(QtMultiLineEdit::NoWrap) << ws << 5 << abc + "\nx" << QStringList({abc, "x"});
}

void QtMultiLineEditTest::wrapModes()
{
    QFETCH(int, mode);
    QFETCH(int, policy);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    Probe e;
    e.setWrapPolicy(QtMultiLineEdit::WrapPolicy(policy));
    e.setWrapColumnOrWidth(limit);
    e.setWordWrap(QtMultiLineEdit::WordWrap(mode));
    e.setText(text);
    QCOMPARE(e.rowTexts(), rows);
    QCOMPARE(e.text(), text);
    QCOMPARE(e.numRows(), rows.size());
    const bool arrow = policy == QtMultiLineEdit::Anywhere && mode != QtMultiLineEdit::NoWrap;
    QCOMPARE(e.extraMargin(), arrow ? 8 : 0);
    if (QTest::currentDataTag() == QByteArray("columns at white space")) {
        QCOMPARE(e.rowEnds(), QList<bool>({false, true}));
        QCOMPARE(e.positionToOffset(1, 2), 12);
    }
}

void QtMultiLineEditTest::widgetWidthWrapFollowsResize()
{
    Probe e;
    e.resize(300, 200);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.setWordWrap(QtMultiLineEdit::WidgetWidth);
    const QString words = "the quick brown fox jumps over the lazy dog and runs away again";
    e.setText(words + "\n" + words);
    QCOMPARE(e.text(), words + "\n" + words);
    auto check = [&e] {
        const QFontMetrics fm = e.fontMetrics();
        const int room = e.contentsRect().width() - 2 * e.hMargin();
        for (const QString &row : e.rowTexts())
            QVERIFY2(fm.horizontalAdvance(row.trimmed()) < room, qPrintable(row));
    };
    check();
    const int wide = e.numLines();
    QVERIFY(wide > 2);
    e.resize(150, 200);
    check();
    QVERIFY(e.numLines() > wide);
    QCOMPARE(e.text(), words + "\n" + words);
}

void QtMultiLineEditTest::wrapPolicyAndScrollBarFlag()
{
    Probe e;
    e.setWordWrap(QtMultiLineEdit::WidgetWidth);
    QVERIFY(e.testTableFlags(QtTableView::TfAutoHorScrollBar));
    e.setWrapPolicy(QtMultiLineEdit::Anywhere);
    QVERIFY(!e.testTableFlags(QtTableView::TfAutoHorScrollBar));
    QCOMPARE(e.extraMargin(), 8);
    e.setWordWrap(QtMultiLineEdit::FixedColumnWidth);
    QVERIFY(e.testTableFlags(QtTableView::TfAutoHorScrollBar));
}

void QtMultiLineEditTest::offsetsRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain lines") << int(QtMultiLineEdit::NoWrap) << "ab\n\ncd e\n";
    QTest::newRow("wrapped rows") << int(QtMultiLineEdit::FixedColumnWidth)
                                  << "aaaa bbbb cccc dddd\nx y z\n\nlast";
}

void QtMultiLineEditTest::offsetsRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    Probe e;
    e.setWrapColumnOrWidth(5);
    e.setWordWrap(QtMultiLineEdit::WordWrap(mode));
    e.setText(text);
    for (int offset = 0; offset <= e.length(); offset++) {
        int line, col;
        e.offsetToPosition(offset, &line, &col);
        QCOMPARE(e.positionToOffset(line, col), offset);
    }
    int line, col;
    e.offsetToPosition(e.length() + 1, &line, &col);
    QCOMPARE(line, e.numLines());
    QCOMPARE(col, 0);
}

void QtMultiLineEditTest::echoModes()
{
    Probe e;
    e.setText("abc\nde");
    e.setEchoMode(QtMultiLineEdit::Password);
    QCOMPARE(e.displayedText(0), QString("***"));
    QCOMPARE(e.displayedText(1), QString("**"));
    QCOMPARE(e.text(), QString("abc\nde"));
    QCOMPARE(e.maxLineWidth(), e.textWidth(QString("***")));
    e.setEchoMode(QtMultiLineEdit::NoEcho);
    QCOMPARE(e.displayedText(0), QString(""));
    QCOMPARE(e.maxLineWidth(), e.textWidth(QString("")));
    e.setEchoMode(QtMultiLineEdit::Normal);
    QCOMPARE(e.displayedText(0), QString("abc"));
}

void QtMultiLineEditTest::maxLinesTruncates()
{
    Probe e;
    e.setText("1\n2\n3\n4\n5");
    e.setMaxLines(3);
    QCOMPARE(e.text(), QString("1\n2\n3"));
    QCOMPARE(e.numRows(), 3);
    QCOMPARE(e.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    e.setMaxLines(0);
    QCOMPARE(e.maxLines(), -1);
    QCOMPARE(e.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    e.insertLine("4", -1);
    QCOMPARE(e.text(), QString("1\n2\n3\n4"));
}

void QtMultiLineEditTest::maxLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("one character left") << "123456789" << "123456789a";
    QTest::newRow("at the limit") << "1234567890" << "1234567890";
    QTest::newRow("over the limit") << "12345678901" << "12345678901";
}

void QtMultiLineEditTest::maxLength()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    Probe e;
    e.setText(text);
    e.setMaxLength(10);
    e.setCursorPosition(0, text.length());
    e.insert("ab");
    QCOMPARE(e.text(), result);
    e.undo();
    QCOMPARE(e.text(), text);
}

void QtMultiLineEditTest::insertLineAndRemoveLine()
{
    Probe e;
    e.insertLine("first", -1);
    QCOMPARE(e.numLines(), 1);
    e.setText("a\nb\nc");
    e.setCursorPosition(2, 1);
    e.insertLine("new", 0);
    QCOMPARE(e.text(), QString("new\na\nb\nc"));
    QCOMPARE(cursorText(e), QString("2,1"));
    e.insert("x");
    QVERIFY(!e.undoTypes().isEmpty());
    e.removeLine(1);
    QCOMPARE(e.text(), QString("new\nbx\nc"));
    QVERIFY(e.undoTypes().isEmpty());
    e.removeLine(0);
    e.removeLine(0);
    e.removeLine(0);
    QCOMPARE(e.numLines(), 1);
    QCOMPARE(e.text(), QString());

    e.setText("kept");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ASSERT: \"r\" in qtmultilineedit \\(\\d+\\)$"));
    e.removeLine(-1);
    QCOMPARE(e.text(), QString("kept"));
}

/* ---- keys ---------------------------------------------------------------------------- */

void QtMultiLineEditTest::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("cursor");

    auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
        QTestEventList events;
        for (const auto &k : list)
            events.addKeyClick(k.first, k.second);
        return events;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                                shift = Qt::ShiftModifier;
    QTestEventList typed;
    typed.addKeyClicks("hi");

    QTest::newRow("typing inserts") << "" << 0 << 0 << false << typed << "hi" << "0,2";
    QTest::newRow("backspace at the start does nothing")
        << "abc" << 0 << 0 << false << keys({{Qt::Key_Backspace, none}}) << "abc" << "0,0";
    QTest::newRow("backspace joins lines")
        << "ab\ncd" << 1 << 0 << false << keys({{Qt::Key_Backspace, none}}) << "abcd" << "0,2";
    QTest::newRow("delete at the end does nothing")
        << "abc" << 0 << 3 << false << keys({{Qt::Key_Delete, none}}) << "abc" << "0,3";
    QTest::newRow("delete joins lines")
        << "ab\ncd" << 0 << 2 << false << keys({{Qt::Key_Delete, none}}) << "abcd" << "0,2";
    QTest::newRow("return splits the line")
        << "abcd" << 0 << 2 << false << keys({{Qt::Key_Return, none}}) << "ab\ncd" << "1,0";
    QTest::newRow("tab inserts a tab")
        << "ab" << 0 << 1 << false << keys({{Qt::Key_Tab, none}}) << "a\tb" << "0,2";
    QTest::newRow("ctrl-k kills to the end of the row")
        << "abcdef\nx" << 0 << 2 << false << keys({{Qt::Key_K, ctrl}}) << "ab\nx" << "0,2";
    QTest::newRow("ctrl-k at the row end kills the line break")
        << "ab\nx" << 0 << 2 << false << keys({{Qt::Key_K, ctrl}}) << "abx" << "0,2";
    QTest::newRow("ctrl-a goes to the row start, it does not select")
        << "ab\ncd" << 1 << 2 << false << keys({{Qt::Key_A, ctrl}, {Qt::Key_X, none}})
        << "ab\nxcd" << "1,1";
    QTest::newRow("ctrl with a letter is not inserted")
        << "ab" << 0 << 0 << false << keys({{Qt::Key_Q, ctrl}}) << "ab" << "0,0";
    QTest::newRow("ctrl-d deletes, ctrl-h backspaces")
        << "abc" << 0 << 1 << false << keys({{Qt::Key_D, ctrl}, {Qt::Key_H, ctrl}})
        << "c" << "0,0";
    QTest::newRow("right at the end of the text stays")
        << "ab" << 0 << 2 << false << keys({{Qt::Key_Right, none}}) << "ab" << "0,2";
    QTest::newRow("right at a row end goes to the next row")
        << "ab\ncd" << 0 << 2 << false << keys({{Qt::Key_Right, none}}) << "ab\ncd" << "1,0";
    QTest::newRow("left at a row start goes to the previous row")
        << "ab\ncd" << 1 << 0 << false << keys({{Qt::Key_Left, none}}) << "ab\ncd" << "0,2";
    QTest::newRow("down through a short row keeps the column")
        << "abcd\nab\nabcd" << 0 << 3 << false
        << keys({{Qt::Key_Down, none}, {Qt::Key_Down, none}}) << "abcd\nab\nabcd" << "2,3";
    QTest::newRow("up on the first row stays")
        << "ab" << 0 << 1 << false << keys({{Qt::Key_Up, none}}) << "ab" << "0,1";
    QTest::newRow("ctrl-right moves word by word")
        << "one two three" << 0 << 0 << false
        << keys({{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}}) << "one two three" << "0,8";
    QTest::newRow("ctrl-left moves to the word start")
        << "one two" << 0 << 7 << false << keys({{Qt::Key_Left, ctrl}}) << "one two" << "0,4";
    QTest::newRow("ctrl-right at a row end goes to the next row")
        << "ab  \n  cd" << 0 << 2 << false << keys({{Qt::Key_Right, ctrl}}) << "ab  \n  cd"
        << "1,2";
    QTest::newRow("ctrl-end goes to the end of the text")
        << "ab\ncd" << 0 << 0 << false << keys({{Qt::Key_End, ctrl}}) << "ab\ncd" << "1,2";
    QTest::newRow("home and end")
        << "abcd" << 0 << 2 << false << keys({{Qt::Key_Home, none}, {Qt::Key_X, none},
                                               {Qt::Key_End, none}, {Qt::Key_Y, none}})
        << "xabcdy" << "0,6";
    QTest::newRow("typing replaces a shift-marked region")
        << "abcd" << 0 << 0 << false
        << keys({{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_X, none}})
        << "xcd" << "0,1";
    QTest::newRow("overwrite replaces one character per insertion")
        << "abcd" << 0 << 1 << true << keys({{Qt::Key_X, none}, {Qt::Key_Y, none}})
        << "axyd" << "0,3";
    QTest::newRow("overwrite at the row end inserts")
        << "ab\ncd" << 0 << 2 << true << keys({{Qt::Key_X, none}}) << "abx\ncd" << "0,3";
}

void QtMultiLineEditTest::keys()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, col);
    QFETCH(bool, overwrite);
    QFETCH(QTestEventList, events);
    QFETCH(QString, result);
    QFETCH(QString, cursor);
    Probe e;
    e.setText(text);
    e.setOverwriteMode(overwrite);
    e.setCursorPosition(line, col);
    events.simulate(&e);
    QCOMPARE(e.text(), result);
    QCOMPARE(cursorText(e), cursor);
}

void QtMultiLineEditTest::textChangedOncePerEvent()
{
    Probe e;
    QSignalSpy changed(&e, &QtMultiLineEdit::textChanged);
    QTest::keyClick(&e, Qt::Key_A);
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(&e, Qt::Key_Delete);            // at the end: nothing changes
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(&e, Qt::Key_Left);
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(&e, Qt::Key_Delete);
    QCOMPARE(changed.count(), 2);
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(changed.count(), 3);
    e.setReadOnly(true);
    QTest::keyClick(&e, Qt::Key_B);
    QCOMPARE(changed.count(), 3);

    // A key that the length limit keeps out changes nothing, so nothing is reported.
    Probe full;
    full.setMaxLength(0);
    QSignalSpy fullChanged(&full, &QtMultiLineEdit::textChanged);
    QSignalSpy undoable(&full, &QtMultiLineEdit::undoAvailable);
    QTest::keyClick(&full, Qt::Key_A);
    QCOMPARE(full.text(), QString());
    QCOMPARE(fullChanged.count(), 0);
    QVERIFY(!full.edited());
    QCOMPARE(undoable.count(), 0);
    full.insertLine("", -1);        // a new empty line is a change all the same
    QCOMPARE(full.text(), QString("\n"));
    QVERIFY(full.edited());
}

/* ---- undo and redo ------------------------------------------------------------------- */

void QtMultiLineEditTest::undoRedoTyping()
{
    Probe e;
    QSignalSpy undoable(&e, &QtMultiLineEdit::undoAvailable);
    QSignalSpy redoable(&e, &QtMultiLineEdit::redoAvailable);
    QTest::keyClicks(&e, "hello");
    QCOMPARE(e.undoTypes(), QList<int>({3}));
    QCOMPARE(undoable.count(), 1);
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e.text(), QString());
    QCOMPARE(undoable.last().at(0).toBool(), false);
    QCOMPARE(redoable.last().at(0).toBool(), true);
    QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(e.text(), QString("hello"));
    QCOMPARE(redoable.last().at(0).toBool(), false);
    QCOMPARE(undoable.last().at(0).toBool(), true);
    QCOMPARE(cursorText(e), QString("0,5"));
}

void QtMultiLineEditTest::undoMergingAndGroups()
{
    Probe e;
    e.setText("abcdefg");
    e.setCursorPosition(0, 7);
    for (int i = 0; i < 5; i++)
        QTest::keyClick(&e, Qt::Key_Backspace);
    QCOMPARE(e.text(), QString("ab"));
    QCOMPARE(e.undoTypes(), QList<int>({4}));
    e.undo();
    QCOMPARE(e.text(), QString("abcdefg"));

    e.setText("abcdefg");
    e.setCursorPosition(0, 0);
    for (int i = 0; i < 5; i++)
        QTest::keyClick(&e, Qt::Key_Delete);
    QCOMPARE(e.undoTypes(), QList<int>({4, 4, 4, 4, 4}));

    e.setText("hello world");
    e.setSelection(0, 6, 0, 11);
    QTest::keyClick(&e, Qt::Key_X);
    QCOMPARE(e.text(), QString("hello x"));
    QCOMPARE(e.undoTypes().first(), 1);
    QCOMPARE(e.undoTypes().last(), 2);
    e.undo();
    QCOMPARE(e.text(), QString("hello world"));
    QCOMPARE(e.undoTypes(), QList<int>());

    e.setText("one\ntwo");
    e.setCursorPosition(0, 1);
    QTest::keyClick(&e, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&e, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(e.text(), QString("otwo"));
    e.undo();
    QCOMPARE(e.text(), QString("o\ntwo"));
    e.undo();
    QCOMPARE(e.text(), QString("one\ntwo"));
}

/* Redo after an edit that merged into the last undo command would replay at stale offsets. */
void QtMultiLineEditTest::redoAfterMergeIsDropped()
{
    Probe e;
    e.setText("XYZ");
    e.setCursorPosition(0, 0);
    QTest::keyClicks(&e, "ab");
    e.setSelection(0, 3, 0, 4);
    QCOMPARE(e.markedText(), QString("Y"));
    QTest::keyClick(&e, Qt::Key_Delete);
    QCOMPARE(e.text(), QString("abXZ"));
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e.text(), QString("abXYZ"));
    QVERIFY(e.redoCount() > 0);
    QSignalSpy redoable(&e, &QtMultiLineEdit::redoAvailable);
    e.setCursorPosition(0, 2);
    QTest::keyClick(&e, Qt::Key_C);
    QCOMPARE(e.undoTypes(), QList<int>({3}));
    QCOMPARE(e.redoCount(), 0);
    QCOMPARE(redoable.count(), 1);
    QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(e.text(), QString("abcXYZ"));
}

/* Undo takes back typing a line at a time: the break ends the line's insertion. */
void QtMultiLineEditTest::lineBreakClosesTyping()
{
    Probe e;
    QTest::keyClicks(&e, "ab");
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClicks(&e, "cd");
    QCOMPARE(e.text(), QString("ab\ncd"));
    QCOMPARE(e.undoTypes(), QList<int>({3, 3}));
    e.undo();
    QCOMPARE(e.text(), QString("ab\n"));
    QCOMPARE(cursorText(e), QString("1,0"));
    e.undo();
    QCOMPARE(e.text(), QString());
    e.redo();
    QCOMPARE(e.text(), QString("ab\n"));
    e.redo();
    QCOMPARE(e.text(), QString("ab\ncd"));
    QCOMPARE(cursorText(e), QString("1,2"));

    // Typing after an undo loses only the undone line, not the lines typed before it.
    QTest::keyClick(&e, Qt::Key_Return);
    QTest::keyClicks(&e, "ef");
    e.undo();
    QCOMPARE(e.text(), QString("ab\ncd\n"));
    QTest::keyClicks(&e, "gh");
    QCOMPARE(e.redoCount(), 0);
    e.undo();
    e.undo();
    QCOMPARE(e.text(), QString("ab\n"));

    // Text holding a break inside it is an insertion of its own, and so is what follows it.
    Probe f;
    QTest::keyClicks(&f, "ab");
    f.insert("x\ny");
    QTest::keyClicks(&f, "z");
    QCOMPARE(f.text(), QString("abx\nyz"));
    QCOMPARE(f.undoTypes(), QList<int>({3, 3, 3}));
    f.undo();
    QCOMPARE(f.text(), QString("abx\ny"));
    f.undo();
    QCOMPARE(f.text(), QString("ab"));
}

void QtMultiLineEditTest::undoDepthDropsWholeGroups()
{
    Probe e;
    for (int i = 0; i < 257; i++)
        e.insertAt(QString(QChar('a' + i % 26)), 0, 0);
    QCOMPARE(e.undoTypes().size(), 256);
    for (int i = 0; i < 256; i++)
        e.undo();
    QCOMPARE(e.text(), QString("a"));

    Probe g;
    g.setUndoDepth(3);
    g.recordUndo(new QBeginCommand);
    g.recordUndo(new QInsTextCmd(0, "a"));
    g.recordUndo(new QEndCommand);
    g.recordUndo(new QInsTextCmd(10, "b"));
    QCOMPARE(g.undoTypes(), QList<int>({3}));

    // A compound edit still being recorded is never cut in half, however small the depth.
    Probe h;
    h.setText("hello world");
    h.setUndoDepth(2);
    h.setSelection(0, 0, 0, 5);
    QTest::keyClick(&h, Qt::Key_X);
    QCOMPARE(h.text(), QString("x world"));
    QCOMPARE(h.undoTypes(), QList<int>({1, 1, 4, 2, 3, 2}));
    h.undo();
    QCOMPARE(h.text(), QString("hello world"));
    h.redo();
    QCOMPARE(h.text(), QString("x world"));
    QTest::keyClick(&h, Qt::Key_Delete);        // the next recording drops the whole group
    QCOMPARE(h.text(), QString("xworld"));
    QCOMPARE(h.undoTypes(), QList<int>({4}));
    h.undo();
    h.undo();
    QCOMPARE(h.text(), QString("x world"));
}

void QtMultiLineEditTest::clearAppendSetTextHistory()
{
    Probe e;
    e.setText("some text");
    QVERIFY(e.edited());
    QVERIFY(e.undoTypes().isEmpty());
    e.setUndoEnabled(false);
    e.clear();
    QCOMPARE(e.text(), QString());
    e.setUndoEnabled(true);         // switching on keeps the list
    e.setUndoEnabled(false);        // switching off empties it
    e.clear();
    e.undo();
    QCOMPARE(e.text(), QString());
    e.setUndoEnabled(true);
    e.setText("keep me");
    e.clear();
    e.undo();
    QCOMPARE(e.text(), QString("keep me"));
    QTest::keyClick(&e, Qt::Key_X);
    e.append("more");
    QCOMPARE(e.text(), QString("keep mex\nmore"));   // undo left the cursor at the end
    QVERIFY(e.undoTypes().isEmpty());
    QCOMPARE(e.redoCount(), 0);
}

/* "aaaa bbbb cccc" broken at column 10 into "aaaa bbbb " and "cccc", the cursor at the start. */
static void setWrappedWords(Probe &e)
{
    e.setWrapColumnOrWidth(10);
    e.setWordWrap(QtMultiLineEdit::FixedColumnWidth);
    e.setText("aaaa bbbb cccc");
    e.setCursorPosition(0, 0);
}

/* Delete at the end of a row that word wrap broke drops the break's white space; undoing
 * must put it back at its own offset. */
void QtMultiLineEditTest::undoOfDeleteAtWrappedRowEnd()
{
    Probe e;
    setWrappedWords(e);
    QTest::keyClick(&e, Qt::Key_End);
    QCOMPARE(cursorText(e), QString("0,10"));
    QTest::keyClick(&e, Qt::Key_Delete);
    QCOMPARE(e.text(), QString("aaaa bbbbcccc"));
    QTest::keyClick(&e, Qt::Key_X);
    QCOMPARE(e.text(), QString("aaaa bbbbxcccc"));
    e.undo();
    e.undo();
    QCOMPARE(e.text(), QString("aaaa bbbb cccc"));
}

/* ---- clipboard, mouse and drag and drop ---------------------------------------------- */

void QtMultiLineEditTest::clipboard()
{
    QClipboard *cb = QGuiApplication::clipboard();
    Probe e;
    e.setText("hello world");
    e.setSelection(0, 0, 0, 5);
    QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(cb->text(), QString("hello"));
    QTest::keyClick(&e, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(e.text(), QString(" world"));
    e.setCursorPosition(0, 6);
    cb->setText(QString("a\x01" "b\nc\td"));
    QSignalSpy changed(&e, &QtMultiLineEdit::textChanged);
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e.text(), QString(" worlda b\nc\td"));
    QCOMPARE(changed.count(), 1);
    e.undo();
    QCOMPARE(e.text(), QString(" world"));

    cb->setText("untouched");
    e.setEchoMode(QtMultiLineEdit::Password);
    e.setSelection(0, 0, 0, 3);
    QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
    e.copy();
    QCOMPARE(cb->text(), QString("untouched"));
    e.cut();
    QCOMPARE(e.text(), QString("rld"));
    QCOMPARE(cb->text(), QString("untouched"));

    // The middle button pastes a selection only where the platform keeps one apart from the
    // clipboard (the X11 test shows that side); here it pastes nothing.
    if (!cb->supportsSelection()) {
        QVERIFY(showEditor(e));
        QTest::mouseClick(&e, Qt::MiddleButton, {}, e.pointOf(0, 3));
        QCOMPARE(e.text(), QString("rld"));
    }
}

void QtMultiLineEditTest::readOnlyKeys()
{
    Probe e;
    QStringList lines;
    for (int i = 0; i < 60; i++)
        lines << QString::number(i);
    e.setText(lines.join('\n'));
    e.resize(200, e.cellHeight() * 10 + 4);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.setReadOnly(true);
    e.setCursorPosition(0, 0);
    QTest::keyClick(&e, Qt::Key_Down);
    QCOMPARE(e.topCell(), 1);
    QCOMPARE(cursorText(e), QString("0,0"));
    QTest::keyClick(&e, Qt::Key_Up);
    QCOMPARE(e.topCell(), 0);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&e, &typed);
    QVERIFY(!typed.isAccepted());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(&e, &tab);
    QCOMPARE(e.text(), lines.join('\n'));
    QTest::keyClick(&e, Qt::Key_End);
    QCOMPARE(cursorText(e), QString("59,2"));
    QVERIFY(e.topCell() > 40);
}

void QtMultiLineEditTest::mouseMarkingAndWords()
{
    Probe e;
    QVERIFY(showEditor(e));
    e.setText("alpha beta gamma");
    QTest::mouseClick(&e, Qt::LeftButton, {}, e.pointOf(0, 6));
    QCOMPARE(cursorText(e), QString("0,6"));
    QVERIFY(!e.hasMarkedText());

    QTest::mousePress(&e, Qt::LeftButton, {}, e.pointOf(0, 0));
    QTest::mouseMove(&e, e.pointOf(0, 5));
    QTest::mouseRelease(&e, Qt::LeftButton, {}, e.pointOf(0, 5));
    QCOMPARE(e.markedText(), QString("alpha"));

    QTest::mouseClick(&e, Qt::LeftButton, Qt::ShiftModifier, e.pointOf(0, 10));
    QCOMPARE(e.markedText(), QString("alpha beta"));

    QTest::mouseClick(&e, Qt::LeftButton, {}, e.pointOf(0, 13));
    QVERIFY(!e.hasMarkedText());
    QTest::mouseDClick(&e, Qt::LeftButton, {}, e.pointOf(0, 13));
    QCOMPARE(e.markedText(), QString("gamma"));

    e.setSelection(0, 0, 0, 5);     // a click in the mark without a drag places the cursor
    QTest::mouseClick(&e, Qt::LeftButton, {}, e.pointOf(0, 2));
    QVERIFY(!e.hasMarkedText());
    QCOMPARE(cursorText(e), QString("0,2"));
}

void QtMultiLineEditTest::dropFromOutside()
{
    Probe e;
    QVERIFY(showEditor(e));
    e.setText("hello world");
    QMimeData mime;
    mime.setText("X\r\nY");
    QSignalSpy changed(&e, &QtMultiLineEdit::textChanged);
    dropOn(&e, e.pointOf(0, 5), Qt::CopyAction, &mime);
    QCOMPARE(e.text(), QString("helloX\nY world"));
    QCOMPARE(e.markedText(), QString("X\nY"));
    QCOMPARE(changed.count(), 1);
}

void QtMultiLineEditTest::dropMovesOwnText()
{
    Probe e;
    QVERIFY(showEditor(e));
    e.setText("one two three");
    e.setSelection(0, 0, 0, 4);
    e.setOwnDrag(true);
    QMimeData mime;
    mime.setText(e.markedText());
    dropOn(&e, e.pointOf(0, 2), Qt::MoveAction, &mime);
    QCOMPARE(e.text(), QString("one two three"));
    dropOn(&e, e.pointOf(0, 13), Qt::MoveAction, &mime);
    e.setOwnDrag(false);
    QCOMPARE(e.text(), QString("two threeone "));
    QCOMPARE(e.markedText(), QString("one "));
    e.undo();
    QCOMPARE(e.text(), QString("one two three"));
}

void QtMultiLineEditTest::contextMenuStates()
{
    auto enabled = [](QMenu *m) {
        QStringList on;
        for (QAction *a : m->actions())
            if (!a->isSeparator() && a->isEnabled())
                on << a->text();
        delete m;
        return on;
    };
    Probe e;
    QCOMPARE(enabled(e.contextMenu()), QStringList());
    QTest::keyClicks(&e, "abc");
    e.selectAll();
    QCOMPARE(enabled(e.contextMenu()), QStringList({"Undo", "Cut", "Copy", "Clear"}));
    auto *mime = new QMimeData;
    mime->setHtml("<b>x</b>");
    mime->setText("x");
    QGuiApplication::clipboard()->setMimeData(mime);
    e.deselect();
    QCOMPARE(enabled(e.contextMenu()),
             QStringList({"Undo", "Paste", "Paste special...", "Clear", "Select All"}));
    e.setReadOnly(true);
    QCOMPARE(enabled(e.contextMenu()), QStringList({"Undo", "Select All"}));
}

/* ---- geometry and painting ----------------------------------------------------------- */

void QtMultiLineEditTest::sizeHints()
{
    Probe e;
    const QFontMetrics fm = e.fontMetrics();
    const int frame = e.frameWidth();
    QCOMPARE(e.sizeHint(), QSize(35 * fm.horizontalAdvance('x'),
                                 fm.lineSpacing() * 5 + fm.height() + 2 * frame));
    e.setMaxLines(3);
    QCOMPARE(e.sizeHint().height(), fm.lineSpacing() * 2 + fm.height() + 2 * frame);
    e.setFixedVisibleLines(4);
    QCOMPARE(e.height(), fm.lineSpacing() * 4 + 2 * frame);
}

/* The mark reaches 2 pixels left of column 0 and 3 pixels right of the row's end. */
void QtMultiLineEditTest::paintsMarkAndCursor()
{
    Probe e;
    QVERIFY(showEditor(e));
    e.setHMargin(10);
    e.setText("abc");
    e.selectAll();
    const QImage image = e.grab().toImage();
    const QColor highlight = e.palette().color(QPalette::Highlight);
    const QColor base = e.palette().color(QPalette::Base);
    const int frame = e.frameWidth();
    const int y = frame + e.cellHeight() / 2;
    const int left = (e.pointOf(0, 0).x() - 1) - 2;
    const int right = (e.pointOf(0, 3).x() - 1) + 3 - 1;
    QCOMPARE(image.pixelColor(left, y), highlight);
    QCOMPARE(image.pixelColor(left - 1, y), base);
    QCOMPARE(image.pixelColor(right, y), highlight);
    QCOMPARE(image.pixelColor(right + 1, y), base);
}

/* ---- the published interface ----------------------------------------------------------- */

void QtMultiLineEditTest::publishedInterface()
{
    struct Property { const char *name, *type; bool writable, designable; };
    const Property properties[] = {
        {"numLines",          "int",                        false, true},
        {"atBeginning",       "bool",                       false, true},
        {"atEnd",             "bool",                       false, true},
        {"maxLineWidth",      "int",                        false, true},
        {"alignment",         "QFlags<Qt::AlignmentFlag>",  true,  true},
        {"edited",            "bool",                       true,  false},
        {"echoMode",          "QtMultiLineEdit::EchoMode",  true,  true},
        {"maxLength",         "int",                        true,  true},
        {"maxLines",          "int",                        true,  true},
        {"hMargin",           "int",                        true,  true},
        {"wordWrap",          "QtMultiLineEdit::WordWrap",  true,  true},
        {"wrapColumnOrWidth", "int",                        true,  true},
        {"wrapPolicy",        "QtMultiLineEdit::WrapPolicy", true,  true},
        {"autoUpdate",        "bool",                       true,  false},
        {"undoEnabled",       "bool",                       true,  true},
        {"undoDepth",         "int",                        true,  true},
        {"readOnly",          "bool",                       true,  true},
        {"overWriteMode",     "bool",                       true,  true},
        {"text",              "QString",                    true,  true},
        {"length",            "int",                        false, true},
    };
    const QMetaObject *meta = &QtMultiLineEdit::staticMetaObject;
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 20);
    for (int i = 0; i < 20; i++) {
        const QMetaProperty p = meta->property(meta->propertyOffset() + i);
        QCOMPARE(p.name(), properties[i].name);
        QCOMPARE(p.typeName(), properties[i].type);
        QCOMPARE(p.isWritable(), properties[i].writable);
        QCOMPARE(p.isDesignable(), properties[i].designable);
    }

    const char *const enums[][5] = {
        {"EchoMode", "Normal", "NoEcho", "Password", nullptr},
        {"WordWrap", "NoWrap", "WidgetWidth", "FixedPixelWidth", "FixedColumnWidth"},
        {"WrapPolicy", "AtWhiteSpace", "Anywhere", nullptr, nullptr},
    };
    QCOMPARE(meta->enumeratorCount() - meta->enumeratorOffset(), 3);
    for (int i = 0; i < 3; i++) {
        const QMetaEnum e = meta->enumerator(meta->enumeratorOffset() + i);
        QCOMPARE(e.name(), enums[i][0]);
        for (int value = 0; value < 4 && enums[i][value + 1]; value++)
            QCOMPARE(e.keyToValue(enums[i][value + 1]), value);
    }

    QStringList signalList, slotList;
    for (int i = meta->methodOffset(); i < meta->methodCount(); i++) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Signal)
            signalList << QString::fromLatin1(m.methodSignature());
        else if (m.methodType() == QMetaMethod::Slot)
            slotList << QString::fromLatin1(m.methodSignature());
    }
    QCOMPARE(signalList, QStringList({"textChanged()", "returnPressed()", "undoAvailable(bool)",
                                      "redoAvailable(bool)", "copyAvailable(bool)"}));
    QCOMPARE(slotList, QStringList({"setText(QString)", "setReadOnly(bool)", "setOverwriteMode(bool)",
                                    "clear()", "append(QString)", "deselect()", "selectAll()",
                                    "paste()", "pasteSubType(QByteArray)", "copyText()", "copy()",
                                    "cut()", "insert(QString)", "undo()", "redo()",
                                    "clipboardChanged()", "blinkTimerTimeout()",
                                    "scrollTimerTimeout()", "dndTimeout()"}));

    // Written and read through the property system, enumerations by their names.
    Probe e;
    QVERIFY(e.setProperty("wrapColumnOrWidth", 10));
    QVERIFY(e.setProperty("wordWrap", "FixedColumnWidth"));
    QVERIFY(e.setProperty("text", "aaaa bbbb cccc"));
    QCOMPARE(e.property("numLines").toInt(), 2);
    QCOMPARE(e.property("length").toInt(), 14);
    QCOMPARE(e.property("wordWrap").toInt(), int(QtMultiLineEdit::FixedColumnWidth));
    QCOMPARE(e.property("edited").toBool(), true);
    QCOMPARE(e.property("atBeginning").toBool(), true);
    QVERIFY(e.setProperty("echoMode", "Password"));
    QCOMPARE(e.displayedText(1), QString("****"));
    QVERIFY(e.setProperty("alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignRight))));
    QCOMPARE(e.alignment(), int(Qt::AlignRight));
    QVERIFY(e.setProperty("overWriteMode", true));
    QVERIFY(e.isOverwriteMode());
}

/* ---- fonts, keys kept from shortcuts, cursor motion on wrapped rows ---------------------- */

/* Every width, the cached character widths included, is measured again in the new font. */
void QtMultiLineEditTest::fontChangeRemeasures()
{
    Probe e;
    const QString abc = "aaaa bbbb cccc";
    e.setWrapColumnOrWidth(charsWidth(abc, 11));
    e.setWordWrap(QtMultiLineEdit::FixedPixelWidth);
    e.setText(abc);
    QCOMPARE(e.rowTexts(), QStringList({"aaaa bbbb ", "cccc"}));
    QFont big = e.font();
    big.setPixelSize(3 * QFontInfo(big).pixelSize());
    e.setFont(big);
    const QFontMetrics fm(big);
    QCOMPARE(e.cellHeight(), fm.lineSpacing());
    QCOMPARE(e.rowTexts(), QStringList({"aaaa ", "bbbb ", "cccc"}));
    QCOMPARE(e.maxLineWidth(), std::max(e.textWidth(QString("aaaa ")), e.textWidth(QString("bbbb "))));
    QVERIFY(e.maxLineWidth() > fm.horizontalAdvance("aaaa"));
}

/* The editing keys reach an editable editor even where the window has shortcuts for them. */
void QtMultiLineEditTest::editingKeysBeatShortcuts()
{
    QWidget window;
    auto *e = new Probe(&window);
    e->resize(200, 100);
    QAction home(&window), quit(&window);
    home.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    window.addAction(&home);
    window.addAction(&quit);
    QSignalSpy homeFired(&home, &QAction::triggered);
    QSignalSpy quitFired(&quit, &QAction::triggered);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    e->setFocus();
    QTRY_VERIFY(e->hasFocus());
    e->setText("ab\ncd");
    e->setCursorPosition(1, 2);

    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(homeFired.count(), 0);
    QCOMPARE(cursorText(*e), QString("1,0"));
    QTest::keyClick(e, Qt::Key_Q, Qt::ControlModifier);   // not an editing key
    QCOMPARE(quitFired.count(), 1);
    e->setReadOnly(true);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(homeFired.count(), 1);
}

void QtMultiLineEditTest::cursorOnWrappedRowsAndShortPages()
{
    Probe e;
    setWrappedWords(e);
    QTest::keyClick(&e, Qt::Key_End);               // after the broken row's last character
    QCOMPARE(cursorText(e), QString("0,10"));
    e.setCursorPosition(0, 8);
    QTest::keyClick(&e, Qt::Key_Right);
    QCOMPARE(cursorText(e), QString("0,9"));
    QTest::keyClick(&e, Qt::Key_Right);             // column 10 is the start of the next row
    QCOMPARE(cursorText(e), QString("1,0"));
    QTest::keyClick(&e, Qt::Key_Left);
    QCOMPARE(cursorText(e), QString("0,9"));

    Probe p;
    p.resize(200, 10 * p.cellHeight() + 2 * p.frameWidth());
    p.setText("0\n1\n2\n3\n4");
    p.setCursorPosition(1, 0);
    QTest::keyClick(&p, Qt::Key_PageDown);          // a page's worth of rows, to the last
    QCOMPARE(cursorText(p), QString("4,0"));
    QCOMPARE(p.topCell(), 0);
    QTest::keyClick(&p, Qt::Key_PageUp);
    QCOMPARE(cursorText(p), QString("0,0"));
}

void QtMultiLineEditTest::insertAtMarksTheInsertedText()
{
    struct Case { const char *name; int cursorLine, cursorCol; const char *text, *cursor; };
    const Case cases[] = {
        {"at the cursor",        0, 2, "XY",     "0,4"},
        {"before the cursor",    0, 5, "XY",     "0,4"},
        {"with a line break",    0, 2, "X\nY",   "1,1"},
    };
    for (const Case &c : cases) {
        Probe e;
        e.setText("hello");
        e.setCursorPosition(c.cursorLine, c.cursorCol);
        e.insertAt(c.text, 0, 2, true);
        QVERIFY2(e.markedText() == c.text, c.name);
        QVERIFY2(cursorText(e) == c.cursor, c.name);
        QTest::keyClick(&e, Qt::Key_Z);             // typing replaces just the inserted text
        QVERIFY2(e.text() == "hezllo", c.name);
    }
}

void QtMultiLineEditTest::resizingAShownEditorRemovesTheMark()
{
    Probe e;
    e.setWordWrap(QtMultiLineEdit::WidgetWidth);
    QVERIFY(showEditor(e));
    const QString words = "the quick brown fox jumps over the lazy dog";
    e.setText(words);
    const int rowsWide = e.numLines();
    e.selectAll();
    QVERIFY(e.hasMarkedText());
    e.resize(120, 100);
    QVERIFY(!e.hasMarkedText());
    QVERIFY(e.numLines() > rowsWide);
    QCOMPARE(e.text(), words);
}

/* Pixels darker than mid-grey in a rectangle of the image. */
static int darkPixels(const QImage &image, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); y++)
        for (int x = r.left(); x <= r.right(); x++)
            if (qGray(image.pixel(x, y)) < 100)
                n++;
    return n;
}

/* The arrow stands right of a row that word wrap broke with the policy Anywhere. */
void QtMultiLineEditTest::wrapArrowOnlyWhereBrokenAnywhere()
{
    struct Case { const char *name; int policy; const char *text; int row; bool arrow; };
    const Case cases[] = {
        {"broken anywhere",         QtMultiLineEdit::Anywhere,     "abcdefghijkl",   0, true},
        {"last row of a paragraph", QtMultiLineEdit::Anywhere,     "abcdefghijkl",   2, false},
        {"broken at white space",   QtMultiLineEdit::AtWhiteSpace, "aaaa bbbb cccc", 0, false},
    };
    for (const Case &c : cases) {
        Probe e;
        e.resize(300, 100);
        e.setWrapPolicy(QtMultiLineEdit::WrapPolicy(c.policy));
        e.setWrapColumnOrWidth(c.policy == QtMultiLineEdit::Anywhere ? 5 : 10);
        e.setWordWrap(QtMultiLineEdit::FixedColumnWidth);
        e.setText(c.text);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        const QImage image = e.grab().toImage();
        const int end = e.pointOf(c.row, e.textLine(c.row).length()).x() - 1;
        const QRect strip(end + 2, e.frameWidth() + c.row * e.cellHeight(), e.hMargin() + 10, 8);
        QVERIFY2((darkPixels(image, strip) > 0) == c.arrow, c.name);
    }
}

void QtMultiLineEditTest::oneMeasureForRowsArrowAndClicks_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("monospace") << "DejaVu Sans Mono" << 13;
    QTest::newRow("proportional") << "DejaVu Sans" << 13;
    QTest::newRow("proportional, larger") << "DejaVu Sans" << 17;
}

/* Rows are broken, painted, given their wrap arrow and clicked in one measure of the text:
 * the arrow stands where the row's width puts it, clear of the text and inside the view,
 * and a click at a column's place lands on that column.  Unhinted fonts have fractional
 * character widths, where measures that round differently drift apart along a row. */
void QtMultiLineEditTest::oneMeasureForRowsArrowAndClicks()
{
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    Probe e;
    e.setFont(font);
    e.resize(330, 200);
    e.setWrapPolicy(QtMultiLineEdit::Anywhere);
    e.setWordWrap(QtMultiLineEdit::WidgetWidth);
    e.setText(QString("the quick brown fox jumps over the lazy dog; WAVY fill ").repeated(3));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QVERIFY(e.numLines() > 2);
    QVERIFY(e.numLines() * e.cellHeight() < e.viewHeight());
    const QFontMetrics fm = e.fontMetrics();
    const QImage image = e.grab().toImage();
    for (int row = 0; row < e.numLines(); row++) {
        const QString s = e.textLine(row);
        const QByteArray where = QString("row %1 \"%2\"").arg(row).arg(s).toUtf8();
        if (row + 1 < e.numLines()) {
            const int x = e.minViewX() + e.hMargin() - fm.leftBearing(s[0]);
            const int expected = x + e.rowWidth(row) - e.hMargin() - e.extraMargin();
            const int top = e.minViewY() + row * e.cellHeight();
            int found = -1;
            for (int at = expected - 3; at <= expected + 3 && found < 0; at++)
                if (arrowAt(image, at, top))
                    found = at;
            QVERIFY2(found >= 0, where.constData());
            QVERIFY2(qAbs(found - expected) <= 1, where.constData());
            // as far from the painted end of the text as the margin, whatever the font
            const int textEnd = e.pointOf(row, s.length()).x();
            QVERIFY2(qAbs(found - (textEnd + e.hMargin() - fm.leftBearing(s[0]))) <= 1,
                     where.constData());
            QVERIFY2(found + 8 <= e.minViewX() + e.viewWidth(), where.constData());
        }
        const int last = row + 1 < e.numLines() ? s.length() - 1 : s.length();
        for (int col = 0; col <= last; col++) {
            int line = -1, at = -1;
            e.positionAt(e.pointOf(row, col), &at, &line);
            QVERIFY2(line == row && at == col,
                     qPrintable(QString("%1, column %2 gave %3,%4").arg(where).arg(col)
                                    .arg(line).arg(at)));
        }
    }
    QTest::mouseClick(&e, Qt::LeftButton, {}, e.pointOf(1, 5));
    QCOMPARE(cursorText(e), QString("1,5"));
}

/* A character the font lacks (drawn in a fallback font) and a character outside the basic
 * plane (a surrogate pair) are painted in their measured places like the others, and a
 * position is never put between the halves of a pair. */
void QtMultiLineEditTest::charactersOutsideTheFont()
{
    Probe e;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(15);
    e.setFont(font);
    const QString pair = QString::fromUcs4(U"\U0001D53D");    // double-struck F
    const QString s = QString::fromUtf8("a\u6F22b") + pair + QStringLiteral("c");
    e.setText(s);
    QVERIFY(showEditor(e));
    const QImage image = e.grab().toImage();
    const int top = e.minViewY();
    const QList<int> columns = {0, 1, 2, 3, 5};               // a, the fallback, b, the pair, c
    for (int k = 0; k < columns.size(); k++) {
        const int from = e.pointOf(0, columns[k]).x();
        const int to = e.pointOf(0, k + 1 < columns.size() ? columns[k + 1] : s.length()).x();
        QVERIFY2(to > from, qPrintable(QString::number(columns[k])));
        QVERIFY2(darkPixels(image, QRect(from, top, to - from, e.cellHeight())) > 0,
                 qPrintable(QString("column %1").arg(columns[k])));
    }
    for (int k = 0; k < columns.size(); k++) {
        int line = -1, col = -1;
        e.positionAt(e.pointOf(0, columns[k]), &col, &line);
        QCOMPARE(col, columns[k]);
    }
    const QPoint start = e.pointOf(0, 3), end = e.pointOf(0, 5);
    for (int x = start.x(); x < end.x(); x++) {
        int line = -1, col = -1;
        e.positionAt(QPoint(x, start.y()), &col, &line);
        QVERIFY2(col == 3 || col == 5, qPrintable(QString("x %1 gave %2").arg(x).arg(col)));
    }
    QCOMPARE(e.textLine(0), s);
}

void QtMultiLineEditTest::cursorNeedsFocusOrADrag()
{
    QApplication::setCursorFlashTime(0);            // a steady cursor: no blinking in between
    QWidget window;
    auto *e = new Probe(&window);
    e->setGeometry(0, 0, 200, 100);
    auto *other = new QLineEdit(&window);
    other->setGeometry(0, 110, 200, 30);
    window.resize(200, 150);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QPoint cursorPixel(e->frameWidth() + e->hMargin() - 1, e->frameWidth() + e->cellHeight() / 2);
    const QColor base = e->palette().color(QPalette::Base);
    const QColor text = e->palette().color(QPalette::Text);
    QCOMPARE(e->grab().toImage().pixelColor(cursorPixel), base);

    QMimeData mime;                                 // a drag over the editor shows the drop point
    mime.setText("x");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &enter);
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    e->paintedCursorPixels.clear();
    QApplication::sendEvent(e, &move);
    QVERIFY(e->paintedCursorPixels.contains(text));
    QDragLeaveEvent leave;
    QApplication::sendEvent(e, &leave);

    e->setFocus();
    QTRY_VERIFY(e->hasFocus());
    QCOMPARE(e->grab().toImage().pixelColor(cursorPixel), text);
    e->setReadOnly(true);
    QCOMPARE(e->grab().toImage().pixelColor(cursorPixel), base);
    QApplication::setCursorFlashTime(1000);
}

/* A small move stops the drag timer without starting a drag; the release must still place the
 * cursor, and the next press and move mark text instead of dragging. */
void QtMultiLineEditTest::clickInTheMarkWithASmallMove()
{
    Probe e;
    QVERIFY(showEditor(e));
    e.setText("alpha beta gamma");
    e.setSelection(0, 0, 0, 5);
    const QPoint inMark = e.pointOf(0, 2);
    QTest::mousePress(&e, Qt::LeftButton, {}, inMark);
    QTest::mouseMove(&e, inMark + QPoint(1, 0));
    QTest::mouseRelease(&e, Qt::LeftButton, {}, inMark + QPoint(1, 0));
    QVERIFY(!e.hasMarkedText());
    QCOMPARE(cursorText(e), QString("0,2"));

    const QPoint start = e.pointOf(0, 6);
    QTest::mousePress(&e, Qt::LeftButton, {}, start);
    QTest::mouseMove(&e, e.pointOf(0, 7));
    QTest::mouseRelease(&e, Qt::LeftButton, {}, e.pointOf(0, 7));
    QCOMPARE(e.markedText(), QString("b"));
}

/* While the marked text is dragged, scrolling at the border moves the cursor and leaves the
 * mark alone: the drag deletes the marked text when it ends as a move elsewhere. */
void QtMultiLineEditTest::autoScrollKeepsTheDraggedMark()
{
    struct Case { const char *name; bool dragging; const char *marked; };
    const Case cases[] = {
        {"dragging the mark", true,  "line 5"},
        {"marking with the mouse", false, "line 4\nline 5"},
    };
    for (const Case &c : cases) {
        Probe e;
        QStringList lines;
        for (int i = 0; i < 30; i++)
            lines << QString("line %1").arg(i);
        e.setText(lines.join('\n'));
        e.resize(200, 5 * e.cellHeight());
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        e.setSelection(5, 6, 5, 0);
        e.setTopCell(5);
        e.setDragPrimed(c.dragging);
        QCursor::setPos(e.mapToGlobal(QPoint(50, c.dragging ? 4 : -4)));
        e.startAutoScroll();                        // one step a tick at first
        QVERIFY(QMetaObject::invokeMethod(&e, "scrollTimerTimeout"));
        QVERIFY2(cursorText(e) == "4,0", c.name);
        QVERIFY2(e.markedText() == c.marked, c.name);
        e.setDragPrimed(false);
    }
}

/* Own text dropped before the mark, or after it on a later line: the drop point is where the
 * user saw it, whatever the deletion of the mark shifts. One undo step brings the text back. */
void QtMultiLineEditTest::dropMovesAcrossLines()
{
    struct Case { const char *name, *text; int l1, c1, l2, c2, dropLine, dropCol; const char *result; };
    const Case cases[] = {
        {"after, on a later line", "ab\ncd\nef", 0, 1, 1, 1, 2, 1, "ad\neb\ncf"},
        {"before, on an earlier line", "ab\ncd\nef", 1, 1, 2, 1, 0, 1, "ad\neb\ncf"},
        {"after, on the mark's last line", "ab\ncd\nef", 0, 1, 1, 1, 1, 2, "adb\nc\nef"},
    };
    for (const Case &c : cases) {
        Probe e;
        QVERIFY(showEditor(e));
        e.setText(c.text);
        e.setSelection(c.l1, c.c1, c.l2, c.c2);
        const QString moved = e.markedText();
        QMimeData mime;
        mime.setText(moved);
        e.setOwnDrag(true);
        dropOn(&e, e.pointOf(c.dropLine, c.dropCol), Qt::MoveAction, &mime);
        e.setOwnDrag(false);
        QVERIFY2(e.text() == c.result, c.name);
        QVERIFY2(e.markedText() == moved, c.name);
        e.undo();
        QVERIFY2(e.text() == c.text, c.name);
    }
}

/* The menu's items run the editor's operations. */
void QtMultiLineEditTest::contextMenuItemsAct()
{
    Probe e;
    e.setText("some text");
    auto trigger = [&e](const QString &label) {
        QMenu *menu = e.contextMenu();
        for (QAction *a : menu->actions())
            if (a->text() == label)
                a->trigger();
        delete menu;
    };
    trigger("Select All");
    QCOMPARE(e.markedText(), QString("some text"));
    trigger("Copy");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("some text"));
    trigger("Cut");
    QCOMPARE(e.text(), QString());
    trigger("Undo");
    QCOMPARE(e.text(), QString("some text"));
    trigger("Redo");
    QCOMPARE(e.text(), QString());
    trigger("Paste");
    trigger("Paste");
    QCOMPARE(e.text(), QString("some textsome text"));
    trigger("Clear");
    QCOMPARE(e.text(), QString());
}

/* A tab advances to the next multiple of the tab width in measuring, cursor columns and
 * painting alike; other alignments treat it as a plain character. */
void QtMultiLineEditTest::tabsAgreeEverywhere()
{
    Probe e;
    QVERIFY(showEditor(e));
    e.setText("a\tb");
    const QFontMetrics fm = e.fontMetrics();
    const int tw = e.tabStopPixels(fm);
    QVERIFY(fm.horizontalAdvance('a') < tw);
    QCOMPARE(e.tabbedWidth(fm, "a\tb", 0, 2, Qt::AlignLeft), tw);
    QCOMPARE(e.tabbedWidth(fm, "\t", 0, 1, Qt::AlignLeft), tw);
    QCOMPARE(e.tabbedWidth(fm, "a\tb", 0, 2, Qt::AlignRight),
             charsWidth("a\t", 2) - fm.leftBearing('a'));
    QVERIFY(e.tabbedWidth(fm, "a\tb", 0, 2, Qt::AlignRight) < tw);

    const int textLeft = e.frameWidth() + e.hMargin();
    QCOMPARE(e.pointOf(0, 2).x() - 1, textLeft + tw - 1);   // the cursor's x
    int line, col;
    e.positionAt(QPoint(textLeft + tw + 1, e.pointOf(0, 0).y()), &col, &line);
    QCOMPARE(col, 2);

    const QImage image = e.grab().toImage();
    const int rowTop = e.frameWidth();
    const int gapStart = textLeft + fm.horizontalAdvance('a') + 1;
    QCOMPARE(darkPixels(image, QRect(gapStart, rowTop, textLeft + tw - 1 - gapStart, e.cellHeight())), 0);
    QVERIFY(darkPixels(image, QRect(textLeft + tw, rowTop, fm.horizontalAdvance('b'), e.cellHeight())) > 0);
}

/* Text inserted with auto update off, as the output window inserts it, is broken for the
 * view's width before the vertical scroll bar that it brings is shown; once updates are back
 * on, no row and no wrap arrow reaches under the bar. */
void QtMultiLineEditTest::rowsBrokenWithUpdatesOffMakeRoomForTheScrollBar()
{
    Probe e;
    e.setWrapPolicy(QtMultiLineEdit::Anywhere);
    e.setWordWrap(QtMultiLineEdit::WidgetWidth);
    QVERIFY(showEditor(e));
    const int wide = e.viewWidth();
    const QString text = QString("x^2*y + 3*x*y*z^4 - ").repeated(12) + "\n";
    for (int i = 0; i < 2; i++) {   // the second insertion comes with the bar already shown
        e.setAutoUpdate(false);
        e.insertAt(text, e.numLines() - 1, e.textLine(e.numLines() - 1).length());
        e.setAutoUpdate(true);
        QVERIFY(e.verticalScrollBar()->isVisible());
        QVERIFY(e.viewWidth() < wide);
        QCOMPARE(e.text(), text.repeated(i + 1));
        for (int row = 0; row < e.numLines(); row++)
            QVERIFY2(e.rowWidth(row) <= e.viewWidth(), qPrintable(e.textLine(row)));
    }
    QApplication::processEvents();
    const QImage image = e.grab().toImage();
    const QList<bool> ends = e.rowEnds();
    for (int row = e.topCell(); row <= e.lastRowVisible(); row++) {
        int top = 0;
        if (ends[row] || !e.rowYPos(row, &top) || top + 8 > e.minViewY() + e.viewHeight())
            continue;
        bool found = false;
        for (int x = e.minViewX(); x + 8 <= e.minViewX() + e.viewWidth() && !found; x++)
            found = arrowAt(image, x, top);
        QVERIFY2(found, qPrintable(QString("row %1 \"%2\"").arg(row).arg(e.textLine(row))));
    }
    // Back from a mode that scrolled right: the text is set again, the vertical bar going and
    // coming back meanwhile; the horizontal bar and the offset go with the mode.
    e.setText(e.text() + QString("-\n").repeated(20));
    e.setWordWrap(QtMultiLineEdit::FixedColumnWidth);   // no column limit: long rows
    QVERIFY(e.verticalScrollBar()->isVisible());
    QVERIFY(e.horizontalScrollBar()->isVisible());
    e.horizontalScrollBar()->setValue(e.horizontalScrollBar()->maximum());
    QVERIFY(e.xOffset() > 0);
    e.setWordWrap(QtMultiLineEdit::WidgetWidth);
    QVERIFY(e.verticalScrollBar()->isVisible());
    QVERIFY(!e.horizontalScrollBar()->isVisible());
    QCOMPARE(e.xOffset(), 0);
    for (int row = 0; row < e.numLines(); row++)
        QVERIFY2(e.rowWidth(row) <= e.viewWidth(), qPrintable(e.textLine(row)));
}

QTEST_MAIN(QtMultiLineEditTest)
#include "qtmultilineedit_test.moc"
