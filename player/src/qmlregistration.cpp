#include "qmlregistration.h"

#include "mpvvideoitem.h"
#include "playerconfig.h"
#include "windowcontaineritem.h"

#include <QtQml/qqml.h>

void registerPlayerQmlTypes()
{
    qmlRegisterType<MpvVideoItem>("MpvVideoItem", 1, 0, "MpvVideoItem");
    // Places the session's own window (the window form of the video output) inside the main
    // window; Qt 6.4 has no WindowContainer of its own.
    qmlRegisterType<WindowContainerItem>("WindowContainer", 1, 0, "WindowContainer");
    qmlRegisterUncreatableMetaObject(VideoAspectEnum::staticMetaObject, "VideoAspectEnum", 1, 0, "VideoAspectEnum",
                                     QStringLiteral("Cannot create VideoAspectEnum"));
}
