// The help browser: HTML help pages with history and bookmarks kept in property sections.
#include "gui/help/helpwindow.h"

#include "gui/icons.h"
#include "gui/prompter.h"
#include "gui/propertyfile.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

#include <memory>

#include "gui/icons/helpwindow.xpm"

// The order of steps matters here: the first page is shown while pathBox is still null and the
// menus do not exist yet, so textChanged sets only the window title for it and leaves the history
// alone. An empty home shows no page at all.
HelpWindow::HelpWindow(const QString &home, const QString &path, QWidget *parent,
                       const char *name, int size)
    : QMainWindow(parent, Qt::Window), historySize(size), pathBox(nullptr), homePath(home)
{
    if (name) setObjectName(QString::fromLatin1(name));
    // Placeholders, so that both pointers can be used before setHistory and setBookmarks put the
    // caller's sections in their place. A window that never receives any, such as one from
    // newWindow, records into these.
    historySection = new PropertySection(QStringLiteral("History dummy"));
    bookmarkSection = new PropertySection(QStringLiteral("Bookmark dummy"));

    browser = new QTextBrowser(this);
    browser->setSearchPaths({path});
    browser->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    /* The browser announces a new page before its source() follows: keep the announced one. */
    connect(browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        shownSource = url;
        textChanged();
    });
    setCentralWidget(browser);
    if (!homePath.isEmpty()) showPage(homePath);
    // The browser sends an empty link when the pointer leaves one, and the empty message then
    // clears the status bar.
    connect(browser, qOverload<const QUrl &>(&QTextBrowser::highlighted), this,
            [this](const QUrl &link) { statusBar()->showMessage(link.toString()); });

    // A tenth of the screen stays free on each side: on 1920 x 1080 the window sits at 192,108 and
    // measures 1536 x 864.
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    move(int(desktop.width() * 0.1), int(desktop.height() * 0.1));
    resize(int(desktop.width() * 0.8), int(desktop.height() * 0.8));

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(makeIconSet(newwindow_xpm), QStringLiteral("&New Window"),
                    QKeySequence(Qt::ALT | Qt::Key_N), this, &HelpWindow::newWindow);
    file->addAction(makeIconSet(openfile_xpm), QStringLiteral("&Open File"),
                    QKeySequence(Qt::ALT | Qt::Key_O), this, &HelpWindow::openFile);
    file->addAction(makeIconSet(print_xpm), QStringLiteral("&Print"),
                    QKeySequence(Qt::ALT | Qt::Key_P), this, &HelpWindow::print);
    file->addSeparator();
    file->addAction(makeIconSet(close_xpm), QStringLiteral("&Close"),
                    QKeySequence(Qt::ALT | Qt::Key_Q), this, &QWidget::close);

    QMenu *go = menuBar()->addMenu(QStringLiteral("&Go"));
    backwardItem = go->addAction(makeIconSet(backward_xpm), QStringLiteral("&Backward"),
                                 QKeySequence(Qt::ALT | Qt::Key_Left), browser,
                                 &QTextBrowser::backward);
    forwardItem = go->addAction(makeIconSet(forward_xpm), QStringLiteral("&Forward"),
                                QKeySequence(Qt::ALT | Qt::Key_Right), browser,
                                &QTextBrowser::forward);
    QAction *homeItem = go->addAction(makeIconSet(home_xpm), QStringLiteral("&Home"), browser,
                                      &QTextBrowser::home);

    historyMenu = menuBar()->addMenu(QStringLiteral("History"));
    bookmarkMenu = menuBar()->addMenu(QStringLiteral("Bookmarks"));
    bookmarkMenu->addAction(QStringLiteral("Add Bookmark"), this, &HelpWindow::addBookmark);
    bookmarkMenu->addSeparator();
    // The menus report the chosen action whatever it is. "Add Bookmark" arrives at
    // bookmarkEntryChosen too, which finds it in no pair and ignores it.
    connect(historyMenu, &QMenu::triggered, this, &HelpWindow::historyEntryChosen);
    connect(bookmarkMenu, &QMenu::triggered, this, &HelpWindow::bookmarkEntryChosen);

    /* The Go items and the tool buttons are the same actions: one enabled state. */
    forwardItem->setEnabled(false);
    backwardItem->setEnabled(false);
    connect(browser, &QTextBrowser::backwardAvailable, this, &HelpWindow::setBackwardAvailable);
    connect(browser, &QTextBrowser::forwardAvailable, this, &HelpWindow::setForwardAvailable);

    QToolBar *toolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    addToolBar(Qt::TopToolBarArea, toolbar);
    toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    backwardItem->setToolTip(QStringLiteral("Backward"));
    forwardItem->setToolTip(QStringLiteral("Forward"));
    homeItem->setToolTip(QStringLiteral("Home"));
    toolbar->addAction(backwardItem);
    toolbar->addAction(forwardItem);
    toolbar->addAction(homeItem);
    QAction *copyItem = toolbar->addAction(makeIconSet(copy_xpm), QStringLiteral("Copy"),
                                           browser, &QTextBrowser::copy);
    copyItem->setToolTip(QStringLiteral("Copy"));
    toolbar->addSeparator();
    pathBox = new QComboBox(toolbar);
    pathBox->setEditable(true);
    // The box must not add typed text by itself: textChanged inserts the address of the page that
    // was actually announced.
    pathBox->setInsertPolicy(QComboBox::NoInsert);
    pathBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // textActivated follows a user's choice only, so the setCurrentIndex calls in textChanged do
    // not come back as a new selection.
    connect(pathBox, &QComboBox::textActivated, this, &HelpWindow::pathSelected);
    toolbar->addWidget(pathBox);
    setDockNestingEnabled(false);

    // Added by hand, because textChanged ran for the home page before the box existed.
    pathBox->addItem(homePath);
    browser->setFocus();
}

HelpWindow::~HelpWindow() = default;

QString HelpWindow::context() const
{
    const QUrl &source = shownSource;
    return source.isLocalFile() ? source.toLocalFile() : source.toString();
}

void HelpWindow::showPage(const QString &path)
{
    // An absolute path is converted as a file name, so that a # or % in it is not read as URL
    // syntax. The rest is parsed as a URL, and relative names are looked up through the browser's
    // search path.
    browser->setSource(QFileInfo(path).isAbsolute() ? QUrl::fromLocalFile(path) : QUrl(path));
}

bool HelpWindow::listsPath(const ItemList &items, const QString &path)
{
    for (const auto &item : items)
        if (item.second == path) return true;
    return false;
}

void HelpWindow::showAndRaise()
{
    show();
    raise();
}

void HelpWindow::setBackwardAvailable(bool available) { backwardItem->setEnabled(available); }
void HelpWindow::setForwardAvailable(bool available) { forwardItem->setEnabled(available); }

// Keeps section, menu and historyItems in step. Trimming comes first, so a limit of 20 with 20
// entries drops one and ends at 20 again. Duplicates are not checked here; that is left to the
// callers.
void HelpWindow::appendHistory(const QString &path)
{
    trimHistory();
    historySection->add(path, QString());
    historyItems.append({historyMenu->addAction(path), path});
}

void HelpWindow::textChanged()
{
    const QString title = browser->documentTitle();
    const QString url = context();
    setWindowTitle(title.isEmpty() ? url : title);
    if (url.isEmpty() || !pathBox) return;
    // A page already in the box is only selected, so going back and forth adds nothing to the
    // history.
    const int found = pathBox->findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        pathBox->setCurrentIndex(found);
        return;
    }
    pathBox->insertItem(0, url);
    pathBox->setCurrentIndex(0);
    appendHistory(url);
}

// The page is shown first, since textChanged may already record it during that call; the check
// then prevents a second entry. The append is still needed for a page the box knows but the
// history does not, such as the home page.
void HelpWindow::pathSelected(const QString &path)
{
    showPage(path);
    if (listsPath(historyItems, path)) return;
    appendHistory(path);
}

void HelpWindow::trimHistory()
{
    // Makes room for one more entry, hence >= where setHistory has >. The second condition ends
    // the loop on an empty section when the limit is zero or less.
    while (historySection->size() >= historySize && historySection->size() > 0) {
        const QString oldest = historySection->at(0)->key();
        for (qsizetype i = 0; i < historyItems.size(); ++i) {
            if (historyItems[i].second == oldest) {
                delete historyItems[i].first;   /* leaves the menu with it */
                historyItems.removeAt(i);
                break;
            }
        }
        historySection->removeAt(0);
    }
}

// Entries beyond the limit are removed from the front of the caller's own section: 25 with a limit
// of 20 lose the first five. The section must not be null; the previous one goes back to the
// caller undeleted.
PropertySection *HelpWindow::setHistory(PropertySection *section)
{
    PropertySection *previous = historySection;
    historySection = section;
    for (const auto &item : std::as_const(historyItems)) delete item.first;
    historyItems.clear();
    while (historySection->size() > 0 && historySection->size() > historySize)
        historySection->removeAt(0);
    for (int i = 0; i < historySection->size(); ++i) {
        const QString key = historySection->at(i)->key();
        historyItems.append({historyMenu->addAction(key), key});
    }
    return previous;
}

// Only the actions listed in bookmarkItems are deleted, so "Add Bookmark" and the separator
// survive the exchange. Unlike the history, bookmarks have no limit.
PropertySection *HelpWindow::setBookmarks(PropertySection *section)
{
    PropertySection *previous = bookmarkSection;
    bookmarkSection = section;
    for (const auto &item : std::as_const(bookmarkItems)) delete item.first;
    bookmarkItems.clear();
    for (int i = 0; i < bookmarkSection->size(); ++i) {
        const QString key = bookmarkSection->at(i)->key();
        bookmarkItems.append({bookmarkMenu->addAction(key), key});
    }
    return previous;
}

void HelpWindow::addBookmark()
{
    const QString url = context();
    if (listsPath(bookmarkItems, url)) return;
    bookmarkSection->add(url, QString());
    bookmarkItems.append({bookmarkMenu->addAction(url), url});
}

void HelpWindow::historyEntryChosen(QAction *item)
{
    for (const auto &entry : std::as_const(historyItems))
        if (entry.first == item) return showPage(entry.second);
}

void HelpWindow::bookmarkEntryChosen(QAction *item)
{
    for (const auto &entry : std::as_const(bookmarkItems))
        if (entry.first == item) return showPage(entry.second);
}

void HelpWindow::openFile()
{
    const QString name = Prompter::current()->openFileName(this, QString(), QString(), QString());
    if (!name.isEmpty()) showPage(name);
}

void HelpWindow::newWindow()
{
    // Without a parent the new window is independent of this one. It opens on the home page first,
    // then pathSelected takes it to the page shown here.
    auto *window = new HelpWindow(homePath, QStringLiteral("qbrowser"), nullptr, nullptr, 20);
    window->show();
    window->pathSelected(context());
}

/* Prints a copy of the page in body-high slices, one inch of margin, numbered at the bottom right. */
void HelpWindow::print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    if (!Prompter::current()->printSetup(&printer, nullptr)) return;
    QPainter painter;
    if (!painter.begin(&printer)) return;
    const int dpiX = printer.logicalDpiX();
    const int dpiY = printer.logicalDpiY();
    // Full-page mode puts the origin at the paper's corner, so the margin is made here: 816 x 1056
    // dots at 96 dpi leave a body of 624 x 864 at 96,96.
    const QRect body(dpiX, dpiY, printer.width() - 2 * dpiX, printer.height() - 2 * dpiY);
    const QFont font(QStringLiteral("times"), 10, QFont::Normal, false);

    // Font, width and paint device are changed on the clone, so the page on screen keeps its
    // layout.
    std::unique_ptr<QTextDocument> text(browser->document()->clone());
    text->documentLayout()->setPaintDevice(&printer);
    text->setDefaultFont(font);
    text->setPageSize(QSizeF(body.width(), body.height()));
    text->setTextWidth(body.width());
    const qreal textHeight = text->size().height();

    QRect view = body;
    painter.translate(body.topLeft());
    view.moveTopLeft(QPoint(0, 0));
    for (int page = 1;; ++page) {
        text->drawContents(&painter, view);
        // The view moves down the document while the painter moves up by the same amount, so the
        // next slice lands on the same spot of the paper. With a body 864 high at 96, the second
        // slice starts at 864 and the offset is -768, which gives 96 again. The page number is
        // placed from the shifted view and so falls just below the body.
        view.translate(0, body.height());
        painter.translate(0, -body.height());
        painter.setFont(font);
        const QFontMetrics metrics(font, &printer);
        const QString number = QString::number(page);
        painter.drawText(view.right() - metrics.horizontalAdvance(number),
                         view.bottom() + metrics.ascent() + 5, number);
        // Tested before newPage, so no blank sheet follows the last slice and even an empty
        // document prints one page. A text 2000 high with a body of 864 stops after page 3, at
        // 2592.
        if (page * body.height() >= textHeight) break;
        printer.newPage();
    }
    painter.end();
}
