#pragma once

// What qmllint reads of the C++ types that the player's QML imports. The program registers these
// types by hand, each under a module of its own name (src/qmlregistration.cpp: `import MpvPlayer`,
// `import DanmuManager`, ...); those modules have no type description that a tool could read. The
// wrappers below describe the same names, so that the build can check the player's QML against the
// types' real members. They are never registered at run time: this header is built only into the
// type description (player.cmake), and a name added to qmlregistration.cpp is added here too.

#include "anime4k.h"
#include "danmumanager.h"
#include "danmurecords.h"
#include "infobarhelper.h"
#include "item.h"
#include "mouseeventfilter.h"
#include "mpvplayer.h"
#include "mpvvideoitem.h"
#include "playerconfig.h"
#include "skipintrooutromanager.h"
#include "track.h"
#include "windowcontroller.h"

#include <QtQml/qqmlregistration.h>

struct MpvPlayerFace
{
    Q_GADGET
    QML_FOREIGN(MpvPlayer)
    QML_NAMED_ELEMENT(MpvPlayer)
};

struct MouseEventFilterFace
{
    Q_GADGET
    QML_FOREIGN(MouseEventFilter)
    QML_NAMED_ELEMENT(MouseEventFilter)
};

struct WindowControllerFace
{
    Q_GADGET
    QML_FOREIGN(WindowController)
    QML_NAMED_ELEMENT(WindowController)
};

struct DanmuManagerFace
{
    Q_GADGET
    QML_FOREIGN(DanmuManager)
    QML_NAMED_ELEMENT(DanmuManager)
    QML_SINGLETON
};

struct InfoBarHelperFace
{
    Q_GADGET
    QML_FOREIGN(InfoBarHelper)
    QML_NAMED_ELEMENT(InfoBarHelper)
    QML_SINGLETON
};

struct SkipIntroOutroManagerFace
{
    Q_GADGET
    QML_FOREIGN(SkipIntroOutroManager)
    QML_NAMED_ELEMENT(SkipIntroOutroManager)
    QML_SINGLETON
};

// Enumerations registered by their meta-object, as a namespace of values.
namespace SkipIntroOutroStateFace {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(SkipIntroOutroStateEnum)
QML_NAMED_ELEMENT(SkipIntroOutroState)
}   // namespace SkipIntroOutroStateFace

namespace VideoAspectEnumFace {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(VideoAspectEnum)
QML_NAMED_ELEMENT(VideoAspectEnum)
}   // namespace VideoAspectEnumFace

namespace Anime4KEnumFace {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Anime4KEnum)
QML_NAMED_ELEMENT(Anime4KEnum)
}   // namespace Anime4KEnumFace

// The values those types hand to the QML (records, states, enumerations): their members are checked
// too. They have no name in QML.

struct DanmuTrackStateEnumFace
{
    Q_GADGET QML_FOREIGN(DanmuTrackStateEnum) QML_ANONYMOUS
};
struct DanmuTrackFace
{
    Q_GADGET QML_FOREIGN(DanmuTrack) QML_ANONYMOUS
};
struct DanmuAnimeFace
{
    Q_GADGET QML_FOREIGN(DanmuAnime) QML_ANONYMOUS
};
struct DanmuEpisodeFace
{
    Q_GADGET QML_FOREIGN(DanmuEpisode) QML_ANONYMOUS
};
struct DanmuAnimeSearchStateFace
{
    Q_GADGET QML_FOREIGN(DanmuAnimeSearchState) QML_ANONYMOUS
};
struct DanmuAnimeDetailsStateFace
{
    Q_GADGET QML_FOREIGN(DanmuAnimeDetailsState) QML_ANONYMOUS
};
struct UserDataFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::UserData) QML_ANONYMOUS
};
struct ChapterFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::Chapter) QML_ANONYMOUS
};
struct ItemFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::Item) QML_ANONYMOUS
};
struct TrackFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::Track) QML_ANONYMOUS
};
struct SkipIntroOutroModeEnumFace
{
    Q_GADGET QML_FOREIGN(SkipIntroOutroModeEnum) QML_ANONYMOUS
};
struct DanmuUrlFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::DanmuUrl) QML_ANONYMOUS
};
struct SubtitleStyleFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::SubtitleStyle) QML_ANONYMOUS
};
struct DanmuConfigFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::DanmuConfig) QML_ANONYMOUS
};
struct PlayerConfigFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::PlayerConfig) QML_ANONYMOUS
};
struct SkipIntroOutroFace
{
    Q_GADGET QML_FOREIGN(zelvo::player::SkipIntroOutro) QML_ANONYMOUS
};