/*
 * Runs the bus calls as a small state machine over `wanted`, `pending` and `cookie`. With a bus,
 * setInhibited() stores the wish and sends a call only while none is in flight. A successful
 * answer clears `pending` and sends the opposite call if the wish changed meanwhile. So Inhibit
 * and UnInhibit do not overlap, and quick switches collapse into the last one.
 */
#include "screensaverinhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

namespace {

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(QLatin1String(ScreenSaverInhibitor::Service),
                                          QLatin1String(ScreenSaverInhibitor::Path),
                                          QLatin1String(ScreenSaverInhibitor::Interface), method);
}

}   // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent)
    : QObject(parent) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (!cookie)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage m = call(QStringLiteral("UnInhibit"));
    m << *cookie;
    // Sent without a watcher, since this object will be gone before an answer could arrive.
    bus.send(m);
}

bool ScreenSaverInhibitor::setInhibited(bool inhibited)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        // No desktop session to ask: there is nothing that could blank the display on our behalf
        // either, so the wanted state is only recorded.
        noteUnavailable(QStringLiteral("no session bus"));
        return true;
    }
    // Stored even while a call is in flight: on, off, on before the cookie arrives ends with true,
    // and the cookie is simply kept.
    wanted = inhibited;
    if (pending)
        return true;   // the answer in flight looks at `wanted`
    if (wanted && !cookie)
        sendInhibit();
    else if (!wanted && cookie)
        sendUnInhibit();
    return true;
}

void ScreenSaverInhibitor::noteUnavailable(const QString &why)
{
    if (unavailableNoted)
        return;
    unavailableNoted = true;
    qDebug().noquote() << "ScreenSaverInhibitor: display sleep cannot be held:" << why;
}

void ScreenSaverInhibitor::sendInhibit()
{
    QDBusMessage m = call(QStringLiteral("Inhibit"));
    const QString app = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("ZelvoPlayer")
                                                                      : QCoreApplication::applicationName();
    m << app << QStringLiteral("Playing video");
    pending = true;
    // The watcher is a child of this object, so an unanswered one is destroyed with it and its
    // lambda cannot run on a dead `this`.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(m), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        pending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            const QDBusError::ErrorType type = reply.error().type();
            // `wanted` stays true without a cookie here, so a later setInhibited(true) asks the
            // service again.
            if (type == QDBusError::ServiceUnknown) {
                // No screen saver on this desktop: nothing to hold, nothing failed.
                noteUnavailable(reply.error().message());
                return;
            }
            qDebug().noquote() << "ScreenSaverInhibitor: Inhibit failed:" << reply.error().message();
            // If the wish was dropped while the call was in flight, the refusal already matches it
            // and no signal is sent. `wanted` is reset before the signal, so a handler sees the
            // settled state.
            const bool stillWanted = wanted;
            wanted = false;
            if (stillWanted)
                emit failed(true);
            return;
        }
        cookie = reply.value();
        if (!wanted)
            sendUnInhibit();
    });
}

void ScreenSaverInhibitor::sendUnInhibit()
{
    // The cookie is cleared before the answer, so isInhibited() turns false at once; the copy lets
    // the lambda restore it on an error.
    const uint held = *cookie;
    cookie.reset();
    QDBusMessage m = call(QStringLiteral("UnInhibit"));
    m << held;
    pending = true;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(m), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, held](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        pending = false;
        if (w->isError()) {
            qDebug().noquote() << "ScreenSaverInhibitor: UnInhibit failed:" << w->error().message();
            // The inhibition is still held; keep its cookie so that a later release can try again.
            cookie = held;
            // If the inhibition is wanted again by now, the failed release already gives that, and
            // nobody is told. Otherwise `wanted` returns to true to match the restored cookie.
            const bool stillUnwanted = !wanted;
            wanted = true;
            if (stillUnwanted)
                emit failed(false);
            return;
        }
        if (wanted)
            sendInhibit();
    });
}
