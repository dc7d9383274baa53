// The in-app player's controls (`PlayerControls`) over a stand-in for the page's holder, on a clock
// the test moves by hand: held keys, keys after the pointer's actions, the auto-hide, the mute
// button and the window's caption buttons. The controls' timers come from the manual clock, so
// every delay is checked to the millisecond without waiting for it.

#include <QTest>

#include "page_harness.h"
#include "pages/player/player_screen_model.h"
#include "pages/player/player_timer.h"
#include "timersource.h"

#include <QAccessible>
#include <QQuickItem>
#include <QVariantList>

#include <chrono>

using namespace std::chrono_literals;

// What the controls read of the page's holder, and the calls they make on it, each noted with the
// manual clock's time. The controls take the page's holder by its type: the stand-in is one, with
// its own values in place of a session's.
class StandInPlayer : public PlayerScreenModel
{
    Q_OBJECT
    Q_PROPERTY(double pos MEMBER pos NOTIFY stateChanged)
    Q_PROPERTY(double duration MEMBER duration NOTIFY stateChanged)
    Q_PROPERTY(double seekingPos MEMBER seekingPos NOTIFY stateChanged)
    Q_PROPERTY(double bufferPos MEMBER bufferPos NOTIFY stateChanged)
    Q_PROPERTY(QString bufferSpeedText MEMBER bufferSpeedText NOTIFY stateChanged)
    Q_PROPERTY(bool paused MEMBER paused NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading MEMBER isLoading NOTIFY stateChanged)
    Q_PROPERTY(double speed MEMBER speed NOTIFY stateChanged)
    Q_PROPERTY(int volume MEMBER volume NOTIFY stateChanged)
    Q_PROPERTY(QString titleLine MEMBER titleLine NOTIFY stateChanged)
    Q_PROPERTY(QString secondLine MEMBER secondLine NOTIFY stateChanged)
    Q_PROPERTY(bool hasSeries MEMBER hasSeries NOTIFY stateChanged)
    Q_PROPERTY(bool hasNext MEMBER hasNext NOTIFY stateChanged)
    Q_PROPERTY(bool hasPrevious MEMBER hasPrevious NOTIFY stateChanged)
    Q_PROPERTY(QList<PlayerTrackEntry> audioTracks MEMBER audioTracks NOTIFY stateChanged)
    Q_PROPERTY(QList<PlayerTrackEntry> subtitleTracks MEMBER subtitleTracks NOTIFY stateChanged)

public:
    explicit StandInPlayer(const ManualTimerSource &clock)
        : _clock(clock) {}

    QList<double> seeks;   // the positions seekTo was given, in seconds

    double pos = 300;
    double duration = 7200;
    double seekingPos = -1;
    double bufferPos = 400;
    QString bufferSpeedText = QStringLiteral("1.2 MB/s");
    bool paused = false;
    bool isLoading = false;
    double speed = 1.0;
    int volume = 100;
    QString titleLine = QStringLiteral("The Clip");
    QString secondLine = QStringLiteral("2024");
    bool hasSeries = false;
    bool hasNext = false;
    bool hasPrevious = false;
    QList<PlayerTrackEntry> audioTracks;
    QList<PlayerTrackEntry> subtitleTracks;

    struct Call
    {
        QString name;
        qint64 at;   // ms on the manual clock
    };
    QList<Call> calls;
    QList<qint64> timesOf(const QString &name) const
    {
        QList<qint64> out;
        for (const Call &call : calls)
            if (call.name == name)
                out << call.at;
        return out;
    }
    void set(int newVolume, bool newPaused)
    {
        volume = newVolume;
        paused = newPaused;
        emit stateChanged();
    }

    Q_INVOKABLE void togglePaused()
    {
        note("togglePaused");
        paused = !paused;
        emit stateChanged();
    }
    Q_INVOKABLE void pause() { note("pause"); }
    Q_INVOKABLE void unPause() { note("unPause"); }
    Q_INVOKABLE void seekTo(double seconds)
    {
        note("seekTo");
        seeks.append(seconds);
    }
    Q_INVOKABLE void forward() { note("forward"); }
    Q_INVOKABLE void rewind() { note("rewind"); }
    Q_INVOKABLE void setSeekingPos(double) {}
    Q_INVOKABLE void setVolume(int value)
    {
        note("setVolume");
        volume = std::clamp(value, 0, 100);
        emit stateChanged();
    }
    Q_INVOKABLE void setSpeed(double value)
    {
        note("setSpeed");
        speed = value;
        emit stateChanged();
    }
    Q_INVOKABLE void setAudioTrack(int index) { note(qPrintable(QStringLiteral("setAudioTrack %1").arg(index))); }
    Q_INVOKABLE void setSubtitleTrack(int index) { note(qPrintable(QStringLiteral("setSubtitleTrack %1").arg(index))); }
    Q_INVOKABLE bool skipNext() { return false; }
    Q_INVOKABLE bool skipPrevious() { return false; }
    Q_INVOKABLE void toggleStats() {}
    Q_INVOKABLE void exit() { note("exit"); }
    Q_INVOKABLE QString labelTime(double seconds, double) const { return QString::number(qint64(seconds)); }

private:
    void note(const char *name) { calls.append({QString::fromLatin1(name), qint64(_clock.now().count())}); }

    const ManualTimerSource &_clock;
};

// Counts the events of one type a window gets and keeps them from it.
class EventCounter : public QObject
{
public:
    EventCounter(QEvent::Type type, int *count)
        : _type(type), _count(count) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != _type)
            return false;
        ++*_count;
        event->ignore();
        return true;
    }

private:
    QEvent::Type _type;
    int *_count;
};

class TestPlayerControls : public QObject
{
    Q_OBJECT

    PageHarness _h;
    ManualTimerSource _clock;
    std::unique_ptr<StandInPlayer> _player;
    QPointer<QQuickItem> _controls;

    // A fresh copy of the controls over a fresh stand-in, with the keyboard focus.
    bool show()
    {
        _h.clear();
        _player = std::make_unique<StandInPlayer>(_clock);
        _controls = _h.showComponent(QStringLiteral("PlayerControls"),
                                     {{QStringLiteral("player"), QVariant::fromValue<QObject *>(_player.get())}});
        if (!_controls)
            return false;
        _h.focusScene();
        QQuickItem *listener = _h.find(QStringLiteral("keyListener"));
        if (!listener || !QTest::qWaitFor([&] { return listener->hasActiveFocus(); }, 5000)) {
            qWarning("the key listener has no keyboard focus");
            return false;
        }
        return true;
    }
    // Opens the menu `menuName` of `button` by a click and waits for its entry `lastEntry`: the menu
    // is the one made at the first opening (`made`, set then), centred 4 px above the button.
    void openKeptMenu(QQuickItem *button, const QString &menuName, const QString &lastEntry, QObject *&made)
    {
        QVERIFY(_h.clickAt(button));
        QTRY_VERIFY_WITH_TIMEOUT(_h.findVisible(lastEntry), 5000);
        QObject *menu = button->findChild<QObject *>(menuName);
        QVERIFY(menu);
        if (made)
            QVERIFY2(menu == made, "the menu of the first opening is kept");
        made = menu;
        QCOMPARE(menu->property("x").toReal(), (button->width() - menu->property("width").toReal()) / 2);
        QCOMPARE(menu->property("y").toReal(), -menu->property("height").toReal() - 4);
    }

    bool hidden() const { return _controls && _controls->property("hidden").toBool(); }
    void sendKey(QEvent::Type type, int key, bool autoRepeat = false)
    {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QGuiApplication::sendEvent(_h.window(), &event);
    }
    QStringList callNames() const
    {
        QStringList names;
        for (const StandInPlayer::Call &call : _player->calls)
            names << call.name;
        return names;
    }
    void press(int key)
    {
        sendKey(QEvent::KeyPress, key);
        sendKey(QEvent::KeyRelease, key);
    }
    void pointerAt(int y)
    {
        // Two moves: the first may only bring the pointer into the window.
        QTest::mouseMove(_h.window(), QPoint(300, y));
        QTest::mouseMove(_h.window(), QPoint(301, y));
    }

private slots:
    void initTestCase()
    {
        PlayerTimer::setTimerSource(&_clock);
        QVERIFY(_h.setUp(QSize(960, 540)));
    }
    void cleanupTestCase()
    {
        _h.clear();
        PlayerTimer::setTimerSource(nullptr);
    }

    // A held key acts at once, again after 300 ms, then every 50 ms (Up, Down) or 200 ms (Left,
    // Right) until it is let go; Space and Escape act once however long they are held. The
    // platform's own repeats (auto-repeat presses and releases) change nothing.
    void heldKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("releaseAt");
        QTest::addColumn<int>("platformRepeat");   // ms between the platform's repeats; 0: none
        QTest::addColumn<QString>("call");
        QTest::addColumn<QList<qint64>>("times");
        QTest::newRow("Right tapped") << int(Qt::Key_Right) << 100 << 0 << "forward" << QList<qint64>{0};
        QTest::newRow("Right held") << int(Qt::Key_Right) << 750 << 0 << "forward" << QList<qint64>{0, 300, 500, 700};
        QTest::newRow("Right held, platform repeats") << int(Qt::Key_Right) << 750 << 30 << "forward"
                                                      << QList<qint64>{0, 300, 500, 700};
        QTest::newRow("Right let go just before a repeat") << int(Qt::Key_Right) << 499 << 0 << "forward"
                                                           << QList<qint64>{0, 300};
        QTest::newRow("Left held") << int(Qt::Key_Left) << 750 << 33 << "rewind" << QList<qint64>{0, 300, 500, 700};
        QTest::newRow("Up held") << int(Qt::Key_Up) << 460 << 30 << "setVolume"
                                 << QList<qint64>{0, 300, 350, 400, 450};
        QTest::newRow("Down held") << int(Qt::Key_Down) << 410 << 0 << "setVolume" << QList<qint64>{0, 300, 350, 400};
        QTest::newRow("Space held") << int(Qt::Key_Space) << 1500 << 30 << "togglePaused" << QList<qint64>{0};
        QTest::newRow("Escape held") << int(Qt::Key_Escape) << 1500 << 30 << "exit" << QList<qint64>{0};
    }
    void heldKeys()
    {
        QFETCH(int, key);
        QFETCH(int, releaseAt);
        QFETCH(int, platformRepeat);
        QFETCH(QString, call);
        QFETCH(QList<qint64>, times);
        QVERIFY(show());
        _player->set(50, false);
        const qint64 start = _clock.now().count();

        sendKey(QEvent::KeyPress, key);
        for (int t = 1; t <= releaseAt; ++t) {
            _clock.advance(1ms);
            if (platformRepeat > 0 && t % platformRepeat == 0 && t < releaseAt) {
                sendKey(QEvent::KeyRelease, key, true);
                sendKey(QEvent::KeyPress, key, true);
            }
        }
        sendKey(QEvent::KeyRelease, key);
        _clock.advance(2000ms);   // nothing more after the key was let go

        QList<qint64> got;
        for (qint64 at : _player->timesOf(call))
            got << at - start;
        QCOMPARE(got, times);
        QCOMPARE(_player->calls.size(), times.size());
        if (key == Qt::Key_Space)
            QCOMPARE(_player->paused, true);   // toggled once, not back
        if (key == Qt::Key_Up)
            QCOMPARE(_player->volume, 50 + 10 * int(times.size()));
        if (key == Qt::Key_Down)
            QCOMPARE(_player->volume, 50 - 10 * int(times.size()));
    }

    // Whatever the pointer did on the controls, the keys keep their meaning: Up and Down change the
    // volume, Left and Right seek by the set step, Space toggles the pause and Escape leaves.
    void keysAfterPointerActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("call");   // what the action itself asked of the player
        QTest::newRow("a click on the seek bar") << "seekBar"
                                                 << "seekTo";
        QTest::newRow("a speed chosen from its menu") << "speedMenu"
                                                      << "setSpeed";
        QTest::newRow("the mute button") << "mute"
                                         << "setVolume";
        QTest::newRow("the play button") << "play"
                                         << "pause";
    }
    void keysAfterPointerActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, call);
        QVERIFY(show());
        _player->set(50, false);
        pointerAt(_h.window()->height() - 40);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        if (action == "seekBar") {
            QQuickItem *bar = _h.find(QStringLiteral("playerSeekBar"));
            QVERIFY(bar);
            // A quarter of the way along the track, where it is drawn.
            const QPointF at = bar->mapToScene(QPointF(bar->width() / 4, bar->height() / 2));
            QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        } else if (action == "speedMenu") {
            _h.click(_h.find(QStringLiteral("speedButton")));
            QTRY_VERIFY_WITH_TIMEOUT(_h.findVisible(QStringLiteral("speedEntry_5")), 5000);
            _h.click(_h.findVisible(QStringLiteral("speedEntry_5")));
            QTRY_VERIFY_WITH_TIMEOUT(!_h.findVisible(QStringLiteral("speedMenu")), 5000);
        } else if (action == "mute") {
            _h.click(_h.find(QStringLiteral("volumeIcon")));
            _player->set(50, _player->paused);
        } else {
            _h.click(_h.find(QStringLiteral("playerPlayButton")));
        }
        QVERIFY2(callNames().contains(call), qPrintable(callNames().join(QLatin1Char(' '))));

        _player->calls.clear();
        press(Qt::Key_Up);
        QCOMPARE(_player->volume, 60);
        press(Qt::Key_Down);
        QCOMPARE(_player->volume, 50);
        press(Qt::Key_Left);
        press(Qt::Key_Right);
        press(Qt::Key_Space);
        press(Qt::Key_Escape);
        QCOMPARE(callNames(), (QStringList{"setVolume", "setVolume", "rewind", "forward", "togglePaused", "exit"}));
    }

    // The window's caption buttons lie at the right end of the top strip: found by their names as
    // a screen reader finds them, clicked where they are drawn, they minimise, maximise and close
    // the window.
    void captionButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("minimise") << "Minimize";
        QTest::newRow("maximise") << "Maximize";
        QTest::newRow("close") << "Close";
    }
    void captionButtons()
    {
        QFETCH(QString, name);
        QVERIFY(show());
        QQuickWindow *window = _h.window();
        pointerAt(200);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QAccessibleInterface *button = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((button = PageHarness::findAccessible(window, QAccessible::Button, name)),
                                  qPrintable(name + QStringLiteral(" is not on the accessibility tree")), 5000);
        const QRect drawn(window->mapFromGlobal(button->rect().topLeft()), button->rect().size());
        QVERIFY2(drawn.top() >= 0 && drawn.bottom() < 40, qPrintable(QStringLiteral("drawn at y %1").arg(drawn.top())));
        QVERIFY2(drawn.right() >= window->width() - 3 * 40 - 1, qPrintable(QStringLiteral("drawn at x %1").arg(drawn.left())));

        // Closing is asked of the window; the test keeps it open.
        int closeRequests = 0;
        EventCounter closes(QEvent::Close, &closeRequests);
        window->installEventFilter(&closes);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, drawn.center());
        window->removeEventFilter(&closes);
        if (name == "Minimize")
            QVERIFY(window->windowStates() & Qt::WindowMinimized);
        else if (name == "Maximize") {
            QVERIFY(window->windowStates() & Qt::WindowMaximized);
            // The same button, where it is drawn now, restores the window.
            QAccessibleInterface *restore = nullptr;
            QTRY_VERIFY2_WITH_TIMEOUT((restore = PageHarness::findAccessible(window, QAccessible::Button, QStringLiteral("Restore"))),
                                      "Restore is not on the accessibility tree once maximised", 5000);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(restore->rect().center()));
            QTRY_VERIFY2_WITH_TIMEOUT(!(window->windowStates() & Qt::WindowMaximized), "Restore left the window maximised", 5000);
        } else
            QCOMPARE(closeRequests, 1);
        QCOMPARE(_player->calls.size(), 0);   // nothing reached the video below
        window->showNormal();
        QTRY_COMPARE(window->windowStates(), Qt::WindowNoState);
    }

    // The controls show with the pointer moving and hide 3 s after its last move, except while it
    // rests over the bottom 128 px.
    void autoHide_data()
    {
        QTest::addColumn<int>("fromBottom");   // the pointer's distance from the bottom edge
        QTest::addColumn<bool>("hides");
        QTest::newRow("middle of the video") << 300 << true;
        QTest::newRow("just above the bottom 128 px") << 129 << true;
        QTest::newRow("top row of the bottom 128 px") << 128 << false;
        QTest::newRow("over the buttons") << 40 << false;
    }
    void autoHide()
    {
        QFETCH(int, fromBottom);
        QFETCH(bool, hides);
        QVERIFY(show());
        QVERIFY(hidden());   // hidden until the pointer moves
        QQuickItem *fading = _h.find(QStringLiteral("fadingLayer"));
        QVERIFY(fading);
        QVERIFY(!fading->isEnabled());

        pointerAt(_h.window()->height() - fromBottom);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QVERIFY(fading->isEnabled());
        _clock.advance(2999ms);
        QVERIFY(!hidden());
        _clock.advance(1ms);
        QCOMPARE(hidden(), hides);
        QCOMPARE(fading->isEnabled(), !hides);
        _clock.advance(60s);
        QCOMPARE(hidden(), hides);

        // Moving on counts again from the last move.
        pointerAt(100);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        _clock.advance(2000ms);
        pointerAt(110);
        _clock.advance(2000ms);
        QVERIFY(!hidden());
        _clock.advance(1000ms);
        QVERIFY(hidden());
    }

    // The pointer resting over a control of the bottom block is over the page as much as over the
    // video: the controls stay, however long it rests there.
    void restingOverAControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("the seek bar") << "playerSeekBar";
        QTest::newRow("the play button") << "playerPlayButton";
        QTest::newRow("the speed button") << "speedButton";
    }
    void restingOverAControl()
    {
        QFETCH(QString, control);
        QVERIFY(show());
        pointerAt(200);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QQuickItem *over = _h.find(control);
        QVERIFY(over);
        const QPoint at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2)).toPoint();
        QTest::mouseMove(_h.window(), at);
        QTest::mouseMove(_h.window(), at + QPoint(1, 0));
        _clock.advance(60s);
        QVERIFY2(!hidden(), qPrintable(QStringLiteral("hidden with the pointer resting over %1").arg(control)));
        // Moved up over the video, it counts again.
        pointerAt(200);
        _clock.advance(3000ms);
        QVERIFY(hidden());
    }

    // A slow drag of the seek bar with the pointer's own events: the controls stay however long the
    // button is held and wherever the pointer goes meanwhile, the thumb follows it to the end, and
    // the release seeks once, to where it let go. From then on the usual rule: 3 s after the release
    // unless the pointer rests over the bottom 128 px.
    void slowSeekDrag_data()
    {
        QTest::addColumn<double>("to");          // where along the track the button is let go
        QTest::addColumn<int>("releaseAbove");   // px above the bar where it is let go
        QTest::addColumn<bool>("hidesAfter");
        QTest::newRow("along the bar") << 0.2 << 0 << false;
        QTest::newRow("let go above the bottom block") << 0.35 << 300 << true;
    }
    void slowSeekDrag()
    {
        QFETCH(double, to);
        QFETCH(int, releaseAbove);
        QFETCH(bool, hidesAfter);
        QVERIFY(show());
        pointerAt(_h.window()->height() - 40);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QQuickItem *bar = _h.find(QStringLiteral("seekSlider"));
        QVERIFY(bar);
        // A point of the track: the slider maps its width less 10 px at each end onto the range.
        const auto along = [bar](double fraction) {
            return bar->mapToScene(QPointF(10 + fraction * (bar->width() - 20), bar->height() / 2)).toPoint();
        };
        const double from = 0.1;
        QTest::mouseMove(_h.window(), along(from));
        QTest::mousePress(_h.window(), Qt::LeftButton, Qt::NoModifier, along(from));
        // Ten seconds of slow moves along the bar.
        const int steps = 50;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(_h.window(), along(from + (to - from) * i / steps));
            _clock.advance(200ms);
            QVERIFY2(!hidden(), qPrintable(QStringLiteral("hidden %1 ms into the drag").arg(i * 200)));
        }
        QVERIFY(bar->property("dragging").toBool());
        const QPoint release = along(to) - QPoint(0, releaseAbove);
        if (releaseAbove > 0) {
            QTest::mouseMove(_h.window(), release);
            _clock.advance(5000ms);
            QVERIFY2(!hidden(), "hidden while the button is held above the bar");
        }
        QTest::mouseRelease(_h.window(), Qt::LeftButton, Qt::NoModifier, release);
        QCOMPARE(_player->seeks.size(), 1);
        const double expected = to * _player->duration;
        // A pixel of the track is some ten seconds of the two hours.
        QVERIFY2(std::abs(_player->seeks.first() - expected) <= 20,
                 qPrintable(QStringLiteral("seeks to %1 s, let go at %2 s").arg(_player->seeks.first()).arg(expected)));

        _clock.advance(2999ms);
        QVERIFY(!hidden());
        _clock.advance(1ms);
        QCOMPARE(hidden(), hidesAfter);
    }

    // A button held down on a control at the top (the back button), where a resting pointer lets
    // the controls hide: they stay while it is held, and hide 3 s after its release.
    void heldOnTheBackButton()
    {
        QVERIFY(show());
        pointerAt(200);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QQuickItem *back = _h.find(QStringLiteral("playerBackButton"));
        QVERIFY(back);
        const QPoint at = back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint();
        QTest::mouseMove(_h.window(), at);
        _clock.advance(1000ms);
        QTest::mousePress(_h.window(), Qt::LeftButton, Qt::NoModifier, at);
        _clock.advance(10s);
        QVERIFY2(!hidden(), "hidden while the button is held");
        QTest::mouseRelease(_h.window(), Qt::LeftButton, Qt::NoModifier, at);
        _clock.advance(2999ms);
        QVERIFY(!hidden());
        _clock.advance(1ms);
        QVERIFY(hidden());
    }

    // The speaker mutes, and unmutes to the volume before muting (100 when none was kept).
    void muteButton_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<QList<int>>("afterClicks");
        QTest::newRow("mute and unmute") << 70 << QList<int>{0, 70};
        QTest::newRow("unmute without a kept volume") << 0 << QList<int>{100, 0, 100};
        QTest::newRow("twice") << 35 << QList<int>{0, 35, 0, 35};
    }
    // The track menus are made when first opened and kept: there is none before, the first opening
    // shows the entries the player gives, the playing one checked, centred 4 px above the button; a
    // click on an entry chooses that track and closes the menu, and the next opening shows the same
    // menu marking the track the player now plays.
    void trackMenus_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("playing");
        QTest::newRow("audio") << "audioButton"
                               << "setAudioTrack" << QStringList{"Off", "English AAC", "Japanese AAC"} << 1;
        QTest::newRow("subtitle") << "subtitleButton"
                                  << "setSubtitleTrack" << QStringList{"Off", "Chinese SRT", "English ASS"} << 0;
    }
    void trackMenus()
    {
        QFETCH(QString, button);
        QFETCH(QString, call);
        QFETCH(QStringList, titles);
        QFETCH(int, playing);
        QVERIFY(show());
        const auto tracks = [&titles](int selected) {
            QList<PlayerTrackEntry> entries;
            for (int i = 0; i < titles.size(); ++i)
                entries.append({.title = titles[i], .detail = i == 1 ? QStringLiteral("Director's cut") : QString(), .selected = i == selected});
            return entries;
        };
        (button == "audioButton" ? _player->audioTracks : _player->subtitleTracks) = tracks(playing);
        emit _player->stateChanged();
        pointerAt(_h.window()->height() - 40);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(_h.find(button) && _h.find(button)->isVisible(), 5000);
        QQuickItem *control = _h.find(button);
        QVERIFY2(!control->findChild<QObject *>(button + "Menu"), "a track menu before the first opening");
        QObject *made = nullptr;
        const int last = int(titles.size()) - 1;
        for (const int chosen : {last, 0}) {
            const bool first = !made;
            openKeptMenu(control, button + "Menu", button + "Entry_" + QString::number(last), made);
            if (QTest::currentTestFailed())
                return;
            QStringList shown;
            QList<int> checked;
            for (int i = 0; i <= last; ++i) {
                QQuickItem *entry = _h.find(button + "Entry_" + QString::number(i));
                QVERIFY(entry);
                shown << entry->property("text").toString();
                if (entry->property("checked").toBool())
                    checked << i;
            }
            QCOMPARE(shown, titles);
            QCOMPARE(checked, QList<int>{playing});
            for (bool dark : {true, false}) {
                if (!first)
                    break;
                _h.setDark(dark);
                const QString name = button.chopped(6) + (dark ? "-menu-dark" : "-menu-light");
                QVERIFY(!_h.screenshot(name).isEmpty());
            }
            QVERIFY(_h.clickAt(_h.find(button + "Entry_" + QString::number(chosen))));
            QTRY_VERIFY_WITH_TIMEOUT(!_h.findVisible(button + "Entry_" + QString::number(last)), 5000);
            QTRY_VERIFY(callNames().contains(call + " " + QString::number(chosen)));
            // The player plays the chosen track and says so.
            playing = chosen;
            (button == "audioButton" ? _player->audioTracks : _player->subtitleTracks) = tracks(playing);
            emit _player->stateChanged();
        }
    }

    // The speed menu is made when first opened and kept: there is none before, the first opening
    // marks the player's speed and lies centred 4 px above the button, and the next one shows the
    // same menu marking the speed chosen meanwhile. Its entries are named by their texts.
    void speedMenuMadeOnFirstOpen()
    {
        QVERIFY(show());
        _player->speed = 2.0;
        emit _player->stateChanged();
        pointerAt(_h.window()->height() - 40);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QQuickItem *button = _h.find(QStringLiteral("speedButton"));
        QVERIFY(button);
        QVERIFY2(!button->findChild<QObject *>(QStringLiteral("speedMenu")), "a speed menu before the first opening");
        QObject *made = nullptr;
        for (const QString &marked : {QStringLiteral("2.00x"), QStringLiteral("1.50x")}) {
            const bool first = !made;
            openKeptMenu(button, QStringLiteral("speedMenu"), QStringLiteral("speedEntry_7"), made);
            if (QTest::currentTestFailed())
                return;
            QStringList texts;
            QStringList checked;
            for (int i = 0; i < 8; ++i) {
                QQuickItem *entry = _h.find(QStringLiteral("speedEntry_%1").arg(i));
                QVERIFY(entry);
                texts << entry->property("text").toString();
                if (entry->property("checked").toBool())
                    checked << texts.last();
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(entry);
                QVERIFY(accessible);
                QCOMPARE(accessible->text(QAccessible::Name), texts.last());
            }
            QCOMPARE(texts, (QStringList{"8.00x", "5.00x", "3.00x", "2.00x", "1.50x", "1.25x", "1.00x", "0.50x"}));
            QCOMPARE(checked, QStringList{marked});
            for (bool dark : {true, false}) {
                if (!first)
                    break;
                _h.setDark(dark);
                QVERIFY(!_h.screenshot(dark ? QStringLiteral("speed-menu-dark") : QStringLiteral("speed-menu-light")).isEmpty());
            }
            // 1.5x chosen: the menu closes.
            QVERIFY(_h.clickAt(_h.find(QStringLiteral("speedEntry_4"))));
            QTRY_VERIFY_WITH_TIMEOUT(!_h.findVisible(QStringLiteral("speedEntry_7")), 5000);
            QCOMPARE(_player->speed, 1.5);
        }
    }

    void muteButton()
    {
        QFETCH(int, volume);
        QFETCH(QList<int>, afterClicks);
        QVERIFY(show());
        _player->set(volume, false);
        pointerAt(_h.window()->height() - 40);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QQuickItem *icon = _h.find(QStringLiteral("volumeIcon"));
        QVERIFY(icon);
        QVERIFY(!icon->property("text").toString().isEmpty());   // its accessible name
        for (int expected : afterClicks) {
            _h.click(icon);
            QCOMPARE(_player->volume, expected);
        }
    }

    // A volume changed while muted is the one the next mute keeps.
    void muteAfterKeys()
    {
        QVERIFY(show());
        _player->set(60, false);
        pointerAt(_h.window()->height() - 40);
        QTRY_VERIFY_WITH_TIMEOUT(!hidden(), 5000);
        QQuickItem *icon = _h.find(QStringLiteral("volumeIcon"));
        QVERIFY(icon);
        _h.click(icon);
        QCOMPARE(_player->volume, 0);
        sendKey(QEvent::KeyPress, Qt::Key_Up);
        sendKey(QEvent::KeyRelease, Qt::Key_Up);
        QCOMPARE(_player->volume, 10);
        _h.click(icon);
        QCOMPARE(_player->volume, 0);
        _h.click(icon);
        QCOMPARE(_player->volume, 10);
    }
};

QTEST_MAIN(TestPlayerControls)
#include "tst_player_controls.moc"
