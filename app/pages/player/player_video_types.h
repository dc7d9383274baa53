#pragma once
// The video items of the libmpv wrapper library as types of the module ZelvoApp, for the player
// page: `MpvVideoItem` (render-API form) and `WindowContainer` (a native window inside the scene,
// for mpv's own window and the controls above it).

#include "mpvvideoitem.h"
#include "windowcontaineritem.h"

#include <QtQml/qqmlregistration.h>

struct MpvVideoItemForeign
{
    Q_GADGET
    QML_FOREIGN(MpvVideoItem)
    QML_NAMED_ELEMENT(MpvVideoItem)
};

struct WindowContainerForeign
{
    Q_GADGET
    QML_FOREIGN(WindowContainerItem)
    QML_NAMED_ELEMENT(WindowContainer)
    QML_ATTACHED(WindowContainerAttached)
};

struct WindowContainerAttachedForeign
{
    Q_GADGET
    QML_FOREIGN(WindowContainerAttached)
    QML_ANONYMOUS
};
