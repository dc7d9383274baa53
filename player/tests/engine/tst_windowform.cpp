// The window form of the video output on the X display: libmpv draws into a native window of its
// own. (Where that window lies under the program's window: libs/videostage/tests.)

#include "clipfactory.h"
#include "mpv.h"
#include "windowfollower.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace {

using clips::describe;
using clips::near;

// The red/blue halves clip, looked for inside `area` of a screen grab of the native window `wid`.
bool showsHalves(WId wid, const QRect &area, QString *seen)
{
    const QImage img = QGuiApplication::primaryScreen()->grabWindow(wid).toImage();
    if (img.isNull())
        return false;
    const int y = area.center().y();
    const QRgb left = img.pixel(area.left() + area.width() / 4, y);
    const QRgb right = img.pixel(area.left() + area.width() * 3 / 4, y);
    *seen = QStringLiteral("left %1 right %2").arg(describe(left), describe(right));
    return near(left, 255, 0, 0) && near(right, 0, 0, 255);
}

}   // namespace

class TestWindowForm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _clip;

    std::unique_ptr<Mpv> makeMpv(WId wid)
    {
        auto mpv = std::make_unique<Mpv>();
        mpv->create(int64_t(wid), Mpv::Options{{"vo", "gpu"}, {"opengl-sw", "yes"}, {"ao", "null"}, {"keep-open", "yes"}, {"hwdec", "no"}, {"config-dir", _dir.filePath("mpvconfig")}, {"terminal", "no"}});
        return mpv;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        QDir().mkpath(_dir.filePath("mpvconfig"));
        QString error;
        _clip = clips::makeHalvesClip(QDir(_dir.path()), &error);
        QVERIFY2(!_clip.isEmpty(), qPrintable(error));
    }

    // libmpv draws the clip into the given native window by itself.
    void mpvDrawsIntoItsWindow()
    {
        QWindow window;
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto mpv = makeMpv(window.winId());
        QCOMPARE(mpv->getPropertyString("wid").toULongLong(), quint64(window.winId()));
        QCOMPARE(mpv->getPropertyString("force-window"), QStringLiteral("yes"));
        QSignalSpy loaded(mpv.get(), &Mpv::fileLoadedReceived);
        mpv->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(window.winId(), QRect(0, 0, 320, 240), &seen), qPrintable(seen), 15000);
        // libmpv lets go of its handle on a thread of its own: the window it draws into must outlive that.
        mpv.reset();
        QVERIFY(Mpv::waitForShutdowns(10000));
    }

    // libmpv plays into a window kept under another one (the stage's window form): the window is
    // no window of a window manager's and is shown by the follower, not by Qt.
    void mpvPlaysIntoAFollower()
    {
        QWindow leader;
        leader.setGeometry(100, 80, 320, 240);
        leader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&leader));
        QWindow video;
        windowsystem::prepareFollower(&video);
        windowsystem::WindowFollower follower;
        follower.follow(&leader, &video);
        follower.setArea(QRect(0, 0, 320, 240));
        auto mpv = makeMpv(video.winId());
        QSignalSpy loaded(mpv.get(), &Mpv::fileLoadedReceived);
        mpv->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mpv->getPropertyString("time-pos").toDouble() > 0.5, 15000);
        QCOMPARE(mpv->getPropertyString("current-vo"), QStringLiteral("gpu"));
        mpv.reset();
        QVERIFY(Mpv::waitForShutdowns(10000));
    }
};

QTEST_MAIN(TestWindowForm)
#include "tst_windowform.moc"
