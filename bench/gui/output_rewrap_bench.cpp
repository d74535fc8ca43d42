// How long the output window takes to lay a long session's output out again: a resize, a
// change of word wrap and a new font, holding 40,000 and 80,000 printed lines, at two window
// sizes, in Normal and Fixed wrap.  Each figure includes the paint that follows.  Run with
// QT_QPA_PLATFORM=offscreen; the arguments, when given, are the line counts.
#include "gui/vemraoutput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSize>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

/* Milliseconds for one change and the paint it leads to. */
template <class Change> static double timed(Change change)
{
    QElapsedTimer clock;
    clock.start();
    change();
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

struct Figures { double wrap, resize, font; };

/* The window at size, in mode: switched into the mode there, resized away and back, and given
   a larger font and its own font again.  Of two directions the slower is kept. */
static Figures measure(VemraOutput &output, const char *mode, QSize size, QSize other)
{
    Figures f;
    f.wrap = timed([&] { output.selectWordWrap(QLatin1String(mode)); });
    f.resize = timed([&] { output.resize(other); });
    f.resize = std::max(f.resize, timed([&] { output.resize(size); }));
    const QFont normal = output.font();
    QFont larger = normal;
    larger.setPointSize(normal.pointSize() + 2);
    f.font = timed([&] { output.selectFont(larger); });
    f.font = std::max(f.font, timed([&] { output.selectFont(normal); }));
    return f;
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; i++)
        counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty())
        counts = {40000, 80000};
    const QSize sizes[] = {QSize(900, 750), QSize(600, 500)};
    const char *const modes[] = {"Fixed", "Normal"};

    std::printf("%8s %-7s %-8s %10s %10s %10s %8s\n", "lines", "wrap", "window", "wrap ms",
                "resize ms", "font ms", "rows");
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
            for (const char *mode : modes) {
                const Figures f = measure(output, mode, size, other);
                std::printf("%8d %-7s %4dx%-3d %10.1f %10.1f %10.1f %8d\n", lines, mode,
                            size.width(), size.height(), f.wrap, f.resize, f.font,
                            output.numLines());
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
