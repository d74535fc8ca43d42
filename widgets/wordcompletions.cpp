// Word-completion table: the words of the word files, without duplicates, and prefix lookups.
#include "widgets/wordcompletions.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

const char *const wordFileStateNames[5] = {   // ORDER WORDFILESTATE
    "Not loaded",
    "Loaded",
    "Not found",
    "Not readable",
    "Corrupted",
};
static_assert(sizeof wordFileStateNames / sizeof *wordFileStateNames == WordFileCorrupted + 1);

const char *const wordFileLoadFlagNames[2] = {"False", "True"};

int WordCompletions::loadFile(const QString &fileName)
{
    if (!QFile::exists(fileName))
        return WordFileNotFound;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return WordFileNotReadable;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    // The set answers "already there?" for every line, instead of a walk over the whole list.
    QSet<QString> known(wordList.cbegin(), wordList.cend());
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        if (line.isNull())
            return WordFileCorrupted;   // a read failed before the end: keep what was read
        if (line.isEmpty() || known.contains(line))
            continue;
        known.insert(line);
        wordList.append(line);
    }
    file.close();
    wordList.sort();
    return WordFileLoaded;
}

void WordCompletions::clear()
{
    wordList.clear();
}

QStringList WordCompletions::completions(const QString &prefix) const
{
    QStringList result;
    for (const QString &word : wordList)
        if (word.startsWith(prefix, Qt::CaseSensitive) && word != prefix)
            result.append(word);
    return result;
}
