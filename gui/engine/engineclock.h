// The one millisecond clock of the graphical program's batching rules.
#pragma once
#include <QtGlobal>

/* Both 200 ms rules (the engine thread's posting, the output window's insertion) read
   this clock, so that tests can drive them: engineClockSetSource replaces the source of
   the time (null restores the monotonic clock).  Safe to read from any thread. */
qint64 engineClockNow(void);
void   engineClockSetSource(qint64 (*source)(void));

/* A stopwatch on that clock: the part of QTime's interface the rules use. */
class EngineClock {
public:
    void   start() { started = engineClockNow(); }
    void   restart() { started = engineClockNow(); }
    qint64 elapsed() const { return engineClockNow() - started; }
private:
    qint64 started = 0;
};
