// The output window: runs each command set in an engine thread and shows what it prints.
#pragma once
#include "gui/engine/engineclock.h"
#include "widgets/qtmultilineedit.h"

#include <QList>
#include <QMutex>
#include <QString>

class EngineThread;
class QFont;

/*
 * The single place where command sets run.  Text from the engine arrives as events and is
 * inserted at the end in batches (at most one insertion per 200 ms while a set runs, except
 * that a long burst goes in slice by slice as it comes).  After
 * an engine crash the window refuses further command sets for the rest of the run.
 */
class VemraOutput : public QtMultiLineEdit {
    Q_OBJECT
public:
    VemraOutput(QWidget *parent = nullptr, const char *name = nullptr);
    ~VemraOutput() override;   /* interrupts a running set and waits for its thread */

    bool isExecuting() const { return thread && running; }
    bool engineCrashed() const { return crashed; }
    static QString formatElapsedTime(int ms);   /* "5s 120ms", "2m 3s", "1h 0m" */

public slots:
    void selectWordWrap(QString type);   /* "None", "Normal" or "Fixed"; others change nothing */
    void selectFont(const QFont &font);
    void addString(const QString &s);
    void flushOutput();
    void execInput(QString commands);
    void setExecutionRunning(bool on);
    void setThreadExecutionFlag();
    void engineInterrupted(bool on);

signals:
    void currentStatus(QString s);
    void executing(bool on);

protected:
    void customEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void insertBuffer(bool whole);
    void insertDueText();
    void queueSlice();
    void replayDeferredEnd();
    void repaintAtEnd();
    void setInterruptFlag(int value);

    bool buffering;              /* a set runs: addString inserts by the 200 ms rule */
    EngineClock lastInsert;      /* time since the buffer was last inserted */
    QString outputBuffer;        /* received output not yet inserted */
    int bufferedLines;           /* newlines in outputBuffer */
    bool sliceQueued;            /* the next slice of a long burst is due at the next turn */
    QList<int> deferredEnd;      /* end and quit events waiting behind a long burst */
    EngineThread *thread;        /* the latest command set's thread; owned */
    QMutex interruptMutex;       /* held while interrupt_flag is written */
    EngineClock executionClock;  /* shown in the "Ready [" status */
    bool running;                /* a command set runs */
    bool crashed;                /* an engine crash was reported; never cleared */
};

/* The output window of the main window; set once by its constructor. */
extern VemraOutput *globalOutputWindow;
