#include "pages/player/mpv_native_player.h"

#include "mpv.h"

MpvNativePlayer::MpvNativePlayer(Mpv *mpv, QObject *parent) : NativePlayer(parent), _mpv(mpv)
{
    if (!mpv)
        return;
    // Direct connections: `Mpv` emits on the GUI thread, and a hook is answered only after the
    // signal returned, so the hook handlers run before libmpv goes on.
    connect(mpv, &Mpv::propertyChangedString, this, [this](const QString &name, const QString &value) {
        // Handlers may be added while one runs: iterate over a copy.
        const QList<PropertyHandler> handlers = _observers.values(name);
        for (auto it = handlers.crbegin(); it != handlers.crend(); ++it)
            (*it)(value);
    }, Qt::DirectConnection);
    connect(mpv, &Mpv::hookReceived, this, [this](const QString &name) {
        const QList<HookHandler> handlers = _hooks.values(name);
        for (auto it = handlers.crbegin(); it != handlers.crend(); ++it)
            (*it)();
    }, Qt::DirectConnection);
    connect(mpv, &Mpv::endFileReceived, this, [this](mpv_end_file_reason reason, int error) {
        if (_endFile)
            _endFile(int(reason), error);
    }, Qt::DirectConnection);
}

void MpvNativePlayer::setProperty(const QString &name, const QString &value)
{
    if (_mpv)
        _mpv->setPropertyString(name, value);
}

void MpvNativePlayer::observeProperty(const QString &name, PropertyHandler handler)
{
    if (!_mpv)
        return;
    const bool first = !_observers.contains(name);
    _observers.insert(name, std::move(handler));
    if (first)
        _mpv->observeProperty(name);
}

QString MpvNativePlayer::getProperty(const QString &name)
{
    return _mpv ? _mpv->getPropertyString(name) : QString();
}

void MpvNativePlayer::command(const QStringList &arguments)
{
    if (_mpv)
        _mpv->commandAsync(arguments);
}

void MpvNativePlayer::setEndFileHandler(EndFileHandler handler)
{
    _endFile = std::move(handler);
}

void MpvNativePlayer::addHook(const QString &name, HookHandler handler)
{
    _hooks.insert(name, std::move(handler));
}
