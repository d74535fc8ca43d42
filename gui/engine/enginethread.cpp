// The engine thread: runs one command set in the interpreter and reports to the output window.
#include "gui/engine/enginethread.h"

#include "gui/engine/engineevents.h"
#include "interp/base/frontend.h"
#include "interp/base/pool.h"
#include "interp/eval/startup.h"

#include <QCoreApplication>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>

/* Set by run for its own thread only: window output from any other thread has no engine. */
static thread_local EngineThread *runningThread = nullptr;

/* The crash trap.  Armed by run on the engine thread alone; a fault on any other thread
   must not jump into the engine thread's stack. */
static thread_local volatile sig_atomic_t crashTrapArmed = 0;
static sigjmp_buf engineCrashJump;

static const int trappedSignals[] = {SIGABRT, SIGFPE, SIGILL, SIGSEGV};
enum { TRAPPED_SIGNAL_COUNT = sizeof trappedSignals / sizeof trappedSignals[0] };

/* Room for a full-screen repaint, the next engine thread's stack and saving the documents.
   Never written to, so it costs address space only. */
static const size_t windowReserveSize = 64u << 20;
static std::atomic<void *> windowReserve{nullptr};

/* The interpreter may recurse deeply; QThread's default stack shrinks to 2 MiB when the
   process's stack limit is unlimited. */
static const uint engineStackSize = 8u << 20;

EngineThread::EngineThread(QObject *receiver, const char *command)
    : receiver(receiver), decoder(QStringConverter::Utf8),
      postbox(std::make_shared<EnginePostbox>())
{
    size_t length = std::strlen(command);
    this->command = new char[length + 1];
    std::memcpy(this->command, command, length + 1);
    setStackSize(engineStackSize);
}

EngineThread::~EngineThread()
{
    delete[] command;
}

EngineThread *EngineThread::current() { return runningThread; }

void EngineThread::post(QEvent *event)
{
    QCoreApplication::postEvent(receiver, event);
}

QString EngineThread::takeBuffer()
{
    QString text = decoder.decode(outputBuffer);
    outputBuffer.clear();
    return text;
}

void EngineThread::appendChar(char c)
{
    outputBuffer.append(c);
    if (sinceLastSend.elapsed() > 200) sendBuffer();
}

void EngineThread::appendString(const char *s)
{
    outputBuffer.append(s);
    if (sinceLastSend.elapsed() > 200) sendBuffer();
}

/* Text joins the StringAddEvent still in the queue, if any: the window takes it all at once. */
void EngineThread::sendBuffer()
{
    QString text = takeBuffer();
    {
        QMutexLocker lock(&postbox->mutex);
        if (postbox->pendingText) {
            postbox->pendingText->text += text;
        } else {
            postbox->pendingText = new StringAddEvent(text, postbox);
            postbox->pendingFlush = nullptr;   /* one still queued stands before this text */
            post(postbox->pendingText);
        }
    }
    sinceLastSend.restart();
}

void EngineThread::flush()
{
    sendBuffer();
    QMutexLocker lock(&postbox->mutex);
    if (!postbox->pendingFlush) {
        postbox->pendingFlush = new FlushEvent(postbox);
        post(postbox->pendingFlush);
    }
}

/* Taken back only with as much again to spare: a reserve that took the last free memory
   would leave the windows none. */
void EngineThread::keepWindowReserve()
{
    if (windowReserve.load()) return;
    void *probe = std::malloc(2 * windowReserveSize);
    if (!probe) return;
    std::free(probe);
    windowReserve.store(std::malloc(windowReserveSize));
}

void EngineThread::releaseWindowReserve() { std::free(windowReserve.exchange(nullptr)); }

bool EngineThread::holdsWindowReserve() { return windowReserve.load() != nullptr; }

void EngineThread::crashSignalHandler(int signal)
{
    if (crashTrapArmed) {
        crashTrapArmed = 0;
        siglongjmp(engineCrashJump, 1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void EngineThread::run()
{
    runningThread = this;
    rum_own_thread(true);   /* the interpreter's pool is this thread's while it runs */
    sinceLastSend.start();

    /* The closing events exist before the trap is armed: after a fault the heap may be in
       no state to allocate. */
    EngineCrashEvent *crashEvent = new EngineCrashEvent;
    StringAddEvent *lastText = new StringAddEvent(QString());
    FlushEvent *lastFlush = new FlushEvent;
    ExecutionStateEvent *endEvent = new ExecutionStateEvent(false);
    QuitEvent *quitEvent = new QuitEvent;

    struct sigaction trap, saved[TRAPPED_SIGNAL_COUNT];
    std::memset(&trap, 0, sizeof trap);
    trap.sa_handler = crashSignalHandler;
    sigemptyset(&trap.sa_mask);
    for (int i = 0; i < TRAPPED_SIGNAL_COUNT; i++) sigaction(trappedSignals[i], &trap, &saved[i]);

    bool crashed = false;
    /* The mask is not saved: the trapped signal stays blocked in this thread, which ends
       right after. */
    if (sigsetjmp(engineCrashJump, 0) == 0) {
        crashTrapArmed = 1;
        interp_source_string(command);
        crashTrapArmed = 0;
    } else {
        crashed = true;
    }

    /* Back before the end is reported: whoever sees the end sees the handlers restored. */
    for (int i = 0; i < TRAPPED_SIGNAL_COUNT; i++) sigaction(trappedSignals[i], &saved[i], nullptr);

    if (crashed) post(crashEvent);
    else delete crashEvent;
    lastText->text = takeBuffer();
    post(lastText);
    sinceLastSend.restart();
    post(lastFlush);
    post(endEvent);
    if (fe_quit_requested()) post(quitEvent);
    else delete quitEvent;

    runningThread = nullptr;
}
