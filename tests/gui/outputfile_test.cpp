// Tests of saving the output window to a file and printing it on the window's printer.
#include "file_commands.h"
#include "gui_fixture.h"
#include "scripted_prompter.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

/* Answers the print set-up with a PDF file, or cancels it. */
struct PrintPrompter : ScriptedPrompter {
    QString pdf;   /* empty: cancel */
    // Configures the caller's printer in place of showing a dialog. PDF output to a file lets the
    // print run without a device; returning false leaves the printer as it was.
    bool printSetup(QPrinter *printer, QWidget *) override
    {
        if (pdf.isEmpty()) return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    }
};

// The window, its text and the prompter are shared by the tests, and Qt Test runs the slots in the
// order of declaration. The saving tests rely on the text that initTestCase produced; printedPages
// replaces that text and turns wrapping off, so a test of the original output has to stand before
// it.
class OutputFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    ApplicationWindow *window = nullptr;
    PrintPrompter prompter;
    QStringList statuses;

    bool saveOutput() { return saveOutputOf(window); }
    // The marker keeps a file that can't be opened apart from one that was written empty.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // Set before the window is constructed, so that whatever it reads or writes there stays in
        // the temporary directory.
        qputenv("VEMRA_GUI_PROPERTIES", work.filePath("properties").toLocal8Bit());
        window = new ApplicationWindow(QDir(work.path()));
        QVERIFY(recordStatuses(window, this, &statuses));
        Prompter::install(&prompter);
        startEngine(globalOutputWindow);
        // This one set gives the text the saving tests expect: the echo "1 + 1;", the result 2 and
        // the rule. Waiting for the engine keeps a test from reading half of it.
        globalOutputWindow->execInput(QStringLiteral("1 + 1;"));
        QVERIFY(waitUntilIdle(globalOutputWindow));
    }
    void cleanupTestCase()
    {
        // The prompter is a member of the test object, so it is uninstalled before that object
        // goes.
        Prompter::install(nullptr);
        delete window;
    }
    void init()
    {
        // Runs before each test, so no answer or file name left in a queue reaches the next one.
        // The pdf field is not reset here; a print test sets it itself.
        statuses.clear();
        prompter.boxes.clear();
        prompter.answers.clear();
        prompter.fileNames.clear();
        prompter.fileCaptions.clear();
    }

    void savedTextIsTheInputEchoAndTheResult()
    {
        QString path = work.filePath("out.txt");
        prompter.fileNames = {path};
        QVERIFY(saveOutput());
        QCOMPARE(QString::fromUtf8(read(path)), "1 + 1;\n2\n" + rule);
        QCOMPARE(prompter.fileCaptions, QStringList{"Save output window"});
        QCOMPARE(statuses, QStringList{"Output saved to " + path});
    }

    void cancelledDialogWritesNothing()
    {
        // No file name is queued after init, which the prompter treats as a cancelled file dialog.
        QVERIFY(!saveOutput());
        QCOMPARE(statuses, QStringList{"Saving aborted"});
        QVERIFY(prompter.boxes.isEmpty());
    }

    // "No" asks for another name and leaves the file; "Yes" replaces it.
    void existingFileIsAskedAbout()
    {
        QString path = work.filePath("existing.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        // The save goes round twice and then gives up: path, No, path again, Cancel taken as No,
        // then a third file dialog with no name left, which cancels. Hence three captions but only
        // two questions.
        prompter.fileNames = {path, path};
        prompter.answers = {QMessageBox::No};   /* then Cancel, which counts as No */
        QVERIFY(!saveOutput());
        QCOMPARE(read(path), QByteArray("old"));
        QCOMPARE(prompter.fileCaptions.size(), 3);
        QCOMPARE(prompter.texts(), QStringList(2, path + " already exists.\nDo you want to overwrite it?"));
        prompter.fileNames = {path};
        prompter.answers = {QMessageBox::Yes};
        QVERIFY(saveOutput());
        QCOMPARE(QString::fromUtf8(read(path)), "1 + 1;\n2\n" + rule);
    }

    // A parent that is a regular file: the failure is shown and asked about; Cancel aborts.
    void unwritableNameIsReported()
    {
        QString blocker = work.filePath("blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A path below a regular file can't be opened whatever the user's rights, so the failure
        // also occurs when the tests run as root. Nothing exists under that name, so no overwrite
        // question comes first.
        QString path = blocker + "/out.txt";
        prompter.fileNames = {path};
        prompter.answers = {QMessageBox::Cancel};
        QVERIFY(!saveOutput());
        QCOMPARE(statuses, (QStringList{"Could not write to " + path, "Saving aborted"}));
        QCOMPARE(prompter.texts(), QStringList{"Could not save the contents of the output window!"});
    }

    void cancelledPrintSetUp()
    {
        prompter.pdf.clear();
        // The direct connection runs the slot before the call returns, so the statuses are
        // complete when they are compared.
        QMetaObject::invokeMethod(window, "print", Qt::DirectConnection);
        QCOMPARE(statuses, QStringList{"Printing aborted"});
    }

    // 120 rows break into pages where the next row's top would pass H - 10.
    void printedPages()
    {
        QString text;
        for (int i = 1; i <= 120; i++) text += QStringLiteral("row %1\n").arg(i);
        // A trailing newline would add an empty row 121.
        text.chop(1);
        window->noWordWrapItemId->trigger();   /* one row per line, whatever the window's width */
        globalOutputWindow->setText(text);
        QCOMPARE(globalOutputWindow->numLines(), 120);
        prompter.pdf = work.filePath("print.pdf");
        QMetaObject::invokeMethod(window, "print", Qt::DirectConnection);
        /* A printer set up as the window's: its page height and line spacing fix the count. */
        QPrinter probe(QPrinter::ScreenResolution);
        probe.setOutputFormat(QPrinter::PdfFormat);
        probe.setOutputFileName(work.filePath("probe.pdf"));
        int spacing = QFontMetrics(globalOutputWindow->font(), &probe).lineSpacing();
        // Row n, counted from 0, has its top at 10 + n * spacing, which may be at most H - 10; the
        // + 1 counts row 0. With H = 1000 and a spacing of 16, 980 / 16 = 61, so 62 rows fit.
        int perPage = (probe.height() - 20) / spacing + 1;
        QVERIFY(QFile::exists(prompter.pdf));
        QProcess info;
        info.start("pdfinfo", {prompter.pdf});
        QVERIFY(info.waitForFinished());
        QRegularExpressionMatch pages =
            QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(pages.hasMatch());
        int pageCount = pages.captured(1).toInt();
        // Division rounded up: with 62 rows a page, (120 + 61) / 62 = 2 pages.
        QCOMPARE(pageCount, (120 + perPage - 1) / perPage);
        // With a single page the break would not be tested at all.
        QVERIFY(pageCount >= 2);
        // The first ink of page 1 lies 10 device pixels right of and below the printable
        // corner, within one character cell.
        QProcess render;
        // Rendering at the probe's resolution makes one image pixel one device pixel, so the
        // positions below need no scaling. The option -singlefile keeps a page number out of the
        // name page1.png.
        render.start("pdftoppm", {"-r", QString::number(probe.resolution()), "-f", "1", "-l", "1",
                                  "-png", "-singlefile", prompter.pdf, work.filePath("page1")});
        QVERIFY(render.waitForFinished());
        QImage page(work.filePath("page1.png"));
        QVERIFY(!page.isNull());
        // The image shows the whole sheet, while printing starts at the printable area, so its
        // corner is added to the expected position.
        QPoint corner = probe.pageRect(QPrinter::DevicePixel).topLeft().toPoint();
        // Both start just past the image, so a blank page fails the upper bounds below.
        int firstX = page.width(), firstY = page.height();
        for (int y = 0; y < page.height(); y++)
            for (int x = 0; x < page.width(); x++)
                if (qGray(page.pixel(x, y)) < 128) {
                    firstX = qMin(firstX, x);
                    firstY = qMin(firstY, y);
                }
        QFontMetrics metrics(globalOutputWindow->font(), &probe);
        QVERIFY2(firstX >= corner.x() + 10 && firstX <= corner.x() + 10 + metrics.maxWidth(),
                 qPrintable(QStringLiteral("%1 corner %2").arg(firstX).arg(corner.x())));
        QVERIFY2(firstY >= corner.y() + 10 && firstY <= corner.y() + 10 + spacing,
                 qPrintable(QStringLiteral("%1 corner %2").arg(firstY).arg(corner.y())));
        // The first page is announced without a number: three pages give "Printing...", page 2,
        // page 3 and then the completion.
        QStringList expected{"Printing..."};
        for (int p = 2; p <= pageCount; p++) expected.append(QStringLiteral("Printing (page %1)...").arg(p));
        expected.append("Printing completed");
        QCOMPARE(statuses, expected);
    }
};

QTEST_MAIN(OutputFileTest)
#include "outputfile_test.moc"
