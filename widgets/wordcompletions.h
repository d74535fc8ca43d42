// Word-completion table: the words of the word files, without duplicates, and prefix lookups.
#ifndef VEMRA_WIDGETS_WORDCOMPLETIONS_H
#define VEMRA_WIDGETS_WORDCOMPLETIONS_H

#include <QString>
#include <QStringList>

/* --- word-file states: what loadFile answers, and what the program shows of a word file --- */
enum WordFileLoadState {               // ORDER WORDFILESTATE
    WordFileNotLoaded   = 0,           // not marked for loading (never returned by loadFile)
    WordFileLoaded      = 1,           // the whole file was read
    WordFileNotFound    = 2,           // no file of that name exists
    WordFileNotReadable = 3,           // the file exists but cannot be opened for reading
    WordFileCorrupted   = 4,           // reading a line failed before the end of the file
};
extern const char *const wordFileStateNames[5];   // ORDER WORDFILESTATE: "Not loaded", ...
extern const char *const wordFileLoadFlagNames[2]; // "False" (0), "True" (1)

/*
 * One list of words, read from plain-text word files (UTF-8, one word per line, lines kept as
 * they are, empty lines skipped).
 * Invariant: no word occurs twice and none is empty; after every load that reached the end of its
 * file the whole list is sorted by character code (upper case before lower case). A load that
 * stops early leaves its words appended unsorted at the end.
 * The table belongs to whoever made it; the editors that complete from it only borrow it.
 */
class WordCompletions
{
public:
    /* Appends the words of one file that are not in the table yet (exact, case-sensitive) and
       answers a state: 1, or 2, 3, 4 on failure, keeping whatever was read before. */
    int loadFile(const QString &fileName);
    void clear();

    /* The words that begin with prefix, literally and case-sensitively, in the table's order,
       without the word equal to prefix. An empty prefix gives every word. */
    QStringList completions(const QString &prefix) const;

    const QStringList &words() const { return wordList; }

private:
    QStringList wordList;   // the words, see the invariant above
};

#endif
