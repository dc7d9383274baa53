#pragma once
// Whether a window is wholly covered by other windows. On an X11 desktop without a compositor the
// server tells a window when it becomes fully obscured (a visibility event), which Qt does not pass
// on: a covered window stays "exposed" and goes on drawing whatever moves in it. This asks the
// server for those events and follows them. Elsewhere (Windows, Wayland, a compositing X11
// desktop, the offscreen platform) a window is never reported covered.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

class WindowCover : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The watcher of `window`, made on first use (it goes with the window).
    static WindowCover *of(QWindow *window);
    ~WindowCover() override;

    bool isCovered() const { return _covered; }

signals:
    void coveredChanged();

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowCover(QWindow *window);
    // Asks the X server for the window's visibility events (again after the window was made anew).
    void _select();
    void _setCovered(bool covered);

    QPointer<QWindow> _window;
    quint32 _windowId = 0;
    bool _x11 = false;
    bool _covered = false;
};
