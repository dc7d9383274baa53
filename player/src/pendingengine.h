#pragma once
// PendingEngine: the engine a playback session talks to while libmpv is still being opened.
//
// Opening libmpv (some two hundred shared libraries mapped and relocated) takes a good part of the
// player's start. The program lets it happen on a worker thread while the window draws its first
// frame, so the session gets this engine at once and starts playing only once libmpv has started
// (started()), or shows that it could not (failed()). The commands and writes it is sent before
// are kept, in order, and handed to the real engine once that exists (attach); from then on every
// call goes straight through and the real engine's events come out of this one.
//
// While held (hold() until release()), calls are kept even once the real engine is there: libmpv's
// render-API output fails the video of a file loaded before the picture's render context exists,
// which is made with the window's first frame after the engine came.

#include "mpvengine.h"

#include <QList>
#include <QPointer>
#include <QVariant>

class PendingEngine : public MpvEngine
{
    Q_OBJECT

public:
    using MpvEngine::MpvEngine;

    void commandAsync(const QStringList &arguments) override;
    void setPropertyAsync(const QString &name, const QVariant &value) override;
    // The real engine's answer once it is there; until then every property counts as known (what
    // is kept is sent as it is).
    bool knowsProperty(const QString &name) const override { return !_engine || _engine->knowsProperty(name); }

    // Takes `engine` (it becomes this object's child), forwards its events from now on, sends it
    // what was kept unless held, and emits started(). Only the first call counts, and none after
    // fail().
    void attach(MpvEngine *engine);
    // libmpv could not be started: emits failed(). Only the first call counts, and none after attach.
    void fail();
    // Keeps calls from now on until release(), whether or not the real engine is there.
    void hold();
    // Sends what was kept once the real engine is there, and lets later calls through.
    void release();

    // The real engine; null until attach.
    MpvEngine *engine() const { return _engine; }
    // Neither started nor failed yet.
    bool isWaiting() const { return !_engine && !_failed; }

signals:
    void started();
    void failed();

private:
    struct Call
    {
        bool command = true;
        QStringList arguments;   // the command, or the property's name alone
        QVariant value;
    };

    bool passes() const { return _engine && !_held; }
    void sendKept();

    QPointer<MpvEngine> _engine;
    QList<Call> _kept;
    bool _held = false;
    bool _failed = false;
};
