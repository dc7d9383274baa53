/*
 * Calls go down to the real engine or into one ordered queue, and the engine's signals come back
 * up through this object. The queue empties once there is an engine and no hold; these may come
 * about in either order, so both attach() and release() check for the other before sending.
 */
#include "pendingengine.h"

void PendingEngine::commandAsync(const QStringList &arguments)
{
    if (passes())
        _engine->commandAsync(arguments);
    else
        _kept.append({true, arguments, {}});
}

void PendingEngine::setPropertyAsync(const QString &name, const QVariant &value)
{
    if (passes())
        _engine->setPropertyAsync(name, value);
    else
        _kept.append({false, {name}, value});
}

void PendingEngine::attach(MpvEngine *engine)
{
    if (_engine || _failed || !engine)
        return;
    engine->setParent(this);
    _engine = engine;
    // The signals are connected before the kept calls are sent, so events those calls cause are
    // passed on.
    connect(engine, &MpvEngine::propertyChangedString, this, &MpvEngine::propertyChangedString);
    connect(engine, &MpvEngine::propertyChangedInt, this, &MpvEngine::propertyChangedInt);
    connect(engine, &MpvEngine::propertyChangedDouble, this, &MpvEngine::propertyChangedDouble);
    connect(engine, &MpvEngine::propertyChangedBool, this, &MpvEngine::propertyChangedBool);
    connect(engine, &MpvEngine::propertyChangedGeneric, this, &MpvEngine::propertyChangedGeneric);
    connect(engine, &MpvEngine::endFileReceived, this, &MpvEngine::endFileReceived);
    connect(engine, &MpvEngine::fileLoadedReceived, this, &MpvEngine::fileLoadedReceived);
    connect(engine, &MpvEngine::playbackRestarted, this, &MpvEngine::playbackRestarted);
    connect(engine, &MpvEngine::hookReceived, this, &MpvEngine::hookReceived);
    connect(engine, &MpvEngine::videoOutputFailed, this, &MpvEngine::videoOutputFailed);
    // Kept calls go out before started(), so commands that a slot sends in answer to it come after
    // them.
    if (!_held)
        sendKept();
    emit started();
}

void PendingEngine::fail()
{
    if (_engine || _failed)
        return;
    // Set before failed() is emitted, so isWaiting() is already false in its slots.
    _failed = true;
    _kept.clear();
    emit failed();
}

void PendingEngine::hold()
{
    _held = true;
}

void PendingEngine::release()
{
    if (!_held)
        return;
    _held = false;
    if (_engine)
        sendKept();
}

void PendingEngine::sendKept()
{
    // The queue is emptied before the loop, so a call kept meanwhile cannot change the list being
    // walked.
    const QList<Call> kept = std::exchange(_kept, {});
    for (const Call &call : kept) {
        if (call.command)
            _engine->commandAsync(call.arguments);
        else
            _engine->setPropertyAsync(call.arguments.constFirst(), call.value);
    }
}
