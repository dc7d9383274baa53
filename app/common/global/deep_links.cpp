#include "common/global/deep_links.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDeepLinks, "zelvo.deeplinks", QtInfoMsg)

DeepLinks::DeepLinks(QObject *parent)
    : QObject(parent) {}

DeepLinks *DeepLinks::instance()
{
    // Owned by the application object so it goes before Qt does.
    static QPointer<DeepLinks> links;
    if (!links)
        links = new DeepLinks(QCoreApplication::instance());
    return links;
}

QMetaObject::Connection DeepLinks::subscribe(QObject *context, std::function<void(const QUrl &)> handler)
{
    const auto connection = connect(this, &DeepLinks::linkReceived, context, std::move(handler));
    _hasSubscriber = true;
    if (!_pending.empty())
        QTimer::singleShot(0, this, &DeepLinks::_flush);
    return connection;
}

void DeepLinks::add(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    // A one-letter scheme is a Windows drive ("C:\\clip.mkv"), not a link.
    if (!url.isValid() || url.isRelative() || url.scheme().size() < 2)
        return;
    // The query may carry a one-time authorisation code: log only where the link points.
    qCInfo(lcDeepLinks).noquote() << "deep link received:" << url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    _pending.push_back(url);
    if (_hasSubscriber)
        _flush();
}

void DeepLinks::_flush()
{
    std::vector<QUrl> links;
    links.swap(_pending);
    for (const QUrl &url : links)
        emit linkReceived(url);
}

void DeepLinks::reset()
{
    disconnect(this, &DeepLinks::linkReceived, nullptr, nullptr);
    _pending.clear();
    _hasSubscriber = false;
}
