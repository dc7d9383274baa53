#include "pendingengine.h"

void PendingEngine::commandAsync(const QStringList &arguments)
{
    if (_engine)
        _engine->commandAsync(arguments);
    else
        _kept.append({true, arguments, {}});
}

void PendingEngine::setPropertyAsync(const QString &name, const QVariant &value)
{
    if (_engine)
        _engine->setPropertyAsync(name, value);
    else
        _kept.append({false, {name}, value});
}

void PendingEngine::attach(MpvEngine *engine)
{
    if (_engine || !engine)
        return;
    engine->setParent(this);
    _engine = engine;
    connect(engine, &MpvEngine::propertyChangedString, this, &MpvEngine::propertyChangedString);
    connect(engine, &MpvEngine::propertyChangedInt, this, &MpvEngine::propertyChangedInt);
    connect(engine, &MpvEngine::propertyChangedDouble, this, &MpvEngine::propertyChangedDouble);
    connect(engine, &MpvEngine::propertyChangedBool, this, &MpvEngine::propertyChangedBool);
    connect(engine, &MpvEngine::propertyChangedGeneric, this, &MpvEngine::propertyChangedGeneric);
    connect(engine, &MpvEngine::endFileReceived, this, &MpvEngine::endFileReceived);
    connect(engine, &MpvEngine::fileLoadedReceived, this, &MpvEngine::fileLoadedReceived);
    connect(engine, &MpvEngine::playbackRestarted, this, &MpvEngine::playbackRestarted);
    connect(engine, &MpvEngine::hookReceived, this, &MpvEngine::hookReceived);
    const QList<Call> kept = std::exchange(_kept, {});
    for (const Call &call : kept) {
        if (call.command)
            engine->commandAsync(call.arguments);
        else
            engine->setPropertyAsync(call.arguments.constFirst(), call.value);
    }
}
