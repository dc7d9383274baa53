#include "playbacktracks.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace playback {

// ---- tracks -----------------------------------------------------------------------------------

namespace {

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v.isString() ? v.toString() : v.toVariant().toString();
}

}   // namespace

Track trackFromJson(const QJsonObject &json)
{
    Track t;
    t.type = optionalText(json, QStringLiteral("type"));
    t.id = json.value(QStringLiteral("id")).toInt(0);
    t.external = json.value(QStringLiteral("external")).toBool(false);
    t.externalFilename = optionalText(json, QStringLiteral("external-filename"));
    t.title = optionalText(json, QStringLiteral("title"));
    t.lang = optionalText(json, QStringLiteral("lang"));
    const bool selected = json.value(QStringLiteral("selected")).toBool(false);
    if (json.value(QStringLiteral("main-selection")).toInt(0) == 1)
        t.secondarySelected = selected;
    else
        t.selected = selected;
    return t;
}

QList<Track> parseTrackList(const QString &trackListJson)
{
    QList<Track> out;
    const QJsonDocument doc = QJsonDocument::fromJson(trackListJson.toUtf8());
    if (!doc.isArray())
        return out;
    for (const QJsonValue &v : doc.array()) {
        if (v.isObject())
            out << trackFromJson(v.toObject());
    }
    return out;
}

Track offAudioTrack()
{
    Track t;
    t.type = QStringLiteral("audio");
    t.id = -1;
    return t;
}

Track offSubtitleTrack()
{
    Track t;
    t.type = QStringLiteral("sub");
    t.id = -1;
    return t;
}

QString externalStreamUrl(const QString &server, const MediaStream &stream)
{
    return stream.DeliveryUrl.isEmpty() ? QString() : server + stream.DeliveryUrl;
}

void attachMediaStreams(const QString &kind, QList<Track> &tracks, const QList<MediaStream> &streams,
                        bool withExternal, const QString &server)
{
    QList<int> internalTracks;
    for (int i = 0; i < tracks.size(); ++i) {
        if (!tracks.at(i).external)
            internalTracks << i;
    }
    QList<MediaStream> internalStreams;
    QList<MediaStream> externalStreams;
    for (const MediaStream &s : streams) {
        if (s.IsExternal.value_or(false))
            externalStreams << s;
        else
            internalStreams << s;
    }
    // Only a one-to-one count says which track is which stream; otherwise nothing is matched.
    if (internalTracks.size() == internalStreams.size()) {
        for (int i = 0; i < internalTracks.size(); ++i)
            tracks[internalTracks.at(i)].mediaStream = internalStreams.at(i);
    }
    if (!withExternal)
        return;
    for (const MediaStream &s : externalStreams) {
        const QString address = externalStreamUrl(server, s);
        bool found = false;
        for (Track &t : tracks) {
            if (t.externalFilename && *t.externalFilename == address) {
                t.mediaStream = s;
                found = true;
                break;
            }
        }
        if (!found) {
            Track placeholder;
            placeholder.type = kind;
            placeholder.id = -1;
            placeholder.external = true;
            placeholder.mediaStream = s;
            tracks << placeholder;
        }
    }
}

QString placeholderTitle(const MediaStream &stream)
{
    for (const QString *text : {&stream.DisplayTitle, &stream.Title, &stream.DisplayLanguage, &stream.Language}) {
        if (!text->isEmpty())
            return *text;
    }
    return QStringLiteral("und");
}

}   // namespace playback
