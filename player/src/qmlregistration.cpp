/*
 * Makes the player's C++ classes usable from QML in three ways: classes QML may create itself,
 * shared objects it reaches as singletons, and enum holders that lend it only their values. The
 * singletons are built while this runs, and the application object is passed to two of them, so
 * before it exists they would be given null.
 */
#include "qmlregistration.h"

#include "anime4k.h"
#include "danmumanager.h"
#include "infobarhelper.h"
#include "mouseeventfilter.h"
#include "mpvplayer.h"
#include "playerconfig.h"
#include "skipintrooutromanager.h"
#include "windowcontroller.h"

#include <QCoreApplication>
#include <QtQml/qqml.h>

void registerPlayerQmlTypes()
{
    qmlRegisterType<MpvPlayer>("MpvPlayer", 1, 0, "MpvPlayer");
    qmlRegisterType<MouseEventFilter>("MouseEventFilter", 1, 0, "MouseEventFilter");
    qmlRegisterType<WindowController>("WindowController", 1, 0, "WindowController");
    // The one danmaku manager of the process, for the session and the QML.
    qmlRegisterSingletonInstance("DanmuManager", 1, 0, "DanmuManager", DanmuManager::instance(QCoreApplication::instance()));
    // The engine does not take ownership of a registered instance, so the object has to outlive
    // the engine's use of it.
    qmlRegisterSingletonInstance("InfoBarHelper", 1, 0, "InfoBarHelper", InfoBarHelper::instance());
    qmlRegisterSingletonInstance("SkipIntroOutroManager", 1, 0, "SkipIntroOutroManager",
                                 SkipIntroOutroManager::instance(QCoreApplication::instance()));
    // QML names the skip states `SkipIntroOutroState`, from the module `SkipIntroOutroStateEnum`.
    qmlRegisterUncreatableMetaObject(SkipIntroOutroStateEnum::staticMetaObject, "SkipIntroOutroStateEnum", 1, 0,
                                     "SkipIntroOutroState", QStringLiteral("Cannot create SkipIntroOutroState"));
    // A gadget without instances: QML reads the values Fit, Stretch and Crop (0, 1, 2) from it,
    // and trying to create one gives the message below.
    qmlRegisterUncreatableMetaObject(VideoAspectEnum::staticMetaObject, "VideoAspectEnum", 1, 0, "VideoAspectEnum",
                                     QStringLiteral("Cannot create VideoAspectEnum"));
    qmlRegisterUncreatableMetaObject(Anime4KEnum::staticMetaObject, "Anime4KEnum", 1, 0, "Anime4KEnum",
                                     QStringLiteral("Cannot create Anime4KEnum"));
}
