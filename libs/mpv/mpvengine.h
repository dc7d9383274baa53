#pragma once
// MpvEngine: the part of a libmpv handle that a playback session talks to once the handle exists:
// commands, property writes, and the events it reports (property changes, the loading hooks, the
// start and end of a file, the restart of playback after a load or a seek).
//
// Nothing here waits for libmpv: libmpv serialises its work under one core lock, which it may hold
// for as long as a stream or a server keeps it busy, and the session calls from the GUI thread. So
// commands and writes are queued, and what the session knows of libmpv's state comes only from
// the change events of the properties it follows. libmpv runs queued requests in the order they
// were sent.
//
// Mpv is the implementation over libmpv. A session that only knows this face can be driven in
// tests by a scripted engine, without libmpv running. A hook counts as answered once the
// handlers of hookReceived have returned and libmpv has applied the writes they queued.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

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
    // Writes a property without waiting for it, keeping the value's type: a bool as "yes"/"no", an
    // integer as a 64-bit number, a real number as a double, anything else as text. The new value
    // shows in the property's change event once libmpv has applied it.
    virtual void setPropertyAsync(const QString &name, const QVariant &value) = 0;
    // Whether libmpv has the property or option: false only for one older libmpv may lack that
    // this one lacks (the name table's probed ones). Answered without asking libmpv, once it has
    // started.
    virtual bool knowsProperty(const QString &name) const
    {
        Q_UNUSED(name);
        return true;
    }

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
    // The video output could not be started (no graphics context of its kind can be made here):
    // libmpv plays no picture with it, whatever the stream.
    void videoOutputFailed();
};
