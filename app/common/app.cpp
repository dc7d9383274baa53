/*
 * Gathers the program's package, device and folder data into one process-wide record and serves it
 * through static getters. `init` fills a local copy, handing the slow reads to worker threads, and
 * assigns it to the shared record only once everything has succeeded. `setForTesting` replaces the
 * same record directly. The getters do not check whether either has run: before that they return
 * empty values, and `isInitialized` tells the difference.
 */
#include "common/app.h"

#include "common/global/device_info_win.h"

#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtConcurrent>

#include <stdexcept>

#ifndef ZELVO_APP_VERSION
#define ZELVO_APP_VERSION "1.0.1"
#endif
#ifndef ZELVO_APP_BUILD_NUMBER
#define ZELVO_APP_BUILD_NUMBER "14"
#endif

namespace {

struct AppData
{
    bool initialized = false;
    PackageInfo package;
    WindowsDeviceInfo device;
    QString deviceId;
    QString temporaryDirectory;
    QString applicationSupportDirectory;
};

AppData &data()
{
    // Built on first use and kept for the rest of the process, so the references the getters
    // return stay valid; a later assignment changes what they show.
    static AppData d;
    return d;
}

#ifndef _WIN32
QString readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 256 bytes are read, and trimming drops the line break. A blank first line gives the
    // same empty result as a file that cannot be opened, so both lead the caller to its fallback.
    return QString::fromUtf8(file.readLine(256)).trimmed();
}
#endif

}   // namespace

QString App::defaultApplicationSupportDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString App::computeDeviceId(const QString &machineId)
{
    // The id is hashed exactly as given: a change of letter case alone yields another device id.
    return QString::fromLatin1(QCryptographicHash::hash(machineId.toUtf8(), QCryptographicHash::Md5).toHex());
}

PackageInfo App::readPackageInfo()
{
    // Filled by position in the order of the struct's fields; all four are strings, so a swapped
    // pair would still compile.
    return PackageInfo{QStringLiteral("Zelvo"), QStringLiteral("com.ferrow.zelvo"),
                       QStringLiteral(ZELVO_APP_VERSION), QStringLiteral(ZELVO_APP_BUILD_NUMBER)};
}

WindowsDeviceInfo App::readDeviceInfo()
{
    WindowsDeviceInfo info;
#ifdef _WIN32
    info.computerName = QString::fromStdWString(zelvo_win::computerName());
    info.buildLab = QString::fromStdWString(zelvo_win::readBuildLab());
    info.machineId = QString::fromStdWString(zelvo_win::readMachineId());
#else
    info.computerName = QSysInfo::machineHostName();
    info.buildLab = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    // The system's machine id; an absent one counts as empty, as on Windows.
    info.machineId = readFirstLine(QStringLiteral("/etc/machine-id"));
    if (info.machineId.isEmpty())
        info.machineId = readFirstLine(QStringLiteral("/var/lib/dbus/machine-id"));
#endif
    return info;
}

QCoro::Task<> App::init()
{
    AppData next;
    next.package = readPackageInfo();
    // Futures are named locals: g++ 12 mishandles temporaries inside a co_await expression.
    QFuture<WindowsDeviceInfo> device = QtConcurrent::run(&App::readDeviceInfo);
    // Suspends here without blocking the calling thread; the next line needs the machine id this
    // brings.
    next.device = co_await device;
    next.deviceId = computeDeviceId(next.device.machineId);
    next.temporaryDirectory = QDir::tempPath();
    QFuture<QString> support = QtConcurrent::run([]() -> QString {
        const QString dir = defaultApplicationSupportDirectory();
        // `mkpath` also succeeds when the folder already exists, so only a real failure yields the
        // empty string that is turned into an exception below.
        if (dir.isEmpty() || !QDir().mkpath(dir))
            return QString();
        return dir;
    });
    next.applicationSupportDirectory = co_await support;
    if (next.applicationSupportDirectory.isEmpty())
        throw std::runtime_error("The application-support folder cannot be created");
    next.initialized = true;
    // Published in one assignment after the last step that can throw: a failed run leaves the
    // earlier record untouched.
    data() = next;
}

bool App::isInitialized()
{
    return data().initialized;
}
const PackageInfo &App::packageInfo()
{
    return data().package;
}
const WindowsDeviceInfo &App::windowsDeviceInfo()
{
    return data().device;
}
const QString &App::deviceId()
{
    return data().deviceId;
}
const QString &App::temporaryDirectory()
{
    return data().temporaryDirectory;
}
const QString &App::applicationSupportDirectory()
{
    return data().applicationSupportDirectory;
}
QString App::getDeviceVersion()
{
    return data().device.buildLab;
}

bool App::isTablet(const QSizeF &windowLogicalSize)
{
    // Orientation does not matter: 1280 x 590 gives 590 and false, while 600 x 960 gives 600 and
    // true.
    return qMin(windowLogicalSize.width(), windowLogicalSize.height()) >= 600;
}

void App::setForTesting(const PackageInfo &package, const WindowsDeviceInfo &device,
                        const QString &temporaryDirectory, const QString &applicationSupportDirectory)
{
    // Starts from a fresh record, so nothing from an earlier call survives, and derives the device
    // id just as `init` does.
    AppData d;
    d.initialized = true;
    d.package = package;
    d.device = device;
    d.deviceId = computeDeviceId(device.machineId);
    d.temporaryDirectory = temporaryDirectory;
    d.applicationSupportDirectory = applicationSupportDirectory;
    data() = d;
}
