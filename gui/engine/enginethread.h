// The engine thread: runs one command set in the interpreter and reports to the output window.
#pragma once
#include "gui/engine/engineclock.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QThread>

#include <memory>

class QEvent;
struct EnginePostbox;

/*
 * One EngineThread per command set.  Only its own thread touches the buffer, the clock and
 * the decoder; everything reaches the GUI thread as posted events (engineevents.h).  At most
 * one engine thread runs the interpreter at a time: the output window starts the next only
 * after the previous one has finished.
 */
class EngineThread : public QThread {
public:
    EngineThread(QObject *receiver, const char *command);   /* command: UTF-8, copied */
    ~EngineThread() override;

    /* The engine thread running on the calling thread; null on any other thread. */
    static EngineThread *current();

    /* The window hooks' side: interpreter output as UTF-8 bytes. */
    void appendChar(char c);
    void appendString(const char *s);
    void flush();        /* posts what is buffered, then a FlushEvent */
    void sendBuffer();   /* posts the buffer as a StringAddEvent, also when empty */

    /* Memory kept back for the windows: the interpreter leaves the work of a computation
       that ran out of memory allocated, and the GUI thread must still paint, show the error
       and save the user's files.  keepWindowReserve (GUI thread, no set running) takes it
       when it is not held and memory allows; releaseWindowReserve, the interpreter's hook
       for memory refused, lets it go on the engine thread. */
    static void keepWindowReserve();
    static void releaseWindowReserve();
    static bool holdsWindowReserve();

    /* Jumps back into run when the crash trap is armed on the calling thread; elsewhere
       restores the default action and raises the signal again. */
    static void crashSignalHandler(int signal);

protected:
    void run() override;

private:
    void post(QEvent *event);
    QString takeBuffer();

    QObject *receiver;          /* the output window; borrowed */
    char *command;              /* owned copy of the command text */
    EngineClock sinceLastSend;  /* time since the last StringAddEvent */
    QByteArray outputBuffer;    /* output not yet posted, as the interpreter wrote it */
    QStringDecoder decoder;     /* UTF-8, stateful: a character split between posts stays whole */
    std::shared_ptr<EnginePostbox> postbox;   /* shared with the events still in the queue */
};
