// The help browser: HTML help pages with history and bookmarks kept in property sections.
#pragma once
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>
#include <QUrl>

class PropertySection;
class QAction;
class QComboBox;
class QMenu;
class QTextBrowser;

/*
 * History and bookmarks are lists of page paths kept three times over: as the keys of a
 * property section, as the items of a menu, and as the item-to-path lists below.
 * Invariants: a section and its menu list the same paths, oldest first; historyItems holds
 * exactly the page items of the History menu, bookmarkItems those of the Bookmarks menu;
 * historySection holds at most historySize entries after setHistory and after every addition.
 * The sections are never deleted here: the one a setter replaces passes to its caller.
 */
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    HelpWindow(const QString &home, const QString &path, QWidget *parent = nullptr,
               const char *name = nullptr, int historySize = 20);
    ~HelpWindow() override;

    PropertySection *setBookmarks(PropertySection *section);
    PropertySection *setHistory(PropertySection *section);
    QTextBrowser *textBrowser() const { return browser; }
    QMenu *historyMenuOf() const { return historyMenu; }
    QMenu *bookmarkMenuOf() const { return bookmarkMenu; }
    QComboBox *pathBoxOf() const { return pathBox; }

public slots:
    void showAndRaise();
    void pathSelected(const QString &path);
    void addBookmark();
    void print();

private slots:
    void setBackwardAvailable(bool available);
    void setForwardAvailable(bool available);
    void textChanged();
    void openFile();
    void newWindow();
    void historyEntryChosen(QAction *item);
    void bookmarkEntryChosen(QAction *item);

private:
    using ItemList = QList<QPair<QAction *, QString>>;   /* in insertion order */
    void trimHistory();
    void appendHistory(const QString &path);
    QString context() const;
    void showPage(const QString &path);
    static bool listsPath(const ItemList &items, const QString &path);

    int historySize;
    QTextBrowser *browser;
    QComboBox *pathBox;
    QAction *backwardItem;
    QAction *forwardItem;
    PropertySection *historySection;    /* not owned */
    PropertySection *bookmarkSection;   /* not owned */
    ItemList bookmarkItems;
    ItemList historyItems;
    QMenu *historyMenu;
    QMenu *bookmarkMenu;
    QString homePath;
    QUrl shownSource;   /* the page the browser shows */
};
