// Tests of the word-completion table: loading word files and completing prefixes.
#include "widgets/wordcompletions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Checks the word table against real files: the tests write small word files into one temporary
// directory, load them, and compare both the state loadFile returns and the words the table then
// holds. Each test builds its own WordCompletions, so only the files on disk are shared between
// them. Prefix lookup is driven by data rows, each of which goes through a file and a load before
// the lookup. Two tests skip themselves where the user or the machine cannot produce the failure
// they need.
class WordCompletionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadKeepsDistinctLinesSorted();
    void loadsAccumulateAcrossFiles();
    void failedLoadsKeepTheTable();
    void fileWithoutReadPermission();
    void readFailureBeforeTheEnd();
    void stateAndFlagNames();
    void completions_data();
    void completions();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir dir;
};

void WordCompletionsTest::initTestCase()
{
    // A failure here keeps Qt Test from running the other tests, which all rely on a usable
    // directory for their files.
    QVERIFY(dir.isValid());
}

// Opening with WriteOnly truncates, so a name used again replaces the earlier file. The local
// QFile closes on return, which flushes the content before the caller loads it.
QString WordCompletionsTest::writeFile(const QString &name, const QByteArray &content)
{
    QString path = dir.filePath(name);
    QFile file(path);
    // QVERIFY leaves by a plain return and so cannot stand in a function that returns a QString;
    // qFatal ends the whole run instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void WordCompletionsTest::loadKeepsDistinctLinesSorted()
{
    // Five lines give three words: the empty line is dropped, the second "Apply" merges with the
    // first, and the last line counts without a newline.
    QString path = writeFile("apply.txt", "Apply\n\napply\nApply\n  Apply");
    WordCompletions table;
    QCOMPARE(table.loadFile(path), int(WordFileLoaded));
    // Order goes by character code: blank (0x20), then "A" (0x41), then "a" (0x61).
    QCOMPARE(table.words(), QStringList({"  Apply", "Apply", "apply"}));
    QCOMPARE(table.loadFile(path), int(WordFileLoaded));   // nothing new the second time
    QCOMPARE(table.words(), QStringList({"  Apply", "Apply", "apply"}));
}

void WordCompletionsTest::loadsAccumulateAcrossFiles()
{
    // The literal is split before "e" because a hex escape would take that letter as another
    // digit. The "\r\n" ending checks that no carriage return stays in the word.
    QString first = writeFile("first.txt", "Matrix\nGr\xc3\xb6\xc3\x9f" "e\r\nIdeal\n");
    QString second = writeFile("second.txt", "Ideal\nAbs\nMatrix \n");
    WordCompletions table;
    QCOMPARE(table.loadFile(first), int(WordFileLoaded));
    QCOMPARE(table.loadFile(second), int(WordFileLoaded));
    // UTF-8 decoded; the blank after "Matrix " makes another word; the whole list is sorted.
    QCOMPARE(table.words(), QStringList({"Abs", QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e"), "Ideal", "Matrix",
                                         "Matrix "}));
    table.clear();
    QVERIFY(table.words().isEmpty());
}

void WordCompletionsTest::failedLoadsKeepTheTable()
{
    QString words = writeFile("words.txt", "b\na\n");
    WordCompletions table;
    QCOMPARE(table.loadFile(words), int(WordFileLoaded));
    QCOMPARE(table.loadFile(dir.filePath("missing.txt")), int(WordFileNotFound));
    // A directory exists but cannot be read as a file, whoever runs the test.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    QCOMPARE(table.loadFile(dir.filePath("folder")), int(WordFileNotReadable));
    // Compared after both failures, so neither may have emptied or changed the list.
    QCOMPARE(table.words(), QStringList({"a", "b"}));
}

void WordCompletionsTest::fileWithoutReadPermission()
{
    if (geteuid() == 0)
        QSKIP("running as root, which reads a file of mode 000 all the same");
    QString path = writeFile("locked.txt", "word\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    WordCompletions table;
    QCOMPARE(table.loadFile(path), int(WordFileNotReadable));
    QVERIFY(table.words().isEmpty());
}

// A file whose reads fail although it claims to have content: the loopback device's link speed
// in sysfs (the kernel refuses the read). Skipped where the machine has no such file.
void WordCompletionsTest::readFailureBeforeTheEnd()
{
    const QString path = "/sys/class/net/lo/speed";
    QFile probe(path);
    char byte;
    // The file qualifies only if it opens, does not report its end, and then returns -1; a read of
    // 0 bytes would be an ordinary end.
    if (!probe.open(QIODevice::ReadOnly) || probe.atEnd() || probe.read(&byte, 1) != -1)
        QSKIP("no file here whose read fails before its end");
    QString words = writeFile("kept.txt", "kept\n");
    WordCompletions table;
    QCOMPARE(table.loadFile(words), int(WordFileLoaded));
    QCOMPARE(table.loadFile(path), int(WordFileCorrupted));
    QCOMPARE(table.words(), QStringList({"kept"}));
}

void WordCompletionsTest::stateAndFlagNames()
{
    // Indexed by the enum value, so the entries must stay in the order of the states.
    const char *expected[] = {"Not loaded", "Loaded", "Not found", "Not readable", "Corrupted"};
    for (int state = WordFileNotLoaded; state <= WordFileCorrupted; state++)
        QCOMPARE(wordFileStateNames[state], expected[state]);
    QCOMPARE(wordFileLoadFlagNames[0], "False");
    QCOMPARE(wordFileLoadFlagNames[1], "True");
}

// Each row runs completions() once; the column names and types must match its QFETCH lines.
void WordCompletionsTest::completions_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case-sensitive, the prefix itself left out")
        << QStringList({"Mat", "MatConcat", "Matrix", "mat"}) << "Mat" << QStringList({"MatConcat", "Matrix"});
    // Read as a regular expression, "a.b" would match "axb" too.
    QTest::newRow("a dot matches only a dot")
        << QStringList({"a.b", "a.bc", "axb"}) << "a.b" << QStringList({"a.bc"});
    QTest::newRow("parentheses are literal")
        << QStringList({"f(x)", "fx", "f"}) << "f(" << QStringList({"f(x)"});
    QTest::newRow("alternation is literal")
        << QStringList({"a|b", "a", "b", "a|bc"}) << "a|b" << QStringList({"a|bc"});
    QTest::newRow("brackets, stars and backslashes are literal")
        << QStringList({"[*]x", "\\d1", "x", "1"}) << "[*]" << QStringList({"[*]x"});
    // As a pattern, "\d" would match the digit in "1".
    QTest::newRow("backslash") << QStringList({"\\d1", "1", "d1"}) << "\\d" << QStringList({"\\d1"});
    QTest::newRow("empty prefix gives every word")
        << QStringList({"A", "B", "a"}) << "" << QStringList({"A", "B", "a"});
    QTest::newRow("no match") << QStringList({"Matrix"}) << "mat" << QStringList();
}

void WordCompletionsTest::completions()
{
    QFETCH(QStringList, words);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    // The load sorts the words, so expected lists follow table order, not the order written in the
    // row.
    QString path = writeFile("table.txt", words.join('\n').toUtf8());
    WordCompletions table;
    QCOMPARE(table.loadFile(path), int(WordFileLoaded));
    QCOMPARE(table.completions(prefix), expected);
}

QTEST_GUILESS_MAIN(WordCompletionsTest)
#include "wordcompletions_test.moc"
