// The word-completion table: the global word list and the user's word files marked for loading.
#include "gui/mainwindow/applicationwindow.h"

#include <QtGlobal>

// Keeps the load flag of a word file as a property entry, path as key and "1" or "0" as value, in
// the section named here. Loading, unloading and removing only edit that section. After each such
// edit reloadCompletionFiles builds the table and the states anew from it and emits the states.
static const QString wordFileSection = QStringLiteral("Word completion files");

/* Each path gets the flag, in place when present, appended otherwise; then the table is rebuilt. */
void ApplicationWindow::markCompletionFiles(const QStringList &paths, const QString &flag)
{
    PropertySection *section = properties.section(wordFileSection);
    for (const QString &path : paths) {
        int index = section->find(path);
        if (index >= 0) section->at(index)->setValue(flag);
        else section->add(path, flag);
    }
    reloadCompletionFiles();
}

void ApplicationWindow::loadCompletionFiles(QStringList paths)
{
    markCompletionFiles(paths, QStringLiteral("1"));
}

void ApplicationWindow::unloadCompletionFiles(QStringList paths)
{
    markCompletionFiles(paths, QStringLiteral("0"));
}

void ApplicationWindow::removeCompletionFiles(QStringList paths)
{
    PropertySection *section = properties.section(wordFileSection);
    for (const QString &path : paths) {
        // The index is looked up afresh for each path, since a removal shifts the later ones; an
        // unknown path is skipped.
        int index = section->find(path);
        if (index >= 0) section->removeAt(index);
    }
    reloadCompletionFiles();
}

void ApplicationWindow::reloadCompletionFiles()
{
    PropertySection *section = properties.section(wordFileSection);
    // Without the clearing, a path removed from the section would stay in the emitted list.
    wordCompletions.clear();
    wordFileStates.clear();
    QString global = packageDir.absoluteFilePath(QStringLiteral("wordlist.txt"));
    if (wordCompletions.loadFile(global) != 1)
        qWarning("Could not load global word file \"%s\"!", global.toLatin1().constData());
    for (int i = 0; i < section->size(); i++) {
        const PropertySectionEntry *entry = section->at(i);
        bool isNumber = false;
        int flag = entry->value().toInt(&isNumber, 10);
        // Text that is no number counts as 0: "2" gives 1, while "0", "yes" and a null value give
        // 0.
        int load = isNumber && flag != 0 ? 1 : 0;
        int state = load ? wordCompletions.loadFile(entry->key()) : 0;
        wordFileStates.insert(entry->key(), WordFileState(load, state));
    }
    emit wordFileListUpdated(wordFileStates);
}
