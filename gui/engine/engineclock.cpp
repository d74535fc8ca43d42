// The one millisecond clock of the graphical program's batching rules.
#include "gui/engine/engineclock.h"

#include <QElapsedTimer>
#include <atomic>

static qint64 monotonicNow(void)
{
    static const QElapsedTimer origin = [] { QElapsedTimer t; t.start(); return t; }();
    return origin.elapsed();
}

static std::atomic<qint64 (*)(void)> clockSource{monotonicNow};

qint64 engineClockNow(void) { return clockSource.load()(); }

void engineClockSetSource(qint64 (*source)(void))
{
    clockSource.store(source ? source : monotonicNow);
}
