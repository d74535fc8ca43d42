// Tests of the property file: reading the line format, writing it back, the section operations.
#include "gui/propertyfile.h"

#include <QBuffer>
#include <QTextStream>
#include <QtTest>

static QString written(const PropertyFile &file)
{
    QString text;
    QTextStream stream(&text);
    stream << file;
    stream.flush();
    return text;
}

static void read(PropertyFile &file, const QString &text)
{
    QString copy = text;
    QTextStream stream(&copy);
    stream >> file;
}

class PropertyFileTest : public QObject {
    Q_OBJECT
private slots:
    // Orphan lines, a header read as an entry, repeated keys and sections, values with "=".
    void readsAndWritesBack()
    {
        PropertyFile file;
        read(file, QStringLiteral("orphan=1\n[S]\na=1\nb\nc=\na=2\n[T\nx=y=z\n\n[S]\nb=9\n"));
        QCOMPARE(file.size(), 1);
        PropertySection *s = file.section(QStringLiteral("S"));
        QCOMPARE(file.size(), 1);
        const QStringList keys{"c", "a", "[T", "x", "b"};
        QCOMPARE(s->size(), keys.size());
        for (int i = 0; i < keys.size(); i++) QCOMPARE(s->at(i)->key(), keys[i]);
        QVERIFY(!s->at(0)->value().isNull());
        QVERIFY(s->at(0)->value().isEmpty());
        QCOMPARE(s->at(1)->value(), QStringLiteral("2"));
        QVERIFY(s->at(2)->value().isNull());
        QCOMPARE(s->at(3)->value(), QStringLiteral("y=z"));
        QCOMPARE(s->at(4)->value(), QStringLiteral("9"));
        QCOMPARE(written(file), QStringLiteral("[S]\nc=\na=2\n[T=\nx=y=z\nb=9\n\n"));
    }

    // Header lines: "[" alone is skipped, "[]" is the empty name, only one final "]" goes.
    void headerNames()
    {
        PropertyFile file;
        read(file, QStringLiteral("[\nk=1\n\n[]\nk=2\n\n[a]b]]\nk=3\n\n[open\nk=4"));
        QCOMPARE(file.size(), 3);
        QCOMPARE(file.at(0)->name(), QString(""));
        QCOMPARE(file.at(0)->value("k"), QStringLiteral("2"));
        QCOMPARE(file.at(1)->name(), QStringLiteral("a]b]"));
        QCOMPARE(file.at(2)->name(), QStringLiteral("open"));
        QCOMPARE(file.at(2)->value("k"), QStringLiteral("4"));
    }

    // Sections keep their order of creation; an empty section is its header and the empty line.
    void sectionsInOrderOfCreation()
    {
        PropertyFile file;
        const QStringList names{"zeta", "Application properties", "alpha", "mid"};
        for (const QString &name : names) file.section(name);
        file.section("alpha")->add("k", "v");
        QCOMPARE(written(file),
                 QStringLiteral("[zeta]\n\n[Application properties]\n\n[alpha]\nk=v\n\n[mid]\n\n"));
        PropertyFile again;
        read(again, written(file));
        QCOMPARE(written(again), written(file));
        QCOMPARE(again.section("zeta")->size(), 0);
    }

    void sectionOperations()
    {
        PropertySection s(QStringLiteral("S"));
        QCOMPARE(s.setValue("a", "1"), false);           /* appends */
        QCOMPARE(s.setValue("b", "2"), false);
        QCOMPARE(s.setValue("a", "3"), true);            /* replaces in place */
        QCOMPARE(s.size(), 2);
        QCOMPARE(s.at(0)->key(), QStringLiteral("a"));
        QCOMPARE(s.at(0)->value(), QStringLiteral("3"));
        QVERIFY(s.value("absent").isNull());
        QCOMPARE(s.find("b"), 1);
        QCOMPARE(s.find("absent"), -1);
        s.add("b", "4");                                 /* add does not look */
        QCOMPARE(s.count("b"), 2);
        QCOMPARE(s.value("b"), QStringLiteral("2"));
        QVERIFY(s.remove("b"));
        QCOMPARE(s.value("b"), QStringLiteral("4"));
        QVERIFY(!s.remove("absent"));
        s.add(QString(""), "empty key");                 /* remove and count tell null from empty */
        QCOMPARE(s.count(QString()), 0);
        QVERIFY(!s.remove(QString()));
        QVERIFY(s.remove(QString("")));
    }

    // Writing a null value then reading it back gives the empty value.
    void nullValueReadsBackEmpty()
    {
        PropertyFile file;
        file.section("S")->add("k", QString());
        QCOMPARE(written(file), QStringLiteral("[S]\nk=\n\n"));
        PropertyFile again;
        read(again, written(file));
        QVERIFY(!again.section("S")->value("k").isNull());
    }

    // A device not open for the direction leaves everything unchanged.
    void closedDevicesDoNothing()
    {
        PropertyFile file;
        file.section("S")->add("k", "v");
        QBuffer buffer;
        buffer.open(QIODevice::ReadOnly);
        QTextStream out(&buffer);
        out << file;
        out.flush();
        QCOMPARE(buffer.data().size(), 0);

        QBuffer source;
        source.setData("[S]\nx=1\n");
        source.open(QIODevice::WriteOnly | QIODevice::Append);   /* the text stays */
        QTextStream in(&source);
        in >> file;
        QCOMPARE(file.section("S")->size(), 1);
    }
};

QTEST_GUILESS_MAIN(PropertyFileTest)
#include "propertyfile_test.moc"
