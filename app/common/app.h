#pragma once

// `App`: the package, device and folder data of `app`, filled once by the start-up sequence and
// read from anywhere afterwards (client identification of every request, stream and image
// addresses, the settings screen).

#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QString>

struct PackageInfo
{
    QString appName;
    QString packageName;
    QString version;       // "1.0.1": the client version sent to the servers
    QString buildNumber;   // "14"
};

// The machine's device data. On Windows: the computer name, the registry's build lab text and
// SQM machine id; elsewhere the host name, the kernel's type and version, and the machine id of
// the system (/etc/machine-id).
struct WindowsDeviceInfo
{
    QString computerName;
    QString buildLab;
    QString machineId;
};

class App
{
public:
    // Reads, in this order and each finished before the next: the package data, the device data
    // (and the device id from it), the temporary folder and the application-support folder, which
    // it creates when missing. Throws when a read fails; runs once per process.
    static QCoro::Task<> init();
    static bool isInitialized();

    static const PackageInfo &packageInfo();
    static const WindowsDeviceInfo &windowsDeviceInfo();
    // Lowercase hexadecimal MD5 of the UTF-8 machine id (32 characters); the empty id is digested
    // too, so such machines share one id.
    static const QString &deviceId();
    static const QString &temporaryDirectory();
    static const QString &applicationSupportDirectory();

    // The build lab text, used in the user agent.
    static QString getDeviceVersion();
    // True when the shorter side of the window's logical size is 600 or more.
    static bool isTablet(const QSizeF &windowLogicalSize);

    // Where the application-support folder lies: the per-user data folder of the program. The
    // settings load before `init` and use the same folder.
    static QString defaultApplicationSupportDirectory();

    static QString computeDeviceId(const QString &machineId);
    static PackageInfo readPackageInfo();
    // The device data of this machine; reads files or the registry, so it runs off the UI thread.
    static WindowsDeviceInfo readDeviceInfo();

    // Sets every field at once without reading the machine (tests and tools).
    static void setForTesting(const PackageInfo &package, const WindowsDeviceInfo &device,
                              const QString &temporaryDirectory, const QString &applicationSupportDirectory);
};
