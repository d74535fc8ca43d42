// Tests of the program xvemra as a whole: the package directory found beside the real
// executable (through links or PATH), VEMRA_PACKAGES first, the start-up file, quitting.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The separator expected after an output in the log: 31 dashes and a newline.
static const QString rule = QString(31, QLatin1Char('-')) + QLatin1Char('\n');

// Each test works in a directory of its own below work, so the log that one run writes can't
// satisfy the check of another test. The log is the evidence that the right start-up file ran, as
// an exit code of 0 alone would not show which one was found.
class ProgramTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;

    /* A package directory whose start-up file sources the project's, then logs a result
       and quits; the log goes to <dir>/log. */
    QString makePackageFixture(const QString &dir)
    {
        // Creates dir itself as well, so callers need not.
        QDir().mkpath(dir + "/vemra");
        QFile init(dir + "/vemra/init.vem");
        init.open(QIODevice::WriteOnly);
        // Both places are filled in one call, so a percent sign in the first path is not taken for
        // a placeholder. The file is flushed and closed when init goes out of scope, before a
        // program reads it.
        init.write(QStringLiteral("Source \"%1/packages/vemra/init.vem\";\n"
                                  "OpenLog(OpenDevice(2, 1, \"%2/log\", \"w\")); 1 + 1; Quit;\n")
                       .arg(VEMRA_SOURCE_DIR, dir).toUtf8());
        return dir + "/log";
    }

    /* A copy of the program beside a package fixture. */
    QString makeProgramCopy(const QString &dir)
    {
        makePackageFixture(dir);
        QString program = dir + "/xvemra";
        // A real copy, not a link: the program follows links to its executable, and a link would
        // lead it away from this fixture. The copy keeps the permissions, so it can be executed.
        QFile::copy(XVEMRA_PATH, program);
        return program;
    }

    // Returns the exit code, -1 if the program could not be started or did not finish within 60
    // seconds, or -2 if it crashed. Both lie outside the range of a Unix exit code, so a
    // comparison with 0 tells them apart from an ordinary failure.
    int run(const QString &program, const QStringList &arguments, const QString &cwd,
            const QProcessEnvironment &env)
    {
        QProcess process;
        process.setWorkingDirectory(cwd);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            // Waits for the killed process to end before the QProcess object is destroyed.
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    // A file that can't be opened reads as empty, so a log that was never written fails the
    // comparison with the expected text.
    static QString contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // An inherited VEMRA_PACKAGES would be used before the directory beside the executable and
    // defeat most tests here, so it is removed. The properties file is moved to the temporary
    // directory to leave the user's own alone.
    QProcessEnvironment baseEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VEMRA_PACKAGES"));
        env.insert(QStringLiteral("VEMRA_GUI_PROPERTIES"), work.filePath("properties"));
        return env;
    }

private slots:
    /* The runs quit through the start-up file: no one is there to answer the close dialog. */
    void initTestCase()
    {
        QVERIFY(work.isValid());
        QFile file(work.filePath("properties"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Application properties]\nshowInteractiveDocumentCloseWarning=0\n\n");
    }

    void startUpFileRunsAndQuitEnds()
    {
        QString dir = work.filePath("direct");
        QString program = makeProgramCopy(dir);
        QCOMPARE(run(program, {"-platform", "offscreen"}, work.path(), baseEnvironment()), 0);
        QCOMPARE(contents(dir + "/log"), QStringLiteral("2\n") + rule + QStringLiteral("\n") + rule);
    }

    // A file with one key: the other twenty are filled in, logged on stdout in table order,
    // and the file is written whole when Quit closes the window.
    void propertiesFilledAndWrittenOnQuit()
    {
        // The order matters twice: the messages on stdout and the entries in the saved file are
        // both compared as one text built from this array.
        static const char *keys[] = {
            "fontName=Courier", "fontSize=12", "wordWrap=Normal", "outputWindowPosition=top",
            "windowX=50", "windowY=50", "windowWidth=600", "windowHeight=400",
            "autoCompletion=0", "tabWidth=4", "fileToolbarOrientation=0", "fileToolbarDock=2",
            "fileToolbarIndex=0", "fileToolbarNewline=0", "fileToolbarExtraOffset=-1",
            "vemraToolbarOrientation=0", "vemraToolbarDock=2", "vemraToolbarIndex=1",
            "vemraToolbarNewline=0", "vemraToolbarExtraOffset=-1"};
        QString dir = work.filePath("props");
        QString program = makeProgramCopy(dir);
        QString path = dir + "/properties";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Application properties]\nshowInteractiveDocumentCloseWarning=0\n\n");
        // Closing flushes the entry to disk before the program starts and reads it.
        file.close();
        QProcessEnvironment env = baseEnvironment();
        // A file of its own, because the shared one may already have been completed by another
        // test's run, and then no defaults would be reported.
        env.insert(QStringLiteral("VEMRA_GUI_PROPERTIES"), path);
        // Started here and not through run(), because the standard output is needed afterwards;
        // only the error channel is forwarded.
        QProcess process;
        process.setWorkingDirectory(dir);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {"-platform", "offscreen"});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QString expectedOut, expectedFile =
            "[Application properties]\nshowInteractiveDocumentCloseWarning=0\n";
        for (const char *line : keys) {
            QString entry = QString::fromLatin1(line);
            // For example, "fontSize=12" gives the message "Loaded default value for fontSize" and
            // the file entry "fontSize=12".
            expectedOut += "Loaded default value for " + entry.left(entry.indexOf('=')) + "\n";
            expectedFile += entry + "\n";
        }
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), expectedOut);
        QString saved = contents(path);
        QVERIFY2(saved.startsWith(expectedFile), qPrintable(saved));
        // The two sizes are matched as any digits, and the three sections after them must be
        // present and empty, in this order.
        QRegularExpression rest("^topSize=\\d+\nbottomSize=\\d+\n\n\\[Word completion files\\]\n\n"
                                "\\[Help window bookmarks\\]\n\n\\[Help window history\\]\n\n$");
        QVERIFY2(rest.match(saved.mid(expectedFile.size())).hasMatch(), qPrintable(saved));
    }

    // link2 -> link1 (relative) -> the copy: the copy's directory is the package directory.
    void startedThroughALinkChain()
    {
        QString dir = work.filePath("linked");
        makeProgramCopy(dir);
        QString links = work.filePath("links");
        QDir().mkpath(links);
        // The relative target counts from the directory of the link, so links/../linked/xvemra is
        // the copy. No package directory lies beside the links, so a search that stopped at one of
        // them would not find the start-up file there.
        QVERIFY(QFile::link("../linked/xvemra", links + "/link1"));
        QVERIFY(QFile::link(links + "/link1", links + "/link2"));
        QCOMPARE(run(links + "/link2", {"-platform", "offscreen"}, links, baseEnvironment()), 0);
        QCOMPARE(contents(dir + "/log"), QStringLiteral("2\n") + rule + QStringLiteral("\n") + rule);

        QFile::remove(dir + "/log");   /* and as "./link2", relative to the working directory */
        QProcessEnvironment env = baseEnvironment();
        // The shell passes "./link2" on as the program's name, and exec replaces the shell, so the
        // exit code is the program's own.
        QCOMPARE(run("/bin/sh", {"-c", "exec ./link2 -platform offscreen"}, links, env), 0);
        QCOMPARE(contents(dir + "/log"), QStringLiteral("2\n") + rule + QStringLiteral("\n") + rule);
    }

    // A bare name found through PATH.
    void startedByBareName()
    {
        QString dir = work.filePath("onpath");
        makeProgramCopy(dir);
        QProcessEnvironment env = baseEnvironment();
        // Put in front, so that this copy is found before another xvemra on the PATH.
        env.insert("PATH", dir + ":" + env.value("PATH"));
        // The working directory holds no xvemra, so the name alone does not lead to the package
        // directory.
        QCOMPARE(run("/bin/sh", {"-c", "exec xvemra -platform offscreen"}, work.path(), env), 0);
        QCOMPARE(contents(dir + "/log"), QStringLiteral("2\n") + rule + QStringLiteral("\n") + rule);
    }

    void packagesVariableWins()
    {
        QString dir = work.filePath("beside");
        makeProgramCopy(dir);
        QString chosen = work.filePath("chosen");
        QString log = makePackageFixture(chosen);
        QProcessEnvironment env = baseEnvironment();
        env.insert("VEMRA_PACKAGES", chosen);
        QCOMPARE(run(dir + "/xvemra", {"-platform", "offscreen"}, work.path(), env), 0);
        QCOMPARE(contents(log), QStringLiteral("2\n") + rule + QStringLiteral("\n") + rule);
        // Both directories hold a complete fixture, so a missing log beside the program shows that
        // its start-up file was passed over and not run as well.
        QVERIFY(!QFile::exists(dir + "/log"));
    }
};

// The tests only start processes and read files, so they need no GUI application or display of
// their own.
QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
