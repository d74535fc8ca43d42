// The five events by which the engine thread reports to the output window.
#pragma once
#include <QEvent>
#include <QMutex>
#include <QString>

#include <memory>

/* Each is posted with QCoreApplication::postEvent from the engine thread; the GUI event
   loop delivers it to the output window and deletes it afterwards. */
enum EngineEventType {
    StringAddEventType       = 1001,
    FlushEventType           = 1002,
    ExecutionStateEventType  = 1003,
    QuitEventType            = 1004,
    EngineCrashEventType     = 1005,
};

class StringAddEvent;
class FlushEvent;

/*
 * What an engine thread has posted and the window not yet taken.  While a StringAddEvent is
 * still in the queue, further text joins it instead of travelling in an event of its own,
 * and a FlushEvent still in the queue behind it stands for the next flush too: however fast
 * the interpreter prints, the GUI thread is woken once per batch, not once per line.
 */
struct EnginePostbox {
    QMutex mutex;
    StringAddEvent *pendingText = nullptr;   /* posted, not yet taken */
    FlushEvent *pendingFlush = nullptr;      /* posted after pendingText's text, not yet delivered */
};

class StringAddEvent : public QEvent {
public:
    explicit StringAddEvent(const QString &text,
                            std::shared_ptr<EnginePostbox> postbox = nullptr)
        : QEvent(QEvent::Type(StringAddEventType)), text(text), postbox(std::move(postbox)) {}
    ~StringAddEvent() override { unlink(); }

    /* The receiver's side: the text, after which nothing more joins this event. */
    QString takeText()
    {
        unlink();
        return std::move(text);
    }

private:
    friend class EngineThread;
    void unlink()
    {
        if (!postbox) return;
        QMutexLocker lock(&postbox->mutex);
        if (postbox->pendingText == this) postbox->pendingText = nullptr;
        postbox.reset();
    }

    QString text;                              /* decoded output, possibly empty */
    std::shared_ptr<EnginePostbox> postbox;    /* null once taken, or for a lone event */
};

class FlushEvent : public QEvent {
public:
    explicit FlushEvent(std::shared_ptr<EnginePostbox> postbox = nullptr)
        : QEvent(QEvent::Type(FlushEventType)), postbox(std::move(postbox)) {}
    ~FlushEvent() override
    {
        if (!postbox) return;
        QMutexLocker lock(&postbox->mutex);
        if (postbox->pendingFlush == this) postbox->pendingFlush = nullptr;
    }
private:
    std::shared_ptr<EnginePostbox> postbox;
};

class ExecutionStateEvent : public QEvent {
public:
    explicit ExecutionStateEvent(bool running)
        : QEvent(QEvent::Type(ExecutionStateEventType)), running(running) {}
    bool running;   /* always false: the command set has ended */
};

class QuitEvent : public QEvent {
public:
    QuitEvent() : QEvent(QEvent::Type(QuitEventType)) {}
};

class EngineCrashEvent : public QEvent {
public:
    EngineCrashEvent() : QEvent(QEvent::Type(EngineCrashEventType)) {}
};
