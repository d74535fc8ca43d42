// The property file: named sections of key=value lines, the graphical program's settings.
#pragma once
#include <QHash>
#include <QList>
#include <QString>

class QTextStream;

/* One key=value line.  A line without "=" has the null value; "k=" the empty value. */
class PropertySectionEntry {
public:
    PropertySectionEntry(const QString &key, const QString &value) : k(key), v(value) {}
    const QString &key() const { return k; }
    const QString &value() const { return v; }
    void setValue(const QString &value) { v = value; }
private:
    QString k;
    QString v;
};

/*
 * One named section: its entries in the order they were added, owned.  Keys need not be
 * unique in memory (add appends without looking); reading and setValue keep one entry per
 * key.  remove and count tell a null key from an empty one; find, value and setValue do not.
 */
class PropertySection {
public:
    explicit PropertySection(const QString &name) : sectionName(name) {}
    ~PropertySection();
    PropertySection(const PropertySection &) = delete;
    PropertySection &operator=(const PropertySection &) = delete;

    const QString &name() const { return sectionName; }
    void add(const QString &key, const QString &value);
    bool remove(const QString &key);
    void removeAt(int index);
    int count(const QString &key) const;
    int find(const QString &key) const;              /* index of the first such key, or -1 */
    const QString &value(const QString &key) const;  /* the null string when absent */
    bool setValue(const QString &key, const QString &value);   /* true: replaced in place */

    /* The entries in order. */
    int size() const { return int(entries.size()); }
    PropertySectionEntry *at(int index) const { return entries.at(index); }

private:
    QString sectionName;
    QList<PropertySectionEntry *> entries;   /* owned */
};

/*
 * All sections of a file by name (case-sensitive), owned.  Sections are kept and written
 * in their order of creation, so that a saved file reads the same from one run to the next.
 */
class PropertyFile {
public:
    PropertyFile() = default;
    ~PropertyFile();
    PropertyFile(const PropertyFile &) = delete;
    PropertyFile &operator=(const PropertyFile &) = delete;

    /* The section of that name, created empty when there is none.  Never null. */
    PropertySection *section(const QString &name);
    int size() const { return int(order.size()); }
    PropertySection *at(int index) const { return order.at(index); }

private:
    QHash<QString, PropertySection *> byName;
    QList<PropertySection *> order;   /* owned, in order of creation */
};

/* The text format.  Writers do nothing unless the stream can be written, readers nothing
   unless it can be read; reading adds to what the object holds. */
QTextStream &operator<<(QTextStream &stream, const PropertySectionEntry &entry);
QTextStream &operator<<(QTextStream &stream, const PropertySection &section);
QTextStream &operator<<(QTextStream &stream, const PropertyFile &file);
QTextStream &operator>>(QTextStream &stream, PropertySectionEntry &entry);
QTextStream &operator>>(QTextStream &stream, PropertySection &section);
QTextStream &operator>>(QTextStream &stream, PropertyFile &file);
