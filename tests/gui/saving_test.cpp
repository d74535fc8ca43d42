// Tests of saving: a write that fails at any size says so and keeps the old file, for a
// document, the output, the save that the quit question offers and the property file;
// devices, pipes and links stay what they were; the save dialog leaves the question about
// an existing file to the program.
#include "gui/documents/vemradocument.h"
#include "gui/documents/vemrainput.h"
#include "file_commands.h"
#include "scripted_prompter.h"

#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

/* While it lives, files this process writes stop at `bytes`: the write past the limit
   fails (EFBIG, SIGXFSZ ignored), as on a full disk, without privileges. */
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    bool active = false;

private:
    rlimit old{};
    void (*oldHandler)(int) = SIG_DFL;
};

static QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

static bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/* Lines of statements, cut to exactly `bytes` bytes. */
static QString textOfSize(int bytes)
{
    QString text;
    for (int i = 0; text.size() < bytes; i++) text += QStringLiteral("X%1 := %1^2;\n").arg(i);
    text.truncate(bytes);
    return text;
}

/* The file type bits of path itself (a link is not followed), 0 when it is missing. */
static mode_t kindOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

/* The old contents of work.vem, which a failed save must leave as they were. */
static const QByteArray oldText = "Use Q[x,y];\nI := Ideal(x^2, y^3);\n";

class SavingTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    QString folder;   /* a fresh folder for each case's files */
    QPointer<ApplicationWindow> window;
    VemraInput *input = nullptr;
    ScriptedPrompter prompter;
    QStringList statuses;

    bool saveOutput() { return saveOutputOf(window); }
    bool modifiedMark(VemraDocument *doc) { return !input->tabIcon(input->indexOf(doc)).isNull(); }
    QStringList filesInFolder() { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); }
    void resetPrompter()
    {
        statuses.clear();
        prompter.boxes.clear();
        prompter.answers.clear();
        prompter.fileNames.clear();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        QVERIFY(useApplicationProperties(work, "showInteractiveDocumentCloseWarning=0\n"));
        Prompter::install(&prompter);
    }
    void cleanupTestCase() { Prompter::install(nullptr); }

    void init()
    {
        static int cases = 0;
        folder = work.filePath(QStringLiteral("case%1").arg(++cases));
        QVERIFY(QDir().mkpath(folder));
        window = new ApplicationWindow(QDir(work.path()));
        window->show();
        input = window->findChild<VemraInput *>(QStringLiteral("Input Class"));
        QVERIFY(input);
        QVERIFY(recordStatuses(window, this, &statuses));
        resetPrompter();
    }
    void cleanup() { delete window; }   /* no close: the documents' changes go unasked */

    // A write that fails once a file holds half the new text: below Qt's 16 KB buffer too,
    // where the failure came only with the commit, which did not report it.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("size");
        for (const char *how : {"save", "save as", "close question", "quit question", "output"})
            for (int size : {100, 8 * 1024, 16 * 1024, 600 * 1024})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 bytes").arg(how).arg(size)))
                    << QString::fromLatin1(how) << size;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, how);
        QFETCH(int, size);
        const QString path = folder + QStringLiteral("/work.vem");
        QVERIFY(writeFile(path, oldText));
        const QString text = textOfSize(size - 1);
        const QString exists = path + QStringLiteral(" already exists.\nDo you want to overwrite it?");
        const QString failure = QStringLiteral("Could not write to ") + path;

        VemraDocument *doc = nullptr;
        if (how == QLatin1String("output")) {
            globalOutputWindow->setText(text + QLatin1Char('\n'));
        } else {
            doc = input->createDocument(how == QLatin1String("save as") ? QString() : path);
            doc->setText(text);
            QTest::keyClick(doc, Qt::Key_Return);   /* a typed change, as a user makes it */
            QVERIFY(doc->canSave());
        }
        statuses.clear();

        bool result = true;
        QStringList expectedBoxes, expectedStatuses;
        const QString closeQuestion = QStringLiteral("The document work.vem (1) has been modified.\n"
                                                     "Would you like to save it?");
        {
            FileSizeLimit limit(size / 2);
            QVERIFY(limit.active);
            if (how == QLatin1String("save")) {
                prompter.answers = {QMessageBox::Cancel};
                result = input->save();
                expectedBoxes = {QStringLiteral("Could not save document")};
                expectedStatuses = {failure};
            } else if (how == QLatin1String("save as")) {
                prompter.fileNames = {path};
                prompter.answers = {QMessageBox::Yes, QMessageBox::Cancel};
                result = input->saveAs();
                expectedBoxes = {exists, QStringLiteral("Could not save document")};
                expectedStatuses = {failure, QStringLiteral("Saving aborted")};
            } else if (how == QLatin1String("close question")) {
                prompter.answers = {QMessageBox::Yes, QMessageBox::Cancel};
                result = input->closeCurrentDocument();
                expectedBoxes = {closeQuestion, QStringLiteral("Could not save document")};
                expectedStatuses = {failure};
            } else if (how == QLatin1String("quit question")) {
                prompter.answers = {QMessageBox::Yes, QMessageBox::Cancel};
                result = window->close();
                expectedBoxes = {closeQuestion, QStringLiteral("Could not save document")};
                expectedStatuses = {failure};
                /* the property file, written first, may meet the limit too */
                statuses = statuses.filter(QStringLiteral("Could not write"));
            } else {
                prompter.fileNames = {path};
                prompter.answers = {QMessageBox::Yes, QMessageBox::Cancel};
                result = saveOutput();
                expectedBoxes = {exists, QStringLiteral("Could not save the contents of the output window!")};
                expectedStatuses = {failure, QStringLiteral("Saving aborted")};
            }
        }
        QVERIFY(!result);
        QCOMPARE(prompter.texts(), expectedBoxes);
        QCOMPARE(statuses, expectedStatuses);
        QCOMPARE(fileBytes(path), oldText);
        QCOMPARE(filesInFolder(), QStringList{QStringLiteral("work.vem")});   /* nothing left behind */
        QVERIFY(window && window->isVisible());
        if (doc) {
            QVERIFY(input->indexOf(doc) > 0);   /* still open */
            QVERIFY(doc->canSave());
            QVERIFY(modifiedMark(doc));
            QVERIFY(doc->edited());
        }

        // With room again the same save goes through.
        resetPrompter();
        prompter.fileNames = {path};
        prompter.answers = {QMessageBox::Yes};
        if (doc) {
            QVERIFY(input->saveDocument(doc));
            QCOMPARE(fileBytes(path), doc->text().toUtf8());
            QVERIFY(!modifiedMark(doc));
        } else {
            QVERIFY(saveOutput());
            QCOMPARE(fileBytes(path), globalOutputWindow->text().toUtf8());
        }
    }

    // The property file goes through the same writer: a short write keeps the old file.
    void failedPropertyWriteKeepsTheOldFile()
    {
        const QString path = work.filePath(QStringLiteral("properties"));
        const QByteArray old = "[Application properties]\nshowInteractiveDocumentCloseWarning=0\n\n";
        QVERIFY(writeFile(path, old));
        int result = -1;
        {
            FileSizeLimit limit(old.size() / 2);
            QVERIFY(limit.active);
            QMetaObject::invokeMethod(window, "saveProperties", Qt::DirectConnection,
                                      Q_RETURN_ARG(int, result));
        }
        QCOMPARE(result, 1);
        QCOMPARE(statuses, QStringList{QStringLiteral("Can't open property file %1 for writing").arg(path)});
        QCOMPARE(fileBytes(path), old);
    }

    // What is not a regular file is written in place and stays what it was; a link stays a
    // link and the file it leads to receives the text.
    void targetKeepsItsKind_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("output");
        for (const char *target : {"pipe", "pipe without reader", "pipe whose reader leaves",
                                   "link", "device that refuses writes"}) {
            QTest::newRow(qPrintable(QStringLiteral("document to a %1").arg(target)))
                << QString::fromLatin1(target) << false;
            QTest::newRow(qPrintable(QStringLiteral("output to a %1").arg(target)))
                << QString::fromLatin1(target) << true;
        }
    }
    void targetKeepsItsKind()
    {
        QFETCH(QString, target);
        QFETCH(bool, output);
        const QString path = folder + QStringLiteral("/target");
        const QByteArray name = QFile::encodeName(path);
        const QString linked = folder + QStringLiteral("/linked.vem");
        int reader = -1;
        bool saves = true;   /* whether the save is to succeed */
        mode_t kind = S_IFIFO;
        if (target == QLatin1String("link")) {
            QVERIFY(writeFile(linked, oldText));
            QVERIFY(QFile::link(QStringLiteral("linked.vem"), path));
            kind = S_IFLNK;
        } else if (target.startsWith(QLatin1String("pipe"))) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            if (target != QLatin1String("pipe without reader")) {
                reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                QVERIFY(reader >= 0);
            }
            saves = target == QLatin1String("pipe");
        } else {
            /* the machine's /dev/full, made afresh: a device whose every write fails */
            if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
                QSKIP("no character device without privileges");
            kind = S_IFCHR;
            saves = false;
        }
        /* more than a pipe holds for the reader that leaves, so that a write meets its end */
        const QString text = target == QLatin1String("pipe whose reader leaves")
                                 ? textOfSize(600 * 1024) : QStringLiteral("x := 1;\ny := 2;");
        std::thread leaving;
        if (target == QLatin1String("pipe whose reader leaves"))
            leaving = std::thread([reader] {
                pollfd ready{reader, POLLIN, 0};
                ::poll(&ready, 1, 60000);   /* a bound for a writer that never comes */
                char some[100];
                (void)!::read(reader, some, sizeof some);
                ::close(reader);
            });

        prompter.fileNames = {path};
        prompter.answers = {QMessageBox::Yes, QMessageBox::Cancel};
        bool result;
        if (output) {
            globalOutputWindow->setText(text);
            result = saveOutput();
        } else {
            VemraDocument *doc = input->createDocument();
            doc->setText(text);
            QTest::keyClick(doc, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(doc, Qt::Key_Space);
            statuses.clear();
            result = input->saveAs();
        }
        if (leaving.joinable()) {
            leaving.join();
            reader = -1;
        }
        const QByteArray written = (output ? globalOutputWindow->text() : input->currentDocument()->text()).toUtf8();
        QCOMPARE(result, saves);
        QCOMPARE(kindOf(path), kind);
        if (saves) {
            QCOMPARE(statuses.first(), (output ? QStringLiteral("Output saved to ")
                                               : QStringLiteral("File ")) + path
                                           + (output ? QString() : QStringLiteral(" saved")));
        } else {
            QCOMPARE(statuses.first(), QStringLiteral("Could not write to ") + path);
            QCOMPARE(prompter.texts().last(),
                     output ? QStringLiteral("Could not save the contents of the output window!")
                            : QStringLiteral("Could not save document"));
        }
        if (target == QLatin1String("link")) {
            QCOMPARE(QFile::symLinkTarget(path), linked);
            QCOMPARE(fileBytes(linked), written);
        } else if (target == QLatin1String("pipe")) {
            QByteArray received(written.size() + 1, '\0');
            QCOMPARE(::read(reader, received.data(), received.size()), qsizetype(written.size()));
            received.truncate(written.size());
            QCOMPARE(received, written);
        }
        if (reader >= 0) ::close(reader);
        if (kind == S_IFCHR) {
            struct stat info;
            QCOMPARE(::stat(name.constData(), &info), 0);
            QCOMPARE(info.st_rdev, makedev(1, 7));
        }
    }

    // Over an existing file the dialog itself asks nothing: the program asks its own question.
    void saveDialogAsksNoQuestion()
    {
        const QString path = folder + QStringLiteral("/existing.vem");
        QVERIFY(writeFile(path, oldText));
        Prompter::install(nullptr);
        int dialogs = 0, questions = 0;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialogs++;
            /* a question of the dialog's own is counted and answered "No" */
            auto *watch = new QTimer(dialog);
            connect(watch, &QTimer::timeout, dialog, [&questions, dialog] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box) return;
                questions++;
                box->done(QMessageBox::No);
            });
            watch->start(0);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();   /* as the Save button does */
            if (dialog->isVisible()) dialog->reject();
        });
        const QString chosen = Prompter::current()->saveFileName(window, QStringLiteral("Save"),
                                                                 folder, QString());
        Prompter::install(&prompter);
        QCOMPARE(dialogs, 1);
        QCOMPARE(questions, 0);
        QCOMPARE(chosen, path);
        QCOMPARE(fileBytes(path), oldText);
    }
};

QTEST_MAIN(SavingTest)
#include "saving_test.moc"
