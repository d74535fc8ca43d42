// After an engine crash the documents refuse to run anything but keep the user's work
// (a process of its own: the trapped crash leaves the interpreter's data behind).
#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/engine/hooks.h"
#include "scripted_prompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>

// Installed as the hook that the engine calls before it evaluates a statement. raise signals the
// calling thread, so the fault arises where the hook runs.
static void crashNow(void) { std::raise(SIGSEGV); }

// A single slot goes through the whole story, since the engine stays stopped after the crash:
// first one history page and a crash, then an attempt to run something, then a save to disk.
class DocumentsCrashTest : public QObject {
    Q_OBJECT

private slots:
    void crashedEngineRunsNothingAndLosesNothing()
    {
        ScriptedPrompter prompter;
        Prompter::install(&prompter);
        VemraOutput output(nullptr, "Vemra Output Class");
        startEngine(&output);
        VemraInput input(&output, &output, nullptr, "Input Class");
        input.show();
        InteractiveDocument *doc = input.interactive;
        // This page is filed before the crash, so the later comparison shows both a lost page and
        // one added by the refused run.
        doc->addHistoryPage(QStringLiteral("1;"), true, true);

        engineBeforeEvalHook = crashNow;
        output.execInput(QStringLiteral("2;"));
        QVERIFY(waitUntilIdle(&output));
        engineBeforeEvalHook = nullptr;
        QVERIFY(output.engineCrashed());
        // The crash itself raised a box. Dropping it makes the count of one below stand for the
        // refusal alone.
        prompter.boxes.clear();
        const QString shown = output.text();

        // The text must still be there after Control+Return, although a successful run from this
        // page would have cleared it.
        doc->setText(QStringLiteral("3;"));
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes[0].kind, QStringLiteral("critical"));
        QCOMPARE(prompter.boxes[0].caption, QStringLiteral("XVemra 4.3 - Error Handler"));
        QCOMPARE(prompter.boxes[0].text,
                 QStringLiteral("The Vemra engine has been stopped. To continue your work,\n"
                                "you must restart Vemra!"));
        QCOMPARE(doc->historyPages(), QStringList{QStringLiteral("1;")});
        QCOMPARE(doc->text(), QStringLiteral("3;"));
        QCOMPARE(output.text(), shown);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("work.vem"));
        VemraDocument *source = input.createDocument();
        const QString text = QStringLiteral("x := 1;\n\u00e4 := [1, 2];");
        source->setText(text);
        // Column 12 is the end of the second line, so the typed blank follows the semicolon.
        // Typing also gives the document an unsaved change.
        source->setCursorPosition(1, 12);
        QTest::keyClicks(source, QStringLiteral(" "));
        prompter.fileNames = {path};
        QVERIFY(input.saveDocument(source));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("x := 1;\n\xc3\xa4 := [1, 2]; "));
        Prompter::install(nullptr);
    }
};

QTEST_MAIN(DocumentsCrashTest)
#include "documents_crash_test.moc"
