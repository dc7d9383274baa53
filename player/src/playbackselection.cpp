#include "playbackselection.h"

#include "httpclient.h"
#include "episodecursor.h"
#include "mpvproperties.h"
#include "tracklist.h"

#include <QDir>
#include <QJsonDocument>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace playback {

// ---- media sources ----------------------------------------------------------------------------

QList<MediaStream> streamsOfType(const MediaSource &source, const QString &type)
{
    QList<MediaStream> out;
    for (const MediaStream &s : source.MediaStreams) {
        if (s.Type == type)
            out << s;
    }
    return out;
}

namespace {

std::optional<MediaStream> firstVideoStream(const MediaSource &source)
{
    for (const MediaStream &s : source.MediaStreams) {
        if (s.Type == QLatin1String("Video"))
            return s;
    }
    return std::nullopt;
}

bool videoRangeContains(const MediaSource &source, const QString &needle)
{
    const auto video = firstVideoStream(source);
    return video && video->VideoRange.contains(needle, Qt::CaseInsensitive);
}

struct Groups
{
    QList<MediaSource> high;
    QList<MediaSource> low;
};

// The sources that share the highest and the lowest value of a key; both empty with fewer than
// two sources that have the value at all.
template <typename Key>
Groups groupsBy(const QList<MediaSource> &sources, Key key, bool (*has)(const MediaSource &))
{
    QList<MediaSource> with;
    for (const MediaSource &s : sources) {
        if (has(s))
            with << s;
    }
    Groups g;
    if (with.size() < 2)
        return g;
    std::stable_sort(with.begin(), with.end(), [&](const MediaSource &a, const MediaSource &b) { return key(a) > key(b); });
    const auto top = key(with.first());
    const auto bottom = key(with.last());
    for (const MediaSource &s : with) {
        if (key(s) == top)
            g.high << s;
        if (key(s) == bottom)
            g.low << s;
    }
    return g;
}

bool lineMatches(const QString &line, const MediaSource &source, const Groups &bitrate, const Groups &frames)
{
    if (line.startsWith(QLatin1Char('/')) && line.endsWith(QLatin1Char('/'))) {
        const QString pattern = line.length() <= 2 ? QString() : line.mid(1, line.length() - 2);
        const QRegularExpression rx(pattern, QRegularExpression::CaseInsensitiveOption);
        if (!rx.isValid())
            return false;
        return rx.match(source.Name).hasMatch();
    }
    const QString trimmed = line.trimmed();
    if (line == QLatin1String("%DolbyVision%") && videoRangeContains(source, QStringLiteral("dolbyvision")))
        return true;
    if (line == QLatin1String("%HDR%") && videoRangeContains(source, QStringLiteral("hdr")))
        return true;
    if (line == QLatin1String("%SDR%") && videoRangeContains(source, QStringLiteral("sdr")))
        return true;
    if (trimmed == QLatin1String("%HighBitrate%") && bitrate.high.contains(source))
        return true;
    if (trimmed == QLatin1String("%LowBitrate%") && bitrate.low.contains(source))
        return true;
    if (trimmed == QLatin1String("%HighFrameRate%") && frames.high.contains(source))
        return true;
    if (trimmed == QLatin1String("%LowFrameRate%") && frames.low.contains(source))
        return true;
    return source.Name.contains(line, Qt::CaseInsensitive);
}

}   // namespace

int frameRate(const MediaSource &source)
{
    const auto video = firstVideoStream(source);
    if (!video || !video->AverageFrameRate)
        return 0;
    const float f = *video->AverageFrameRate;
    return int(f >= 0 ? f + 0.5f : f - 0.5f);
}

std::optional<MediaSource> getPreferredVersion(const QList<MediaSource> &sources, const QString &rules)
{
    const QString text = rules.trimmed();
    if (text.isEmpty() || sources.isEmpty())
        return std::nullopt;

    const Groups bitrate = groupsBy(
        sources, [](const MediaSource &s) { return s.Bitrate; }, [](const MediaSource &s) { return s.Bitrate != 0; });
    const Groups frames = groupsBy(
        sources, [](const MediaSource &s) { return frameRate(s); },
        [](const MediaSource &s) {
            const auto video = firstVideoStream(s);
            return video && video->AverageFrameRate && *video->AverageFrameRate > 0;
        });

    QList<MediaSource> pool = sources;
    bool narrowed = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        QList<MediaSource> matches;
        for (const MediaSource &s : pool) {
            if (lineMatches(line, s, bitrate, frames))
                matches << s;
        }
        if (matches.size() == 1)
            return matches.first();
        if (matches.size() > 1) {
            pool = matches;
            narrowed = true;
        }
    }
    if (narrowed)
        return pool.first();
    return std::nullopt;
}

std::optional<MediaSource> selectMediaSource(const PlaybackInfo &info, const std::optional<QString> &sourceId,
                                             const std::optional<int> &sourceIndex,
                                             const std::optional<QString> &sourceName, const QString &rules)
{
    const QList<MediaSource> &sources = info.MediaSources;
    if (sourceId && !sourceId->isEmpty()) {
        for (const MediaSource &s : sources) {
            if (s.Id == *sourceId)
                return s;
        }
    }
    if (sourceName && !sourceName->isEmpty()) {
        for (const MediaSource &s : sources) {
            if (s.Name.compare(*sourceName, Qt::CaseInsensitive) == 0)
                return s;
        }
    }
    if (sourceIndex && *sourceIndex >= 0 && *sourceIndex < sources.size())
        return sources.at(*sourceIndex);
    if (auto preferred = getPreferredVersion(sources, rules))
        return preferred;
    if (!sources.isEmpty())
        return sources.first();
    return std::nullopt;
}

// ---- stream address ---------------------------------------------------------------------------

namespace {

bool isHttpText(const QString &path)
{
    const QString lower = path.toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"));
}

}   // namespace

QString buildStreamUrl(const Item &item, const MediaSource &source, const StreamContext &context)
{
    const bool tvChannel = item.Type == QLatin1String("TvChannel");
    const bool directLink = tvChannel ? context.tvChannelDirectLinkPlay : context.strmDirectLinkPlay;
    if (directLink && isHttpText(source.Path))
        return source.Path;
    const ServerApi api(context.server);
    if (!source.DirectStreamUrl.isEmpty())
        return api.serverStreamUrl(source.DirectStreamUrl);
    if (!source.TranscodingUrl.isEmpty() && source.SupportsTranscoding.value_or(false))
        return api.serverStreamUrl(source.TranscodingUrl);
    if (tvChannel)
        return source.Path;
    return api.staticStreamUrl(item.Id, source.Container, source.Id, source.ETag);
}

bool isPlayableStreamUrl(const QString &url)
{
    // Network schemes libmpv opens through its own network stack; live TV channels often give
    // rtsp, rtp or udp addresses as their "Path".
    static const QStringList kNetworkSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
                                             QStringLiteral("rtp"), QStringLiteral("udp")};
    // The scheme must be the very start of the text: nothing before it that libmpv could read
    // as an option or a path.
    const int colon = int(url.indexOf(QLatin1String("://")));
    if (colon <= 0)
        return false;
    const QString scheme = url.left(colon).toLower();
    if (!kNetworkSchemes.contains(scheme))
        return false;
    const QUrl parsed(url);
    return parsed.isValid() && parsed.scheme().toLower() == scheme && !parsed.host().isEmpty();
}

QString maskedUrl(const QString &url)
{
    return HttpClient::redact(url);
}

std::optional<QString> proxyUrl(const QNetworkProxy &proxy)
{
    if (proxy.type() != QNetworkProxy::HttpProxy && proxy.type() != QNetworkProxy::HttpCachingProxy)
        return std::nullopt;
    if (proxy.hostName().isEmpty())
        return std::nullopt;
    const QString port = QString::number(proxy.port());
    if (proxy.user().isEmpty() || proxy.password().isEmpty())
        return QStringLiteral("http://%1:%2").arg(proxy.hostName(), port);
    // Credentials may hold ':', '@' or '/', which would change where the address splits.
    return QStringLiteral("http://%1:%2@%3:%4")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(proxy.user())),
             QString::fromLatin1(QUrl::toPercentEncoding(proxy.password())), proxy.hostName(), port);
}

std::optional<QString> systemProxyUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return std::nullopt;
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(parsed));
    if (proxies.isEmpty())
        return std::nullopt;
    return proxyUrl(proxies.first());
}

// ---- tracks -----------------------------------------------------------------------------------

QList<Track> parseTrackList(const QString &trackListJson)
{
    // Every entry counts, read leniently (without an id it is track 0); "main-selection" 1 marks
    // the secondary subtitle.
    constexpr TrackListRules rules{.dropWithoutId = false, .strict = false, .mainSelectionIsSecondary = true};
    QList<Track> out;
    for (const MpvTrack &entry : ::parseTrackList(trackListJson, rules).value_or(QList<MpvTrack>())) {
        Track t;
        t.type = entry.type;
        t.id = int(entry.id);
        t.external = entry.external;
        t.externalFilename = entry.externalFilename;
        t.title = entry.title;
        t.lang = entry.lang;
        t.selected = entry.selected;
        t.secondarySelected = entry.secondarySelected;
        out << t;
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

QList<Track> realTracks(const QList<Track> &tracks)
{
    QList<Track> out;
    for (const Track &t : tracks) {
        if (t.id != -1 || t.mediaStream || t.externalFilename)
            out << t;
    }
    return out;
}

namespace {

struct LanguageTexts
{
    QString displayLanguage;
    QString code;
};

std::optional<LanguageTexts> languageTexts(int code)
{
    switch (code) {
    case PlayerCodes::LangChs:
        return LanguageTexts{QStringLiteral("chinese simplified"), QStringLiteral("chi")};
    case PlayerCodes::LangCht:
        return LanguageTexts{QStringLiteral("chinese traditional"), QStringLiteral("chi")};
    case PlayerCodes::LangChi:
        return LanguageTexts{QStringLiteral("chinese simplified"), QStringLiteral("chi")};
    case PlayerCodes::LangEng:
        return LanguageTexts{QStringLiteral("english"), QStringLiteral("eng")};
    case PlayerCodes::LangJpn:
        return LanguageTexts{QStringLiteral("japanese"), QStringLiteral("jpn")};
    case PlayerCodes::LangKor:
        return LanguageTexts{QStringLiteral("korean"), QStringLiteral("kor")};
    default:
        return std::nullopt;
    }
}

}   // namespace

std::optional<Track> findBestTrack(const QList<Track> &tracks, const TrackRequest &request,
                                   const QList<MediaStream> &sourceStreams)
{
    // A requested position counts the server's streams of the kind. libmpv may count the tracks
    // differently (an extra or a missing stream), so the position is first turned into the server
    // stream and then into the track carrying it.
    const auto atPosition = [&](int position) -> std::optional<Track> {
        if (position < 0)
            return std::nullopt;
        if (position < sourceStreams.size()) {
            const MediaStream &stream = sourceStreams.at(position);
            for (const Track &t : tracks) {
                if (t.mediaStream && *t.mediaStream == stream)
                    return t;
            }
        }
        if (position < tracks.size())
            return tracks.at(position);
        return std::nullopt;
    };

    if (request.position && *request.position == -1)
        return std::nullopt;
    if (request.position && request.language) {
        const auto t = atPosition(*request.position);
        if (t && t->lang && *t->lang == *request.language)
            return t;
    }
    if (request.language) {
        for (const Track &t : tracks) {
            if (t.lang.value_or(QString()) == *request.language)
                return t;
        }
    }
    if (request.position) {
        if (const auto t = atPosition(*request.position))
            return t;
    }
    if (request.preferredCode == PlayerCodes::LangOff)
        return std::nullopt;
    if (const auto texts = languageTexts(request.preferredCode)) {
        const auto pass = [&](auto predicate) -> std::optional<Track> {
            for (const Track &t : tracks) {
                if (t.mediaStream && predicate(*t.mediaStream))
                    return t;
            }
            return std::nullopt;
        };
        if (auto t = pass([&](const MediaStream &s) { return s.IsDefault && s.DisplayLanguage.toLower() == texts->displayLanguage; }))
            return t;
        if (auto t = pass([&](const MediaStream &s) { return s.DisplayLanguage.toLower() == texts->displayLanguage; }))
            return t;
        if (auto t = pass([&](const MediaStream &s) { return s.IsDefault && s.Language.toLower() == texts->code; }))
            return t;
        if (auto t = pass([&](const MediaStream &s) { return s.Language.toLower() == texts->code; }))
            return t;
    }
    for (const Track &t : tracks) {
        if (t.mediaStream && t.mediaStream->IsDefault)
            return t;
    }
    if (!tracks.isEmpty())
        return tracks.first();
    return std::nullopt;
}

QString placeholderTitle(const MediaStream &stream)
{
    for (const QString *text : {&stream.DisplayTitle, &stream.Title, &stream.DisplayLanguage, &stream.Language}) {
        if (!text->isEmpty())
            return *text;
    }
    return QStringLiteral("und");
}

// ---- episodes and images ----------------------------------------------------------------------

namespace {

EpisodeCursor episodeCursor(const QList<Item> &episodes, const Item &current)
{
    const auto key = [](const Item &e) {
        return EpisodeKey{e.Id, e.ParentIndexNumber ? std::optional<qint64>(*e.ParentIndexNumber) : std::nullopt,
                          e.IndexNumber ? std::optional<qint64>(*e.IndexNumber) : std::nullopt};
    };
    QList<EpisodeKey> keys;
    keys.reserve(episodes.size());
    for (const Item &e : episodes)
        keys.append(key(e));
    return EpisodeCursor(keys, key(current));
}

}   // namespace

std::optional<int> episodePosition(const QList<Item> &episodes, const Item &current)
{
    const std::optional<qsizetype> position = episodeCursor(episodes, current).current();
    return position ? std::optional<int>(int(*position)) : std::nullopt;
}

std::optional<Item> nextEpisode(const QList<Item> &episodes, const Item &current)
{
    const std::optional<qsizetype> next = episodeCursor(episodes, current).next();
    if (!next)
        return std::nullopt;
    return episodes.at(*next);
}

std::optional<Item> previousEpisode(const QList<Item> &episodes, const Item &current)
{
    const std::optional<qsizetype> previous = episodeCursor(episodes, current).previous();
    if (!previous)
        return std::nullopt;
    return episodes.at(*previous);
}

namespace {

int roundUpToHundred(int value)
{
    return int(std::ceil(double(value) / 100.0) * 100.0);
}

QString text(const std::optional<QString> &v)
{
    return v.value_or(QString());
}

}   // namespace

QString imageUrl(const QString &server, const QString &apiPrefix, const QString &itemId, const QString &kind,
                 const QString &tag, std::optional<int> maxWidth, std::optional<int> maxHeight)
{
    QString url = QStringLiteral("%1%2/Items/%3/Images/%4?tag=%5&quality=90").arg(server, apiPrefix, itemId, kind, tag);
    if (maxWidth)
        url += QStringLiteral("&maxWidth=%1").arg(roundUpToHundred(*maxWidth));
    if (maxHeight)
        url += QStringLiteral("&maxHeight=%1").arg(roundUpToHundred(*maxHeight));
    return url;
}

QString kindImageUrl(ImageKind kind, const QString &server, const QString &apiPrefix, const Item &item,
                     std::optional<int> maxWidth, std::optional<int> maxHeight)
{
    const auto make = [&](const QString &id, const QString &kindText, const QString &tag) {
        return imageUrl(server, apiPrefix, id, kindText, tag, maxWidth, maxHeight);
    };
    const ::ImageTags tags = item.ImageTags.value_or(::ImageTags{});
    switch (kind) {
    case ImageKind::Primary:
        if (!tags.Primary.isEmpty())
            return make(item.Id, QStringLiteral("Primary"), tags.Primary);
        if (!text(item.SeriesId).isEmpty() && !text(item.SeriesPrimaryImageTag).isEmpty())
            return make(*item.SeriesId, QStringLiteral("Primary"), *item.SeriesPrimaryImageTag);
        if (!text(item.PrimaryImageItemId).isEmpty() && !text(item.PrimaryImageTag).isEmpty())
            return make(*item.PrimaryImageItemId, QStringLiteral("Primary"), *item.PrimaryImageTag);
        return {};
    case ImageKind::Thumb:
        if (!tags.Thumb.isEmpty())
            return make(item.Id, QStringLiteral("Thumb"), tags.Thumb);
        if (!text(item.ParentThumbItemId).isEmpty() && !text(item.ParentThumbImageTag).isEmpty())
            return make(*item.ParentThumbItemId, QStringLiteral("Thumb"), *item.ParentThumbImageTag);
        return {};
    case ImageKind::Backdrop:
        if (item.BackdropImageTags && !item.BackdropImageTags->isEmpty())
            return make(item.Id, QStringLiteral("Backdrop"), item.BackdropImageTags->first());
        if (!text(item.ParentBackdropItemId).isEmpty() && item.ParentBackdropImageTags
            && !item.ParentBackdropImageTags->isEmpty())
            return make(*item.ParentBackdropItemId, QStringLiteral("Backdrop"), item.ParentBackdropImageTags->first());
        return {};
    case ImageKind::Logo:
        if (!tags.Logo.isEmpty())
            return make(item.Id, QStringLiteral("Logo"), tags.Logo);
        if (!text(item.ParentLogoItemId).isEmpty() && !text(item.ParentLogoImageTag).isEmpty())
            return make(*item.ParentLogoItemId, QStringLiteral("Logo"), *item.ParentLogoImageTag);
        return {};
    }
    return {};
}

QString firstImageUrl(const QString &server, const QString &apiPrefix, const Item &item,
                      const QList<ImageKind> &kinds, std::optional<int> maxWidth, std::optional<int> maxHeight)
{
    for (ImageKind kind : kinds) {
        const QString url = kindImageUrl(kind, server, apiPrefix, item, maxWidth, maxHeight);
        if (!url.isEmpty())
            return url;
    }
    return {};
}

QString numericProviderId(const Item &item, const QString &key)
{
    if (!item.ProviderIds)
        return {};
    for (auto it = item.ProviderIds->cbegin(); it != item.ProviderIds->cend(); ++it) {
        if (it.key().toLower() != key)
            continue;
        bool ok = false;
        it.value().toLongLong(&ok, 10);
        if (ok)
            return it.value();
    }
    return {};
}

// ---- libmpv -----------------------------------------------------------------------------------

QString colorToMpvString(int argb)
{
    return QStringLiteral("#%1").arg(quint32(argb), 8, 16, QLatin1Char('0')).toUpper();
}

QString videoOutputName(int videoOut)
{
    switch (videoOut) {
    case PlayerCodes::VideoOutGpu:
        return QStringLiteral("gpu");
    case PlayerCodes::VideoOutLibmpv:
        return QStringLiteral("libmpv");
    default:
        return QStringLiteral("gpu-next");
    }
}

QMap<QString, QString> buildMpvOptions(const PlayerConfig &config, const QtPlaybackData &data, const QDateTime &now)
{
    QMap<QString, QString> o;
    const auto g6 = [](double v) { return QString::number(v, 'g', 6); };
    const auto yesNo = [](bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); };

    o.insert(mpvName(MpvProp::Speed), g6(config.lastRate));
    o.insert(mpvName(MpvProp::Volume), QString::number(config.lastVolume));
    o.insert(mpvName(MpvProp::ConfigDir), QDir::cleanPath(data.configDir));
    o.insert(mpvName(MpvProp::VideoOutput), videoOutputName(config.videoOut));
    switch (config.hwdec) {
    case PlayerCodes::HwdecNo:
        o.insert(mpvName(MpvProp::Hwdec), QStringLiteral("no"));
        break;
    case PlayerCodes::HwdecD3d11va:
        o.insert(mpvName(MpvProp::Hwdec), QStringLiteral("d3d11va"));
        break;
    case PlayerCodes::HwdecD3d11vaCopy:
        o.insert(mpvName(MpvProp::Hwdec), QStringLiteral("d3d11va-copy"));
        break;
    default:
        o.insert(mpvName(MpvProp::Hwdec),
                 QStringLiteral("d3d11va,vulkan,nvdec,vaapi,d3d11va-copy,dxva2-copy,nvdec-copy,vaapi-copy"));
        break;
    }
#ifdef Q_OS_WIN
    // Direct3D 11 is the drawing API of the window form on Windows; elsewhere libmpv picks its own.
    if (config.videoOut == PlayerCodes::VideoOutGpu || config.videoOut == PlayerCodes::VideoOutGpuNext) {
        o.insert(mpvName(MpvProp::GpuContext), QStringLiteral("d3d11"));
        o.insert(mpvName(MpvProp::GpuApi), QStringLiteral("d3d11"));
    }
#endif
    // MiB counts: computed in 64 bits so that large caches do not wrap.
    const qint64 mib = 1048576;
    o.insert(mpvName(MpvProp::DemuxerMaxBytes), QString::number(qint64(config.bufferSize) * mib));
    o.insert(mpvName(MpvProp::DemuxerMaxBackBytes), QString::number(qint64(config.bufferSize / 2) * mib));
    o.insert(mpvName(MpvProp::CacheSecs), QString::number(config.bufferDuration));
    if (config.fastDecode) {
        o.insert(mpvName(MpvProp::VdLavcFast), QStringLiteral("yes"));
        o.insert(mpvName(MpvProp::VdLavcSkipLoopFilter), QStringLiteral("nonkey"));
    }
    if (config.forceStereo)
        o.insert(mpvName(MpvProp::AudioChannels), QStringLiteral("stereo"));
    if (config.stretchImageSubsToScreen)
        o.insert(mpvName(MpvProp::StretchImageSubsToScreen), QStringLiteral("yes"));
    o.insert(mpvName(MpvProp::MsgLevel), QStringLiteral("all=%1").arg(config.enableMpvLog ? QStringLiteral("debug") : QStringLiteral("warn")));
    if (config.enableMpvLog) {
        o.insert(mpvName(MpvProp::LogFile),
                 QDir(data.logDir).filePath(now.toString(QStringLiteral("yy-MM-dd_HH-mm-ss")) + QStringLiteral(".log")));
    }
    o.insert(mpvName(MpvProp::TlsVerify), config.ignoreSSLCertificates ? QStringLiteral("no") : QStringLiteral("yes"));

    const SubtitleStyle &sub = config.subtitleStyle;
    if (sub.subFont && !sub.subFont->isEmpty())
        o.insert(mpvName(MpvProp::SubFont), *sub.subFont);
    o.insert(mpvName(MpvProp::SubFontSize), QString::number(sub.subFontSize));
    o.insert(mpvName(MpvProp::SubPos), QString::number(sub.subPos));
    o.insert(mpvName(MpvProp::SubOutlineSize), QString::number(sub.subBorderSize));
    o.insert(mpvName(MpvProp::SubShadowOffset), QString::number(sub.subShadowOffset));
    o.insert(mpvName(MpvProp::SubScale), g6(sub.subScale));
    o.insert(mpvName(MpvProp::SubBold), yesNo(sub.subBold));
    o.insert(mpvName(MpvProp::SubColor), colorToMpvString(sub.subColor));
    o.insert(mpvName(MpvProp::SubBorderColor), colorToMpvString(sub.subBorderColor));
    o.insert(mpvName(MpvProp::SubShadowColor), colorToMpvString(sub.subShadowColor));
    o.insert(mpvName(MpvProp::SubAssOverride), sub.subAssOverride);
    o.insert(mpvName(MpvProp::SecondarySubPos), QString::number(sub.secondarySubPos));
    o.insert(mpvName(MpvProp::SecondarySubAssOverride), sub.secondarySubAssOverride);
    return o;
}

}   // namespace playback
