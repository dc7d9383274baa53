#pragma once
// The player's settings as the app hands them over in the start-up file ("playerConfig"), the
// subtitle and danmaku setting groups, and the per-series skip settings. Choice settings travel as
// texts and are held as integer codes; text comparisons are exact and case-sensitive. No reader
// fails: missing or wrongly typed values give the defaults below.
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

class SkipIntroOutroModeEnum
{
    Q_GADGET
public:
    enum Value { Off = -1,
                 ShowSkipButton = 0,
                 AutoSkip = 1 };
    Q_ENUM(Value)
};
using SkipIntroOutroMode = SkipIntroOutroModeEnum::Value;

class VideoAspectEnum
{
    Q_GADGET
public:
    enum Value { Fit = 0,
                 Stretch = 1,
                 Crop = 2 };
    Q_ENUM(Value)
};

// Codes of the choice settings.
namespace PlayerCodes {
enum VideoOut { VideoOutGpu = 0,
                VideoOutGpuNext = 1,
                VideoOutLibmpv = 2 };
enum Hwdec { HwdecAuto = 0,
             HwdecNo = 1,
             HwdecD3d11va = 2,
             HwdecD3d11vaCopy = 3 };
enum Language { LangOff = 0,
                LangDef = 1,
                LangChs = 2,
                LangCht = 3,
                LangChi = 4,
                LangEng = 5,
                LangJpn = 6,
                LangKor = 7 };
enum DanmuLanguage { DanmuOriginal = 0,
                     DanmuSimplifiedChinese = 1,
                     DanmuTraditionalChinese = 2 };
enum DanmuMatchMode { MatchHashAndFileName = 0,
                      MatchFileNameOnly = 1 };
}   // namespace PlayerCodes

// Language texts of the track preferences: "off" 0, "def" 1, "chs" 2, "cht" 3, "chi" 4, "eng" 5,
// "jpn" 6, "kor" 7; anything else is 1 (def).
int languageCodeFromString(const QString &text);
int videoOutFromString(const QString &text);
int hwdecFromString(const QString &text);
SkipIntroOutroModeEnum::Value skipIntroOutroModeFromString(const QString &text);
VideoAspectEnum::Value videoAspectFromString(const QString &text);
QString videoAspectToString(VideoAspectEnum::Value value);

// The base address of the DandanPlay comment service's API, the one built-in danmaku source.
extern const char *const DefaultDandanPlayApiBase;

namespace zelvo::player {

// One named base address of the danmaku service; QML reads and writes both properties.
struct DanmuUrl
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString url MEMBER url)
public:
    QString name;
    QString url;
    bool operator==(const DanmuUrl &) const = default;
};

// Colours are ARGB packed into a signed 32-bit integer (alpha in the top byte).
struct SubtitleStyle
{
    Q_GADGET
public:
    std::optional<QString> subFont;
    int subFontSize = 55;
    int subPos = 100;
    int subBorderSize = 3;
    int subShadowOffset = 0;
    double subScale = 1.0;
    bool subBold = false;
    int subColor = -1;                // opaque white
    int subBorderColor = -16777216;   // opaque black
    int subShadowColor = 0;
    QString subAssOverride = QStringLiteral("no");
    int secondarySubPos = 0;
    QString secondarySubAssOverride = QStringLiteral("strip");

    static SubtitleStyle fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const SubtitleStyle &) const = default;
};

struct DanmuConfig
{
    Q_GADGET
    Q_PROPERTY(bool enable MEMBER enable CONSTANT)
public:
    // A default-constructed config is the danmaku part's own idea of defaults (enabled, no
    // sources); one read from an empty object is what the app means by "nothing stored"
    // (disabled, the built-in DandanPlay source).
    bool enable = true;
    int maxScrollLines = 5;
    int maxTopLines = 3;
    int maxBottomLines = 3;
    int maximumOnScreen = 100;
    double scrollSpeed = 5.0;
    double textScale = 1.0;
    double textTransparency = 1.0;
    bool textBold = false;
    bool rememberSelectedDanmu = true;
    bool mergeDuplicates = false;
    bool preventOverlap = true;
    QString blockedWords;
    QList<DanmuUrl> urls;
    int danmuLanguage = PlayerCodes::DanmuOriginal;
    QString danmuImplementationMode = QStringLiteral("surfaceView");
    int danmuMatchMode = PlayerCodes::MatchHashAndFileName;
    bool visible = true;

    static DanmuConfig fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const DanmuConfig &) const = default;
};

struct PlayerConfig
{
    Q_GADGET
    Q_PROPERTY(int desktopThemeColoIndex MEMBER desktopThemeColoIndex CONSTANT)
    Q_PROPERTY(zelvo::player::DanmuConfig danmuConfig MEMBER danmuConfig CONSTANT)
public:
    QString language;               // "auto", "hans", "hant" or "en"
    int fastRewindDuration = 10;    // seconds
    int fastForwardDuration = 10;   // seconds
    int bufferSize = 300;           // MiB
    int bufferDuration = 300;       // seconds
    bool fastDecode = false;
    bool forceStereo = false;
    bool stretchImageSubsToScreen = false;
    bool enableMpvLog = false;
    double lastRate = 1.0;
    int audioLanguage = PlayerCodes::LangDef;
    int subtitleLanguage = PlayerCodes::LangDef;
    int secondarySubtitleLanguage = PlayerCodes::LangOff;
    QString preferredVersion;
    bool tvChannelDirectLinkPlay = false;
    int videoOut = PlayerCodes::VideoOutGpuNext;
    int hwdec = PlayerCodes::HwdecAuto;
    int lastVolume = 100;   // 0..100
    bool ignoreSSLCertificates = false;
    SubtitleStyle subtitleStyle;
    double speedUpFactor = 2.0;
    int desktopThemeColoIndex = 4;   // the key is spelt so
    DanmuConfig danmuConfig;
    SkipIntroOutroModeEnum::Value introSkipMode = SkipIntroOutroModeEnum::ShowSkipButton;
    bool enableTraktSync = false;
    double traktWatchedThreshold = 0.8;   // fraction of the duration
    bool enableRememberVideoAspect = false;
    VideoAspectEnum::Value rememberVideoAspect = VideoAspectEnum::Fit;

    static PlayerConfig fromJson(const QJsonObject &json);
    bool operator==(const PlayerConfig &) const = default;
};

// The skip settings saved for one series and season (times in seconds).
struct SkipIntroOutro
{
    Q_GADGET
    Q_PROPERTY(QString imdb MEMBER imdb)
    Q_PROPERTY(QString tmdb MEMBER tmdb)
    Q_PROPERTY(QString tvdb MEMBER tvdb)
    Q_PROPERTY(int seasonIndex MEMBER seasonIndex)
    Q_PROPERTY(QString seriesId MEMBER seriesId)
    Q_PROPERTY(QString seasonId MEMBER seasonId)
    Q_PROPERTY(int introStart MEMBER introStart)
    Q_PROPERTY(int introEnd MEMBER introEnd)
    Q_PROPERTY(int outroDuration MEMBER outroDuration)
    Q_PROPERTY(bool skipIntro MEMBER skipIntro)
    Q_PROPERTY(bool skipOutro MEMBER skipOutro)
    Q_PROPERTY(SkipIntroOutroModeEnum::Value skipMode MEMBER skipMode)
public:
    QString imdb;
    QString tmdb;
    QString tvdb;
    int seasonIndex = 0;
    QString seriesId;
    QString seasonId;
    int introStart = 0;
    int introEnd = 0;
    int outroDuration = 0;
    bool skipIntro = false;
    bool skipOutro = false;
    SkipIntroOutroModeEnum::Value skipMode = SkipIntroOutroModeEnum::ShowSkipButton;

    bool operator==(const SkipIntroOutro &) const = default;
};

}   // namespace zelvo::player

// See item.h.
using zelvo::player::DanmuConfig;
using zelvo::player::DanmuUrl;
using zelvo::player::PlayerConfig;
using zelvo::player::SkipIntroOutro;
using zelvo::player::SubtitleStyle;

Q_DECLARE_METATYPE(DanmuUrl)
Q_DECLARE_METATYPE(SubtitleStyle)
Q_DECLARE_METATYPE(DanmuConfig)
Q_DECLARE_METATYPE(PlayerConfig)
Q_DECLARE_METATYPE(SkipIntroOutro)
