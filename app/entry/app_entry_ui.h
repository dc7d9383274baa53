#pragma once

// The screens `app` puts into the host's window: the root screen, or the error screen that
// replaces everything when start-up fails. Owns the QML engine of `app`.

#include "models/local/app_config.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <memory>

class PictureRequestsSettle;
class QQmlComponent;
struct StartupFailure;
class QQmlEngine;

class AppUi : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *rootScreenUrl = "qrc:/qt/qml/ZelvoApp/pages/root/MyApp.qml";
    static constexpr const char *errorScreenUrl = "qrc:/qt/qml/ZelvoApp/pages/root/ErrorScreen.qml";
    static constexpr const char *rendererWarmUpUrl = "qrc:/zelvo/startup/app_entry_warmup.qml";

    explicit AppUi(QQuickWindow *window, QObject *parent = nullptr);
    ~AppUi() override;

    // The background of the theme `mode` (a system theme: the system's look now), which the
    // window's first frame is drawn in before any screen exists.
    static QColor windowBackground(ThemeMode mode);

    QQmlEngine *engine() const { return _engine; }
    // The pictures the screens ask for, followed until the start's first ones have come.
    PictureRequestsSettle *pictureRequests() const { return _pictures; }
    QQuickItem *currentScreen() const { return _screen.data(); }
    bool isShowingError() const { return _showingError; }

    // Starts compiling the root screen's component in the background, and those of the screens
    // the shell loads by name at its start (the server list, the home page); `showRoot` then makes
    // the root screen from the compiled form (completing the compilation first if it is still
    // under way), and the shell's loaders find theirs compiled the same way. Once the root screen's
    // types are compiled, and while the root screen is not yet being made, the theme it uses is made
    // and its fonts are read, at this thread's next turn of its event loop, behind what that turn
    // brought: that work is the root screen's own, done ahead when this thread has nothing else to do.
    void prepareRoot();
    // Draws a few items of the kinds the root screen's first frame draws, outside the window, in a
    // frame after the window's first one (see app_entry_warmup.qml); they go with the first screen
    // shown. Called before `prepareRoot`, so that the loader takes this small component first.
    void warmUpRenderer();
    // Completes once the window has drawn its first frame and the warm-up's items have gone to the
    // render thread, so that the warm-up's frame is drawn while the root screen is made rather than
    // never: the root screen's making holds this thread, and the warm-up goes with it.
    // A window shown whose first frame has not come yet (the start-up's steps were quicker than the
    // window's exposure, whose notice may already wait in the queue) is waited for first: made before
    // that frame, the root screen would hold this thread for its making, and the first frame would
    // then set the renderer up and draw all of the root screen, shaders and all. The wait for the
    // exposure lasts at most `firstFrameWaitMs` (a window manager that maps the window late leaves
    // this thread the making meanwhile); once the exposure is handled, this thread is held until the
    // frame is on the screen anyway.
    // Once the window has drawn its first frame the items are made as soon as their component is
    // (at once when only the notice of the frame has not come yet), and waited for at most
    // `warmUpSyncWaitMs`. Completes at once when there is nothing to wait for (no warm-up, already
    // taken, a window not shown).
    QCoro::Task<> untilWarmUpTaken();
    static constexpr int firstFrameWaitMs = 100;
    static constexpr int warmUpSyncWaitMs = 100;
    // Puts the root screen into the window; throws when its component cannot be made.
    void showRoot();
    // Replaces whatever is shown by the error screen and makes sure the window is visible: the
    // failure's plain explanation (when it has one), then its error text and stack trace.
    void showErrorScreen(const StartupFailure &failure);

signals:
    // The warm-up's items have gone to the render thread in a synchronisation, or there will be
    // none (their component failed, or a screen came first).
    void warmUpSettled();

private:
    QQuickItem *_create(const QUrl &url, const QVariantMap &properties, QString *error);
    void _replaceScreen(QQuickItem *item);
    void _dropPrepared();
    void _makeThemeWhenIdle();
    void _makeTheme();
    void _makeWarmUp();

    QPointer<QQuickWindow> _window;
    QQmlEngine *_engine = nullptr;
    PictureRequestsSettle *_pictures = nullptr;
    int _languageListener = -1;
    QPointer<QQuickItem> _screen;
    QPointer<QQuickItem> _warmUp;
    QPointer<QQmlComponent> _warmUpComponent;
    // Set on the render thread once the window has swapped its first frame.
    std::shared_ptr<std::atomic<bool>> _windowDrawn = std::make_shared<std::atomic<bool>>(false);
    bool _warmUpIsTaken = false;
    QList<QPointer<QQmlComponent>> _prepared;
    bool _showingError = false;
};
