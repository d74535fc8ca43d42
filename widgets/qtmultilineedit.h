// The multi-line plain-text editor: one table row per display line, with undo and redo.
#pragma once

#include "widgets/qttableview.h"

#include <QPixmap>
#include <QRawFont>
#include <QSize>
#include <QVariant>
#include <QPoint>
#include <QRect>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

class QTimer;
class QMenu;
class QMimeData;
class QFontMetrics;
class QFontMetricsF;
class QtMultiLineEditData;

/* ---- undo commands --------------------------------------------------------------
 * A command is a character offset into the whole text (one character per line break)
 * and the characters inserted or deleted there.  Begin and End bracket a compound
 * edit; the running sum of terminator() over commands read from the end of a list
 * is 0 exactly when a whole compound edit or one plain command has been read. */
class QtMultiLineEditCommand {
public:
    virtual ~QtMultiLineEditCommand() = default;
    virtual int type() const { return 0; }
    virtual int terminator() const { return 0; }
    /* Called on the new command with the list's last command as other; true when
     * other absorbed this one. */
    virtual bool merge(QtMultiLineEditCommand *other) { return false; }
};

class QBeginCommand : public QtMultiLineEditCommand {
public:
    int type() const override { return 1; }
    int terminator() const override { return 1; }
};

class QEndCommand : public QtMultiLineEditCommand {
public:
    int type() const override { return 2; }
    int terminator() const override { return -1; }
};

/* text was deleted at offset */
class QDelTextCmd : public QtMultiLineEditCommand {
public:
    QDelTextCmd(int offset, const QString &text) : offset(offset), text(text) {}
    int type() const override { return 4; }
    bool merge(QtMultiLineEditCommand *other) override;

    int offset;     /* character offset into the text */
    QString text;   /* the characters deleted (inserted, for QInsTextCmd) */
};

/* text was inserted at offset */
class QInsTextCmd : public QDelTextCmd {
public:
    QInsTextCmd(int offset, const QString &text) : QDelTextCmd(offset, text) {}
    int type() const override { return 3; }
    bool merge(QtMultiLineEditCommand *other) override;
};

using QtMultiLineEditCommandList = std::deque<std::unique_ptr<QtMultiLineEditCommand>>;

/* ---- the editor ------------------------------------------------------------------- */
class QtMultiLineEdit : public QtTableView {
    Q_OBJECT
    Q_PROPERTY(int numLines READ numLines)
    Q_PROPERTY(bool atBeginning READ atBeginning)
    Q_PROPERTY(bool atEnd READ atEnd)
    Q_PROPERTY(int maxLineWidth READ maxLineWidth)
    Q_PROPERTY(Qt::Alignment alignment READ alignmentFlags WRITE setAlignmentFlags)
    Q_PROPERTY(bool edited READ edited WRITE setEdited DESIGNABLE false)
    Q_PROPERTY(EchoMode echoMode READ echoMode WRITE setEchoMode)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines)
    Q_PROPERTY(int hMargin READ hMargin WRITE setHMargin)
    Q_PROPERTY(WordWrap wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(int wrapColumnOrWidth READ wrapColumnOrWidth WRITE setWrapColumnOrWidth)
    Q_PROPERTY(WrapPolicy wrapPolicy READ wrapPolicy WRITE setWrapPolicy)
    Q_PROPERTY(bool autoUpdate READ autoUpdate WRITE setAutoUpdate DESIGNABLE false)
    Q_PROPERTY(bool undoEnabled READ isUndoEnabled WRITE setUndoEnabled)
    Q_PROPERTY(int undoDepth READ undoDepth WRITE setUndoDepth)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool overWriteMode READ isOverwriteMode WRITE setOverwriteMode)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(int length READ length)

public:
    enum EchoMode { Normal = 0, NoEcho = 1, Password = 2 };
    Q_ENUM(EchoMode)
    enum WordWrap { NoWrap = 0, WidgetWidth = 1, FixedPixelWidth = 2, FixedColumnWidth = 3 };
    Q_ENUM(WordWrap)
    enum WrapPolicy { AtWhiteSpace = 0, Anywhere = 1 };
    Q_ENUM(WrapPolicy)

    /* One display row.  text never holds a newline once broken; endsParagraph is
     * false for a row that word wrap broke off the following one. */
    struct QtMultiLineEditRow {
        QString text;               /* may be a null string */
        int width = 0;              /* pixels, margins and extra margin included */
        bool endsParagraph = true;  /* a hard newline or the end of the text follows */
    };

    explicit QtMultiLineEdit(QWidget *parent = nullptr, const char *name = nullptr);
    ~QtMultiLineEdit() override;

    /* --- reading the text --- */
    QString text() const;
    QString textLine(int line) const;
    int numLines() const;
    int length() const;
    int maxLineWidth() const;
    QString displayedText(int line) const;
    int positionToOffset(int line, int col) const;
    void offsetToPosition(int offset, int *line, int *col) const;
    QString markedText() const;
    bool hasMarkedText() const { return hasMark; }
    bool markedRange(int *line1, int *col1, int *line2, int *col2) const;
    void getCursorPosition(int *line, int *col) const;
    void cursorPosition(int *line, int *col) const { getCursorPosition(line, col); }
    bool atBeginning() const;
    bool atEnd() const;
    QPoint cursorPoint() const;

    /* --- measuring --- */
    int tabStopPixels(const QFontMetrics &fm) const;
    int tabbedWidth(const QFontMetrics &fm, const QString &s, int start, int count,
                    int alignment) const;
    int textWidth(const QString &s) const;
    int textWidth(int line) const;
    static void setDefaultTabStop(int chars);
    static int defaultTabStop();

    /* --- layout settings and properties --- */
    WordWrap wordWrap() const;
    void setWordWrap(WordWrap mode);
    int wrapColumnOrWidth() const;
    void setWrapColumnOrWidth(int value);
    WrapPolicy wrapPolicy() const;
    void setWrapPolicy(WrapPolicy policy);
    int maxLines() const;
    int maxLength() const;
    void setMaxLength(int n);
    int maxLineLength() const;
    EchoMode echoMode() const;
    int hMargin() const;
    int alignment() const;
    void setAlignment(int flags);
    Qt::Alignment alignmentFlags() const { return Qt::Alignment(alignment()); }
    void setAlignmentFlags(Qt::Alignment flags) { setAlignment(int(flags)); }
    void *userPointer() const;
    bool edited() const;
    void setEdited(bool on);
    bool isReadOnly() const { return readOnly; }
    bool isOverwriteMode() const { return overwrite; }
    bool isUndoEnabled() const;
    void setUndoEnabled(bool enable);
    int undoDepth() const;
    void setUndoDepth(int depth);
    void setAutoUpdate(bool on) override;

    /* --- virtual editing operations, in slot order --- */
    virtual void insertLine(const QString &text, int line = -1);
    virtual void insertAt(const QString &text, int line, int col, bool mark = false);
    virtual void removeLine(int line);
    virtual void setCursorPosition(int line, int col, bool mark = false);
    virtual void setFixedVisibleLines(int lines);
    virtual void setUserPointer(void *pointer);
    virtual void setEchoMode(EchoMode mode);
    virtual void setMaxLineLength(int n);
    virtual void setMaxLines(int n);
    virtual void setHMargin(int margin);
    virtual void setSelection(int line1, int col1, int line2, int col2);
    virtual void insert(const QString &text, bool mark);
    virtual void newLine();
    virtual void killLine();
    virtual void pageUp(bool mark = false);
    virtual void pageDown(bool mark = false);
    virtual void cursorLeft(bool mark = false, bool wrap = true);
    virtual void cursorRight(bool mark = false, bool wrap = true);
    virtual void cursorUp(bool mark = false);
    virtual void cursorDown(bool mark = false);
    virtual void backspace();
    virtual void del();
    virtual void home(bool mark = false);
    virtual void end(bool mark = false);

    void insertChar(QChar c);
    void wordLeft(bool mark = false);
    void wordRight(bool mark = false);

    /* --- geometry --- */
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public slots:
    virtual void setText(const QString &text);
    virtual void setReadOnly(bool on);
    virtual void setOverwriteMode(bool on);
    void clear();
    void append(const QString &text);
    void deselect();
    void selectAll();
    void paste();
    void pasteSubType(const QByteArray &subtype);
    void copyText() const;
    void copy() const;
    void cut();
    void insert(const QString &text);
    void undo();
    void redo();

signals:
    void textChanged();
    void returnPressed();
    void undoAvailable(bool yes);
    void redoAvailable(bool yes);
    void copyAvailable(bool yes);

protected:
    /* --- table view hooks and widget events --- */
    void paintCell(QPainter *p, int row, int col) override;
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *) override {}
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void leaveEvent(QEvent *) override {}
    void resizeEvent(QResizeEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool focusNextPrevChild(bool) override { return false; }

    /* A cursor or anchor carried through the breaking of one paragraph (breakParagraph).
     * on: it lies in the paragraph, col counting in the paragraph's whole text; afterwards
     * line is the index of its row among the rows made and col its column there. */
    struct RowPlace {
        bool on = false;
        int line = 0;
        int col = 0;
    };

    /* --- cursor, mark and row machinery --- */
    void insertAtRaw(const QString &text, int line, int col, bool mark);
    void deleteRaw();
    void killLineRaw();
    int breakParagraph(const QtMultiLineEditRow &whole, std::vector<QtMultiLineEditRow> &out,
                       RowPlace &cursor, RowPlace &anchor, int limitWidth) const;
    void breakLine(int line, int removed);
    void scrollRowsBelow(int topY, int count, int removed);
    void reflowParagraph(int line, int removed);
    void reflowAll();
    void reflowToView();
    int truncateToMaxLines();
    void setContentWidth(int w);
    void updateContentWidth();
    int xAtColumn(int col, int line) const;
    int columnAtX(int x, int line) const;
    int columnInText(const QString &s, const QFontMetrics &fm, int x, int width,
                     int alignment) const;
    void showMark(bool on);
    void moveMarkEnd(int col, int line);
    void markWordAt(int col, int line);
    bool isBeforeMark(int col, int line) const;
    bool isAfterMark(int col, int line) const;
    bool isInMark(int col, int line) const;
    void ensureCursorVisible();
    bool lineNotFullyVisible(int line) const;
    void scrollLineToBottom(int line);
    /* mark extends the mark to the new place; clearMark removes the mark after the move.
     * Keys pass one as the other's opposite; automatic scrolling never clears the mark,
     * which a drag of the marked text still needs. */
    void moveCursorLeft(bool mark, bool clearMark, bool wrap);
    void moveCursorRight(bool mark, bool clearMark, bool wrap);
    void moveCursorUp(bool mark, bool clearMark);
    void moveCursorDown(bool mark, bool clearMark);
    int positionAt(const QPoint &p, int *col, int *line) const;
    void moveCursorToPoint(const QPoint &p, bool clearMark);
    void extendToWordEdge(int *col, int *line) const;
    static int charClass(QChar c);
    void repaintRow(int line) { updateCell(line, 0, false); }

    /* --- undo history --- */
    void recordUndo(QtMultiLineEditCommand *cmd);
    void recordRedo(QtMultiLineEditCommand *cmd);
    void applyCommand(QtMultiLineEditCommand *cmd, bool undo);
    void recordCharDeletion(int offset, int line, int col);
    void clearUndoHistory();
    void replay(bool undo);

    /* --- clipboard and drag and drop --- */
    void startAutoScroll();
    void stopAutoScroll();
    void startDrag();
    void pasteSpecial(const QPoint &pos);
    QByteArray chooseSubtype(const QMimeData *source, bool alwaysAsk, const QPoint &pos);
    void pasteFrom(const QByteArray &subtype, int clipboardMode);
    void runContextMenu(const QPoint &globalPos);
    QMenu *buildContextMenu();
    QPixmap *paintBuffer(int w, int h);

    QtMultiLineEditData *d;     /* owned: the private record */

private slots:
    void clipboardChanged() {}
    void blinkTimerTimeout();
    void scrollTimerTimeout();
    void dndTimeout();

private:
    void readOnlyKey(QKeyEvent *e);
    void plainKey(QKeyEvent *e);
    void controlKey(QKeyEvent *e);
    void drawRowText(QPainter &p, const QString &s, int x, int right, const QFontMetrics &fm) const;
    void restartBlink();
    void setSizePolicyForMaxLines();
    bool fitsWithoutBreak(const QtMultiLineEditRow &row, const QString &t, int newLength,
                          const QFontMetrics &fm) const;
    int charAdvance(const QString &s, int i, const QFontMetricsF &fm) const;
    qint64 advancePast(const QString &s, int i, qint64 pos, bool left, qint64 tabUnits,
                       const QFontMetricsF &fm) const;
    int closeRowWidth(qint64 lineWidth) const;
    void appendEmptyRow();
    void emptyText();
    bool beginPage(bool mark);
    void finishPage(bool mark, bool wasOn, int oldLine);
    void moveByWord(int line, int col, bool mark);
    QString cutToMaxLength(const QString &text) const;
    void markInsertedText(int endOffset);
    void deleteWithinRow(int line, int col1, int col2);
    void deleteAcrossRows(int line1, int col1, int line2, int col2);
    void deleteAtCursor();
    void moveCursorFrame(bool mark, int line, int col);
    void recordDeletionAtCursor();
    int wrapLimitWidth() const;
    void emitTextChangedIfDirty();

protected:
    bool cursorOn = false;              /* the cursor is drawn in its blink phase */
    std::vector<QtMultiLineEditRow> rows;  /* the display rows; never empty */
    bool readOnly = false;              /* property readOnly */
    bool pristine = true;               /* the single row is untouched since it was made */
    bool hasMark = false;               /* a marked region exists */
    bool autoScrolling = false;         /* the scroll timer is running */
    bool dragMarking = false;           /* a button is down and moving marks text */
    bool textDirty = false;             /* the text changed in this event or operation */
    bool wordMarking = false;           /* mouse marking extends by whole words */
    bool overwrite = false;             /* typing replaces the character after the cursor */
    int cursorCol = 0, cursorLine = 0;  /* the cursor */
    int anchorCol = 0, anchorLine = 0;  /* the fixed end of the mark */
    int dragCol = 0, dragLine = 0;      /* the moving end of the mark */
    int desiredX = 0;                   /* x kept by vertical motion; 0 = not set */
};

/* The private record: settings, undo lists, timers and caches. */
class QtMultiLineEditData {
public:
    bool handlingEvent = false;     /* a key event (or the tail of a release) is handled */
    bool edited = false;            /* property edited */
    int maxLineWidth = 0;           /* widest row as last given to setContentWidth */
    int scrollInterval = 0;         /* scroll timer interval in ms */
    int scrollAccelCount = 0;       /* ticks left before the interval shrinks */
    int alignment = Qt::AlignLeft;  /* property alignment */
    int maxLines = -1;              /* -1 = no limit */
    int maxLineLength = -1;         /* -1 = none */
    int maxLength = -1;             /* limit on the whole text; -1 = none */
    QtMultiLineEdit::WordWrap wordWrap = QtMultiLineEdit::NoWrap;
    int wrapColumnOrWidth = -1;     /* negative = no limit */
    QtMultiLineEdit::WrapPolicy wrapPolicy = QtMultiLineEdit::AtWhiteSpace;
    int hMargin = 3;                /* pixels left and right of every row */
    int extraMargin = 0;            /* room for the wrap arrow */
    int heldViewWidth = 0;          /* wrapping at the widget's width while auto update is
                                       off: the view's width every row is broken for, taken
                                       when it went off; 0 = none */
    qint64 rowsLaidOut = 0;         /* rows made by line breaking, and rows moved to make
                                       room for them or to close a gap: the layout's work,
                                       which the tests count */
    QtMultiLineEdit::EchoMode echoMode = QtMultiLineEdit::Normal;
    void *userPointer = nullptr;    /* borrowed; never read by the editor */
    bool dragPrimed = false;        /* a press inside the mark may start a drag */
    bool dragForcesCursor = false;  /* cursor drawn without focus during a drag over us */
    QtMultiLineEditCommandList undoList;  /* owns its commands */
    QtMultiLineEditCommandList redoList;  /* owns its commands */
    bool undoEnabled = true;
    int undoDepth = 256;
    int charWidthCache[256] = {};   /* advances of characters 1..127 in 1/64 pixel;
                                       0 = not measured */
    QRawFont rawFont;               /* the font's glyphs for painting; invalid = not made */
    QPixmap wrapArrow;              /* drawn at the end of rows broken with Anywhere */
    QPoint dragStartPos;            /* position of the last mouse press */
    QTimer *blinkTimer = nullptr;   /* children of the editor */
    QTimer *scrollTimer = nullptr;
    QTimer *dragTimer = nullptr;
    bool ownDragActive = false;     /* our own drag is running: a drop from it is ours */
    QRect microFocus;               /* cursor rectangle for input methods */
};
