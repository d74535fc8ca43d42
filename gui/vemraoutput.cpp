// The output window: runs each command set in an engine thread and shows what it prints.
#include "gui/vemraoutput.h"

#include "gui/engine/engineevents.h"
#include "gui/engine/enginethread.h"
#include "gui/prompter.h"
#include "interp/base/interrupt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>

VemraOutput *globalOutputWindow = nullptr;

static const char crashCaption[] = "XVemra 4.3 - Error Handler";
static const char crashText[] =
    "Something just caused the Vemra engine to crash.\n"
    "Please save your input files and the program output and send\n"
    "a bug report to the Vemra team!\n"
    "To avoid loss of data the Vemra engine has been stopped. To\n"
    "continue your work, you must restart Vemra!";

VemraOutput::VemraOutput(QWidget *parent, const char *name)
    : QtMultiLineEdit(parent), buffering(false), bufferedLines(0), sliceQueued(false),
      thread(nullptr), running(false), crashed(false)
{
    if (name) setObjectName(QString::fromLatin1(name));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setReadOnly(true);
    executionClock.start();
}

/* A running QThread must not be deleted: the set is asked to stop and waited for. */
VemraOutput::~VemraOutput()
{
    if (!thread) return;
    const bool stopping = thread->isRunning();
    if (stopping) setInterruptFlag(1);
    thread->wait();
    delete thread;
    if (stopping) setInterruptFlag(0);
}

QString VemraOutput::formatElapsedTime(int ms)
{
    static const char *const units[] = {"ms", "s", "m", "h"};
    const int values[] = {ms % 1000, ms / 1000 % 60, ms / 1000 / 60 % 60, ms / 1000 / 60 / 60};
    int top = 3;
    while (top > 0 && values[top] == 0) top--;
    QString text = QString::number(values[top]) + QLatin1String(units[top]);
    if (top > 0)
        text += QLatin1Char(' ') + QString::number(values[top - 1]) + QLatin1String(units[top - 1]);
    return text;
}

/* --- word wrap and font ------------------------------------------------------------------ */

void VemraOutput::selectWordWrap(QString type)
{
    if (type == QLatin1String("None")) {
        setWordWrap(FixedPixelWidth);
        setWrapColumnOrWidth(32767);
        setTableFlags(TfAutoHorScrollBar);
    } else if (type == QLatin1String("Normal")) {
        setWordWrap(WidgetWidth);
    } else if (type == QLatin1String("Fixed")) {
        setWrapColumnOrWidth(80);
        setWordWrap(FixedColumnWidth);
        setTableFlags(TfAutoHorScrollBar);
    } else {
        return;
    }
    setWrapPolicy(Anywhere);
    updateTableSize();
}

void VemraOutput::selectFont(const QFont &font) { setFont(font); }

/* --- output -------------------------------------------------------------------------------- */

/* A long printout goes in by slices of at most this many lines, the event loop running
   between them: one insertion of a whole burst would freeze the window. */
static const int sliceLines = 2500;

/* The buffer (or its first sliceLines lines) goes in as one insertion at the end of the last
   line, without repainting. */
void VemraOutput::insertBuffer(bool whole)
{
    QString text;
    if (whole || bufferedLines < sliceLines) {
        text = outputBuffer;
        outputBuffer = QString(QLatin1String(""));
        bufferedLines = 0;
    } else {
        int cut = -1;
        for (int n = 0; n < sliceLines; n++) cut = outputBuffer.indexOf(QLatin1Char('\n'), cut + 1);
        text = outputBuffer.left(cut + 1);
        outputBuffer.remove(0, cut + 1);
        bufferedLines -= sliceLines;
    }
    setAutoUpdate(false);
    setCursorPosition(numLines() - 1, 0, false);
    end(false);
    int line, col;
    getCursorPosition(&line, &col);
    insertAt(text, line, col, false);
}

void VemraOutput::repaintAtEnd()
{
    setAutoUpdate(true);
    flushOutput();
    repaint(0, 0, width(), height(), false);
}

/* Received text goes in when 200 ms passed since the last insertion, or at once when a
   whole slice is waiting; the rest of a long burst follows slice by slice. */
void VemraOutput::addString(const QString &s)
{
    outputBuffer += s;
    bufferedLines += int(s.count(QLatin1Char('\n')));
    if (buffering && bufferedLines >= sliceLines) queueSlice();   /* one slice a turn */
    else insertDueText();
}

void VemraOutput::insertDueText()
{
    if (!deferredEnd.isEmpty() && bufferedLines < sliceLines) {
        replayDeferredEnd();   /* the end inserts the rest */
        return;
    }
    if (!buffering || (lastInsert.elapsed() <= 200 && bufferedLines < sliceLines)) return;
    insertBuffer(false);
    repaintAtEnd();
    lastInsert.restart();
    if (bufferedLines >= sliceLines) queueSlice();
    else replayDeferredEnd();
}

void VemraOutput::queueSlice()
{
    if (sliceQueued) return;
    sliceQueued = true;
    QTimer::singleShot(0, this, [this] {
        sliceQueued = false;
        insertDueText();
    });
}

/* The end of a set (and its quit request) waits behind a long burst, so that the rest of
   the burst still goes in slice by slice. */
void VemraOutput::replayDeferredEnd()
{
    while (!deferredEnd.isEmpty()) {
        if (deferredEnd.takeFirst() == ExecutionStateEventType) setExecutionRunning(false);
        else setThreadExecutionFlag();
    }
}

void VemraOutput::flushOutput()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

/* --- command sets ------------------------------------------------------------------------- */

void VemraOutput::execInput(QString commands)
{
    if (isExecuting() || crashed) return;
    emit currentStatus(QStringLiteral("Calculation in progress ..."));
    if (thread) {   /* every set but the start-up text is echoed */
        addString(commands);
        addString(QStringLiteral("\n"));
        repaintAtEnd();
    }
    buffering = true;
    lastInsert.start();
    if (thread) {
        thread->wait();   /* it may still be in its last steps after its end event */
        delete thread;
        thread = nullptr;
    }
    setExecutionRunning(true);
    executionClock.restart();
    /* The last line is ended as a line typed at the terminal is: a help line ("? topic")
       ends only at a newline, and a document's text has none after its last line. */
    QByteArray text = commands.toUtf8();
    if (!text.endsWith('\n')) text += '\n';
    thread = new EngineThread(this, text.constData());
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        /* No thread could be made: memory is exhausted, as the interpreter would say. */
        addString(QStringLiteral("ERROR: Not enough memory for this computation\n")
                  + QString(31, QLatin1Char('-')) + QLatin1Char('\n'));
        setExecutionRunning(false);
    }
}

void VemraOutput::setExecutionRunning(bool on)
{
    if (on) {
        running = true;
        emit executing(true);
        return;
    }
    EngineThread::keepWindowReserve();   /* again, if a computation ran out of memory */
    insertBuffer(true);
    emit currentStatus(QStringLiteral("Ready [") + formatElapsedTime(int(executionClock.elapsed())) +
                       QStringLiteral("]"));
    buffering = false;
    repaintAtEnd();
    engineInterrupted(false);
    running = false;
    emit executing(false);
}

void VemraOutput::setThreadExecutionFlag()
{
    running = false;
    QApplication::closeAllWindows();
}

void VemraOutput::setInterruptFlag(int value)
{
    QMutexLocker lock(&interruptMutex);
    interrupt_flag = value;
}

void VemraOutput::engineInterrupted(bool on)
{
    if (!on) {
        setInterruptFlag(0);
        return;
    }
    if (!isExecuting()) return;
    emit currentStatus(QStringLiteral("Calculation in progress ... interruption pending!"));
    setInterruptFlag(1);
}

/* --- events -------------------------------------------------------------------------------- */

void VemraOutput::customEvent(QEvent *event)
{
    switch (int(event->type())) {
    case StringAddEventType:
        addString(static_cast<StringAddEvent *>(event)->takeText());
        break;
    case FlushEventType:
        flushOutput();
        break;
    case ExecutionStateEventType:
    case QuitEventType:
        if (bufferedLines >= sliceLines || !deferredEnd.isEmpty()) {
            deferredEnd.append(int(event->type()));
            queueSlice();
        } else if (event->type() == QEvent::Type(QuitEventType)) {
            setThreadExecutionFlag();
        } else {
            setExecutionRunning(static_cast<ExecutionStateEvent *>(event)->running);
        }
        break;
    case EngineCrashEventType:
        crashed = true;
        Prompter::current()->critical(this, QLatin1String(crashCaption), QLatin1String(crashText));
        break;
    default:
        break;
    }
}

void VemraOutput::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (control && event->key() == Qt::Key_Home) {
        setCursorPosition(0, 0, shift);
    } else if (control && event->key() == Qt::Key_End) {
        const int last = numLines() - 1;
        setCursorPosition(last, textLine(last).length(), shift);
    } else {
        QtMultiLineEdit::keyPressEvent(event);
    }
}
