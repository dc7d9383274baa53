#pragma once
// A real WebDAV server for the backup tests: Apache httpd with mod_dav and mod_dav_fs, started in
// the foreground (one process, "-X") with a configuration of its own on two free loopback ports,
// Basic authentication on one and Digest on the other, each with its own DAV folder. Users come
// from an htpasswd file (made by the htpasswd tool) and an htdigest file. The access log holds one
// line per request: "<port> <request line> <status>".
// A third port serves the folder filesRoot() as an ordinary web server does: no authentication,
// content types by file name, connections kept alive (the other two close after each answer).

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class ApacheDav
{
public:
    enum class Auth { Basic,
                      Digest };

    static constexpr const char *user = "alice";
    static constexpr const char *password = "s3cret pass";
    static constexpr const char *realm = "zelvo";

    ~ApacheDav() { stop(); }

    // Empty when it runs, else why it does not.
    QString start()
    {
        const QString httpd = QStandardPaths::findExecutable(QStringLiteral("apache2"), {"/usr/sbin", "/usr/bin"});
        const QString htpasswd = QStandardPaths::findExecutable(QStringLiteral("htpasswd"));
        if (httpd.isEmpty() || htpasswd.isEmpty())
            return QStringLiteral("apache2 and apache2-utils are not installed (scripts/install-deps.sh)");
        if (!_dir.isValid())
            return QStringLiteral("no temporary folder");
        // The worker drops to the configured user when started as root: it must reach the folders.
        ::chmod(QFile::encodeName(_dir.path()).constData(), 0755);
        for (const char *sub : {"dav-basic", "dav-digest", "lock", "files"})
            QDir(_dir.path()).mkpath(QString::fromLatin1(sub));
        ::chmod(QFile::encodeName(filesRoot()).constData(), 0755);

        QString runUser;
        QString runGroup;
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("www-data");
            if (!pw)
                return QStringLiteral("no user www-data to run apache2 as");
            runUser = QStringLiteral("www-data");
            runGroup = QStringLiteral("www-data");
            for (const char *sub : {"dav-basic", "dav-digest", "lock"}) {
                if (::chown(QFile::encodeName(path(QString::fromLatin1(sub))).constData(), pw->pw_uid, pw->pw_gid) != 0)
                    return QStringLiteral("cannot hand %1 to www-data").arg(QString::fromLatin1(sub));
            }
        }

        QProcess tool;
        tool.start(htpasswd, {QStringLiteral("-cb"), path(QStringLiteral("htpasswd")), QString::fromLatin1(user), QString::fromLatin1(password)});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            return QStringLiteral("htpasswd failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        // htdigest only reads the password from a terminal; its line is "user:realm:MD5(user:realm:password)".
        const QByteArray digestLine = QByteArray(user) + ':' + realm + ':'
            + QCryptographicHash::hash(QByteArray(user) + ':' + realm + ':' + password, QCryptographicHash::Md5).toHex()
            + '\n';
        if (!writeFile(path(QStringLiteral("htdigest")), digestLine))
            return QStringLiteral("cannot write the htdigest file");

        basicPort = freePort();
        digestPort = freePort();
        while (digestPort == basicPort)
            digestPort = freePort();
        filesPort = freePort();
        while (filesPort == basicPort || filesPort == digestPort)
            filesPort = freePort();
        if (!writeFile(path(QStringLiteral("httpd.conf")), config(runUser, runGroup)))
            return QStringLiteral("cannot write the configuration");

        _process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("APACHE_RUN_DIR"), _dir.path());
        env.insert(QStringLiteral("APACHE_LOCK_DIR"), path(QStringLiteral("lock")));
        env.insert(QStringLiteral("APACHE_LOG_DIR"), _dir.path());
        env.insert(QStringLiteral("APACHE_PID_FILE"), path(QStringLiteral("apache.pid")));
        _process.setProcessEnvironment(env);
        _process.start(httpd, {QStringLiteral("-X"), QStringLiteral("-f"), path(QStringLiteral("httpd.conf"))});
        if (!_process.waitForStarted(30000))
            return QStringLiteral("apache2 does not start");
        // Ready once both ports accept connections (a cold start may take a while on a busy machine).
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (_process.state() != QProcess::Running)
                return QStringLiteral("apache2 stopped: ") + QString::fromLocal8Bit(_process.readAll()) + errorLog();
            if (accepts(basicPort) && accepts(digestPort) && accepts(filesPort))
                return {};
            _process.waitForFinished(50);   // notices an early exit
        }
        return QStringLiteral("apache2 does not listen: ") + QString::fromLocal8Bit(_process.readAll()) + errorLog();
    }

    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.terminate();
        if (!_process.waitForFinished(15000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    quint16 port(Auth auth) const { return auth == Auth::Basic ? basicPort : digestPort; }
    QString url(Auth auth, const QString &rest = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port(auth)).arg(rest);
    }
    QString davRoot(Auth auth) const { return path(auth == Auth::Basic ? "dav-basic" : "dav-digest"); }
    // The folder of the ordinary web server and the address of a file in it (its files must be
    // readable by everyone: the server may run as another user).
    QString filesRoot() const { return path("files"); }
    QString fileUrl(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(filesPort).arg(name); }
    QString path(const QString &rel) const { return _dir.filePath(rel); }
    QString path(const char *rel) const { return _dir.filePath(QString::fromLatin1(rel)); }

    // The access log, one "<port> <METHOD> <raw path> <status>" entry per request, in order.
    QStringList log() const
    {
        QFile file(path("access.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            // "18081 MKCOL /Zelvo/ HTTP/1.1 201" -> "18081 MKCOL /Zelvo/ 201"
            QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 5)
                parts.removeAt(3);
            lines.append(QString::fromUtf8(parts.join(' ')));
        }
        return lines;
    }
    // The entries of one port without the port.
    QStringList log(Auth auth) const
    {
        const QString prefix = QString::number(port(auth)) + QLatin1Char(' ');
        QStringList lines;
        for (const QString &line : log()) {
            if (line.startsWith(prefix))
                lines.append(line.mid(prefix.size()));
        }
        return lines;
    }

    // Apache logs a request after it has answered it: waits until a line holding `needle` is there.
    // With one process and no keep-alive, requests are served in the order they came, so the line
    // of a later marker request means every earlier one is logged too.
    bool waitForLogLine(const QString &needle, int timeoutMs = 20000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            for (const QString &line : log()) {
                if (line.contains(needle))
                    return true;
            }
            QTest::qWait(20);
        }
        return false;
    }

    QString errorLog() const
    {
        QFile file(path("error.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    // A folder below a DAV root that the server may write into.
    bool makeFolder(Auth auth, const QString &name) const
    {
        const QString folder = QDir(davRoot(auth)).filePath(name);
        if (!QDir().mkpath(folder))
            return false;
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("www-data");
            return pw && ::chown(QFile::encodeName(folder).constData(), pw->pw_uid, pw->pw_gid) == 0;
        }
        return true;
    }

    quint16 basicPort = 0;
    quint16 digestPort = 0;
    quint16 filesPort = 0;

private:
    static bool writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static bool accepts(quint16 port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(200);
    }

    QByteArray config(const QString &runUser, const QString &runGroup) const
    {
        const QString modules = QStringLiteral("/usr/lib/apache2/modules/");
        QString c;
        c += QStringLiteral("ServerName 127.0.0.1\nServerRoot \"%1\"\nPidFile \"%2\"\nMutex file:%3 default\n")
                 .arg(_dir.path(), path("apache.pid"), path("lock"));
        c += QStringLiteral("Listen 127.0.0.1:%1\nListen 127.0.0.1:%2\nListen 127.0.0.1:%3\n")
                 .arg(basicPort)
                 .arg(digestPort)
                 .arg(filesPort);
        if (!runUser.isEmpty())
            c += QStringLiteral("User %1\nGroup %2\n").arg(runUser, runGroup);
        c += QStringLiteral("ErrorLog \"%1\"\nLogLevel warn\n").arg(path("error.log"));
        // One process serves one connection at a time: no client may hold it open between requests.
        c += QStringLiteral("KeepAlive Off\n");
        for (const char *module : {"mpm_prefork", "authn_core", "authn_file", "authz_core", "authz_user", "auth_basic",
                                   "auth_digest", "dav", "dav_fs", "mime"}) {
            c += QStringLiteral("LoadModule %1_module %2mod_%1.so\n").arg(QString::fromLatin1(module), modules);
        }
        c += QStringLiteral("DAVLockDB \"%1\"\n").arg(path("lock/DAVLock"));
        c += QStringLiteral("LogFormat \"%p %r %>s\" dav\nCustomLog \"%1\" dav\n").arg(path("access.log"));
        const auto host = [&](quint16 port, const QString &root, bool digest) {
            QString h = QStringLiteral("<VirtualHost 127.0.0.1:%1>\n  DocumentRoot \"%2\"\n  <Directory \"%2\">\n"
                                       "    Dav On\n    AuthName \"%3\"\n")
                            .arg(port)
                            .arg(root, QString::fromLatin1(realm));
            if (digest) {
                h += QStringLiteral("    AuthType Digest\n    AuthDigestProvider file\n    AuthUserFile \"%1\"\n")
                         .arg(path("htdigest"));
            } else {
                h += QStringLiteral("    AuthType Basic\n    AuthBasicProvider file\n    AuthUserFile \"%1\"\n")
                         .arg(path("htpasswd"));
            }
            h += QStringLiteral("    Require valid-user\n  </Directory>\n</VirtualHost>\n");
            return h;
        };
        c += host(basicPort, davRoot(Auth::Basic), false);
        c += host(digestPort, davRoot(Auth::Digest), true);
        c += QStringLiteral("TypesConfig /etc/mime.types\n<VirtualHost 127.0.0.1:%1>\n  KeepAlive On\n"
                            "  DocumentRoot \"%2\"\n  <Directory \"%2\">\n    Require all granted\n  </Directory>\n"
                            "</VirtualHost>\n")
                 .arg(filesPort)
                 .arg(filesRoot());
        return c.toUtf8();
    }

    QTemporaryDir _dir;
    QProcess _process;
};
