// The main window's settings: the section "Application properties" of the property file.
#include "gui/mainwindow/applicationwindow.h"
#include "gui/filewriter.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <utility>

// Holds the window's settings as text in one section of properties. Reading and setting a property
// touch memory only; loadProperties fills it from the file, and saveProperties, which closeEvent
// calls after storing the layout, writes it back. loadDefaultProperties fills just the gaps, so
// values loaded before it stay.
static const QString applicationSection = QStringLiteral("Application properties");

/* The defaults, in the order in which a first run writes them. */
static const std::pair<const char *, const char *> defaultProperties[] = {
    {"fontName", "Courier"},
    {"fontSize", "12"},
    {"wordWrap", "Normal"},
    {"outputWindowPosition", "top"},
    {"windowX", "50"},
    {"windowY", "50"},
    {"windowWidth", "600"},
    {"windowHeight", "400"},
    {"autoCompletion", "0"},
    {"tabWidth", "4"},
    {"fileToolbarOrientation", "0"},
    {"fileToolbarDock", "2"},
    {"fileToolbarIndex", "0"},
    {"fileToolbarNewline", "0"},
    {"fileToolbarExtraOffset", "-1"},
    {"vemraToolbarOrientation", "0"},
    {"vemraToolbarDock", "2"},
    {"vemraToolbarIndex", "1"},
    {"vemraToolbarNewline", "0"},
    {"vemraToolbarExtraOffset", "-1"},
    {"showInteractiveDocumentCloseWarning", "1"},
};

/* A null and an empty value are both "no value": callers need not tell them apart. */
const QString &ApplicationWindow::applicationProperty(const QString &key)
{
    // Static because a reference to it is returned, and null so that callers such as
    // setAutoIndenting can test for a missing value with isNull.
    static const QString none;
    const QString &value = properties.section(applicationSection)->value(key);
    return value.isEmpty() ? none : value;
}

void ApplicationWindow::setApplicationProperty(const QString &key, const QString &value)
{
    properties.section(applicationSection)->setValue(key, value);
}

void ApplicationWindow::loadDefaultProperties()
{
    PropertySection *section = properties.section(applicationSection);
    for (const auto &[key, value] : defaultProperties) {
        QString name = QString::fromLatin1(key);
        // A key present but empty counts as missing: an empty fontSize becomes 12, while a stored
        // 9 is kept.
        if (section->count(name) != 0 && !section->value(name).isEmpty()) continue;
        setApplicationProperty(name, QString::fromLatin1(value));
        std::fputs("Loaded default value for ", stdout);
        std::fputs(key, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

int ApplicationWindow::loadProperties()
{
    // Returns 0 once the stream has been read. On 1 nothing was read and properties is unchanged.
    QFile file(propertyFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        setStatus(QStringLiteral("Can't open property file %1 for reading").arg(propertyFileName));
        return 1;
    }
    if (file.atEnd()) {
        setStatus(QStringLiteral("File %1 contains no data").arg(propertyFileName));
        return 1;
    }
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    stream >> properties;
    return 0;
}

/* A failed write leaves the old file whole. */
int ApplicationWindow::saveProperties()
{
    // The text is built in memory first, so a stream error is noticed before the file is touched.
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    stream.setEncoding(QStringConverter::Utf8);
    stream << properties;
    // QTextStream buffers what it is given; without the flush, bytes could lack the end of the
    // text when it is written.
    stream.flush();
    if (stream.status() != QTextStream::Ok || !writeWholeFile(propertyFileName, bytes)) {
        setStatus(QStringLiteral("Can't open property file %1 for writing").arg(propertyFileName));
        return 1;
    }
    return 0;
}
