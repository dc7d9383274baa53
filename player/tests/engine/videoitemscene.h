#pragma once
// The scene the video item tests show: one MpvVideoItem (objectName "video") over the whole of a
// green rectangle, so that a picture missing from the item shows green.

#include "mpvvideoitem.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QUrl>

// Registers the item's QML type and writes the scene into `dir`; an empty address when it could
// not be written.
inline QUrl writeVideoItemScene(const QDir &dir)
{
    qmlRegisterType<MpvVideoItem>("MpvVideoItem", 1, 0, "MpvVideoItem");
    const QString qml = dir.filePath(QStringLiteral("Scene.qml"));
    QFile f(qml);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("import QtQuick\nimport MpvVideoItem\n"
            "Rectangle { color: \"green\"; width: 320; height: 240\n"
            "  MpvVideoItem { objectName: \"video\"; anchors.fill: parent } }\n");
    return f.error() == QFileDevice::NoError ? QUrl::fromLocalFile(qml) : QUrl();
}
