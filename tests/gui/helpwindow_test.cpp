// Tests of the help window: history limits, what adds no entry, bookmarks, placement, printing.
#include "gui/help/helpwindow.h"
#include "gui/propertyfile.h"
#include "scripted_prompter.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>

/* Prints into a PDF file instead of asking. */
struct PdfPrompter : ScriptedPrompter {
    QString pdfPath;
    // Returns true as an accepted print dialog would, with the job redirected to pdfPath, so
    // print() runs without a user. A test must set pdfPath before it calls print().
    bool printSetup(QPrinter *printer, QWidget *) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath);
        return true;
    }
};

// Texts of the page entries in menu order. Separators and the fixed Add Bookmark item are left
// out, so the result compares directly with a list of paths.
static QStringList pageItems(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->text() != QStringLiteral("Add Bookmark"))
            texts.append(a->text());
    return texts;
}

static QStringList keysOf(PropertySection *section)
{
    QStringList keys;
    for (int i = 0; i < section->size(); ++i) keys.append(section->at(i)->key());
    return keys;
}

class HelpWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    PdfPrompter prompter;

    QString page(int k) const { return dir.filePath(QStringLiteral("page%1.html").arg(k)); }

    // A failed QVERIFY leaves only this helper, not its caller. The file is closed when f goes out
    // of scope, so the page is complete on disk before a browser loads it.
    void writePage(const QString &path, const QString &body)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("<html><body>" + body + "</body></html>").toUtf8());
    }

private slots:
    void initTestCase()
    {
        writePage(dir.filePath(QStringLiteral("home.html")), QStringLiteral("<p>Home</p>"));
        for (int k = 1; k <= 30; ++k) writePage(page(k), QStringLiteral("<p>Page %1</p>").arg(k));
        Prompter::install(&prompter);
    }

    // The prompter is a member of this object, so it is uninstalled while it still exists.
    void cleanupTestCase() { Prompter::install(nullptr); }

    void historyKeepsItsSize()
    {
        HelpWindow window(dir.filePath(QStringLiteral("home.html")), dir.path(), nullptr,
                          "help viewer", 20);
        QCOMPARE(QRect(window.pos(), window.size()), QRect(80, 80, 640, 640));
        QTextBrowser *browser = window.textBrowser();
        PropertySection section(QStringLiteral("Help window history"));
        // setHistory hands back the section used until now. The first one is the window's own
        // placeholder, which the caller must delete.
        PropertySection *dummy = window.setHistory(&section);
        QCOMPARE(dummy->name(), QStringLiteral("History dummy"));
        delete dummy;

        QStringList shown;
        for (int k = 1; k <= 21; ++k) {
            browser->setSource(QUrl::fromLocalFile(page(k)));
            shown.append(page(k));
        }
        // With a limit of 20, the 21st page pushes out the first, leaving pages 2 to 21, oldest
        // first, in both section and menu.
        QCOMPARE(keysOf(&section), shown.mid(1));
        QCOMPARE(pageItems(window.historyMenuOf()), shown.mid(1));

        browser->home();   /* the home page is in the path box from the start */
        browser->setSource(QUrl::fromLocalFile(page(5)));   /* already in the path box */
        QCOMPARE(keysOf(&section), shown.mid(1));
        QCOMPARE(window.pathBoxOf()->currentText(), page(5));
        QCOMPARE(window.windowTitle(), page(5));

        // The second call finds page 5 already marked and adds nothing.
        window.addBookmark();
        window.addBookmark();
        QCOMPARE(pageItems(window.bookmarkMenuOf()), QStringList{page(5)});

        // A section longer than the limit is cut when it is installed: of 25 entries the oldest 5
        // go and pages 6 to 25 stay, in the section itself and in the menu. The previous section
        // comes back to its owner.
        PropertySection restored(QStringLiteral("Help window history"));
        for (int k = 1; k <= 25; ++k) restored.add(page(k), QString());
        QCOMPARE(window.setHistory(&restored), &section);
        QStringList newest;
        for (int k = 6; k <= 25; ++k) newest.append(page(k));
        QCOMPARE(keysOf(&restored), newest);
        QCOMPARE(pageItems(window.historyMenuOf()), newest);

        window.pathSelected(page(30));   /* a new path: the oldest goes from both */
        // The list held pages 6 to 25; page 30 drops page 6, so 7 to 25 and then 30 remain.
        QCOMPARE(keysOf(&restored), newest.mid(1) + QStringList{page(30)});
        QCOMPARE(pageItems(window.historyMenuOf()), keysOf(&restored));

        PropertySection marks(QStringLiteral("Help window bookmarks"));
        marks.add(page(1), QString());
        PropertySection *bookmarkDummy = window.setBookmarks(&marks);
        QCOMPARE(bookmarkDummy->name(), QStringLiteral("Bookmark dummy"));
        QCOMPARE(keysOf(bookmarkDummy), QStringList{page(5)});
        delete bookmarkDummy;
        QCOMPARE(pageItems(window.bookmarkMenuOf()), QStringList{page(1)});
        window.setHistory(&section);
        window.setBookmarks(&section);
    }

    void closeOnlyHides()
    {
        // The QPointer turns null if the window is destroyed, so it can tell a hidden window from
        // a deleted one. Without a parent, the window is deleted by the test itself.
        QPointer<HelpWindow> window =
            new HelpWindow(dir.filePath(QStringLiteral("home.html")), dir.path());
        window->showAndRaise();
        QVERIFY(window->isVisible());
        window->close();
        QCoreApplication::processEvents();
        QVERIFY(!window.isNull());
        QVERIFY(window->isHidden());
        delete window;
    }

    // A page of two and a half body heights prints on three numbered sheets.
    void printingPaginates()
    {
        // The probe measures the page without printing: the body is the full height less one inch
        // at top and bottom, and the font metrics are taken on the printer, not on the screen.
        QPrinter probe(QPrinter::ScreenResolution);
        probe.setFullPage(true);
        probe.setOutputFormat(QPrinter::PdfFormat);
        const int dpiY = probe.logicalDpiY();
        const int bodyHeight = probe.height() - 2 * dpiY;
        const int lineHeight = QFontMetrics(QFont(QStringLiteral("times"), 10), &probe).lineSpacing();
        QStringList lines;
        // For example, a body of 900 units and lines of 15 give 150 lines, or 2250 units: two full
        // sheets and half of a third.
        for (int k = 0; k < int(2.5 * bodyHeight / lineHeight); ++k)
            lines.append(QStringLiteral("Line %1").arg(k));
        const QString longPage = dir.filePath(QStringLiteral("long.html"));
        writePage(longPage, "<p>" + lines.join(QStringLiteral("<br>")) + "</p>");

        HelpWindow window(longPage, dir.path());
        prompter.pdfPath = dir.filePath(QStringLiteral("out.pdf"));
        window.print();

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {prompter.pdfPath});
        QVERIFY(info.waitForFinished(20000));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        // The newline after the 3 keeps a count such as 30 from matching.
        QVERIFY2(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")).match(infoText).hasMatch(),
                 qPrintable(infoText));

        const QString prefix = dir.filePath(QStringLiteral("last"));
        QProcess render;
        // Renders sheet 3 alone as a grey image; -singlefile keeps the page number out of the
        // name, so the result is exactly last.pgm.
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"),
                      QStringLiteral("3"), QStringLiteral("-gray"), QStringLiteral("-r"),
                      QStringLiteral("72"), QStringLiteral("-singlefile"), prompter.pdfPath,
                      prefix});
        QVERIFY(render.waitForFinished(20000));
        QImage sheet(prefix + QStringLiteral(".pgm"));
        QVERIFY(!sheet.isNull());
        /* Below the body: ink at the right (the number), none at the left. */
        const double bodyBottom = double(dpiY + bodyHeight) / probe.height();
        // Counts pixels darker than mid grey in a rectangle given as fractions of the sheet, so
        // positions measured on the probe apply to the 72 dpi image too.
        auto inkIn = [&sheet](double x0, double x1, double y0, double y1) {
            int dark = 0;
            for (int y = int(y0 * sheet.height()); y < int(y1 * sheet.height()); ++y)
                for (int x = int(x0 * sheet.width()); x < int(x1 * sheet.width()); ++x)
                    if (qGray(sheet.pixel(x, y)) < 128) ++dark;
            return dark;
        };
        QVERIFY(inkIn(0.6, 1.0, bodyBottom, 1.0) > 0);
        QCOMPARE(inkIn(0.0, 0.6, bodyBottom, 1.0), 0);
        QVERIFY(inkIn(0.0, 1.0, 0.0, bodyBottom) > 0);   /* the rest of the text */
    }
};

QTEST_MAIN(HelpWindowTest)
#include "helpwindow_test.moc"
