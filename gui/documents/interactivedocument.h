// The first input tab: the document the user types commands into, with an input history.
#pragma once
#include "gui/documents/vemradocument.h"

/*
 * Pages 0 to n-1 are the history (oldest first), page n is the new page the user writes on.
 * Invariant: 0 <= pageIndex <= history.size(); pendingText holds the new page's text while
 * a history page is shown.
 */
class InteractiveDocument : public VemraDocument {
    Q_OBJECT
public:
    InteractiveDocument(VemraOutput *statusSource, QWidget *keyTarget,
                        QWidget *parent = nullptr, const char *name = nullptr);

    int getPageIndex() const { return pageIndex; }
    bool hasPreviousPage() const { return !history.isEmpty() && pageIndex > 0; }
    bool getActive() const { return active; }
    void setActive(bool b);
    void addHistoryPage(const QString &text, bool fromInteractivePage, bool advance);
    void resetUndoHistory();
    const QStringList &historyPages() const { return history; }

public slots:
    void previousPage();
    void nextPage();
    void deleteCurrentHistoryPage();
    void clearHistory();

signals:
    void previousPageAvailable(bool);
    void nextPageAvailable(bool);
    void pageIndexChanged(int);
    void isActive(bool);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    bool onNewPage() const { return pageIndex == history.size(); }
    void showText(const QString &text);
    void showPendingText();
    void emitPageSignals();

    bool active;
    QStringList history;   /* no size limit */
    QString pendingText;   /* the new page's text while history pages are shown */
    int pageIndex;
};
