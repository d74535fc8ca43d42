// The dialog in which the user manages the word-completion files.
#pragma once
#include "gui/wordfilestate.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;

/*
 * Shows the word files it is sent through updateWordFileList and changes nothing itself: each
 * button emits the paths concerned.  Modal; closing it deletes it.
 */
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget *parent = nullptr, const char *name = nullptr);

    QStringList selectedPaths() const;
    void fitFileColumn();

public slots:
    void updateWordFileList(WordFileStateList wordFileStateList);

protected slots:
    void addCompletionFiles();
    void loadCompletionFiles();
    void removeCompletionFiles();
    void unloadCompletionFiles();
    void checkSelection();

signals:
    void addCompletionFiles(QStringList paths);
    void loadCompletionFiles(QStringList paths);
    void removeCompletionFiles(QStringList paths);
    void unloadCompletionFiles(QStringList paths);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTreeWidget *fileList;
    QPushButton *loadButton;
    QPushButton *removeButton;
    QPushButton *unloadButton;
};
