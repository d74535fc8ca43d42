// One editor page of the input tabs: hands its text over for execution and indents blocks.
#include "gui/documents/vemradocument.h"

#include "gui/prompter.h"
#include "gui/vemraoutput.h"
#include "widgets/qttableview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QWheelEvent>

// Turns key presses into requests: Return with a modifier hands the text over through the execute
// signal, some Alt keys and the Alt wheel are passed to keyTarget, and a plain Return can indent
// by block structure. Before a key press arrives, event() claims the same keys from the menu
// shortcuts through handlesKeyItself, so its conditions and those of keyPressEvent have to change
// together. What is not handled here goes on to CompletingMultiLineEdit.
static const Qt::KeyboardModifiers anyModifier =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

VemraDocument::VemraDocument(const QString &name, VemraOutput *status, QWidget *target,
                             QWidget *parent, const char *objectName)
    : CompletingMultiLineEdit(parent, objectName), statusSource(status), keyTarget(target),
      clearAfterExecute(false), fileName(name), autoIndenting(false)
{
    /* Lines break only beyond 32767 pixels; a wider line gets a horizontal scroll bar. */
    setWordWrap(FixedPixelWidth);
    setWrapColumnOrWidth(32767);
    setTableFlags(tableFlags() | QtTableView::TfAutoHorScrollBar);
    setWrapPolicy(Anywhere);
    updateTableSize();
    // Matching is by whole word and case sensitive. The closing words are not listed, since
    // autoIndentReturn derives them by putting End in front.
    blockKeywords << QStringLiteral("Block") << QStringLiteral("Catch")
                  << QStringLiteral("Define") << QStringLiteral("For")
                  << QStringLiteral("Foreach") << QStringLiteral("If")
                  << QStringLiteral("Repeat") << QStringLiteral("Using")
                  << QStringLiteral("While");
}

VemraDocument::~VemraDocument() = default;

void VemraDocument::execInput(Qt::KeyboardModifiers buttonState)
{
    // Without a status source nothing is handed over, and a request made while a set is running is
    // dropped, not queued.
    if (!statusSource) return;
    if (statusSource->engineCrashed()) {
        Prompter::current()->critical(
            this, QStringLiteral("XVemra 4.3 - Error Handler"),
            QStringLiteral("The Vemra engine has been stopped. To continue your work,\n"
                           "you must restart Vemra!"));
        return;
    }
    if (statusSource->isExecuting()) return;
    /* A proposal is no text of the user's: it goes before the marked text is looked at. */
    leaveCompletionMode();
    const bool wasMarked = hasMarkedText();
    // With nothing marked, the whole text is fetched by marking it for a moment; wasMarked
    // remembers the difference, because the receiver treats a marked part otherwise than a whole
    // page.
    if (!wasMarked) selectAll();
    const QString s = markedText();
    if (!wasMarked) deselect();
    if (s.isEmpty()) return;
    // The page is emptied before the signal: a receiver may fill it again during the emit, as
    // addHistoryPage does with the pending text, and a later clear would wipe that out.
    if (clearAfterExecute) clear();
    emit execute(s, wasMarked, buttonState);
}

static bool isForwardedAltKey(int key)
{
    switch (key) {
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_A: case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool VemraDocument::handlesKeyItself(const QKeyEvent *e) const
{
    const int key = e->key();
    if ((e->modifiers() & anyModifier) && key == Qt::Key_Return) return true;
    // The exact comparison leaves out further modifiers, so Ctrl+Shift+Insert goes to the base
    // editor.
    if (e->modifiers() == Qt::ControlModifier && key == Qt::Key_Insert) return true;
    if ((e->modifiers() & Qt::AltModifier) && keyTarget && isForwardedAltKey(key)) return true;
    return false;
}

bool VemraDocument::event(QEvent *e)
{
    // The cast relies on the type test before it, as a ShortcutOverride is always a QKeyEvent.
    if (e->type() == QEvent::ShortcutOverride && handlesKeyItself(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return CompletingMultiLineEdit::event(e);
}

void VemraDocument::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers state = e->modifiers();
    // The modifiers travel with the request, so the receiver can tell Ctrl+Return from
    // Shift+Return. This test comes first, so Alt+Return also ends here.
    if ((state & anyModifier) && key == Qt::Key_Return) {   /* the keypad Enter never runs */
        execInput(state);
        return;
    }
    if (state == Qt::ControlModifier && key == Qt::Key_Insert) {
        emit toggleAutoCompletionMode();
        return;
    }
    if ((state & Qt::AltModifier) && keyTarget && isForwardedAltKey(key)) {
        // Delete is not forwarded as a key: it empties the target directly, and does nothing if
        // the target is not a QtMultiLineEdit.
        if (key == Qt::Key_Delete) {
            if (auto *editor = qobject_cast<QtMultiLineEdit *>(keyTarget)) editor->clear();
            return;
        }
        // Alt is taken off so that the target sees an ordinary key, and Home and End gain Control:
        // Alt+End arrives as Ctrl+End, Alt+Shift+PageUp as Shift+PageUp.
        Qt::KeyboardModifiers forwarded = state & ~Qt::AltModifier;
        if (key == Qt::Key_Home || key == Qt::Key_End) forwarded |= Qt::ControlModifier;
        // postEvent takes ownership of the event, so it must be on the heap; it is delivered later
        // from the event loop.
        QApplication::postEvent(keyTarget,
                                new QKeyEvent(QEvent::KeyPress, key, forwarded, e->text(),
                                              e->isAutoRepeat(), ushort(e->count())));
        return;
    }
    if (!(state & anyModifier) && key == Qt::Key_Return && autoIndenting) {
        autoIndentReturn(e);
        return;
    }
    CompletingMultiLineEdit::keyPressEvent(e);
}

void VemraDocument::wheelEvent(QWheelEvent *e)
{
    if (e->modifiers() == Qt::AltModifier && e->buttons() == Qt::NoButton && keyTarget) {
        /* Alt may turn the wheel horizontal; the output window scrolls vertically. */
        const QPoint angle = e->angleDelta();
        // An angle of (120, 0) is passed on as (0, 120), and without the Alt modifier, so the
        // target sees a plain vertical turn.
        const int delta = angle.y() != 0 ? angle.y() : angle.x();
        QApplication::postEvent(keyTarget,
                                new QWheelEvent(e->position(), e->globalPosition(), QPoint(),
                                                QPoint(0, delta), Qt::NoButton,
                                                Qt::NoModifier, Qt::NoScrollPhase, false));
        return;
    }
    CompletingMultiLineEdit::wheelEvent(e);
}

/* Return with indentation after the block structure of the language, in tabs only. */
void VemraDocument::autoIndentReturn(QKeyEvent *e)
{
    static const QRegularExpression nonTab(QStringLiteral("[^\t]"));
    static const QRegularExpression blank(QStringLiteral("\\s"));
    static const QRegularExpression endWord(QStringLiteral("\\sEnd[a-zA-Z]*;\\s*$"));
    static const QRegularExpression semicolon(QStringLiteral(";\\s*$"));

    int line, col;
    getCursorPosition(&line, &col);
    const QString L = textLine(line);
    // The number of leading tabs, or -1 for a line that is empty or holds only tabs; in that case
    // word stays empty.
    const int first = int(L.indexOf(nonTab));
    int p = int(L.indexOf(blank, first + 1));
    if (p < 0) p = int(L.length());
    const QString word = (first >= 0 && p > first) ? L.mid(first, p - first) : QString();
    const int e1 = int(L.lastIndexOf(endWord));
    const int s = int(L.lastIndexOf(semicolon));
    // The closing word at the end of the line without its semicolon: a tab followed by "EndIf;"
    // gives e1 = 0, s = 6 and last = "EndIf". The pattern needs a blank before End, so a closing
    // word in column 0 is not found; it has no tab to lose.
    const QString last = (e1 >= 0 && s > e1) ? L.mid(e1 + 1, s - e1 - 1) : QString();

    // The line is examined before this call, because Return splits it at the cursor.
    CompletingMultiLineEdit::keyPressEvent(e);

    int newLine, newCol;
    getCursorPosition(&newLine, &newCol);
    int indent = first;
    // For a line of tabs only, the depth is the length of what the split left above the cursor.
    if (first == -1) indent = int(textLine(newLine > 0 ? newLine - 1 : 0).length());
    const QString end = QStringLiteral("End");
    // A block opened and closed on one line, such as "If a Then b EndIf;", keeps its depth.
    if (blockKeywords.contains(word) && last != end && last != end + word) {
        indent += 1;
    } else if ((word == last + QLatin1Char(';')
                && (last == end || (last.length() > 3 && blockKeywords.contains(last.mid(3)))))
               || (word == QStringLiteral("In")
                   && (last == end || last == QStringLiteral("EndCatch")))) {
        // The closing line itself loses a tab as well: two tabs and "EndIf;" become one tab and
        // "EndIf;", and the new line starts with one tab. The cursor is then put back where Return
        // left it.
        indent -= 1;
        if (newLine > 0 && textLine(newLine - 1).startsWith(QLatin1Char('\t'))) {
            setCursorPosition(newLine - 1, 0, false);
            del();
            setCursorPosition(newLine, newCol, false);
        }
    }
    const int k = int(textLine(newLine).indexOf(nonTab));
    // Tabs that came down with the text after the cursor count towards the depth. The test for k >
    // 0 also keeps the -1 of an empty line from adding a tab.
    if (k > 0) indent -= k;
    // The depth can be negative here, for example -1 after "In x End;" in column 0; then nothing
    // is inserted.
    if (indent > 0) insert(QString(indent, QLatin1Char('\t')));
}
