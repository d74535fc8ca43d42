// How long loading a long file into a new document takes, for files of growing length:
// the time per line should stay flat.  Run with QT_QPA_PLATFORM=offscreen.
#include "gui/documents/vemradocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/vemraoutput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    VemraOutput output(nullptr, "Vemra Output Class");
    VemraInput input(&output, &output, nullptr, "Input Class");
    input.resize(800, 600);
    input.show();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.vem"));
    for (int lines : {25000, 50000, 100000, 200000}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        for (int i = 0; i < lines; i++) file.write("F := x^" + QByteArray::number(i) + " + y;\n");
        file.close();
        QElapsedTimer clock;
        clock.start();
        input.load(path);
        const qint64 ms = clock.elapsed();
        std::printf("%6d lines: %5lld ms, %.2f us a line\n", lines, (long long)ms,
                    1000.0 * double(ms) / lines);
        input.closeCurrentDocument();
    }
    return 0;
}
