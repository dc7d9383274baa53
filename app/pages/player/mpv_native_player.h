#pragma once
// MpvNativePlayer: the session's player engine over the libmpv wrapper `Mpv`. Property texts,
// hooks and the end of a file arrive on the GUI thread, in the order libmpv gave them.

#include "pages/player/native_player.h"

#include <QMultiHash>
#include <QPointer>

#include "mpv.h"

class MpvNativePlayer : public NativePlayer
{
    Q_OBJECT

public:
    // `mpv` must be created; the player follows it and does nothing once it is gone.
    explicit MpvNativePlayer(Mpv *mpv, QObject *parent = nullptr);

    void setProperty(const QString &name, const QString &value) override;
    void observeProperty(const QString &name, PropertyHandler handler) override;
    QString getProperty(const QString &name) override;
    void command(const QStringList &arguments) override;
    void setEndFileHandler(EndFileHandler handler) override;
    void addHook(const QString &name, HookHandler handler) override;

    Mpv *mpv() const { return _mpv; }

private:
    QPointer<Mpv> _mpv;
    QMultiHash<QString, PropertyHandler> _observers;
    QMultiHash<QString, HookHandler> _hooks;
    EndFileHandler _endFile;
};
