#pragma once
// PendingEngine: the engine a playback session talks to while libmpv is still being opened.
//
// Opening libmpv (some two hundred shared libraries mapped and relocated) takes a good part of the
// player's start. The program lets it happen on a worker thread while the window draws its first
// frame, so the session gets this engine at once: the commands and writes it sends are kept, in
// order, and handed to the real engine once that exists (attach); from then on every call goes
// straight through and the real engine's events come out of this one.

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

    // Takes `engine` (it becomes this object's child), sends it what was kept and forwards its
    // events from now on. Only the first call counts.
    void attach(MpvEngine *engine);
    // The real engine; null until attach.
    MpvEngine *engine() const { return _engine; }

private:
    struct Call
    {
        bool command = true;
        QStringList arguments;   // the command, or the property's name alone
        QVariant value;
    };

    QPointer<MpvEngine> _engine;
    QList<Call> _kept;
};
