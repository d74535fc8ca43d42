// The property file: named sections of key=value lines, the graphical program's settings.
#include "gui/propertyfile.h"

#include <QIODevice>
#include <QTextStream>

/* Keys as the list's comparison sees them (null and empty alike) and as QString equality
   that tells null from empty. */
static bool sameKey(const QString &a, const QString &b) { return QString::compare(a, b) == 0; }
static bool identicalKey(const QString &a, const QString &b)
{
    return a == b && a.isNull() == b.isNull();
}

/* --- sections ------------------------------------------------------------------------------ */

PropertySection::~PropertySection() { qDeleteAll(entries); }

void PropertySection::add(const QString &key, const QString &value)
{
    entries.append(new PropertySectionEntry(key, value));
}

bool PropertySection::remove(const QString &key)
{
    for (int i = 0; i < entries.size(); i++) {
        if (identicalKey(entries[i]->key(), key)) {
            delete entries.takeAt(i);
            return true;
        }
    }
    return false;
}

void PropertySection::removeAt(int index) { delete entries.takeAt(index); }

int PropertySection::count(const QString &key) const
{
    int n = 0;
    for (const PropertySectionEntry *entry : entries) n += identicalKey(entry->key(), key);
    return n;
}

int PropertySection::find(const QString &key) const
{
    for (int i = 0; i < entries.size(); i++)
        if (sameKey(entries[i]->key(), key)) return i;
    return -1;
}

const QString &PropertySection::value(const QString &key) const
{
    static const QString nullString;
    int index = find(key);
    return index < 0 ? nullString : entries[index]->value();
}

bool PropertySection::setValue(const QString &key, const QString &value)
{
    int index = find(key);
    if (index < 0) {
        add(key, value);
        return false;
    }
    entries[index]->setValue(value);
    return true;
}

/* --- files --------------------------------------------------------------------------------- */

PropertyFile::~PropertyFile() { qDeleteAll(order); }

PropertySection *PropertyFile::section(const QString &name)
{
    PropertySection *&slot = byName[name];
    if (!slot) {
        slot = new PropertySection(name);
        order.append(slot);
    }
    return slot;
}

/* --- the text format ------------------------------------------------------------------------ */

/* A stream on a string has no device and can always be used. */
static bool canWrite(const QTextStream &stream)
{
    return !stream.device() || stream.device()->isWritable();
}

static bool canRead(const QTextStream &stream)
{
    return !stream.device() || stream.device()->isReadable();
}

QTextStream &operator<<(QTextStream &stream, const PropertySectionEntry &entry)
{
    if (canWrite(stream)) stream << entry.key() << '=' << entry.value() << '\n';
    return stream;
}

QTextStream &operator<<(QTextStream &stream, const PropertySection &section)
{
    if (!canWrite(stream)) return stream;
    stream << '[' << section.name() << "]\n";
    for (int i = 0; i < section.size(); i++) stream << *section.at(i);
    stream << '\n';
    return stream;
}

QTextStream &operator<<(QTextStream &stream, const PropertyFile &file)
{
    if (!canWrite(stream)) return stream;
    for (int i = 0; i < file.size(); i++) stream << *file.at(i);
    return stream;
}

/* "k=v" splits at the first "="; "k=" has the empty value, "k" the null value. */
static PropertySectionEntry entryFromLine(const QString &line)
{
    int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) return PropertySectionEntry(line, QString());
    QString value = line.mid(equals + 1);
    if (value.isNull()) value = QLatin1String("");
    return PropertySectionEntry(line.left(equals), value);
}

QTextStream &operator>>(QTextStream &stream, PropertySectionEntry &entry)
{
    if (!canRead(stream) || stream.atEnd()) return stream;
    entry = entryFromLine(stream.readLine());
    return stream;
}

/* Entries up to an empty line (consumed) or the end; a key read again replaces the older
   entry and goes to the end. */
QTextStream &operator>>(QTextStream &stream, PropertySection &section)
{
    if (!canRead(stream)) return stream;
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        if (line.isEmpty()) break;
        PropertySectionEntry entry = entryFromLine(line);
        if (int index = section.find(entry.key()); index >= 0) section.removeAt(index);
        section.add(entry.key(), entry.value());
    }
    return stream;
}

QTextStream &operator>>(QTextStream &stream, PropertyFile &file)
{
    if (!canRead(stream)) return stream;
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        if (!line.startsWith(QLatin1Char('[')) || line.length() == 1) continue;
        QString name = line.mid(1);
        if (name.endsWith(QLatin1Char(']'))) name.chop(1);
        stream >> *file.section(name);
    }
    return stream;
}
