/*
 * Reads the player's settings from JSON into plain structs and writes the subtitle and danmaku
 * parts back. Choices stored as text pass through small converters that map them to codes or enum
 * values, with a fixed fallback for text they do not know. PlayerConfig::fromJson is the entry
 * point for reading and hands the nested objects to SubtitleStyle and DanmuConfig. Those two also
 * have a toJson, whose keys and texts must stay in step with their fromJson, or a setting would be
 * lost on the way out and back in.
 */
#include "playerconfig.h"

#include "jsonutil.h"

#include <QJsonArray>

// Used by DanmuConfig::fromJson when the settings name no source list. It is converted with
// fromLatin1, so it must stay within Latin-1.
const char *const DefaultDandanPlayApiBase = "https://api.dandanplay.net";

// The position of a text in the table is the code returned: "off" gives 0, "chs" 2, "kor" 7. The
// order therefore has to agree with the language constants in PlayerCodes, and a new text needs
// the loop bound raised as well. Unknown or empty text gives LangDef.
int languageCodeFromString(const QString &text)
{
    static const char *const texts[] = {"off", "def", "chs", "cht", "chi", "eng", "jpn", "kor"};
    for (int i = 0; i < 8; ++i)
        if (text == QLatin1String(texts[i]))
            return i;
    return PlayerCodes::LangDef;
}

// The comparison is exact and case-sensitive, so "GPU" is not "gpu" and ends in the fallback,
// gpuNext, as does empty text.
int videoOutFromString(const QString &text)
{
    if (text == QLatin1String("gpu"))
        return PlayerCodes::VideoOutGpu;
    if (text == QLatin1String("gpuNext"))
        return PlayerCodes::VideoOutGpuNext;
    if (text == QLatin1String("libmpv"))
        return PlayerCodes::VideoOutLibmpv;
    return PlayerCodes::VideoOutGpuNext;
}

// Unknown or empty text means automatic choice, not decoding without hardware; that takes an
// explicit "no".
int hwdecFromString(const QString &text)
{
    if (text == QLatin1String("auto"))
        return PlayerCodes::HwdecAuto;
    if (text == QLatin1String("no"))
        return PlayerCodes::HwdecNo;
    if (text == QLatin1String("d3d11va"))
        return PlayerCodes::HwdecD3d11va;
    if (text == QLatin1String("d3d11vaCopy"))
        return PlayerCodes::HwdecD3d11vaCopy;
    return PlayerCodes::HwdecAuto;
}

// The fallback shows the button, so text that is not recognised never turns on automatic skipping.
SkipIntroOutroModeEnum::Value skipIntroOutroModeFromString(const QString &text)
{
    if (text == QLatin1String("off"))
        return SkipIntroOutroModeEnum::Off;
    if (text == QLatin1String("showSkipButton"))
        return SkipIntroOutroModeEnum::ShowSkipButton;
    if (text == QLatin1String("autoSkip"))
        return SkipIntroOutroModeEnum::AutoSkip;
    return SkipIntroOutroModeEnum::ShowSkipButton;
}

VideoAspectEnum::Value videoAspectFromString(const QString &text)
{
    if (text == QLatin1String("stretch"))
        return VideoAspectEnum::Stretch;
    if (text == QLatin1String("crop"))
        return VideoAspectEnum::Crop;
    return VideoAspectEnum::Fit;
}

// Reverse of videoAspectFromString. Fit has no case of its own: it is the default in both
// directions, so an unexpected value is written as "fit" and read back as Fit.
QString videoAspectToString(VideoAspectEnum::Value value)
{
    switch (value) {
    case VideoAspectEnum::Stretch:
        return QStringLiteral("stretch");
    case VideoAspectEnum::Crop:
        return QStringLiteral("crop");
    default:
        return QStringLiteral("fit");
    }
}

static int danmuLanguageFromString(const QString &text)
{
    if (text == QLatin1String("simplifiedChinese"))
        return PlayerCodes::DanmuSimplifiedChinese;
    if (text == QLatin1String("traditionalChinese"))
        return PlayerCodes::DanmuTraditionalChinese;
    return PlayerCodes::DanmuOriginal;
}

// Has to mirror danmuLanguageFromString. Unknown text is read as the original language and so
// written back as "original"; the unknown text itself is not preserved.
static QString danmuLanguageToString(int code)
{
    switch (code) {
    case PlayerCodes::DanmuSimplifiedChinese:
        return QStringLiteral("simplifiedChinese");
    case PlayerCodes::DanmuTraditionalChinese:
        return QStringLiteral("traditionalChinese");
    default:
        return QStringLiteral("original");
    }
}

// Only the exact text "fileNameOnly" selects that mode; anything else, empty text included,
// matches by hash and file name.
static int danmuMatchModeFromString(const QString &text)
{
    return text == QLatin1String("fileNameOnly") ? PlayerCodes::MatchFileNameOnly : PlayerCodes::MatchHashAndFileName;
}

static QString danmuMatchModeToString(int code)
{
    return code == PlayerCodes::MatchFileNameOnly ? QStringLiteral("fileNameOnly") : QStringLiteral("hashAndFileName");
}

// ---------------------------------------------------------------------------------------------

namespace zelvo::player {

// Fills in a default for a missing key, except for the font, which stays unset so that "no font
// chosen" remains distinct from a font name.
SubtitleStyle SubtitleStyle::fromJson(const QJsonObject &json)
{
    SubtitleStyle s;
    if (json.contains(QStringLiteral("subFont")))
        s.subFont = jsonString(json, QStringLiteral("subFont"));
    s.subFontSize = jsonInt(json, QStringLiteral("subFontSize"), 55);
    s.subPos = jsonInt(json, QStringLiteral("subPos"), 100);
    s.subBorderSize = jsonInt(json, QStringLiteral("subBorderSize"), 3);
    s.subShadowOffset = jsonInt(json, QStringLiteral("subShadowOffset"), 0);
    s.subScale = jsonDouble(json, QStringLiteral("subScale"), 1.0);
    s.subBold = jsonBool(json, QStringLiteral("subBold"), false);
    // Colours are carried as signed 32-bit integers, hence the negative defaults: -1 has the bits
    // 0xFFFFFFFF and -16777216 the bits 0xFF000000.
    s.subColor = jsonInt(json, QStringLiteral("subColor"), -1);
    s.subBorderColor = jsonInt(json, QStringLiteral("subBorderColor"), -16777216);
    s.subShadowColor = jsonInt(json, QStringLiteral("subShadowColor"), 0);
    s.subAssOverride = jsonString(json, QStringLiteral("subAssOverride"), QStringLiteral("no"));
    s.secondarySubPos = jsonInt(json, QStringLiteral("secondarySubPos"), 0);
    s.secondarySubAssOverride = jsonString(json, QStringLiteral("secondarySubAssOverride"), QStringLiteral("strip"));
    return s;
}

// Writes the whole style, values equal to the defaults included.
// PlaybackSession::updateSubtitleStyleConfig starts from the start-up style and replaces only what
// can change at run time, so the colours pass through unchanged.
QJsonObject SubtitleStyle::toJson() const
{
    QJsonObject o;
    // An unset font is left out, so that fromJson finds no key and leaves it unset again.
    if (subFont)
        o.insert(QStringLiteral("subFont"), *subFont);
    o.insert(QStringLiteral("subFontSize"), subFontSize);
    o.insert(QStringLiteral("subPos"), subPos);
    o.insert(QStringLiteral("subBorderSize"), subBorderSize);
    o.insert(QStringLiteral("subShadowOffset"), subShadowOffset);
    o.insert(QStringLiteral("subScale"), subScale);
    o.insert(QStringLiteral("subBold"), subBold);
    o.insert(QStringLiteral("subColor"), subColor);
    o.insert(QStringLiteral("subBorderColor"), subBorderColor);
    o.insert(QStringLiteral("subShadowColor"), subShadowColor);
    // An empty text is left out rather than written, so reading the result back yields the default
    // "no"; the secondary one below likewise returns to "strip".
    if (!subAssOverride.isEmpty())
        o.insert(QStringLiteral("subAssOverride"), subAssOverride);
    o.insert(QStringLiteral("secondarySubPos"), secondarySubPos);
    if (!secondarySubAssOverride.isEmpty())
        o.insert(QStringLiteral("secondarySubAssOverride"), secondarySubAssOverride);
    return o;
}

// ---------------------------------------------------------------------------------------------

DanmuConfig DanmuConfig::fromJson(const QJsonObject &json)
{
    DanmuConfig d;
    d.enable = jsonBool(json, QStringLiteral("enable"), false);
    d.maxScrollLines = jsonInt(json, QStringLiteral("maxScrollLines"), 5);
    d.maxTopLines = jsonInt(json, QStringLiteral("maxTopLines"), 3);
    d.maxBottomLines = jsonInt(json, QStringLiteral("maxBottomLines"), 3);
    d.maximumOnScreen = jsonInt(json, QStringLiteral("maximumOnScreen"), 100);
    d.scrollSpeed = jsonDouble(json, QStringLiteral("scrollSpeed"), 5.0);
    d.textScale = jsonDouble(json, QStringLiteral("textScale"), 1.0);
    d.textTransparency = jsonDouble(json, QStringLiteral("textTransparency"), 1.0);
    d.textBold = jsonBool(json, QStringLiteral("textBold"), false);
    d.rememberSelectedDanmu = jsonBool(json, QStringLiteral("rememberSelectedDanmu"), true);
    d.mergeDuplicates = jsonBool(json, QStringLiteral("mergeDuplicates"), false);
    d.preventOverlap = jsonBool(json, QStringLiteral("preventOverlap"), true);
    d.blockedWords = jsonString(json, QStringLiteral("blockedWords"));
    // Drops whatever the struct was constructed with, so the list holds only what the branches
    // below add.
    d.urls.clear();
    // The presence of the key decides, not its content: an empty array means no sources and is
    // respected, while a missing key brings in the built-in one. A value that is not an array
    // counts as an empty one.
    if (json.contains(QStringLiteral("urls"))) {
        for (const QJsonValue &v : json.value(QStringLiteral("urls")).toArray()) {
            // An element that is not an object becomes an empty object, so it still adds an entry
            // to the list.
            const QJsonObject u = v.toObject();
            d.urls << DanmuUrl{jsonString(u, QStringLiteral("name")), jsonString(u, QStringLiteral("url"))};
        }
    } else {
        d.urls << DanmuUrl{QStringLiteral("弹弹Play"), QString::fromLatin1(DefaultDandanPlayApiBase)};
    }
    d.danmuLanguage = danmuLanguageFromString(jsonString(json, QStringLiteral("danmuLanguage")));
    d.danmuImplementationMode = jsonString(json, QStringLiteral("danmuImplementationMode"), QStringLiteral("surfaceView"));
    d.danmuMatchMode = danmuMatchModeFromString(jsonString(json, QStringLiteral("danmuMatchMode")));
    // Separate from "enable": PlaybackSession::updateDanmuConfig overwrites this one with the
    // layer's current state and passes "enable" on as it was read at the start.
    d.visible = jsonBool(json, QStringLiteral("visible"), true);
    return d;
}

QJsonObject DanmuConfig::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("enable"), enable);
    o.insert(QStringLiteral("maxScrollLines"), maxScrollLines);
    o.insert(QStringLiteral("maxTopLines"), maxTopLines);
    o.insert(QStringLiteral("maxBottomLines"), maxBottomLines);
    o.insert(QStringLiteral("maximumOnScreen"), maximumOnScreen);
    o.insert(QStringLiteral("scrollSpeed"), scrollSpeed);
    o.insert(QStringLiteral("textScale"), textScale);
    o.insert(QStringLiteral("textTransparency"), textTransparency);
    o.insert(QStringLiteral("textBold"), textBold);
    o.insert(QStringLiteral("rememberSelectedDanmu"), rememberSelectedDanmu);
    o.insert(QStringLiteral("mergeDuplicates"), mergeDuplicates);
    o.insert(QStringLiteral("preventOverlap"), preventOverlap);
    o.insert(QStringLiteral("blockedWords"), blockedWords);
    // Written even when there are no sources. Without the key, fromJson would put the built-in
    // source back into a list that was deliberately empty.
    QJsonArray list;
    for (const DanmuUrl &u : urls)
        list.append(QJsonObject{{QStringLiteral("name"), u.name}, {QStringLiteral("url"), u.url}});
    o.insert(QStringLiteral("urls"), list);
    // The codes go out as texts again, since fromJson understands only the texts.
    o.insert(QStringLiteral("danmuLanguage"), danmuLanguageToString(danmuLanguage));
    o.insert(QStringLiteral("danmuImplementationMode"), danmuImplementationMode);
    o.insert(QStringLiteral("danmuMatchMode"), danmuMatchModeToString(danmuMatchMode));
    o.insert(QStringLiteral("visible"), visible);
    return o;
}

// ---------------------------------------------------------------------------------------------

PlayerConfig PlayerConfig::fromJson(const QJsonObject &json)
{
    // Builds the complete configuration in one pass; a key that is missing takes the default given
    // on its line or the fallback of its converter.
    PlayerConfig c;
    c.language = jsonString(json, QStringLiteral("language"));
    c.fastRewindDuration = jsonInt(json, QStringLiteral("fastRewindDuration"), 10);
    c.fastForwardDuration = jsonInt(json, QStringLiteral("fastForwardDuration"), 10);
    c.bufferSize = jsonInt(json, QStringLiteral("bufferSize"), 300);
    c.bufferDuration = jsonInt(json, QStringLiteral("bufferDuration"), 300);
    c.fastDecode = jsonBool(json, QStringLiteral("fastDecode"));
    c.forceStereo = jsonBool(json, QStringLiteral("forceStereo"));
    c.stretchImageSubsToScreen = jsonBool(json, QStringLiteral("stretchImageSubsToScreen"));
    c.enableMpvLog = jsonBool(json, QStringLiteral("enableMpvLog"));
    c.lastRate = jsonDouble(json, QStringLiteral("lastRate"), 1.0);
    c.audioLanguage = languageCodeFromString(jsonString(json, QStringLiteral("audioLanguage"), QStringLiteral("def")));
    c.subtitleLanguage = languageCodeFromString(jsonString(json, QStringLiteral("subtitleLanguage"), QStringLiteral("def")));
    // Defaults to "off" where the two languages above default to "def", so a second subtitle has
    // to be asked for.
    c.secondarySubtitleLanguage =
        languageCodeFromString(jsonString(json, QStringLiteral("secondarySubtitleLanguage"), QStringLiteral("off")));
    c.preferredVersion = jsonString(json, QStringLiteral("preferredVersion"));
    c.tvChannelDirectLinkPlay = jsonBool(json, QStringLiteral("tvChannelDirectLinkPlay"));
    // No default text is passed for these two; the converters' own fallbacks supply it, gpuNext
    // and automatic decoding.
    c.videoOut = videoOutFromString(jsonString(json, QStringLiteral("videoOut")));
    c.hwdec = hwdecFromString(jsonString(json, QStringLiteral("hwdec")));
    c.lastVolume = jsonInt(json, QStringLiteral("lastVolume"), 100);
    c.ignoreSSLCertificates = jsonBool(json, QStringLiteral("ignoreSSLCertificates"));
    // Parsed only when present; otherwise the style keeps the values SubtitleStyle is constructed
    // with, not the defaults listed in its fromJson.
    if (json.contains(QStringLiteral("subtitleStyle")))
        c.subtitleStyle = SubtitleStyle::fromJson(json.value(QStringLiteral("subtitleStyle")).toObject());
    c.speedUpFactor = jsonDouble(json, QStringLiteral("speedUpFactor"), 2.0);
    // The spelling of this key is part of the format. Changing it here alone would make the
    // setting fall back to 4.
    c.desktopThemeColoIndex = jsonInt(json, QStringLiteral("desktopThemeColoIndex"), 4);
    // Parsed even when the key is missing: the empty object then yields the defaults of
    // DanmuConfig::fromJson, including the built-in source.
    c.danmuConfig = DanmuConfig::fromJson(json.value(QStringLiteral("danmuConfig")).toObject());
    c.introSkipMode = skipIntroOutroModeFromString(jsonString(json, QStringLiteral("introSkipMode")));
    c.enableTraktSync = jsonBool(json, QStringLiteral("enableTraktSync"));
    // A fraction of the running time, not a percentage. PlaybackSession::sendTraktHistory wants it
    // exceeded: at 0.8 and a duration of 6000 seconds, position 4800 is not enough and 4801 is.
    c.traktWatchedThreshold = jsonDouble(json, QStringLiteral("traktWatchedThreshold"), 0.8);
    c.enableRememberVideoAspect = jsonBool(json, QStringLiteral("enableRememberVideoAspect"));
    // Read whether or not enableRememberVideoAspect is set; the flag is not applied here, so code
    // using this value has to check it.
    c.rememberVideoAspect = videoAspectFromString(jsonString(json, QStringLiteral("rememberVideoAspect")));
    return c;
}

}   // namespace zelvo::player
