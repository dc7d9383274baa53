// The session's keyboard control, run-time settings and Anime4K chains against libmpv playing a
// clip that ffmpeg makes here, served by the loopback fake media server (no video or audio device).
// The key filter's long-press and repeat timers run on a manual clock that the tests advance.

#include "danmumanager.h"
#include "keyeventfilter.h"
#include "mpv.h"
#include "mpvplayer.h"
#include "sessionfixture.h"
#include "timersource.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

using namespace session;

namespace {

constexpr qint64 kControlTick = 10000000;

QJsonObject chapter(int seconds)
{
    return QJsonObject{{"StartPositionTicks", qint64(seconds) * kControlTick}, {"Name", QStringLiteral("c%1").arg(seconds)}};
}

// libmpv's user shader list as it holds it.
QStringList shaderList(Mpv *mpv)
{
    QStringList out;
    mpv_node node;
    if (mpv_get_property(mpv->handle(), "glsl-shaders", MPV_FORMAT_NODE, &node) < 0)
        return {QStringLiteral("<unreadable>")};
    if (node.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < node.u.list->num; ++i) {
            if (node.u.list->values[i].format == MPV_FORMAT_STRING)
                out << QString::fromUtf8(node.u.list->values[i].u.string);
        }
    }
    mpv_free_node_contents(&node);
    return out;
}

// A small valid user shader: mpv hooks it on the main picture and passes the picture through.
QByteArray passThroughShader(const QString &name)
{
    return QStringLiteral("//!DESC %1\n//!HOOK MAIN\n//!BIND HOOKED\nvec4 hook() { return HOOKED_tex(HOOKED_pos); }\n")
        .arg(name)
        .toUtf8();
}

using PlayerAction = std::function<void(MpvPlayer *)>;

}   // namespace

Q_DECLARE_METATYPE(PlayerAction)

class TestPlayerControls : public QObject
{
    Q_OBJECT

private:
    ManualTimerSource keyClock;   // outlives the key filter (cleanupTestCase)
    Fixture fx;
    std::unique_ptr<MpvPlayer> player;
    std::unique_ptr<QWindow> window;

    Mpv *mpv() const { return player->getMpv(); }

    void key(QEvent::Type type, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(type, k, modifiers);
        QCoreApplication::sendEvent(window.get(), &e);
    }

    // A shifted key as the keyboard sends it when Shift is let go first (X11 key codes as scan
    // codes): Shift goes down through the platform (so the application knows it is held), the key
    // goes down as `shifted` and, once Shift is up, comes up as `plain`.
    void shiftedKeyLetGoAfterShift(int shifted, int plain, quint32 scanCode)
    {
        QTest::keyPress(window.get(), Qt::Key_Shift, Qt::ShiftModifier);
        QKeyEvent down(QEvent::KeyPress, shifted, Qt::ShiftModifier, scanCode, 0, 0);
        QCoreApplication::sendEvent(window.get(), &down);
        QTest::keyRelease(window.get(), Qt::Key_Shift, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, plain, Qt::NoModifier, scanCode, 0, 0);
        QCoreApplication::sendEvent(window.get(), &up);
    }

    // Pauses and seeks to `seconds`, then waits until the session shows it.
    bool holdAt(int seconds)
    {
        player->pause();
        if (!QTest::qWaitFor([&] { return player->getPaused(); }, 5000))
            return false;
        player->seekTo(seconds);
        return QTest::qWaitFor([&] { return player->getPosition() == seconds && !player->getLoading(); }, 5000);
    }

    QString prop(const char *name) const { return player->getMpv()->getPropertyString(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        KeyEventFilter::initialize(300, &keyClock);
        QString error;
        QVERIFY2(fx.setUp(30, {"keep-open=yes"}, &error), qPrintable(error));
        // Small hook shaders under the names of every Anime4K chain, where libmpv looks for them.
        QDir shaders(fx.configDir + QStringLiteral("/shaders"));
        QVERIFY(shaders.mkpath("."));
        for (int mode = 1; mode <= 12; ++mode) {
            for (const QString &file : anime4KShaders(mode)) {
                QFile f(shaders.filePath(file));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(passThroughShader(file));
            }
        }
        // A binding of libmpv's own, to see keys the session passes on.
        QFile input(fx.configDir + QStringLiteral("/input.conf"));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write("x set sub-scale 1.75\nCtrl+x set sub-scale 0.5\nShift+! add sub-delay 1\n");
        input.close();

        fx.server.onRegex("GET", QRegularExpression("^/Videos/[^/]+/stream\\.mkv$"),
                          FakeResponse::of(200, fx.clip).withHeader("Content-Type", "video/x-matroska"));
        fx.server.setDefaultResponse(FakeResponse::json(QJsonObject{{"Items", QJsonArray{}}}));
        QJsonObject item = episode("ep1", 1);
        item.insert("RunTimeTicks", qint64(30) * kControlTick);
        item.insert("Chapters", QJsonArray{chapter(0), chapter(9), chapter(20)});
        QJsonObject data = fx.playbackDataJson(item);
        data.insert("playbackInfo", playbackInfo("ep1"));
        QJsonObject config = fx.playerConfigJson();
        config.insert("fastForwardDuration", 5);
        config.insert("fastRewindDuration", 4);
        config.insert("speedUpFactor", 3.0);
        player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data));
        player->setQuitHandler([] {});
        QVERIFY(player->getMpv());
        QTRY_VERIFY_WITH_TIMEOUT(player->getDuration() >= 29, 15000);
        QVERIFY(holdAt(2));

        window = std::make_unique<QWindow>();
        window->setGeometry(0, 0, 200, 150);
        window->show();
    }

    void cleanupTestCase()
    {
        player.reset();
        window.reset();
        KeyEventFilter::cleanup();
    }

    void seekingIsClampedToTheFile_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<PlayerAction>("action");
        QTest::addColumn<int>("expected");
        QTest::newRow("before the start: 0") << 10 << PlayerAction([](MpvPlayer *p) { p->seekTo(-30); }) << 0;
        QTest::newRow("past the end: the duration") << 10 << PlayerAction([](MpvPlayer *p) { p->seekTo(500); }) << 30;
        QTest::newRow("back by 10 from 5: 0") << 5 << PlayerAction([](MpvPlayer *p) { p->seekBy(-10); }) << 0;
        QTest::newRow("forward by 7") << 5 << PlayerAction([](MpvPlayer *p) { p->seekBy(7); }) << 12;
        // Chapters at 0, 9 and 20 s.
        QTest::newRow("next chapter from 7: 9") << 7 << PlayerAction([](MpvPlayer *p) { p->seekNextChapter(); }) << 9;
        QTest::newRow("next chapter from 8: 20, 9 is not past 8 + 1") << 8 << PlayerAction([](MpvPlayer *p) { p->seekNextChapter(); }) << 20;
        QTest::newRow("next chapter from 20: stays") << 20 << PlayerAction([](MpvPlayer *p) { p->seekNextChapter(); }) << 20;
        QTest::newRow("previous chapter from 14: its start") << 14 << PlayerAction([](MpvPlayer *p) { p->seekPreviousChapter(); }) << 9;
        QTest::newRow("previous chapter 3 s into it: the one before") << 12 << PlayerAction([](MpvPlayer *p) { p->seekPreviousChapter(); }) << 0;
        QTest::newRow("previous chapter in the first: 0") << 5 << PlayerAction([](MpvPlayer *p) { p->seekPreviousChapter(); }) << 0;
        // The keys' own steps: Right tapped by the configured 5 s, Left per repeat by 4 s.
        const auto keySignal = [](const char *slot, int key) {
            return PlayerAction([slot, key](MpvPlayer *p) { QMetaObject::invokeMethod(p->getSession(), slot, Q_ARG(int, key)); });
        };
        QTest::newRow("Right tapped 3 s before the end: the end") << 27 << keySignal("onShortPress", Qt::Key_Right) << 30;
        QTest::newRow("Left repeat: back 4 s") << 10 << keySignal("onKeyRepeating", Qt::Key_Left) << 6;
        QTest::newRow("Left repeat near the start: 0") << 3 << keySignal("onKeyRepeating", Qt::Key_Left) << 0;
        QTest::newRow("Page Down: next chapter") << 7 << keySignal("onKeyPressed", Qt::Key_PageDown) << 9;
        QTest::newRow("Page Up 10 s into a chapter: its start") << 19 << keySignal("onKeyPressed", Qt::Key_PageUp) << 9;
        QTest::newRow("< without a previous episode: stays") << 8 << keySignal("onKeyPressed", Qt::Key_Less) << 8;
    }

    void seekingIsClampedToTheFile()
    {
        QFETCH(int, from);
        QFETCH(PlayerAction, action);
        QFETCH(int, expected);
        QVERIFY(holdAt(from));
        const QString itemId = player->getItem().Id;
        action(player.get());
        QTRY_COMPARE_WITH_TIMEOUT(player->getPosition(), expected, 5000);
        QTest::qWait(50);
        QCOMPARE(player->getPosition(), expected);
        QCOMPARE(player->getItem().Id, itemId);
    }

    // Keys through the application-wide filter, as a user types them.
    void rightTapSeeksAndRightHoldSpeedsUp()
    {
        QVERIFY(holdAt(10));
        player->unpause();
        QTRY_VERIFY(!player->getPaused());
        QCOMPARE(player->getSpeed(), 1.0);

        key(QEvent::KeyPress, Qt::Key_Right);
        key(QEvent::KeyRelease, Qt::Key_Right);
        // Forward by the configured 5 s (plus the little that plays meanwhile).
        QTRY_VERIFY_WITH_TIMEOUT(player->getPosition() >= 15 && player->getPosition() <= 17, 5000);

        QVERIFY(holdAt(3));
        player->unpause();
        QTRY_VERIFY(!player->getPaused());
        QSignalSpy speedUp(player.get(), &MpvPlayer::originalSpeedUpChanged);
        key(QEvent::KeyPress, Qt::Key_Right);
        keyClock.advance(299ms);   // six repeats, no long press yet
        QCOMPARE(speedUp.count(), 0);
        keyClock.advance(1ms);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSpeed(), 3.0, 3000);
        QCOMPARE(player->getOriginalSpeedUp(), 1);
        QTest::qWait(400);         // plays faster for a while
        keyClock.advance(400ms);   // and the repeats go on while held
        key(QEvent::KeyRelease, Qt::Key_Right);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSpeed(), 1.0, 3000);
        QCOMPARE(player->getOriginalSpeedUp(), -1);
        QCOMPARE(speedUp.count(), 2);
        // Held, the key plays faster but never jumps.
        QVERIFY2(player->getPosition() <= 7, qPrintable(QString::number(player->getPosition())));
        player->pause();
    }

    void spaceTogglesPause()
    {
        QVERIFY(holdAt(4));
        key(QEvent::KeyPress, Qt::Key_Space);
        QTRY_VERIFY(!player->getPaused());
        key(QEvent::KeyRelease, Qt::Key_Space);
        key(QEvent::KeyPress, Qt::Key_Space);
        QTRY_VERIFY(player->getPaused());
        key(QEvent::KeyRelease, Qt::Key_Space);
    }

    void volumeStepsStayInRange_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("up from 95: 100") << 95 << int(Qt::Key_Up) << 100;
        QTest::newRow("up from 40: 50") << 40 << int(Qt::Key_Up) << 50;
        QTest::newRow("down from 5: 0") << 5 << int(Qt::Key_Down) << 0;
        QTest::newRow("down from 60: 50") << 60 << int(Qt::Key_Down) << 50;
    }

    void volumeStepsStayInRange()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        player->setVolume(start);
        QTRY_COMPARE(player->getVolume(), start);
        // One repeat of the held key.
        QVERIFY(QMetaObject::invokeMethod(player->getSession(), "onKeyRepeating", Q_ARG(int, key)));
        QTRY_COMPARE(player->getVolume(), expected);
    }

    void muteRemembersTheVolume()
    {
        // Muted from the start: unmuting gives the initial 50.
        player->setVolume(0);
        QTRY_COMPARE(player->getVolume(), 0);
        player->toggleMute();
        QTRY_COMPARE(player->getVolume(), 50);
        player->setVolume(70);
        QTRY_COMPARE(player->getVolume(), 70);
        key(QEvent::KeyPress, Qt::Key_M);
        key(QEvent::KeyRelease, Qt::Key_M);
        QTRY_COMPARE(player->getVolume(), 0);
        player->toggleMute();
        QTRY_COMPARE(player->getVolume(), 70);
    }

    // D shows or hides the comments; Shift held with it changes nothing.
    void danmakuKeyTogglesTheComments()
    {
        DanmuManager *danmu = DanmuManager::instance();
        QVERIFY(danmu);
        const bool before = danmu->visible();
        key(QEvent::KeyPress, Qt::Key_D);
        key(QEvent::KeyRelease, Qt::Key_D);
        QCOMPARE(danmu->visible(), !before);
        key(QEvent::KeyPress, Qt::Key_D, Qt::ShiftModifier);
        key(QEvent::KeyRelease, Qt::Key_D, Qt::ShiftModifier);
        QCOMPARE(danmu->visible(), before);
    }

    void fullscreenKeysAskTheWindow()
    {
        QSignalSpy toggle(player.get(), &MpvPlayer::requestFullscreenToggle);
        QSignalSpy exit(player.get(), &MpvPlayer::requestExitFullscreen);
        key(QEvent::KeyPress, Qt::Key_F);
        key(QEvent::KeyRelease, Qt::Key_F);
        key(QEvent::KeyPress, Qt::Key_Escape);
        key(QEvent::KeyRelease, Qt::Key_Escape);
        QCOMPARE(toggle.count(), 1);
        QCOMPARE(exit.count(), 1);
    }

    // Keys the session does not handle reach libmpv's own bindings (input.conf above).
    void otherKeysReachLibmpv()
    {
        player->setSubScale(1.0);
        QTRY_COMPARE(player->getSubScale(), 1.0);
        key(QEvent::KeyPress, Qt::Key_X);
        key(QEvent::KeyRelease, Qt::Key_X);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubScale(), 1.75, 3000);
        // A handled key never reaches libmpv: its binding of D would not be used either way, but
        // a modifier alone sends nothing and changes nothing.
        key(QEvent::KeyPress, Qt::Key_Shift);
        key(QEvent::KeyRelease, Qt::Key_Shift);
        QTest::qWait(100);
        QCOMPARE(player->getSubScale(), 1.75);
    }

    // A shifted key passed to libmpv gets its key-up even when Shift is let go first: libmpv runs
    // its binding once, and does not take the key as held and repeat it.
    void shiftedKeyReachesLibmpvOnce()
    {
        player->setSubDelay(0);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubDelay(), 0.0, 3000);
        shiftedKeyLetGoAfterShift(Qt::Key_Exclam, Qt::Key_1, 10);
        QTRY_COMPARE_WITH_TIMEOUT(player->getSubDelay(), 1.0, 3000);
        // libmpv repeats a held key after 200 ms: nothing more may come.
        QTest::qWait(800);
        QCOMPARE(player->getSubDelay(), 1.0);
        player->setSubDelay(0);
    }

    void mpvKeyNames_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("name");
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << "a";
        QTest::newRow("Shift and a letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "Shift+a";
        QTest::newRow("Ctrl and a digit") << int(Qt::Key_1) << int(Qt::ControlModifier) << "Ctrl+1";
        QTest::newRow("modifier order") << int(Qt::Key_Return) << int(Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier)
                                        << "Shift+Ctrl+Alt+Meta+ENTER";
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << "F5";
        QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::NoModifier) << "F12";
        QTest::newRow("page down") << int(Qt::Key_PageDown) << int(Qt::NoModifier) << "PGDWN";
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "BS";
        QTest::newRow("media next") << int(Qt::Key_MediaNext) << int(Qt::NoModifier) << "NEXT";
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "";
        QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "";
    }

    void mpvKeyNames()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, name);
        QCOMPARE(MpvPlayer::mpvKeyName(key, Qt::KeyboardModifiers(modifiers)), name);
    }

    void handledKeys()
    {
        const QList<int> handled{Qt::Key_Space, Qt::Key_Less, Qt::Key_Greater, Qt::Key_D, Qt::Key_F,
                                 Qt::Key_I, Qt::Key_M, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Up,
                                 Qt::Key_Right, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
        for (int k : handled)
            QVERIFY2(MpvPlayer::isHandledKey(k), qPrintable(QString::number(k)));
        for (int k : {int(Qt::Key_Q), int(Qt::Key_X), int(Qt::Key_Return), int(Qt::Key_F5), int(Qt::Key_Shift)})
            QVERIFY2(!MpvPlayer::isHandledKey(k), qPrintable(QString::number(k)));
    }

    void settersWriteLibmpv_data()
    {
        QTest::addColumn<PlayerAction>("action");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");
        Track off;
        off.id = -1;
        Track second;
        second.id = 2;
        QTest::newRow("audio off") << PlayerAction([off](MpvPlayer *p) { p->setAudioTrack(off); }) << "aid"
                                   << "no";
        QTest::newRow("audio track 2") << PlayerAction([second](MpvPlayer *p) { p->setAudioTrack(second); }) << "aid"
                                       << "2";
        QTest::newRow("subtitle off") << PlayerAction([off](MpvPlayer *p) { p->setSubtitleTrack(off); }) << "sid"
                                      << "no";
        QTest::newRow("ass override in lower case") << PlayerAction([](MpvPlayer *p) { p->setSubAssOverride("Strip"); })
                                                    << "sub-ass-override"
                                                    << "strip";
        QTest::newRow("bold") << PlayerAction([](MpvPlayer *p) { p->setSubBold(true); }) << "sub-bold"
                              << "yes";
        QTest::newRow("font size") << PlayerAction([](MpvPlayer *p) { p->setSubFontSize(42); }) << "sub-font-size"
                                   << "42";
        QTest::newRow("sub position") << PlayerAction([](MpvPlayer *p) { p->setSubPos(90); }) << "sub-pos"
                                      << "90";
        QTest::newRow("sub delay") << PlayerAction([](MpvPlayer *p) { p->setSubDelay(-1.5); }) << "sub-delay"
                                   << "-1.500000";
        QTest::newRow("font unchanged") << PlayerAction([](MpvPlayer *p) { p->setSubFont("Noto Sans CJK SC"); })
                                        << "sub-font"
                                        << "Noto Sans CJK SC";
        QTest::newRow("speed") << PlayerAction([](MpvPlayer *p) { p->setSpeed(1.25); }) << "speed"
                               << "1.250000";
        QTest::newRow("pause") << PlayerAction([](MpvPlayer *p) { p->pause(); }) << "pause"
                               << "yes";
        QTest::newRow("toggle pause") << PlayerAction([](MpvPlayer *p) {
            p->pause();
            QVERIFY(QTest::qWaitFor([p] { return p->getPaused(); }, 3000));
            p->togglePause();
        }) << "pause"
                                      << "no";
    }

    void settersWriteLibmpv()
    {
        QFETCH(PlayerAction, action);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        action(player.get());
        // Numbers are compared as numbers: libmpv prints some integer settings as reals.
        bool numeric = false;
        const double number = expected.toDouble(&numeric);
        if (numeric)
            QTRY_COMPARE_WITH_TIMEOUT(mpv()->getPropertyString(property).toDouble(), number, 3000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(mpv()->getPropertyString(property), expected, 3000);
        player->pause();
        player->setSpeed(1.0);
    }

    void anime4KChainsReachLibmpv_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("off") << 0 << QStringList{};
        QTest::newRow("A (HQ)") << 1 << QStringList{"Clamp_Highlights", "Restore_CNN_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4", "Upscale_CNN_x2_M"};
        QTest::newRow("B+B (HQ)") << 5 << QStringList{"Clamp_Highlights", "Restore_CNN_Soft_VL", "Upscale_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4", "Restore_CNN_Soft_M", "Upscale_CNN_x2_M"};
        QTest::newRow("C (HQ)") << 3 << QStringList{"Clamp_Highlights", "Upscale_Denoise_CNN_x2_VL", "AutoDownscalePre_x2", "AutoDownscalePre_x4", "Upscale_CNN_x2_M"};
        QTest::newRow("C (Fast)") << 9 << QStringList{"Clamp_Highlights", "Upscale_Denoise_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4", "Upscale_CNN_x2_S"};
        QTest::newRow("A+A (Fast)") << 10 << QStringList{"Clamp_Highlights", "Restore_CNN_M", "Upscale_CNN_x2_M", "Restore_CNN_S", "AutoDownscalePre_x2", "AutoDownscalePre_x4", "Upscale_CNN_x2_S"};
        QTest::newRow("C+A (Fast)") << 12 << QStringList{"Clamp_Highlights", "Upscale_Denoise_CNN_x2_M", "AutoDownscalePre_x2", "AutoDownscalePre_x4", "Restore_CNN_S", "Upscale_CNN_x2_S"};
        QTest::newRow("unknown value: none") << 13 << QStringList{};
    }

    void anime4KChainsReachLibmpv()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, files);
        QStringList expected;
        for (const QString &f : files)
            expected << QStringLiteral("~~/shaders/Anime4K_%1.glsl").arg(f);
        // Another chain first: the new one replaces it instead of adding to it. Wait for that chain
        // itself, not for its length: the row before may have left a list of the same length, which
        // libmpv still holds until it runs the queued commands on its own thread.
        QStringList first;
        for (const QString &f : anime4KShaders(Anime4KEnum::ModeAAHQ))
            first << QStringLiteral("~~/shaders/") + f;
        QCOMPARE(first.size(), 7);
        player->setAnime4K(Anime4KEnum::ModeAAHQ);
        // A loaded machine may take a while.
        QTRY_COMPARE_WITH_TIMEOUT(shaderList(mpv()), first, 30000);
        QSignalSpy changed(player.get(), &MpvPlayer::anime4KChanged);
        player->setAnime4K(Anime4KEnum::Value(mode));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(int(player->getAnime4K()), mode);
        QTRY_COMPARE_WITH_TIMEOUT(shaderList(mpv()), expected, 30000);
        for (const QString &f : files)
            QVERIFY(QFile::exists(fx.configDir + QStringLiteral("/shaders/Anime4K_%1.glsl").arg(f)));
    }

    void withoutLibmpvNothingIsSent()
    {
        // A session whose configuration is missing never starts libmpv.
        MpvPlayer broken(std::nullopt, std::nullopt);
        QVERIFY(!broken.getMpv());
        QSignalSpy changed(&broken, &MpvPlayer::anime4KChanged);
        broken.setAnime4K(Anime4KEnum::ModeAHQ);
        broken.seekTo(10);
        broken.setVolume(30);
        broken.toggleMute();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(broken.getAnime4K(), Anime4KEnum::Off);
        // These work without libmpv.
        broken.setSeekingPosition(12);
        QCOMPARE(broken.getSeekingPosition(), 12);
    }

    // Last: it replaces the session by one on the second episode of a list of two.
    void episodeKeysMoveThroughTheList()
    {
        player.reset();
        fx.server.on("GET", "/emby/Shows/series1/Episodes",
                     FakeResponse::json(QJsonObject{{"Items", QJsonArray{episode("ep1", 1), episode("ep2", 2)}}}));
        fx.server.onRegex("POST", QRegularExpression("^(/emby)?/Items/([^/]+)/PlaybackInfo$"), [](const FakeRequest &r) {
            return FakeResponse::json(playbackInfo(r.path.section(QLatin1Char('/'), -2, -2)));
        });
        QJsonObject data = fx.playbackDataJson(episode("ep2", 2));
        data.insert("playbackInfo", playbackInfo("ep2"));
        player = std::make_unique<MpvPlayer>(PlayerConfig::fromJson(fx.playerConfigJson()), QtPlaybackData::fromJson(data));
        player->setQuitHandler([] {});
        QTRY_COMPARE_WITH_TIMEOUT(player->getEpisodes().size(), 2, 10000);

        key(QEvent::KeyPress, Qt::Key_Greater);   // ep2 is the last: nothing
        key(QEvent::KeyRelease, Qt::Key_Greater);
        QCOMPARE(player->getItem().Id, QStringLiteral("ep2"));
        key(QEvent::KeyPress, Qt::Key_Less);
        key(QEvent::KeyRelease, Qt::Key_Less);
        QCOMPARE(player->getItem().Id, QStringLiteral("ep1"));
        key(QEvent::KeyPress, Qt::Key_Less);   // ep1 is the first: nothing
        key(QEvent::KeyRelease, Qt::Key_Less);
        QCOMPARE(player->getItem().Id, QStringLiteral("ep1"));
        key(QEvent::KeyPress, Qt::Key_Greater);
        key(QEvent::KeyRelease, Qt::Key_Greater);
        QCOMPARE(player->getItem().Id, QStringLiteral("ep2"));
    }

    // "<" and ">" with Shift let go before the key, again and again: every press moves.
    void episodeKeysWithShiftLetGoFirst()
    {
        QCOMPARE(player->getItem().Id, QStringLiteral("ep2"));
        for (int round = 0; round < 2; ++round) {
            shiftedKeyLetGoAfterShift(Qt::Key_Less, Qt::Key_Comma, 59);
            QCOMPARE(player->getItem().Id, QStringLiteral("ep1"));
            shiftedKeyLetGoAfterShift(Qt::Key_Greater, Qt::Key_Period, 60);
            QCOMPARE(player->getItem().Id, QStringLiteral("ep2"));
        }
    }

    void hiddenCursorStacks()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        player->setCursorVisible(false);
        player->setCursorVisible(false);
        player->setCursorVisible(true);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        player->setCursorVisible(true);
        QVERIFY(!QGuiApplication::overrideCursor());
        player->setCursorVisible(true);   // nothing left to pop
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
