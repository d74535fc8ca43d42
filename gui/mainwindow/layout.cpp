// Bringing the window back as it was left: font, geometry, toolbars, word wrap, the output
// window's place and the panes, completion, tab width, indentation, the help window's lists.
#include "gui/mainwindow/applicationwindow.h"

#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/help/helpwindow.h"
#include "gui/vemraoutput.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>

#include <algorithm>

/* The file keeps the old dock numbers: 2 top, 3 bottom, 4 right, 5 left; any other is top. */
static Qt::ToolBarArea areaOfDock(int dock)
{
    switch (dock) {
    case 3: return Qt::BottomToolBarArea;
    case 4: return Qt::RightToolBarArea;
    case 5: return Qt::LeftToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

static int dockOfArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::BottomToolBarArea: return 3;
    case Qt::RightToolBarArea: return 4;
    case Qt::LeftToolBarArea: return 5;
    default: return 2;
    }
}

/* A property as a decimal number; *ok false for a null, empty or other text. */
static int number(const QString &value, bool *ok)
{
    return value.toInt(ok, 10);
}

/* Each toolbar goes to its area in the order of the stored indexes, a stored new line
   becoming a break before it. */
void ApplicationWindow::placeToolbars()
{
    struct Place {
        QToolBar *toolbar;
        const char *prefix;
        Qt::ToolBarArea area;
        int index;
        bool newline;
    };
    Place places[] = {{fileToolbar, "fileToolbar", Qt::TopToolBarArea, 0, false},
                      {vemraToolbar, "vemraToolbar", Qt::TopToolBarArea, 0, false}};
    for (Place &place : places) {
        const QString prefix = QString::fromLatin1(place.prefix);
        bool ok = false;
        int orientation = number(applicationProperty(prefix + QStringLiteral("Orientation")), &ok);
        if (ok) place.toolbar->setOrientation(orientation == 1 ? Qt::Vertical : Qt::Horizontal);
        int dock = number(applicationProperty(prefix + QStringLiteral("Dock")), &ok);
        place.area = areaOfDock(ok ? dock : 0);
        int index = number(applicationProperty(prefix + QStringLiteral("Index")), &ok);
        place.index = ok ? index : 0;
        int newline = number(applicationProperty(prefix + QStringLiteral("Newline")), &ok);
        place.newline = ok && newline != 0;
        /* The extra offset has no meaning for the toolkit's toolbars: it is not read. */
        removeToolBar(place.toolbar);
    }
    std::stable_sort(std::begin(places), std::end(places),
                     [](const Place &a, const Place &b) { return a.index < b.index; });
    for (size_t i = 0; i < std::size(places); i++) {
        const Place &place = places[i];
        bool first = true;
        for (size_t j = 0; j < i; j++) first = first && places[j].area != place.area;
        addToolBar(place.area, place.toolbar);
        if (place.newline && !first) insertToolBarBreak(place.toolbar);
        place.toolbar->show();
    }
}

/* The inverse of placeToolbars and the panes' division, for the close handler. */
void ApplicationWindow::storeLayout()
{
    const QList<int> sizes = splitter->sizes();
    if (!sizes.isEmpty()) {
        setApplicationProperty(QStringLiteral("topSize"), QString::number(sizes.first(), 10));
        setApplicationProperty(QStringLiteral("bottomSize"), QString::number(sizes.last(), 10));
    }
    if (QLayout *frame = layout()) frame->activate();
    const QList<QToolBar *> toolbars = {fileToolbar, vemraToolbar};
    for (QToolBar *toolbar : toolbars) {
        const QString prefix = toolbar == fileToolbar ? QStringLiteral("fileToolbar")
                                                      : QStringLiteral("vemraToolbar");
        setApplicationProperty(prefix + QStringLiteral("Orientation"),
                               toolbar->orientation() == Qt::Vertical ? QStringLiteral("1")
                                                                      : QStringLiteral("0"));
    }
    for (QToolBar *toolbar : toolbars) {
        const QString prefix = toolbar == fileToolbar ? QStringLiteral("fileToolbar")
                                                      : QStringLiteral("vemraToolbar");
        const Qt::ToolBarArea area = toolBarArea(toolbar);
        /* The place among the area's toolbars: line by line from the window's edge inwards,
           then along the line. */
        auto key = [area](QToolBar *t) {
            const QPoint p = t->pos();
            switch (area) {
            case Qt::BottomToolBarArea: return std::pair(-p.y(), p.x());
            case Qt::LeftToolBarArea: return std::pair(p.x(), p.y());
            case Qt::RightToolBarArea: return std::pair(-p.x(), p.y());
            default: return std::pair(p.y(), p.x());
            }
        };
        int index = 0;
        for (QToolBar *other : toolbars)
            if (other != toolbar && toolBarArea(other) == area
                && (key(other) < key(toolbar) || (key(other) == key(toolbar) && other == fileToolbar)))
                index++;
        setApplicationProperty(prefix + QStringLiteral("Dock"), QString::number(dockOfArea(area), 10));
        setApplicationProperty(prefix + QStringLiteral("Index"), QString::number(index, 10));
        setApplicationProperty(prefix + QStringLiteral("Newline"),
                               toolBarBreak(toolbar) ? QStringLiteral("1") : QStringLiteral("0"));
        setApplicationProperty(prefix + QStringLiteral("ExtraOffset"), QStringLiteral("-1"));
    }
}

void ApplicationWindow::restoreSettings()
{
    input->interactive->setFocus();

    bool ok = false;
    int size = number(applicationProperty(QStringLiteral("fontSize")), &ok);
    selectFont(QFont(applicationProperty(QStringLiteral("fontName")), ok ? size : 12,
                     QFont::Normal, false));

    bool heightOk = false;
    int width = number(applicationProperty(QStringLiteral("windowWidth")), &ok);
    int height = ok ? number(applicationProperty(QStringLiteral("windowHeight")), &heightOk) : 0;
    if (ok && heightOk) {
        const QSize desktop = QGuiApplication::primaryScreen()->size();
        resize(std::min(width, desktop.width()), std::min(height, desktop.height()));
    }
    bool yOk = false;
    int x = number(applicationProperty(QStringLiteral("windowX")), &ok);
    int y = ok ? number(applicationProperty(QStringLiteral("windowY")), &yOk) : 0;
    if (ok && yOk) move(x, y);

    placeToolbars();

    const QString &wrap = applicationProperty(QStringLiteral("wordWrap"));
    if (wrap == QLatin1String("Fixed")) setWordWrap(fixedWordWrapItemId);
    else if (wrap == QLatin1String("Normal")) setWordWrap(normalWordWrapItemId);
    else setWordWrap(noWordWrapItemId);

    if (applicationProperty(QStringLiteral("outputWindowPosition")) == QLatin1String("bottom"))
        setOutputWindowPosition(outputOnBottomItemId);
    else
        setOutputWindowPosition(outputOnTopItemId);

    bool bottomOk = false;
    int top = number(applicationProperty(QStringLiteral("topSize")), &ok);
    int bottom = ok ? number(applicationProperty(QStringLiteral("bottomSize")), &bottomOk) : 0;
    if (ok && bottomOk) splitter->setSizes({top, bottom});

    setAutoCompleting(applicationProperty(QStringLiteral("autoCompletion")) == QLatin1String("1"));
    reloadCompletionFiles();
    input->setWordCompletions(&wordCompletions);

    /* The editors divide by the tab width: a width below one is skipped like letters. */
    int tabWidth = number(applicationProperty(QStringLiteral("tabWidth")), &ok);
    if (ok && tabWidth >= 1) QtMultiLineEdit::setDefaultTabStop(tabWidth);

    setAutoIndenting(applicationProperty(QStringLiteral("autoIndentation")) == QLatin1String("1"));

    delete helpWindow->setBookmarks(properties.section(QStringLiteral("Help window bookmarks")));
    delete helpWindow->setHistory(properties.section(QStringLiteral("Help window history")));
}

void ApplicationWindow::moveEvent(QMoveEvent *e)
{
    QMainWindow::moveEvent(e);
    if (isMaximized()) return;
    /* The frame's corner, as move() takes it: the event's excludes the frame, and storing it
       would shift the window by the frame at every start. */
    setApplicationProperty(QStringLiteral("windowX"), QString::number(pos().x(), 10));
    setApplicationProperty(QStringLiteral("windowY"), QString::number(pos().y(), 10));
}

void ApplicationWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    if (isMaximized()) return;
    setApplicationProperty(QStringLiteral("windowWidth"), QString::number(e->size().width(), 10));
    setApplicationProperty(QStringLiteral("windowHeight"), QString::number(e->size().height(), 10));
}
