// Tests of the windows after the engine ran out of memory: the memory kept back for them is
// let go when a statement is refused memory and taken back after the set, so that the
// program still paints, runs the next set and saves the user's files.
#include "gui/documents/vemradocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/engine/enginethread.h"
#include "gui/engine/hooks.h"
#include "scripted_prompter.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <new>
#include <sys/resource.h>

static const QString noMemory = QStringLiteral("ERROR: Not enough memory for this computation\n");

static int statementsSeen = 0;
static bool reserveHeldAtSecond = true;

/* The first statement is refused memory; the second notes whether the reserve was held. */
static void refuseFirstStatement(void)
{
    if (++statementsSeen == 1) throw std::bad_alloc();
    if (statementsSeen == 2) reserveHeldAtSecond = EngineThread::holdsWindowReserve();
}

static qint64 virtualSizeBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

/* The process of its own under an address-space limit: a set exhausts it, and the window
   must then still paint a large picture, run a set and save a document.  The exit status
   says how far it got (0: all of it). */
static int exhaustedChild(int argc, char **argv)
{
    QApplication application(argc, argv);
    VemraOutput output(nullptr, "Vemra Output Class");
    VemraInput input(&output, &output, nullptr, "Input Class");
    output.resize(600, 400);
    output.show();
    fe_init();
    output.execInput(QString::fromUtf8(startup_text));
    if (!waitUntilIdle(&output)) return 2;
    VemraDocument *doc = input.createDocument();
    QTest::keyClicks(doc, QStringLiteral("keep := 1;"));

    const rlim_t limit = rlim_t(virtualSizeBytes() + (qint64(1) << 30));
    struct rlimit bounds = {limit, limit};
    if (setrlimit(RLIMIT_AS, &bounds) != 0) return 3;
    output.execInput(QStringLiteral("M := [[I * J | J In 1..20000] | I In 1..20000];"));
    if (!waitUntilIdle(&output, 120000)) return 4;
    if (!output.text().contains(noMemory)) return 5;

    QImage picture(2048, 2048, QImage::Format_ARGB32);   /* 16 MB, a large repaint's worth */
    if (picture.isNull()) return 6;
    picture.fill(Qt::white);
    output.grab();
    output.clear();
    output.execInput(QStringLiteral("2 + 2;"));
    if (!waitUntilIdle(&output)) return 7;
    if (!output.text().startsWith(QStringLiteral("2 + 2;\n4\n"))) return 8;
    const QString saved = QString::fromLocal8Bit(qgetenv("VEMRA_SAVED_FILE"));
    ScriptedPrompter prompter;
    prompter.fileNames = {saved};
    Prompter::install(&prompter);
    input.saveDocumentAs(doc);
    Prompter::install(nullptr);
    QFile file(saved);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != "keep := 1;") return 9;
    return 0;
}

class MemoryTest : public QObject {
    Q_OBJECT

private slots:
    // A refused statement lets the reserve go on the engine thread; the next statement of
    // the set runs, and the end of the set takes the reserve back.
    void reserveFollowsTheEngine()
    {
        VemraOutput output(nullptr, "Vemra Output Class");
        startEngine(&output);
        QVERIFY(EngineThread::holdsWindowReserve());
        engineBeforeEvalHook = refuseFirstStatement;
        output.execInput(QStringLiteral("1; 2;"));
        QVERIFY(waitUntilIdle(&output));
        engineBeforeEvalHook = nullptr;
        QCOMPARE(output.text(), QStringLiteral("1; 2;\n") + noMemory + QStringLiteral("CONTEXT: 1\n")
                                    + rule + QStringLiteral("2\n") + rule);
        QVERIFY(!reserveHeldAtSecond);
        QVERIFY(EngineThread::holdsWindowReserve());
    }

    // Real exhaustion under an address-space limit, which the sanitizers' own reservations
    // rule out.
    void windowsOutliveExhaustion()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("an address-space limit needs a build without the address sanitizer");
#endif
        QTemporaryDir work;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEMRA_MEMORY_CASE"), QStringLiteral("exhausted-child"));
        env.insert(QStringLiteral("VEMRA_SAVED_FILE"), work.filePath(QStringLiteral("saved.vem")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"-platform", "offscreen"});
        QVERIFY(child.waitForFinished(180000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariable("VEMRA_MEMORY_CASE") == QLatin1String("exhausted-child"))
        return exhaustedChild(argc, argv);
    QApplication application(argc, argv);
    MemoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "memory_test.moc"
