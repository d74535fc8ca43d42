// How fast a long printout streams from the engine into the output window, and whether the
// window stays responsive meanwhile: the time until executing(false) and the longest gap
// between ticks of a 10 ms GUI timer.  Run with QT_QPA_PLATFORM=offscreen.
#include "gui/vemraoutput.h"
#include "interp/base/frontend.h"
#include "interp/eval/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

static const char printout[] = "For I := 1 To 100000 Do PrintLn(I) EndFor;";

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    VemraOutput output(nullptr, "Vemra Output Class");
    output.resize(800, 600);
    output.show();
    fe_init();

    bool idle = false;
    QObject::connect(&output, &VemraOutput::executing, [&idle](bool on) { idle = !on; });
    output.execInput(QString::fromUtf8(startup_text));
    while (!idle) application.processEvents(QEventLoop::WaitForMoreEvents);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    for (int run = 0; run < runs; run++) {
        output.clear();
        QElapsedTimer clock;
        qint64 lastTick = 0, longestGap = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
        idle = false;
        clock.start();
        timer.start(10);
        output.execInput(QString::fromLatin1(printout));
        while (!idle) application.processEvents(QEventLoop::WaitForMoreEvents);
        qint64 total = clock.elapsed();
        timer.stop();
        longestGap = std::max(longestGap, total - lastTick);
        std::printf("run %d: %lld ms to executing(false), longest timer gap %lld ms, %d lines\n",
                    run + 1, (long long)total, (long long)longestGap, output.numLines());
    }
    return 0;
}
