// MpvVideoItem on a real OpenGL scene graph (Xvfb + Mesa llvmpipe): libmpv's render API draws the
// clip into the item, at the item's size, and either side may go away first without a crash.

#include "clipfactory.h"
#include "mpv.h"
#include "mpvvideoitem.h"
#include "videoitemscene.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

using clips::describe;
using clips::near;

}   // namespace

class TestMpvVideoItem : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _clip;
    QUrl _scene;

    std::unique_ptr<Mpv> makeMpv()
    {
        auto mpv = std::make_unique<Mpv>();
        mpv->create(Mpv::Options{{"vo", "libmpv"}, {"ao", "null"}, {"keep-open", "yes"}, {"hwdec", "no"}, {"config-dir", _dir.filePath("mpvconfig")}, {"terminal", "no"}});
        return mpv;
    }

    std::unique_ptr<QQuickView> showScene(int w, int h)
    {
        auto view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(_scene);
        if (view->status() != QQuickView::Ready)
            return nullptr;
        view->resize(w, h);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // libmpv fails a load while no render context exists: wait for the first drawn frame, which
    // comes after the framebuffer (and with it the render context) was made.
    // Counted on the render thread: Qt 6.4's QSignalSpy is not safe for a signal of another thread.
    static bool waitForFirstFrame(QQuickView *view)
    {
        auto swapped = std::make_shared<std::atomic<int>>(0);
        const QMetaObject::Connection counting = QObject::connect(
            view, &QQuickWindow::frameSwapped, view, [swapped] { ++*swapped; }, Qt::DirectConnection);
        view->update();
        const bool drawn = QTest::qWaitFor([&] { return *swapped > 0; }, 5000);
        QObject::disconnect(counting);
        return drawn;
    }

    // A scene whose item shows `mpv`, drawn once, then `load` (a loadfile command) run and loaded;
    // null when any of it fails.
    std::unique_ptr<QQuickView> showLoaded(Mpv *mpv, const QStringList &load)
    {
        MpvVideoItem::setMpvSource([mpv] { return mpv; });
        auto view = showScene(320, 240);
        if (!view || !waitForFirstFrame(view.get()))
            return nullptr;
        QSignalSpy loaded(mpv, &Mpv::fileLoadedReceived);
        mpv->commandAsync(load);
        if (!QTest::qWaitFor([&] { return loaded.count() >= 1; }, 10000))
            return nullptr;
        return view;
    }

    static bool showsHalves(QQuickView *view, QString *seen)
    {
        const QImage img = view->grabWindow();
        if (img.isNull())
            return false;
        const int y = img.height() / 2;
        const QRgb left = img.pixel(img.width() / 4, y);
        const QRgb right = img.pixel(img.width() * 3 / 4, y);
        *seen = QStringLiteral("%1x%2 left %3 right %4").arg(img.width()).arg(img.height()).arg(describe(left), describe(right));
        return near(left, 255, 0, 0) && near(right, 0, 0, 255);
    }

private slots:
    void initTestCase()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        QVERIFY(_dir.isValid());
        QDir().mkpath(_dir.filePath("mpvconfig"));
        QString error;
        _clip = clips::makeHalvesClip(QDir(_dir.path()), &error);
        QVERIFY2(!_clip.isEmpty(), qPrintable(error));
        _scene = writeVideoItemScene(QDir(_dir.path()));
        QVERIFY2(!_scene.isEmpty(), "the scene could not be written");
    }

    void cleanup()
    {
        MpvVideoItem::setMpvSource(nullptr);
        MpvVideoItem::setRenderContextNotice({});
    }

    // The clip's left half is red and its right half blue; the item shows exactly that, upright
    // colours in place, and again at the new size after a resize.
    void rendersTheClipAndFollowsResizes()
    {
        auto mpv = makeMpv();
        Mpv *raw = mpv.get();
        MpvVideoItem::setMpvSource([raw] { return raw; });
        auto view = showScene(320, 240);
        QVERIFY(view);
        QVERIFY(waitForFirstFrame(view.get()));

        QSignalSpy loaded(raw, &Mpv::fileLoadedReceived);
        QSignalSpy ended(raw, &Mpv::endFileReceived);
        raw->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(view.get(), &seen), qPrintable(seen), 10000);
        QCOMPARE(ended.count(), 0);

        view->resize(640, 360);
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(view.get(), &seen) && seen.startsWith("640x360"), qPrintable(seen), 10000);
    }

    // Whoever waits for the render context to load a file is told as soon as it is made, while the
    // frame that made it is still to be swapped, and a file loaded from that moment plays with its
    // picture (a load before the context exists would lose the video).
    void toldOfTheContextBeforeItsFrameIsSwapped()
    {
        auto mpv = makeMpv();
        Mpv *raw = mpv.get();
        MpvVideoItem::setMpvSource([raw] { return raw; });
        auto swaps = std::make_shared<std::atomic<int>>(0);
        auto swapsWhenTold = std::make_shared<std::atomic<int>>(-1);
        auto told = std::make_shared<std::atomic<int>>(0);
        auto framesAskedWhenTold = std::make_shared<std::atomic<int>>(-1);
        // The scene's item, made below before its first frame; read by the notice on the render thread.
        std::shared_ptr<mpvvideo::UpdateRelay> relay;
        QSignalSpy loaded(raw, &Mpv::fileLoadedReceived);
        QSignalSpy ended(raw, &Mpv::endFileReceived);
        const QString clip = _clip;
        MpvVideoItem::setRenderContextNotice([=, &relay] {
            if (++*told == 1) {
                *swapsWhenTold = swaps->load();
                *framesAskedWhenTold = relay ? relay->framesAsked.load() : -1;
            }
            QMetaObject::invokeMethod(
                raw, [raw, clip] { raw->commandAsync({"loadfile", clip}); }, Qt::QueuedConnection);
        });
        auto view = std::make_unique<QQuickView>();
        QObject::connect(
            view.get(), &QQuickWindow::frameSwapped, view.get(), [swaps] { ++*swaps; }, Qt::DirectConnection);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(_scene);
        QCOMPARE(view->status(), QQuickView::Ready);
        auto *video = view->rootObject()->findChild<MpvVideoItem *>(QStringLiteral("video"));
        QVERIFY(video);
        relay = video->updateRelay();
        view->resize(320, 240);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_VERIFY2_WITH_TIMEOUT(*told > 0, "no word of the render context", 10000);
        // The first frame had the handle: it made the context, and the word came before its swap.
        QCOMPARE(swapsWhenTold->load(), 0);
        // Making the context asked for no further frame: one asked then would hold the GUI thread
        // in the scene graph's synchronisation until this frame is drawn, and with it libmpv's
        // hooks (the session's track choice) that the load waits for.
        QCOMPARE(framesAskedWhenTold->load(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(view.get(), &seen), qPrintable(seen), 10000);
        QCOMPARE(ended.count(), 0);
        // One context, one word: later frames and a resize keep it.
        view->resize(330, 250);
        QVERIFY(waitForFirstFrame(view.get()));
        QCOMPARE(told->load(), 1);
    }

    // While the video plays, each picture libmpv asks for is drawn by the render thread without a
    // synchronisation of the scene: the GUI thread neither waits for its update timer nor is held
    // while the scene is synchronised, once a picture.
    void playingDrawsWithoutSynchronisingTheScene()
    {
        auto mpv = makeMpv();
        auto view = showLoaded(mpv.get(), {"loadfile", _clip, "replace", "loop-file=inf"});
        QVERIFY(view);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(view.get(), &seen), qPrintable(seen), 10000);

        // Counted on the render thread, where both signals come.
        auto swaps = std::make_shared<std::atomic<int>>(0);
        auto syncs = std::make_shared<std::atomic<int>>(0);
        const QMetaObject::Connection swapped = QObject::connect(
            view.get(), &QQuickWindow::frameSwapped, view.get(), [swaps] { ++*swaps; }, Qt::DirectConnection);
        const QMetaObject::Connection synced = QObject::connect(
            view.get(), &QQuickWindow::beforeSynchronizing, view.get(), [syncs] { ++*syncs; }, Qt::DirectConnection);
        auto *video = view->rootObject()->findChild<MpvVideoItem *>(QStringLiteral("video"));
        QVERIFY(video);
        const int askedBefore = video->updateRelay()->framesAsked.load();
        // 25 pictures a second, looped: the pictures keep coming and are drawn.
        QTRY_VERIFY_WITH_TIMEOUT(*swaps >= 20, 10000);
        QObject::disconnect(swapped);
        QObject::disconnect(synced);
        const int asked = video->updateRelay()->framesAsked.load() - askedBefore;
        QVERIFY2(asked >= 10, qPrintable(QStringLiteral("libmpv asked for %1 pictures").arg(asked)));
        QVERIFY2(*syncs * 4 <= *swaps,
                 qPrintable(QStringLiteral("%1 synchronisations for %2 frames").arg(syncs->load()).arg(swaps->load())));
    }

    // Without a playback owner the item draws nothing and creates no render context; the next
    // framebuffer (a resize) picks up an owner that appeared meanwhile.
    void emptyUntilAnMpvExists()
    {
        auto view = showScene(320, 240);
        QVERIFY(view);
        QVERIFY(waitForFirstFrame(view.get()));
        QString seen;
        QVERIFY(!showsHalves(view.get(), &seen));

        auto mpv = makeMpv();
        Mpv *raw = mpv.get();
        MpvVideoItem::setMpvSource([raw] { return raw; });
        view->resize(330, 250);
        QVERIFY(waitForFirstFrame(view.get()));
        QSignalSpy loaded(raw, &Mpv::fileLoadedReceived);
        raw->commandAsync({"loadfile", _clip});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(showsHalves(view.get(), &seen), qPrintable(seen), 10000);
    }

    // The item (and with it the renderer) goes while libmpv keeps producing frames: later
    // updates post nothing to the freed item.
    void itemGoesFirst()
    {
        auto mpv = makeMpv();
        Mpv *raw = mpv.get();
        auto view = showLoaded(raw, {"loadfile", _clip, "replace", "0", "loop-file=inf"});
        QVERIFY(view);
        QTest::qWait(200);
        view.reset();
        QTest::qWait(500);
        bool ok = false;
        raw->getPropertyString("pause", &ok);
        QVERIFY2(ok, "the core still answers");
        mpv.reset();
    }

    // The wrapper goes first: the renderer still owns the core, frees its render context on the
    // render thread, and only then is the core destroyed.
    void mpvGoesFirst()
    {
        auto mpv = makeMpv();
        auto view = showLoaded(mpv.get(), {"loadfile", _clip});
        QVERIFY(view);
        MpvVideoItem::setMpvSource(nullptr);
        mpv.reset();
        view->resize(400, 300);
        QVERIFY(waitForFirstFrame(view.get()));
        view.reset();
    }
};

QTEST_MAIN(TestMpvVideoItem)
#include "tst_mpvvideoitem.moc"
