// How long the output window takes to lay a long session's output out again: a resize, a
// change of word wrap and a new font, holding 40,000 and 80,000 printed lines, at two window
// sizes, in Normal and Fixed wrap.  Each figure includes the paint that follows, in
// milliseconds on the clock and of processor time, the fastest of three rounds.  Run with
// QT_QPA_PLATFORM=offscreen; the arguments, when given, are the line counts, and --rounds=N.
#include "gui/vemraoutput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSize>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

/* What `For I := 1 To n Do PrintLn I, ": ", (x+y)^12; EndFor;` prints in Q[x,y]. */
static QString printout(int lines)
{
    static const char power[] =
        "x^12 + 12x^11y + 66x^10y^2 + 220x^9y^3 + 495x^8y^4 + 792x^7y^5 + 924x^6y^6 + "
        "792x^5y^7 + 495x^4y^8 + 220x^3y^9 + 66x^2y^10 + 12xy^11 + y^12";
    QString text;
    text.reserve(lines * int(sizeof power + 10));
    for (int i = 1; i <= lines; i++)
        text += QString::number(i) + QLatin1String(": ") + QLatin1String(power) + QLatin1Char('\n');
    return text;
}

/* Milliseconds for one change and the paint it leads to: on the clock, and of processor
   time, which a machine busy with other work does not inflate. */
struct Time {
    double wall = 0, cpu = 0;
};

static double cpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class Change> static Time timed(Change change)
{
    QElapsedTimer clock;
    const double cpu = cpuMs();
    clock.start();
    change();
    QApplication::processEvents();
    return {clock.nsecsElapsed() / 1e6, cpuMs() - cpu};
}

static Time slower(Time a, Time b)
{
    return {std::max(a.wall, b.wall), std::max(a.cpu, b.cpu)};
}

static Time faster(Time a, Time b)
{
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

struct Figures { Time wrap, resize, font; };

/* The window at size, in mode: switched into the mode there (from other mode), resized away
   and back, and given a larger font and its own font again.  Of two directions the slower is
   kept, of the rounds the fastest: other programs on the machine only ever add time. */
static Figures measure(VemraOutput &output, const char *mode, const char *otherMode, QSize size,
                       QSize other, int rounds)
{
    Figures best;
    for (int round = 0; round < rounds; round++) {
        if (round > 0)
            output.selectWordWrap(QLatin1String(otherMode));
        Figures f;
        f.wrap = timed([&] { output.selectWordWrap(QLatin1String(mode)); });
        const Time away = timed([&] { output.resize(other); });
        f.resize = slower(away, timed([&] { output.resize(size); }));
        const QFont normal = output.font();
        QFont larger = normal;
        larger.setPointSize(normal.pointSize() + 2);
        const Time up = timed([&] { output.selectFont(larger); });
        f.font = slower(up, timed([&] { output.selectFont(normal); }));
        if (round == 0)
            best = f;
        best = {faster(best.wrap, f.wrap), faster(best.resize, f.resize),
                faster(best.font, f.font)};
    }
    return best;
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    int rounds = 3;
    std::vector<int> counts;
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else
            counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (counts.empty())
        counts = {40000, 80000};
    const QSize sizes[] = {QSize(900, 750), QSize(600, 500)};
    const char *const modes[] = {"Fixed", "Normal"};

    std::printf("%8s %-7s %-8s %15s %15s %15s %8s\n", "lines", "wrap", "window",
                "wrap ms/cpu", "resize ms/cpu", "font ms/cpu", "rows");
    for (int lines : counts) {
        VemraOutput output(nullptr, "Vemra Output Class");
        output.resize(sizes[0]);
        output.show();
        output.selectWordWrap(QStringLiteral("Normal"));
        QApplication::processEvents();
        output.setAutoUpdate(false);    // inserted as the window inserts a command set's output
        output.insertAt(printout(lines), 0, 0, false);
        output.setAutoUpdate(true);
        QApplication::processEvents();
        for (int s = 0; s < 2; s++) {
            const QSize size = sizes[s], other = sizes[1 - s];
            if (output.size() != size)
                output.resize(size);
            for (int m = 0; m < 2; m++) {
                const char *mode = modes[m];
                const Figures f = measure(output, mode, modes[1 - m], size, other, rounds);
                std::printf("%8d %-7s %4dx%-3d %7.1f/%7.1f %7.1f/%7.1f %7.1f/%7.1f %8d\n",
                            lines, mode, size.width(), size.height(), f.wrap.wall, f.wrap.cpu,
                            f.resize.wall, f.resize.cpu, f.font.wall, f.font.cpu,
                            output.numLines());
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
