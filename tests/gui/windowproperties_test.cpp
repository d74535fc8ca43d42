// Tests of the main window's settings: reading the property file, filling in the defaults,
// writing it back whole or not at all, and the About box.
#include "gui/mainwindow/applicationwindow.h"
#include "gui/prompter.h"

#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

// Starts main windows on prepared property files and compares what they load, report and write
// back. Each test sets VEMRA_GUI_PROPERTIES before it constructs its window, then calls the
// window's own methods by name through the meta-object system and reads the file again. This list
// is the order in which keys missing from the file are expected to be appended, so it has to
// follow the window's table of defaults.
static const QStringList tableKeys = {
    "fontName", "fontSize", "wordWrap", "outputWindowPosition", "windowX", "windowY",
    "windowWidth", "windowHeight", "autoCompletion", "tabWidth", "fileToolbarOrientation",
    "fileToolbarDock", "fileToolbarIndex", "fileToolbarNewline", "fileToolbarExtraOffset",
    "vemraToolbarOrientation", "vemraToolbarDock", "vemraToolbarIndex", "vemraToolbarNewline",
    "vemraToolbarExtraOffset", "showInteractiveDocumentCloseWarning"};

/* Records the About box instead of showing it. */
struct BoxPrompter : Prompter {
    QString caption, text;
    QSize iconSize;
    int execs = 0;
    int exec(QMessageBox *box) override
    {
        execs++;
        caption = box->windowTitle();
        text = box->text();
        iconSize = box->iconPixmap().size();
        return QMessageBox::Ok;
    }
};

// The tests share one temporary directory, so each uses file names of its own in it; a name used
// twice would let one test's saved settings leak into another.
class WindowPropertiesTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker keeps a file that cannot be opened apart from an empty one, which would also read
    // as no bytes.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The message is taken from a status bar nested inside the window's own one, which is skipped.
    // Without a nested bar the result is a null string, which compares equal to an empty message.
    static QString message(ApplicationWindow *window)
    {
        for (QStatusBar *bar : window->statusBar()->findChildren<QStatusBar *>())
            if (bar != window->statusBar()) return bar->currentMessage();
        return QString();
    }
    /* The keys of the section in file order, as the saved file shows them. */
    static QStringList savedKeys(const QByteArray &file)
    {
        QStringList keys;
        bool inSection = false;
        for (const QByteArray &line : file.split('\n')) {
            // Any other header switches the listing off, so the path=flag lines under [Word
            // completion files] are not taken for keys. A blank line does not end the section.
            if (line.startsWith('[')) inSection = line == "[Application properties]";
            else if (inSection && !line.isEmpty()) keys.append(QString::fromUtf8(line.left(line.indexOf('='))));
        }
        return keys;
    }
    // The direct connection runs the slot before invokeMethod returns. If the slot cannot be
    // called by this name and return type, result stays -1, which matches neither the 0 of a good
    // save nor the 1 of a failed one.
    static int save(ApplicationWindow *window)
    {
        int result = -1;
        QMetaObject::invokeMethod(window, "saveProperties", Qt::DirectConnection,
                                  Q_RETURN_ARG(int, result));
        return result;
    }

private slots:
    /* A fixture package directory without wordlist.txt: the project's own has one. */
    void initTestCase()
    {
        QVERIFY(work.isValid());
        QVERIFY(QDir(work.path()).mkpath("packages"));
        qputenv("VEMRA_PACKAGES", work.filePath("packages").toLocal8Bit());
    }

    // What the file holds and what the defaults fill in: missing file, empty file, keys
    // without a value (null or empty) filled in place, missing keys appended in table order.
    void loadingAndDefaults_data()
    {
        QTest::addColumn<QByteArray>("contents");   /* "<none>": no file */
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("fontName");
        QTest::addColumn<QString>("fontSize");
        QTest::newRow("no file") << QByteArray("<none>")
                                 << "Can't open property file %1 for reading" << tableKeys
                                 << "Courier" << "12";
        QTest::newRow("empty file") << QByteArray() << "File %1 contains no data" << tableKeys
                                    << "Courier" << "12";
        // Keys found in the file keep the file's order, whether the table knows them or not, and
        // the rest follow in table order: 4 keys from the file and the 18 others of the table's 21
        // make 22.
        QStringList partial = {"windowY", "fontSize", "fontName", "autoIndentation"};
        for (const QString &key : tableKeys)
            if (!partial.contains(key)) partial.append(key);
        // Covers both ways to have no value: fontSize lacks even the equals sign, fontName has
        // nothing after it. Both get their defaults without moving.
        QTest::newRow("partial")
            << QByteArray("[Application properties]\nwindowY=7\nfontSize\nfontName=\n"
                          "autoIndentation=\n\n")
            << QString() << partial << "Courier" << "12";
        /* A size that does not convert comes back as the 12 points the window uses. */
        QTest::newRow("values kept")
            << QByteArray("[Application properties]\nfontName=Times\nfontSize=abc\n\n")
            << QString() << tableKeys << "Times" << "12";
    }
    void loadingAndDefaults()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, status);
        QFETCH(QStringList, keys);
        // The row's name becomes the file name, so "no file" looks for no_file, which nothing has
        // created.
        QString path = work.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        if (contents != "<none>") write(path, contents);
        qputenv("VEMRA_GUI_PROPERTIES", path.toLocal8Bit());
        ApplicationWindow window(QDir(work.path()));
        // The path is known only here, so the rows carry %1 for it. An empty status skips arg(),
        // which would warn about the missing place marker.
        QCOMPARE(message(&window), status.isEmpty() ? QString() : status.arg(path));
        QTEST(window.applicationProperty("fontName"), "fontName");
        QTEST(window.applicationProperty("fontSize"), "fontSize");
        // Holds for the partial row too, where the key is in the file with an empty value: it has
        // no default, reads as null and is still written back.
        QVERIFY(window.applicationProperty("autoIndentation").isNull());
        QVERIFY(window.applicationProperty("topSize").isNull());
        QCOMPARE(save(&window), 0);
        QByteArray saved = read(path);
        QCOMPARE(savedKeys(saved), keys);
        // The other three sections are written even when they have no entries, each closed by a
        // blank line.
        QVERIFY(saved.endsWith("[Word completion files]\n\n[Help window bookmarks]\n\n"
                               "[Help window history]\n\n"));
        // A setting changed later keeps its place; a new key goes last.
        window.setApplicationProperty("fontName", "Helvetica");
        window.setApplicationProperty("topSize", "100");
        QCOMPARE(save(&window), 0);
        QStringList later = keys;
        later.append("topSize");
        QCOMPARE(savedKeys(read(path)), later);
        QVERIFY(read(path).contains("\nfontName=Helvetica\n"));
    }

    // A file that cannot be replaced keeps its old contents; the window says so.
    void failedSaveKeepsTheOldFile()
    {
        // A regular file stands where the path needs a directory, so opening fails whatever the
        // user's permissions are, even for root.
        QString blocker = work.filePath("blocker");
        write(blocker, "not a directory");
        QString path = blocker + "/properties";
        qputenv("VEMRA_GUI_PROPERTIES", path.toLocal8Bit());
        ApplicationWindow window(QDir(work.path()));
        QCOMPARE(save(&window), 1);
        QCOMPARE(message(&window), QStringLiteral("Can't open property file %1 for writing").arg(path));
        QCOMPARE(read(blocker), QByteArray("not a directory"));
    }

    // Non-ASCII values survive a save and a new start.
    void valuesAreUtf8()
    {
        QString path = work.filePath("utf8");
        qputenv("VEMRA_GUI_PROPERTIES", path.toLocal8Bit());
        {
            // The inner block destroys the first window before the second starts, so the value can
            // only come back through the file.
            ApplicationWindow window(QDir(work.path()));
            window.setApplicationProperty("fontName", QString::fromUtf8("Dejavü Sans"));
            QCOMPARE(save(&window), 0);
        }
        ApplicationWindow again(QDir(work.path()));
        QCOMPARE(again.applicationProperty("fontName"), QString::fromUtf8("Dejavü Sans"));
    }

    // The table and the states follow the section; the missing global list is warned once
    // per reload and never listed.
    void wordFiles()
    {
        QString path = work.filePath("words");
        // Three kinds of flag: 1 for a file that does not exist, 2 for a readable one, and a word
        // that is no number. The states expected below are (1, 2), (1, 1) and (0, 0).
        write(path, "[Word completion files]\n/nope=1\n" + work.filePath("two").toUtf8()
                        + "=2\n" + work.filePath("abc").toUtf8() + "=abc\n\n");
        write(work.filePath("two"), "alpha\nbeta\n");
        write(work.filePath("abc"), "gamma\n");
        qputenv("VEMRA_GUI_PROPERTIES", path.toLocal8Bit());
        ApplicationWindow window(QDir(work.path()));
        QSignalSpy spy(&window, SIGNAL(wordFileListUpdated(WordFileStateList)));
        // Static, so that the lambda can use it without a capture; only a lambda without captures
        // converts to the plain function pointer qInstallMessageHandler takes.
        static QStringList warnings;
        warnings.clear();
        QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings.append(text); });
        QMetaObject::invokeMethod(&window, "reloadCompletionFiles", Qt::DirectConnection);
        QMetaObject::invokeMethod(&window, "unloadCompletionFiles", Qt::DirectConnection,
                                  Q_ARG(QStringList, QStringList({"/fresh", "/nope"})));
        // The old handler goes back before the first check, because a failing check returns from
        // the function at once.
        qInstallMessageHandler(previous);
        QCOMPARE(warnings.size(), 2);
        QVERIFY(warnings[0].startsWith("Could not load global word file \""));
        QVERIFY(warnings[0].endsWith("/wordlist.txt\"!"));
        QCOMPARE(spy.size(), 2);
        WordFileStateList states = spy.at(0).at(0).value<WordFileStateList>();
        QCOMPARE(states.size(), 3);
        QCOMPARE(states.value("/nope"), WordFileState(1, 2));
        QCOMPARE(states.value(work.filePath("two")), WordFileState(1, 1));
        QCOMPARE(states.value(work.filePath("abc")), WordFileState(0, 0));
        // gamma is missing because the entry for abc has no numeric flag and its file was not
        // loaded.
        QCOMPARE(window.wordCompletionWords(), (QStringList{"alpha", "beta"}));
        // The second signal comes from the unload call: /nope drops from (1, 2) to (0, 0), and
        // /fresh, unknown until then, is entered as switched off.
        states = spy.at(1).at(0).value<WordFileStateList>();
        QCOMPARE(states.value("/nope"), WordFileState(0, 0));
        QCOMPARE(states.value("/fresh"), WordFileState(0, 0));
        // The flag changes in place; a new path is appended; a removed one is gone.
        QMetaObject::invokeMethod(&window, "loadCompletionFiles", Qt::DirectConnection,
                                  Q_ARG(QStringList, QStringList{work.filePath("abc")}));
        // /absent was never in the table, and removing it has no effect.
        QMetaObject::invokeMethod(&window, "removeCompletionFiles", Qt::DirectConnection,
                                  Q_ARG(QStringList, QStringList({"/nope", "/absent"})));
        QCOMPARE(window.wordCompletionWords(), (QStringList{"alpha", "beta", "gamma"}));
        QCOMPARE(save(&window), 0);
        // Nothing touched the entry for two, so its 2 is written back as it was read and not
        // turned into 1. The blank line right after /fresh=0 shows that it is the last entry.
        QVERIFY2(read(path).contains("[Word completion files]\n" + work.filePath("two").toUtf8()
                                     + "=2\n" + work.filePath("abc").toUtf8() + "=1\n/fresh=0\n\n"),
                 read(path).constData());
    }

    void aboutBox()
    {
        qputenv("VEMRA_GUI_PROPERTIES", work.filePath("about").toLocal8Bit());
        ApplicationWindow window(QDir(work.path()));
        BoxPrompter prompter;
        Prompter::install(&prompter);
        for (int i = 0; i < 2; i++) QMetaObject::invokeMethod(&window, "about", Qt::DirectConnection);
        // The prompter is a local object, so it is taken out before the checks, any of which may
        // leave the function early.
        Prompter::install(nullptr);
        QCOMPARE(prompter.execs, 2);
        QCOMPARE(prompter.caption, QStringLiteral("XVemra 4.3"));
        QVERIFY(prompter.text.startsWith("Interface version 1.0 by\n"));
        QCOMPARE(prompter.text.count('\n'), 1);
        QCOMPARE(prompter.iconSize, QSize(32, 32));
    }
};

QTEST_MAIN(WindowPropertiesTest)
#include "windowproperties_test.moc"
