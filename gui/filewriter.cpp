// Writing a whole file at once: the one writer of documents, the output and the property file.
#include "gui/filewriter.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* SIGPIPE held back in this thread while a pipe is written: a reader that goes away then
   fails the write with EPIPE instead of ending the program with every unsaved document.
   A SIGPIPE the write raised is taken away before the old mask comes back. */
struct PipeSignalHeld {
    sigset_t pipe{}, old{};
    bool wasPending = false;

    PipeSignalHeld()
    {
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &old);
        wasPending = pending();
    }
    ~PipeSignalHeld()
    {
        if (!wasPending && pending()) {
            const timespec none{0, 0};
            sigtimedwait(&pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    static bool pending()
    {
        sigset_t set;
        sigemptyset(&set);
        return sigpending(&set) == 0 && sigismember(&set, SIGPIPE) == 1;
    }
};

}   // namespace

/* A device or a pipe: opened without waiting, so that a pipe nobody reads fails at once
   (ENXIO) rather than freezing the window; the writes then wait as writes do. */
static bool writeInPlace(const QByteArray &path, const QByteArray &contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const int flags = ::fcntl(fd, F_GETFL);
    bool written = flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1;
    {
        PipeSignalHeld held;
        for (qsizetype done = 0; written && done < contents.size();) {
            const ssize_t n = ::write(fd, contents.constData() + done, size_t(contents.size() - done));
            if (n > 0) done += n;
            else if (n < 0 && errno == EINTR) continue;
            else written = false;   /* n == 0 would never end */
        }
    }
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

/* commit() alone is not enough: a write that fails while the text still waits in the
   file's buffer (up to 16 KB) is lost without a word when commit() flushes it, and the
   short file replaces the old one.  flush() reports it; an uncommitted file is discarded. */
static bool writeReplacing(const QString &fileName, const QByteArray &contents)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(contents) != contents.size() || !file.flush()) return false;
    return file.commit();
}

bool writeWholeFile(const QString &fileName, const QByteArray &contents)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat target;
    /* stat follows links: what counts is the kind of file the text lands in. */
    if (!path.isEmpty() && ::stat(path.constData(), &target) == 0 && !S_ISREG(target.st_mode))
        return writeInPlace(path, contents);
    return writeReplacing(fileName, contents);
}
