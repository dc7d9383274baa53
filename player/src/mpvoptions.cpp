#include "mpvoptions.h"

#include "mpvproperties.h"

#include <QDir>
#include <QFile>

namespace playback {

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

namespace {

// Whether the user's key bindings in the libmpv configuration folder open libmpv's console.
bool inputConfUsesConsole(const QString &configDir)
{
    if (configDir.isEmpty())
        return false;
    QFile file(QDir(configDir).filePath(QStringLiteral("input.conf")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll().contains("console/");
}

}   // namespace

QMap<QString, QString> buildMpvOptions(const PlayerConfig &config, const QtPlaybackData &data, const QDateTime &now)
{
    QMap<QString, QString> o;
    const auto g6 = [](double v) { return QString::number(v, 'g', 6); };
    const auto yesNo = [](bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); };

    o.insert(mpvName(MpvProp::Speed), g6(config.lastRate));
    o.insert(mpvName(MpvProp::Volume), QString::number(config.lastVolume));
    o.insert(mpvName(MpvProp::ConfigDir), QDir::cleanPath(data.configDir));
    o.insert(mpvName(MpvProp::VideoOutput), videoOutputName(config.videoOut));
    // libmpv's built-in console script is compiled and started inside the handle's initialisation,
    // which the start waits for (on two busy cores it made that wait 25 ms longer). Nothing here
    // opens it: the player handles its own keys and libmpv's default bindings are off. Only a key
    // binding of the user's own input.conf can reach it, and then it stays.
    if (!inputConfUsesConsole(data.configDir))
        o.insert(mpvName(MpvProp::LoadOsdConsole), QStringLiteral("no"));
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
