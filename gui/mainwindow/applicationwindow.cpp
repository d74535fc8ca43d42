// The main window: the output window above the documents, the status line, the settings.
#include "gui/mainwindow/applicationwindow.h"

#include "gui/vemraoutput.h"
#include "interp/paths.h"

#include <QPrinter>
#include <QSplitter>
#include <QStatusBar>

ApplicationWindow::ApplicationWindow(QDir executableDir)
    : QMainWindow(nullptr), executableDir(executableDir)
{
    setObjectName(QStringLiteral("XVemra application main window"));
    setAttribute(Qt::WA_DeleteOnClose);

    /* The first question fixes the interpreter's package path for the run. */
    QString packagePath = QString::fromLocal8Bit(vemra_package_path());
    if (!packagePath.isEmpty() && packagePath != QLatin1String("."))
        packageDir = QDir(packagePath);
    else
        packageDir = executableDir;

    /* Messages go to an area of their own, so they never cover the permanent fields. */
    statusBar()->setSizeGripEnabled(false);
    messageBar = new QStatusBar(statusBar());
    messageBar->setSizeGripEnabled(false);
    statusBar()->addPermanentWidget(messageBar, 1);

    splitter = new QSplitter(Qt::Vertical, this);
    output = new VemraOutput(splitter, "Vemra Output Class");
    output->setMinimumHeight(60);
    globalOutputWindow = output;

    /* The settings are read before anything looks at them. */
    QString fileName = qEnvironmentVariable("VEMRA_GUI_PROPERTIES");
    propertyFileName = fileName.isEmpty() ? QStringLiteral(".xvemrarc") : fileName;
    loadProperties();
    loadDefaultProperties();
    /* The other sections of the file, in the order in which it is written. */
    properties.section(QStringLiteral("Word completion files"));
    properties.section(QStringLiteral("Help window bookmarks"));
    properties.section(QStringLiteral("Help window history"));
    reloadCompletionFiles();

    connect(output, &VemraOutput::currentStatus, this,
            qOverload<QString>(&ApplicationWindow::setStatus));
    setCentralWidget(splitter);
    printer = new QPrinter(QPrinter::ScreenResolution);
}

ApplicationWindow::~ApplicationWindow() { delete printer; }

void ApplicationWindow::setStatus(QString s) { messageBar->showMessage(s); }

void ApplicationWindow::setStatus(QString s, int ms) { messageBar->showMessage(s, ms); }

bool ApplicationWindow::loadFile(QString) { return false; }
