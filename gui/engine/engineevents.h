// The five events by which the engine thread reports to the output window.
#pragma once
#include <QEvent>
#include <QString>

/* Each is posted with QCoreApplication::postEvent from the engine thread; the GUI event
   loop delivers it to the output window and deletes it afterwards. */
enum EngineEventType {
    StringAddEventType       = 1001,
    FlushEventType           = 1002,
    ExecutionStateEventType  = 1003,
    QuitEventType            = 1004,
    EngineCrashEventType     = 1005,
};

class StringAddEvent : public QEvent {
public:
    explicit StringAddEvent(const QString &text)
        : QEvent(QEvent::Type(StringAddEventType)), text(text) {}
    QString text;   /* decoded output, possibly empty */
};

class FlushEvent : public QEvent {
public:
    FlushEvent() : QEvent(QEvent::Type(FlushEventType)) {}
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
