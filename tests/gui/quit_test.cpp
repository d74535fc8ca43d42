// Tests of closing the main window: the question about the interactive input, the quit
// command answered "Don't quit", modified documents, and closing while an engine computes
// or after it crashed.
#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/engine/hooks.h"
#include "gui/mainwindow/applicationwindow.h"
#include "gui/mainwindow/interactiveclosedialog.h"
#include "gui_fixture.h"
#include "scripted_prompter.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>

/* How the close dialog is answered: by a key, by its frame, or by a button. */
struct CloseDialogPrompter : ScriptedPrompter {
    enum Answer { Return, Escape, Frame, Quit };
    Answer answer = Return;
    bool checkBox = false;
    int asked = 0;
    QString caption, text;
    // Sampled inside the running dialog before the answer is given: focus on dontQuitButton, which
    // is the default while quitButton is not.
    bool focusedAndDefault = false;

    int execDialog(QDialog *dialog) override
    {
        asked++;
        // Null for a dialog of another class, and the lambda below uses it untested, so this
        // prompter may only be handed an InteractiveCloseDialog.
        auto *close = qobject_cast<InteractiveCloseDialog *>(dialog);
        caption = dialog->windowTitle();
        text.clear();
        // When several labels have text, the last one found wins; labels without text are passed
        // over.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (!label->text().isEmpty()) text = label->text();
        // exec() blocks, so the answer is queued first and runs in the dialog's own event loop.
        // With the dialog as context, it is dropped if the dialog is destroyed before that.
        QTimer::singleShot(0, dialog, [this, dialog, close] {
            focusedAndDefault = dialog->focusWidget() == close->dontQuitButton
                                && close->dontQuitButton->isDefault()
                                && !close->quitButton->isDefault();
            // Set before the switch, because the answer ends the dialog and a later change would
            // come too late to be read.
            close->dontShowAgainBox->setChecked(checkBox);
            switch (answer) {
            // The key goes to whatever widget has the focus, so Return shows what a user gets by
            // pressing it without looking.
            case Return: QTest::keyClick(dialog->focusWidget(), Qt::Key_Return); break;
            case Escape: QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape); break;
            case Frame: dialog->close(); break;
            case Quit: QTest::mouseClick(close->quitButton, Qt::LeftButton); break;
            }
        });
        return dialog->exec();
    }
};

static QByteArray read(const QString &path)
{
    // The marker keeps a file that can't be opened apart from an empty one, and makes a failed
    // comparison readable.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

static void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

static VemraInput *inputOf(ApplicationWindow *window)
{
    return window->findChild<VemraInput *>(QStringLiteral("Input Class"));
}

/* A source document with unsaved text. */
static VemraDocument *modifiedDocument(VemraInput *input, const QString &text)
{
    VemraDocument *doc = input->createDocument();
    // Typed as key events, not set as text, so that the document sees a user's change.
    QTest::keyClicks(doc, text);
    return doc;
}

// Installed as engineBeforeEvalHook, so the signal is raised where the engine is about to
// evaluate.
static void crashNow(void) { std::raise(SIGSEGV); }

/* The process of its own for a close during a computation: it ends through the close. */
static int busyChild(int argc, char **argv)
{
    QApplication application(argc, argv);
    ScriptedPrompter prompter;
    prompter.answers = {QMessageBox::No};
    struct : ScriptedPrompter {
        // Reports the question on standard output, which the parent test captures. On a pipe the
        // text stays in the stdio buffer until a flush, so the process has to end in a way that
        // flushes it.
        QMessageBox::StandardButton question(QWidget *, const QString &, const QString &text,
                                             QMessageBox::StandardButtons,
                                             QMessageBox::StandardButton) override
        {
            std::printf("asked: %s\n", text.toUtf8().constData());
            return QMessageBox::No;
        }
    } answerNo;
    Prompter::install(&answerNo);
    auto *window = new ApplicationWindow(QDir::current());
    window->show();
    fe_init();
    globalOutputWindow->execInput(QString::fromUtf8(startup_text));
    // The codes 3, 4 and 5 tell the parent which step went wrong: startup not finished, the loop
    // not running, or a close that returned.
    if (!waitUntilIdle(globalOutputWindow)) return 3;
    modifiedDocument(inputOf(window), QStringLiteral("x := 1;"));
    // The loop has no end of its own, so the close below is sure to meet a running computation
    // once isExecuting() has confirmed the start.
    globalOutputWindow->execInput(QStringLiteral("While True Do EndWhile;"));
    QTest::qWait(100);
    if (!globalOutputWindow->isExecuting()) return 4;
    window->close();
    return 5;   /* the close should have ended the process */
}

// The program runs in three ways, chosen by VEMRA_QUIT_CASE: "busy-child" never reaches this
// class, "crash" runs the crash test alone, and any other value or none runs the remaining tests.
// The crash test thus has a process of its own, whose broken engine can't disturb the others.
class QuitTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    int files = 0;
    CloseDialogPrompter prompter;
    static bool crashCase() { return qEnvironmentVariable("VEMRA_QUIT_CASE") == QLatin1String("crash"); }

    // Names a new property file and publishes its path in the environment; tests call it before
    // they create the window. A null array leaves the file missing, while an empty one still
    // writes the section header. For "a=1\n" the file holds "[Application properties]\na=1\n\n",
    // the last newline being the empty line that ends a section.
    QString propertyFile(const QByteArray &contents)
    {
        QString path = work.filePath(QStringLiteral("properties%1").arg(++files));
        if (!contents.isNull()) writeFile(path, "[Application properties]\n" + contents + "\n");
        qputenv("VEMRA_GUI_PROPERTIES", path.toLocal8Bit());
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // An empty package folder for the engines started in this process; the child of
        // closeDuringAComputation gets the source tree's packages instead.
        QVERIFY(QDir(work.path()).mkpath("packages"));
        qputenv("VEMRA_PACKAGES", work.filePath("packages").toLocal8Bit());
        Prompter::install(&prompter);
    }
    // The prompter is a member of this object, so it is uninstalled before the object goes away.
    void cleanupTestCase() { Prompter::install(nullptr); }
    // Runs before each test and each data row. The prompter's answer and checkBox are not reset
    // and keep the values of the row before.
    void init()
    {
        prompter.asked = 0;
        prompter.boxes.clear();
        prompter.answers.clear();
        prompter.fileNames.clear();
        // Skips when the kind of run and the kind of test differ. In a normal run closeDialog
        // gives false != false and runs, while crashedEngineStillSaves gives false != true and is
        // skipped; with "crash" set it is the other way round.
        if (crashCase() != (QByteArray(QTest::currentTestFunction()) == "crashedEngineStillSaves"))
            QSKIP("runs in the other process");
    }

    // Return, Escape and the frame's close keep the window and write nothing; "Quit" with
    // the box checked writes "0".
    void closeDialog_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("checkBox");
        QTest::newRow("Return") << int(CloseDialogPrompter::Return) << false;
        QTest::newRow("Escape") << int(CloseDialogPrompter::Escape) << false;
        // The box is checked here although the close is refused, to show that the choice is
        // remembered in memory while no file appears.
        QTest::newRow("frame") << int(CloseDialogPrompter::Frame) << true;
        QTest::newRow("Quit") << int(CloseDialogPrompter::Quit) << true;
    }
    void closeDialog()
    {
        QFETCH(int, answer);
        QFETCH(bool, checkBox);
        // Null contents: no file exists yet, so its absence later proves that a refused close
        // wrote nothing.
        QString path = propertyFile(QByteArray());
        QPointer<ApplicationWindow> window = new ApplicationWindow(QDir(work.path()));
        window->show();
        prompter.answer = CloseDialogPrompter::Answer(answer);
        prompter.checkBox = checkBox;
        const bool closed = window->close();
        QCOMPARE(prompter.asked, 1);
        QCOMPARE(prompter.caption, QStringLiteral("XVemra 4.3"));
        QCOMPARE(prompter.text, QStringLiteral("If you quit XVemra now, unsaved changes\nto the "
                                               "Interactive Document will be lost.\nDo you want to quit anyway?"));
        QVERIFY(prompter.focusedAndDefault);
        if (answer != CloseDialogPrompter::Quit) {
            QVERIFY(!closed);
            QVERIFY(window);
            QVERIFY(window->isVisible());
            QVERIFY(!QFile::exists(path));
            /* the box is remembered in memory at once */
            QCOMPARE(window->applicationProperty("showInteractiveDocumentCloseWarning"),
                     checkBox ? QStringLiteral("0") : QStringLiteral("1"));
            delete window;
            return;
        }
        QVERIFY(closed);
        QTRY_VERIFY(!window);   /* deleted once the close was accepted */
        // The newlines on both sides make this match a whole line, not a longer key or value that
        // contains the same text.
        QVERIFY(read(path).contains("\nshowInteractiveDocumentCloseWarning=0\n"));
        QVERIFY(read(path).contains("\ntopSize="));
    }

    // The quit command refused: the next command set runs its statements; nothing closes.
    void quitCommandAnsweredDontQuit()
    {
        propertyFile(QByteArray());
        QPointer<ApplicationWindow> window = new ApplicationWindow(QDir(work.path()));
        window->show();
        startEngine(globalOutputWindow);
        prompter.answer = CloseDialogPrompter::Escape;
        globalOutputWindow->execInput(QStringLiteral("Quit;"));
        QVERIFY(waitUntilIdle(globalOutputWindow));
        // The question may come only after the engine is idle again, so this polls instead of
        // comparing at once.
        QTRY_COMPARE(prompter.asked, 1);
        globalOutputWindow->clear();
        globalOutputWindow->execInput(QStringLiteral("1 + 1;"));
        QVERIFY(waitUntilIdle(globalOutputWindow));
        // Leaves time for a leftover quit request to ask a second time; the count must still be 1.
        QTest::qWait(50);
        QCOMPARE(prompter.asked, 1);
        QVERIFY(window && window->isVisible());
        QCOMPARE(globalOutputWindow->text(), "1 + 1;\n2\n" + rule);
        delete window;
    }

    // "No" for the first of three modified documents, "Cancel" for the second: the first
    // closes, the window stays, the file is written.
    void refusedDocumentWalk()
    {
        // With the warning off, the interactive question stays away and the answers below go to
        // the modified documents alone.
        QString path = propertyFile("showInteractiveDocumentCloseWarning=0\n");
        QPointer<ApplicationWindow> window = new ApplicationWindow(QDir(work.path()));
        window->show();
        VemraInput *input = inputOf(window);
        for (int i = 0; i < 3; i++) modifiedDocument(input, QStringLiteral("x := %1;").arg(i));
        prompter.answers = {QMessageBox::No, QMessageBox::Cancel};
        QVERIFY(!window->close());
        // Two questions for three documents: "Cancel" ends the walk before the third is asked
        // about.
        QCOMPARE(prompter.texts().size(), 2);
        // Two of the three documents remain, and the count includes one more page besides them.
        QCOMPARE(input->count(), 3);
        QVERIFY(window && window->isVisible());
        QVERIFY(read(path).contains("\nshowInteractiveDocumentCloseWarning=0\n"));
        // The file prepared above has no bottomSize, so finding it proves that the file was
        // rewritten although the close was refused.
        QVERIFY(read(path).contains("\nbottomSize="));
        // with the documents settled the next close goes through
        prompter.answers = {QMessageBox::No, QMessageBox::No};
        QVERIFY(window->close());
        QTRY_VERIFY(!window);
    }

    // A close during a computation asks about a modified document; "No" ends the process
    // with status 0 and the property file written.
    void closeDuringAComputation()
    {
        QString dir = work.filePath("busy");
        QVERIFY(QDir().mkpath(dir));
        QString path = dir + "/properties";
        // Written directly, since propertyFile() would change the environment of this process as
        // well.
        writeFile(path, "[Application properties]\nshowInteractiveDocumentCloseWarning=0\n\n");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEMRA_QUIT_CASE", "busy-child");
        env.insert("VEMRA_GUI_PROPERTIES", path);
        env.insert("VEMRA_PACKAGES", QString::fromUtf8(VEMRA_SOURCE_DIR) + "/packages");
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(dir);
        // The child's errors go straight to the test's own error output, while its standard output
        // is kept for the check of the question.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"-platform", "offscreen"});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QString said = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(said.contains("asked: The document Untitled (1) has been modified.\nWould you like to save it?"),
                 qPrintable(said));
        QVERIFY(read(path).contains("\ntopSize="));
        QVERIFY(read(path).contains("[Help window history]\n"));
    }

    // After an engine crash the documents are still asked about and saved.
    void crashedEngineStillSaves()
    {
        QString path = propertyFile("showInteractiveDocumentCloseWarning=0\n");
        QPointer<ApplicationWindow> window = new ApplicationWindow(QDir(work.path()));
        window->show();
        startEngine(globalOutputWindow);
        // Set after the engine has started, so that the crash hits the command below and not the
        // startup, and cleared again once the engine is idle.
        engineBeforeEvalHook = crashNow;
        globalOutputWindow->execInput(QStringLiteral("2;"));
        QVERIFY(waitUntilIdle(globalOutputWindow));
        engineBeforeEvalHook = nullptr;
        QVERIFY(globalOutputWindow->engineCrashed());
        modifiedDocument(inputOf(window), QStringLiteral("y := 2;"));
        QString saved = work.filePath("saved.vem");
        prompter.answers = {QMessageBox::Yes};
        // The document was created without a path, so answering "Yes" leads on to a request for a
        // file name.
        prompter.fileNames = {saved};
        QVERIFY(window->close());
        QCOMPARE(prompter.texts().filter("has been modified").size(), 1);
        QCOMPARE(read(saved), QByteArray("y := 2;"));
        QVERIFY(read(path).contains("\ntopSize="));
    }
};

int main(int argc, char **argv)
{
    // Decided before the QApplication below is created, because busyChild makes its own and a
    // process may have only one.
    if (qEnvironmentVariable("VEMRA_QUIT_CASE") == QLatin1String("busy-child")) return busyChild(argc, argv);
    QApplication application(argc, argv);
    QuitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "quit_test.moc"
