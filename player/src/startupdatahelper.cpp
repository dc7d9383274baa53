#include "startupdatahelper.h"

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
