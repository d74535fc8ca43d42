// What the tests of the graphical program share: a started interpreter, a driven clock,
// a recording prompter, and waiting for a command set.
#pragma once
#include "gui/engine/engineclock.h"
#include "gui/prompter.h"
#include "gui/vemraoutput.h"
#include "interp/base/frontend.h"
#include "interp/eval/startup.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

/* The clock the 200 ms rules read, moved by hand. */
inline std::atomic<qint64> drivenTime{0};
inline qint64 drivenClock(void) { return drivenTime.load(); }

/* Records every message box and answers OK. */
struct RecordingPrompter : Prompter {
    struct Box { QString kind, caption, text; };
    QList<Box> boxes;
    QMessageBox::StandardButton critical(QWidget *, const QString &caption,
                                         const QString &text) override
    {
        boxes.append({QStringLiteral("critical"), caption, text});
        return QMessageBox::Ok;
    }
};

/* The rule after every printed result: 31 dashes and a newline. */
inline const QString rule = QString(31, QLatin1Char('-')) + QLatin1Char('\n');

/* Waits (the event loop running) until the window's command set has ended. */
inline bool waitUntilIdle(VemraOutput *output, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (output->isExecuting() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return !output->isExecuting();
}

/* The interpreter started as main starts it, and the start-up text run silently. */
inline void startEngine(VemraOutput *output)
{
    fe_init();
    output->execInput(QString::fromUtf8(startup_text));
    QVERIFY(waitUntilIdle(output));
}

/* Points the main window at a property file in dir that holds the section "Application
   properties" with these lines, each ended by a newline; false when it cannot be written. */
inline bool useApplicationProperties(const QTemporaryDir &dir, const QByteArray &lines)
{
    const QString path = dir.filePath(QStringLiteral("properties"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("[Application properties]\n" + lines + "\n");
    file.close();
    qputenv("VEMRA_GUI_PROPERTIES", path.toLocal8Bit());
    return file.error() == QFileDevice::NoError;
}
