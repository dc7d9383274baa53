#pragma once
// The video item in the stage's module: both forms are the stage's.

#include "mpvvideoitem.h"

#include <QtQml/qqmlregistration.h>

struct MpvVideoItemForeign
{
    Q_GADGET
    QML_FOREIGN(MpvVideoItem)
    QML_NAMED_ELEMENT(MpvVideoItem)
};
