// Keyboard control of the playback session. The application-wide KeyEventFilter turns each key into
// key-down, short press, long-press start and end, 50 ms repeats and key-up; the session maps
// fourteen keys to its own actions and hands every other key to libmpv as a key press and release
// named the way libmpv names keys.

#include "playbacksession.h"

#include "danmumanager.h"
#include "keyeventfilter.h"
#include "mpv.h"

#include <QGuiApplication>
#include <QKeySequence>

#include <algorithm>

namespace {

// Volume change for one repeat of the up or down key, on the 0 to 100 scale that onKeyRepeating
// keeps to.
constexpr int kVolumeStep = 10;

}   // namespace

// The list of keys libmpv must not get: onKeyPressed and onKeyReleased both stop at it. A key
// given an action in any of the handlers below belongs here too, or libmpv is still sent its
// key-up and, unless onKeyPressed returns for it first, its key-down.
bool PlaybackSession::isHandledKey(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Less:
    case Qt::Key_Greater:
    case Qt::Key_D:
    case Qt::Key_F:
    case Qt::Key_I:
    case Qt::Key_M:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

QString PlaybackSession::mpvKeyName(int key)
{
    return mpvKeyName(key, QGuiApplication::keyboardModifiers());
}

QString PlaybackSession::mpvKeyName(int key, Qt::KeyboardModifiers modifiers)
{
    // A modifier pressed alone gets an empty name, which the callers take as "send nothing"; it
    // reaches libmpv only as the prefix of another key.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        return {};
    default:
        break;
    }
    // The prefixes are added in a fixed order, whichever modifier was pressed first: F5 with Ctrl
    // and Shift held becomes "Shift+Ctrl+F5".
    QString prefix;
    if (modifiers & Qt::ShiftModifier)
        prefix += QStringLiteral("Shift+");
    if (modifiers & Qt::ControlModifier)
        prefix += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        prefix += QStringLiteral("Alt+");
    if (modifiers & Qt::MetaModifier)
        prefix += QStringLiteral("Meta+");

    QString name;
    switch (key) {
    case Qt::Key_Space:
        name = QStringLiteral("SPACE");
        break;
    case Qt::Key_Escape:
        name = QStringLiteral("ESC");
        break;
    case Qt::Key_Tab:
        name = QStringLiteral("TAB");
        break;
    case Qt::Key_Backspace:
        name = QStringLiteral("BS");
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        name = QStringLiteral("ENTER");
        break;
    case Qt::Key_Insert:
        name = QStringLiteral("INS");
        break;
    case Qt::Key_Delete:
        name = QStringLiteral("DEL");
        break;
    case Qt::Key_Home:
        name = QStringLiteral("HOME");
        break;
    case Qt::Key_End:
        name = QStringLiteral("END");
        break;
    case Qt::Key_Left:
        name = QStringLiteral("LEFT");
        break;
    case Qt::Key_Up:
        name = QStringLiteral("UP");
        break;
    case Qt::Key_Right:
        name = QStringLiteral("RIGHT");
        break;
    case Qt::Key_Down:
        name = QStringLiteral("DOWN");
        break;
    case Qt::Key_PageUp:
        name = QStringLiteral("PGUP");
        break;
    case Qt::Key_PageDown:
        name = QStringLiteral("PGDWN");
        break;
    case Qt::Key_Menu:
        name = QStringLiteral("MENU");
        break;
    case Qt::Key_MediaPlay:
        name = QStringLiteral("PLAY");
        break;
    case Qt::Key_MediaStop:
        name = QStringLiteral("STOP");
        break;
    case Qt::Key_MediaPrevious:
        name = QStringLiteral("PREV");
        break;
    case Qt::Key_MediaNext:
        name = QStringLiteral("NEXT");
        break;
    case Qt::Key_MediaPause:
        name = QStringLiteral("PAUSE");
        break;
    default:
        // Qt numbers the function keys consecutively, so the distance from F1 gives the digit: F5
        // is 4 past F1, and 4 + 1 makes "F5".
        if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
            name = QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
        } else {
            // Qt spells letters in upper case, so Key_A gives "A" and is sent as "a". A key Qt has
            // no text for returns empty here, before a prefix such as "Ctrl+" could be sent on its
            // own.
            name = QKeySequence(key).toString(QKeySequence::PortableText).toLower();
            if (name.isEmpty())
                return {};
        }
        break;
    }
    return prefix + name;
}

void PlaybackSession::danmuToggleVisible()
{
    if (danmuManager)
        danmuManager->toggleVisible();
}

void PlaybackSession::danmuClear()
{
    // Tells the danmaku page to drop the comments on screen.
    if (danmuManager)
        emit danmuManager->clear();
}

// Acts at key-down for pausing, episodes and chapters, without waiting to learn whether the press
// is short or long.
void PlaybackSession::onKeyPressed(int key)
{
    if (!mpv)
        return;
    switch (key) {
    case Qt::Key_Space:
        if (paused)
            unpause();
        else
            setMpvProperty(MpvProp::Pause, true);
        return;
    case Qt::Key_Less:
        if (const std::optional<Item> previous = previousEpisode())
            switchEpisode(*previous);
        return;
    case Qt::Key_Greater:
        skipNext();
        return;
    case Qt::Key_PageUp:
        seekPreviousChapter();
        return;
    case Qt::Key_PageDown:
        seekNextChapter();
        return;
    default:
        break;
    }
    // The handled keys left over act on a short press, a long press or a repeat, in the slots
    // below.
    if (isHandledKey(key))
        return;
    const QString name = mpvKeyName(key);
    if (name.isEmpty())
        return;
    // The key-up names the key as its key-down did: the modifiers may be let go of first.
    mpvKeysDown.insert(key, name);
    // libmpv treats the key as held until a keyup with the same name arrives, which is why the
    // name is stored before it is sent.
    mpv->commandAsync({QStringLiteral("keydown"), name});
}

void PlaybackSession::onKeyReleased(int key)
{
    if (!mpv || isHandledKey(key))
        return;
    // With Shift+F5 pressed and Shift released first, the stored "Shift+F5" is sent, where a fresh
    // lookup would give "F5". take() also drops the entry, so the next press starts anew; a key
    // without an entry is named by the modifiers held now.
    const QString name = mpvKeysDown.contains(key) ? mpvKeysDown.take(key) : mpvKeyName(key);
    if (!name.isEmpty())
        mpv->commandAsync({QStringLiteral("keyup"), name});
}

void PlaybackSession::onShortPress(int key)
{
    switch (key) {
    case Qt::Key_D:
        danmuToggleVisible();
        break;
    case Qt::Key_F:
        emit requestFullscreenToggle();
        break;
    case Qt::Key_I:
        toggleStatsShown();
        break;
    case Qt::Key_M:
        toggleMute();
        break;
    case Qt::Key_Escape:
        emit requestExitFullscreen();
        break;
    case Qt::Key_Right:
        // Returning here also keeps the comments on screen when there is no engine to seek.
        if (!mpv)
            return;
        seekTo(position + playerConfig.fastForwardDuration);
        // Comments of the old position must not linger after a jump.
        danmuClear();
        break;
    default:
        break;
    }
}

void PlaybackSession::onLongPressStarted(int key)
{
    if (key != Qt::Key_Right || !mpv)
        return;
    // The speed has to be saved before setSpeed asks for the faster one, since onLongPressFinished
    // restores it from here.
    levels.originalSpeedUp = speed;
    emit originalSpeedUpChanged();
    setSpeed(playerConfig.speedUpFactor);
}

void PlaybackSession::onLongPressFinished(int key)
{
    // A negative saved speed means no long press is under way, so an end without a start leaves
    // the speed alone.
    if (key != Qt::Key_Right || !mpv || levels.originalSpeedUp < 0)
        return;
    setSpeed(levels.originalSpeedUp);
    // Reset only after the saved speed was handed to setSpeed, which would otherwise be given -1.
    levels.originalSpeedUp = -1;
    emit originalSpeedUpChanged();
}

void PlaybackSession::onKeyRepeating(int key)
{
    if (!mpv)
        return;
    switch (key) {
    case Qt::Key_Left:
        seekTo(position - playerConfig.fastRewindDuration);
        danmuClear();
        break;
    case Qt::Key_Up:
        // Counts from the session's current `volume` and stops at the limit: 95 + 10 is cut to
        // 100, and below, 5 - 10 is raised to 0.
        setVolume(std::min(volume + kVolumeStep, 100));
        break;
    case Qt::Key_Down:
        setVolume(std::max(volume - kVolumeStep, 0));
        break;
    default:
        break;
    }
}
