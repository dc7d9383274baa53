#include "localschemehandler.h"

#include "danmufile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineProfile>

namespace {

constexpr int MessageDurationMs = 5000;

}   // namespace

LocalSchemeHandler::LocalSchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent) {}

LocalSchemeHandler *LocalSchemeHandler::install(QObject *parent)
{
    auto *handler = new LocalSchemeHandler(parent);
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(QByteArrayLiteral("local"), handler);
    return handler;
}

QString LocalSchemeHandler::pathFromUrl(const QUrl &url)
{
    // Decoded once: a file whose name holds a literal "%20" keeps it.
    QString path = url.path(QUrl::FullyDecoded);
    if (path.size() >= 3 && path.at(0) == QLatin1Char('/') && path.at(2) == QLatin1Char(':'))
        path.remove(0, 1);   // "/C:/cache/a.xml" names the drive path "C:/cache/a.xml"
    return path;
}

bool LocalSchemeHandler::isOwnOrigin(const QUrl &initiator)
{
    if (initiator.isEmpty())
        return true;
    const QString scheme = initiator.scheme().toLower();
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("local");
}

LocalSchemeHandler::Resolution LocalSchemeHandler::resolve(const QUrl &url, const QUrl &initiator)
{
    Resolution r;
    if (url.scheme() != QLatin1String("local")) {
        r.outcome = Resolution::InvalidScheme;
        r.message = QStringLiteral("Scheme invalid");
        return r;
    }
    r.path = pathFromUrl(url);
    qDebug() << "Final danmaku path:" << r.path;

    // A foreign page, or a path nobody registered, is refused without saying whether it exists.
    if (!isOwnOrigin(initiator)) {
        qWarning() << "Danmaku file request from a foreign page refused:" << initiator.toDisplayString();
        r.outcome = Resolution::Denied;
        return r;
    }
    if (!DanmuFileRegistry::instance().isRegistered(r.path)) {
        qWarning() << "Danmaku file request for an unregistered path refused:" << r.path;
        r.outcome = Resolution::Denied;
        return r;
    }

    const QFileInfo info(r.path);
    if (!info.exists()) {
        qWarning() << "Danmaku file not found:" << r.path;
        r.outcome = Resolution::NotFound;
        r.message = QStringLiteral("Danmaku file not found:") + r.path;
        return r;
    }
    auto file = std::make_unique<QFile>(r.path);
    if (!info.isFile() || !file->open(QIODevice::ReadOnly)) {
        const QString why = info.isFile() ? file->errorString() : QStringLiteral("Not a regular file");
        r.outcome = Resolution::OpenFailed;
        r.message = QStringLiteral("Cannot open danmaku file: %1. Error: %2").arg(r.path, why);
        qWarning().noquote() << r.message;
        return r;
    }
    r.file = std::move(file);
    r.outcome = Resolution::Serve;
    return r;
}

void LocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    Resolution r = resolve(job->requestUrl(), job->initiator());
    if (!r.message.isEmpty())
        emit showErrorMessage(r.message, MessageDurationMs);
    switch (r.outcome) {
    case Resolution::Serve: {
        QFile *file = r.file.release();
        file->setParent(job);   // the job owns it and it goes with the job
        job->reply(QByteArrayLiteral("text/xml"), file);
        return;
    }
    case Resolution::InvalidScheme:
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    case Resolution::Denied:
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    case Resolution::NotFound:
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    case Resolution::OpenFailed:
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
}
