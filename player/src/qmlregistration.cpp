#include "qmlregistration.h"

#include "mpvplayer.h"
#include "mpvvideoitem.h"
#include "playerconfig.h"
#include "windowcontaineritem.h"

#include <QtQml/qqml.h>

void registerPlayerQmlTypes()
{
    qmlRegisterType<MpvPlayer>("MpvPlayer", 1, 0, "MpvPlayer");
    qmlRegisterType<MpvVideoItem>("MpvVideoItem", 1, 0, "MpvVideoItem");
    // Places the session's own window inside the main window; Qt 6.4 has no WindowContainer.
    qmlRegisterType<WindowContainerItem>("WindowContainer", 1, 0, "WindowContainer");
    qmlRegisterUncreatableMetaObject(VideoAspectEnum::staticMetaObject, "VideoAspectEnum", 1, 0, "VideoAspectEnum",
                                     QStringLiteral("Cannot create VideoAspectEnum"));

    // The video item shows the video of the one playback session of the process.
    MpvVideoItem::setMpvSource([]() -> Mpv * {
        MpvPlayer *player = MpvPlayer::current();
        return player ? player->getMpv() : nullptr;
    });
}
