#include "startupdatahelper.h"

#include "repository.h"
#include "startuptrace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtDebug>

StartupDataHelper &StartupDataHelper::instance()
{
    static StartupDataHelper helper;
    return helper;
}

void StartupDataHelper::load(const QStringList &arguments)
{
    if (_loaded)
        return;
    _loaded = true;

    // A parser that knows only this option: everything else on the command line is someone
    // else's and is ignored without a message.
    QCommandLineParser parser;
    const QCommandLineOption option(QStringLiteral("playbackData"), QStringLiteral("Playback Data"), QStringLiteral("path"));
    parser.addOption(option);
    parser.parse(arguments);
    const QString path = parser.value(option);
    if (path.isEmpty())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "StartupDataHelper: Failed to open playbackData file:" << path;
        return;
    }
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    _playerConfig = PlayerConfig::fromJson(root.value(QStringLiteral("playerConfig")).toObject());
    _playbackData = QtPlaybackData::fromJson(root.value(QStringLiteral("playbackData")).toObject());
}

std::optional<PlayerConfig> StartupDataHelper::config()
{
    load(QCoreApplication::arguments());
    return _playerConfig;
}

std::optional<QtPlaybackData> StartupDataHelper::data()
{
    load(QCoreApplication::arguments());
    return _playbackData;
}

QPointer<PlaybackInfoPrefetch> PlaybackInfoPrefetch::s_pending;

void PlaybackInfoPrefetch::start(Repository *repository, const QtPlaybackData &data, QObject *parent)
{
    if (!repository || data.playbackInfo || data.item.Id.isEmpty())
        return;
    if (s_pending)
        s_pending->deleteLater();
    auto *prefetch = new PlaybackInfoPrefetch(data.item.Id, parent);
    s_pending = prefetch;
    prefetch->run(repository);
}

PlaybackInfoPrefetch *PlaybackInfoPrefetch::take(const QString &itemId)
{
    if (!s_pending || s_pending->_itemId != itemId)
        return nullptr;
    PlaybackInfoPrefetch *prefetch = s_pending.data();
    s_pending.clear();
    return prefetch;
}

void PlaybackInfoPrefetch::release()
{
    if (!_held)
        return;
    _held = false;
    if (_result)
        emit finished();
}

void PlaybackInfoPrefetch::markSent()
{
    if (_sent)
        return;
    _sent = true;
    startup_trace::mark("playback information sent");
    emit sent();
}

QCoro::Task<> PlaybackInfoPrefetch::run(Repository *repository)
{
    QPointer<PlaybackInfoPrefetch> self(this);
    // The only request of the start-up item's information: "/Items/<id>/PlaybackInfo".
    const QString route = QStringLiteral("/Items/") + _itemId + QStringLiteral("/PlaybackInfo");
    if (HttpClient *client = repository->embyClient()) {
        connect(client, &HttpClient::requestSent, this, [this, route](const QString &url) {
            if (QUrl(url).path().endsWith(route))
                markSent();
        });
    }
    auto request = repository->getPlaybackInfo(_itemId, true);
    Result<PlaybackInfo> answer = co_await request;
    if (!self)
        co_return;
    if (HttpClient *client = repository->embyClient())
        disconnect(client, &HttpClient::requestSent, this, nullptr);
    markSent();
    _result = std::move(answer);
    startup_trace::mark("playback information answered");
    if (!_held)
        emit finished();
}
