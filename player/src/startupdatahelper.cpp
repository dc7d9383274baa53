#include "startupdatahelper.h"

#include "repository.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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

QCoro::Task<> PlaybackInfoPrefetch::run(Repository *repository)
{
    QPointer<PlaybackInfoPrefetch> self(this);
    auto request = repository->getPlaybackInfo(_itemId, true);
    Result<PlaybackInfo> answer = co_await request;
    if (!self)
        co_return;
    _result = std::move(answer);
    emit finished();
}
