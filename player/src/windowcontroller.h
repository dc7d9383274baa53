#pragma once
// WindowController: window services for the player's QML that Qt alone does not give on Windows:
// keeping the window above all others, placing it at a native geometry kept inside the work area of
// the nearest screen, and a pseudo full screen that covers one screen with a frameless window
// clipped by a window region (one pixel wider than the screen by default) instead of Qt's own full
// screen state. Native coordinates are physical pixels.
//
// Windows uses Win32 (windowcontroller_win.*); elsewhere the same behaviour is built on Qt: the
// stays-on-top hint, the screens' available geometry and the window mask.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

class WindowController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool topmost READ getTopmostState WRITE setTopmost NOTIFY topmostChanged)
    Q_PROPERTY(bool pseudoFullscreen READ isPseudoFullscreen NOTIFY pseudoFullscreenChanged)
    Q_PROPERTY(QWindow *window READ getWindow WRITE setWindow NOTIFY windowChanged)
    // The smallest size of the player's window in logical pixels: the main window's of `app`. The
    // window takes it as its minimum; placing a window never makes it smaller than its minimum.
    Q_PROPERTY(QSize minimumWindowSize READ minimumWindowSize CONSTANT)

public:
    explicit WindowController(QObject *parent = nullptr);

    QWindow *getWindow() const { return window; }
    void setWindow(QWindow *w);
    void setTopmost(bool value);
    bool isPseudoFullscreen() const { return pseudoFullscreen; }
    int getOverscan() const { return overscan; }
    QRect getNormalGeometry() const { return normalGeometry; }
    QSize minimumWindowSize() const;

    // The native outer rectangle of a window in physical pixels; invalid when it cannot be read.
    static QRect nativeWindowRect(QWindow *window);

signals:
    void pseudoFullscreenChanged();
    void topmostChanged();
    void windowChanged();

public slots:
    void toggleTopmost();
    bool getTopmostState() const { return topmost; }

public:
    Q_INVOKABLE void setWindowGeometry(int x, int y, int width, int height);
    Q_INVOKABLE void enterPseudoFullscreen(int overscan = 1);
    Q_INVOKABLE void exitPseudoFullscreen();
    Q_INVOKABLE void togglePseudoFullscreen(int overscan = 1);
    Q_INVOKABLE bool applyPseudoFullscreen(int overscan = 1);
    Q_INVOKABLE void clearWindowRegion();

private:
    void saveNormalGeometry();
    void onScreenChanged();
    void enterSteps(int overscanValue);
    void exitSteps();
    void restoreWindow();
    bool hasNativeHandle() const;

    QPointer<QWindow> window;
    bool topmost = false;
    bool pseudoFullscreen = false;
    bool wasMaximized = false;
    bool restoring = false;
    int overscan = 1;
    QRect normalGeometry;
    Qt::WindowFlags savedFlags = Qt::Window;
};
