#pragma once
// NativePlayer: what the in-app playback session needs of a player engine, in mpv's own text
// forms: set a property from a text, observe a property as text, run a command, one handler for
// the end of a file (reason and error code) and handlers at the loading hooks "on_load",
// "on_unload", "on_load_fail" and "on_preloaded". A hook continues only after its handlers have
// returned, so what they do (choosing tracks, the start report) happens before playback starts.
//
// MpvNativePlayer (mpv_native_player.h) is the one implementation over the libmpv wrapper `Mpv`;
// tests of the session drive a scripted one.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class NativePlayer : public QObject
{
    Q_OBJECT

public:
    using PropertyHandler = std::function<void(const QString &value)>;
    using EndFileHandler = std::function<void(int reason, int error)>;
    using HookHandler = std::function<void()>;

    using QObject::QObject;

    virtual void setProperty(const QString &name, const QString &value) = 0;
    virtual void observeProperty(const QString &name, PropertyHandler handler) = 0;
    // The property's text now (empty when it has none): for a hook handler, which runs while
    // the engine waits, so the value is the one the hook is about.
    virtual QString getProperty(const QString &name) = 0;
    virtual void command(const QStringList &arguments) = 0;
    virtual void setEndFileHandler(EndFileHandler handler) = 0;
    virtual void addHook(const QString &name, HookHandler handler) = 0;
};
