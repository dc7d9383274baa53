#pragma once
// What the tests of the player's main window (qml/Main.qml) loaded in-process share: the start-up
// file they load it with, and finding an item of a window's scene by name.

#include "startupdatahelper.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

namespace mainscene {

// Writes a start-up file for the item "Clip" on the server at `server`, with the video output
// `videoOut` and danmaku off, into `dir`, and has the program's start-up records read it.
inline bool loadStartFile(const QString &dir, const QUrl &server, const QString &videoOut)
{
    const QJsonObject config{{"videoOut", videoOut}, {"hwdec", "no"}, {"danmuConfig", QJsonObject{{"enable", false}}}};
    const QJsonObject data{{"embyServerUrl", server.toString()},
                           {"embyUserId", "user1"},
                           {"accessToken", "tok123"},
                           {"deviceId", "dev1"},
                           {"configDir", dir + QStringLiteral("/mpv")},
                           {"logDir", dir + QStringLiteral("/logs")},
                           {"item", QJsonObject{{"Id", "item1"}, {"Name", "Clip"}, {"Type", "Movie"}}}};
    QFile start(dir + QStringLiteral("/start.json"));
    if (!start.open(QIODevice::WriteOnly))
        return false;
    start.write(QJsonDocument(QJsonObject{{"playerConfig", config}, {"playbackData", data}}).toJson());
    start.close();
    StartupDataHelper::instance().load({QStringLiteral("ZelvoPlayer"), QStringLiteral("--playbackData"), start.fileName()});
    return true;
}

// The first item in `item`'s tree (itself included) that `match` accepts, or null.
template <typename Match>
QQuickItem *findItem(QQuickItem *item, const Match &match)
{
    if (!item || match(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, match))
            return found;
    }
    return nullptr;
}

// The item named `name` in the scene of `window`, or null.
inline QQuickItem *sceneItem(QQuickWindow *window, const QString &name)
{
    return window ? findItem(window->contentItem(), [&name](QQuickItem *i) { return i->objectName() == name; }) : nullptr;
}

}   // namespace mainscene
