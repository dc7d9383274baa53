// `Zelvo Kivra`: the desktop host. It keeps one running instance, loads `app` from the data
// folder beside the program and runs the main window until it closes. Every command-line
// argument is meant for `app`; the host has no options of its own.
#include "host_application.h"

#ifdef _WIN32
#include "host_win.h"
#endif

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char *argv[])
{
#ifdef _WIN32
    zelvo_win::attachConsole();
    zelvo_win::initializeCom();
#endif
    // Every argument is for `app`: take them before Qt removes the options it knows (-platform...).
    QStringList arguments;
#ifdef _WIN32
    for (const std::string &argument : zelvo_win::getCommandLineArguments())
        arguments.append(QString::fromStdString(argument));
#else
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
#endif

    // A widgets application: the tray icon and its menu of `app` need one.
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.ferrow"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVO_VERSION_TEXT));

    int exitCode = 0;
    {
        zelvo::host::HostApplication host(arguments, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")));
        QTimer::singleShot(0, &host, [&host] { host.start(); });
        exitCode = application.exec();
        host.shutdown();
    }
#ifdef _WIN32
    zelvo_win::uninitializeCom();
#endif
    return exitCode;
}
