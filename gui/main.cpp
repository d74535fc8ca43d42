// The graphical program: find the executable's directory, build the main window, start the engine.
#include "gui/mainwindow/applicationwindow.h"
#include "gui/vemraoutput.h"
#include "interp/base/frontend.h"
#include "interp/base/paths.h"
#include "interp/eval/startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>

/* A cycle of symbolic links ends here: the last path is used as it is. */
static const int maxLinkSteps = 40;

/* argv[0] as a real file: a bare name was found through PATH, which only the kernel knows
   now; links are followed relative to the directory that holds each of them. */
static QFileInfo resolvedExecutable(const char *argv0)
{
    QString path = QString::fromLocal8Bit(argv0);
    if (!path.contains(QLatin1Char('/')))
        return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    QFileInfo file(QDir::current(), path);
    for (int step = 0; step < maxLinkSteps && file.isSymLink(); step++) {
        QFileInfo target(QDir(file.absolutePath()), file.symLinkTarget());
        file = QFileInfo(target.absoluteFilePath());
    }
    return QFileInfo(file.absoluteFilePath());
}

static char *heapCopy(const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    char *copy = new char[bytes.size() + 1];
    std::memcpy(copy, bytes.constData(), bytes.size() + 1);
    return copy;
}

int main(int argc, char **argv)
{
    QFileInfo executable = resolvedExecutable(argc > 0 ? argv[0] : "");
    QString directory = executable.absolutePath();
    /* The executable's directory is the package directory only when it holds the package
       library; otherwise the interpreter's own search applies. */
    if (QFileInfo(directory + QStringLiteral("/vemra/init.vem")).isFile())
        vemra_package_path_preset(directory.toLocal8Bit().constData());
    if (argc > 0) argv[0] = heapCopy(executable.absoluteFilePath());   /* kept for the run */

    QApplication application(argc, argv);
    ApplicationWindow *window = new ApplicationWindow(QDir(directory));
    window->setWindowTitle(QStringLiteral("Document 1"));
    fe_init();
    window->show();
    QObject::connect(&application, &QApplication::lastWindowClosed, &application, &QApplication::quit);
    globalOutputWindow->execInput(QString::fromUtf8(startup_text));
    for (int i = 1; i < argc; i++) window->loadFile(QString::fromLocal8Bit(argv[i]));
    return application.exec();
}
