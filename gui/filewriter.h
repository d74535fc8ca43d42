// Writing a whole file at once: the one writer of documents, the output and the property file.
#pragma once
#include <QByteArray>
#include <QString>

/*
 * Makes contents the whole of the file fileName; true only when every byte reached it.
 * A regular file, or a name that does not exist yet, is replaced only once the new
 * contents are completely written and flushed, so that a failure at any step leaves the
 * old file as it was.  A symbolic link stays a link: the file it leads to receives the
 * text.  Anything else (a device, a pipe) is written in place, never replaced; a pipe
 * without a reader, or whose reader goes away, is a failure, not a wait or a signal.
 */
bool writeWholeFile(const QString &fileName, const QByteArray &contents);
