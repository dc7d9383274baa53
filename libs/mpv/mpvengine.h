#pragma once
// MpvEngine: the part of a libmpv handle that a playback session talks to once the handle exists:
// commands, property reads and writes, and the events it reports (property changes, the loading
// hooks, the start and end of a file, the restart of playback after a load or a seek).
//
// Mpv is the implementation over libmpv. A session that only knows this face can be driven in
// tests by a scripted engine, without libmpv running. A hook counts as answered once the
// handlers of hookReceived have returned.

#include <QObject>
#include <QString>
#include <QStringList>

#include <mpv/client.h>

#include <cstdint>

Q_DECLARE_METATYPE(mpv_end_file_reason)

class MpvEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Sends a command without waiting for it; its completion is not reported.
    virtual void commandAsync(const QStringList &arguments) = 0;
    // Reads a property as text. Without a value: an empty text and *ok = false.
    virtual QString getPropertyString(const QString &name, bool *ok = nullptr) = 0;
    virtual void setPropertyString(const QString &name, const QString &value) = 0;
    virtual void setPropertyInt(const QString &name, int64_t value) = 0;
    virtual void setPropertyDouble(const QString &name, double value) = 0;

signals:
    void propertyChangedString(QString name, QString value);
    void propertyChangedInt(QString name, int64_t value);
    void propertyChangedDouble(QString name, double value);
    void propertyChangedBool(QString name, bool value);
    void propertyChangedGeneric(QString name);
    void endFileReceived(mpv_end_file_reason reson, int error);
    void fileLoadedReceived();
    // Playback (re)starts after a load or a seek: the first frame after it is being shown.
    void playbackRestarted();
    void hookReceived(QString name);
};
