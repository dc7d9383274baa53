// The player program reads the start-up file the launcher writes: the launcher's test checks its
// bytes against playback_data.golden.json, and here the player's own reader takes that same text
// (with the stored settings record of the settings tests) and finds every value where it belongs.
#include "startupdatahelper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QJsonArray>

namespace {

// A file that can't be opened gives the same empty result as an empty file, so callers need only
// one isEmpty() check.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}   // namespace

class TestPlayerStartupFile : public QObject
{
    Q_OBJECT

private slots:
    void playerReadsLauncherFile()
    {
        QByteArray config = readFile(QStringLiteral(ZELVO_SOURCE_DIR "/app/tests/models/default_app_config.json"));
        QByteArray playback = readFile(QStringLiteral(TEST_SOURCE_DIR "/playback_data.golden.json"));
        QVERIFY(!config.isEmpty() && !playback.isEmpty());
        // QByteArray::replace does nothing when the text is absent, so this check makes sure the
        // 37 below really goes in. Finding 37 later then shows that the value came from the file.
        QVERIFY(config.contains("\"lastVolume\":100"));
        config.replace("\"lastVolume\":100", "\"lastVolume\":37");
        // The pattern includes the quotes around the marker, so a JSON string is swapped for a
        // JSON object; without them the object would end up inside a string.
        playback.replace("\"@item@\"", "{\"Name\":\"Clip\",\"Id\":\"item-1\",\"Type\":\"Movie\"}");
        playback.replace("\"@playbackInfo@\"",
                         "{\"MediaSources\":[{\"Id\":\"source-1\",\"MediaStreams\":[]}],\"PlaySessionId\":\"session-1\"}");

        // Removed with its contents when the test function ends, also when a failed check returns
        // early.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("1700000000000.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Both texts are whole JSON values, so they are joined as two keys of one object without
        // being parsed here.
        file.write("{\"playerConfig\":" + config.trimmed() + ",\"playbackData\":" + playback + "}");
        // Closing flushes the buffered bytes; the helper is given only the path and must find the
        // complete text there.
        file.close();

        StartupDataHelper helper;
        helper.load({QStringLiteral("ZelvoPlayer"), QStringLiteral("--playbackData"), path,
                     QStringLiteral("--geometry"), QStringLiteral("1280x720-8+30")});
        const std::optional<PlayerConfig> playerConfig = helper.config();
        const std::optional<QtPlaybackData> data = helper.data();
        // QVERIFY returns on failure, so the dereferences below are reached only when both
        // optionals hold a value.
        QVERIFY(playerConfig && data);

        QCOMPARE(playerConfig->lastVolume, 37);
        QCOMPARE(data->embyServerId, 7);
        QCOMPARE(data->embyServerUrl, QStringLiteral("http://127.0.0.1:8096/alt"));
        QCOMPARE(data->isJellyfin, false);
        QCOMPARE(data->embyUserId, QStringLiteral("user-1"));
        // The non-ASCII letter would come out changed if the UTF-8 bytes were decoded as another
        // encoding.
        QCOMPARE(data->accessToken, QStringLiteral("tok\u00e9n-1"));
        QCOMPARE(data->item.Id, QStringLiteral("item-1"));
        QCOMPARE(data->queryParameters.value(QStringLiteral("UserId")).toString(), QStringLiteral("user-1"));
        QCOMPARE(data->queryParameters.value(QStringLiteral("X-Emby-Token")).toString(), data->accessToken);
        QVERIFY(data->authorization.contains(QStringLiteral("tok\u00e9n-1")));
        QCOMPARE(data->deviceId, QStringLiteral("device-1"));
        // A missing key yields an empty object, so the two checks below would then fail on 0
        // instead of crashing.
        const QJsonObject profile = data->deviceProfile.value(QStringLiteral("DeviceProfile")).toObject();
        QCOMPARE(profile.value(QStringLiteral("MaxStreamingBitrate")).toInteger(), 200000000);
        QCOMPARE(profile.value(QStringLiteral("SubtitleProfiles")).toArray().size(), 32);
        QCOMPARE(data->configDir, QStringLiteral("/support/mpv"));
        QCOMPARE(data->logDir, QStringLiteral("/support/mpv/Logs"));
        QCOMPARE(data->position, std::optional<qint64>(12345678));
        QCOMPARE(data->sourceId, std::optional<QString>(QStringLiteral("source-1")));
        QCOMPARE(data->audioStreamIndex, std::optional<int>(1));
        // Here -1 is a stored value, distinct from the empty optional expected for the secondary
        // subtitle on the next line.
        QCOMPARE(data->subtitleStreamIndex, std::optional<int>(-1));
        QCOMPARE(data->secondarySubtitleStreamIndex, std::optional<int>());
        QVERIFY(data->playbackInfo.has_value());
        QCOMPARE(data->playbackInfo->PlaySessionId, QStringLiteral("session-1"));
        QVERIFY(!data->playlists.has_value());
        QCOMPARE(data->strmDirectLinkPlay, true);
    }
};

QTEST_GUILESS_MAIN(TestPlayerStartupFile)
#include "tst_player_startup_file.moc"
