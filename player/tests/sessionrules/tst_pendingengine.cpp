// The engine a session talks to while libmpv is being opened: what the session sends before the
// real engine exists reaches it in order once it is attached, later calls go straight through,
// and the real engine's events come out of the pending one, hooks included (a hook's handlers
// write through the pending engine while the hook is being handled).

#include "pendingengine.h"
#include "scriptedengine.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using Emit = std::function<void(MpvEngine *)>;
Q_DECLARE_METATYPE(Emit)

class TestPendingEngine : public QObject
{
    Q_OBJECT

private slots:
    void keptCallsReachTheEngineInOrder()
    {
        PendingEngine pending;
        pending.commandAsync({"loadfile", "a.mkv"});
        pending.setPropertyAsync("volume", 40);
        pending.commandAsync({"sub-add", "b.srt"});
        pending.setPropertyAsync("pause", true);
        QVERIFY(!pending.engine());

        auto *real = new ScriptedEngine;
        pending.attach(real);
        QCOMPARE(pending.engine(), real);
        QCOMPARE(real->parent(), &pending);
        QCOMPARE(real->commands, (QList<QStringList>{{"loadfile", "a.mkv"}, {"sub-add", "b.srt"}}));
        QCOMPARE(real->writes, (QStringList{"volume=40", "pause=yes"}));

        // From now on straight through, nothing sent twice.
        pending.commandAsync({"stop"});
        pending.setPropertyAsync("speed", 1.5);
        QCOMPARE(real->commands.size(), 3);
        QCOMPARE(real->commands.last(), (QStringList{"stop"}));
        QCOMPARE(real->writes, (QStringList{"volume=40", "pause=yes", "speed=1.5"}));

        // A second engine is refused; the first stays.
        ScriptedEngine other;
        pending.attach(&other);
        QCOMPARE(pending.engine(), real);
        pending.commandAsync({"quit"});
        QVERIFY(other.commands.isEmpty());
    }

    // Held (the video item's render context not made yet), calls are kept even once the engine is
    // there; released, they go in order, whether the release comes before the engine or after.
    void heldCallsWaitForTheRelease_data()
    {
        QTest::addColumn<bool>("releaseFirst");
        QTest::newRow("engine first, then the release") << false;
        QTest::newRow("release first, then the engine") << true;
    }
    void heldCallsWaitForTheRelease()
    {
        QFETCH(bool, releaseFirst);
        PendingEngine pending;
        QSignalSpy started(&pending, &PendingEngine::started);
        pending.hold();
        pending.commandAsync({"loadfile", "a.mkv"});
        auto *real = new ScriptedEngine;
        if (releaseFirst) {
            pending.release();
            pending.attach(real);
        } else {
            pending.attach(real);
            QCOMPARE(started.count(), 1);
            pending.commandAsync({"set", "pause", "no"});
            QVERIFY(real->commands.isEmpty());
            pending.release();
        }
        QCOMPARE(started.count(), 1);
        const QList<QStringList> expected = releaseFirst ? QList<QStringList>{{"loadfile", "a.mkv"}}
                                                         : QList<QStringList>{{"loadfile", "a.mkv"}, {"set", "pause", "no"}};
        QCOMPARE(real->commands, expected);
        pending.commandAsync({"stop"});
        QCOMPARE(real->commands.last(), (QStringList{"stop"}));
    }

    // libmpv that could not start: the kept calls are dropped, failed() comes once, and an engine
    // offered afterwards is refused.
    void failureDropsTheKeptCalls()
    {
        PendingEngine pending;
        QSignalSpy started(&pending, &PendingEngine::started);
        QSignalSpy failed(&pending, &PendingEngine::failed);
        pending.commandAsync({"loadfile", "a.mkv"});
        QVERIFY(pending.isWaiting());
        pending.fail();
        pending.fail();
        QCOMPARE(failed.count(), 1);
        QVERIFY(!pending.isWaiting());
        ScriptedEngine late;
        pending.attach(&late);
        QVERIFY(!pending.engine());
        QVERIFY(late.commands.isEmpty());
        QCOMPARE(started.count(), 0);
    }

    void eventsComeOut_data()
    {
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<Emit>("emitter");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("text property") << QByteArray(SIGNAL(propertyChangedString(QString, QString)))
                                       << Emit([](MpvEngine *e) { emit e->propertyChangedString("path", "a.mkv"); })
                                       << QVariantList{"path", "a.mkv"};
        QTest::newRow("integer property") << QByteArray(SIGNAL(propertyChangedInt(QString, int64_t)))
                                          << Emit([](MpvEngine *e) { emit e->propertyChangedInt("time-pos", 12); })
                                          << QVariantList{"time-pos", QVariant::fromValue<int64_t>(12)};
        QTest::newRow("real property") << QByteArray(SIGNAL(propertyChangedDouble(QString, double)))
                                       << Emit([](MpvEngine *e) { emit e->propertyChangedDouble("speed", 1.25); })
                                       << QVariantList{"speed", 1.25};
        QTest::newRow("flag property") << QByteArray(SIGNAL(propertyChangedBool(QString, bool)))
                                       << Emit([](MpvEngine *e) { emit e->propertyChangedBool("pause", true); })
                                       << QVariantList{"pause", true};
        QTest::newRow("property without value") << QByteArray(SIGNAL(propertyChangedGeneric(QString)))
                                                << Emit([](MpvEngine *e) { emit e->propertyChangedGeneric("duration"); })
                                                << QVariantList{"duration"};
        QTest::newRow("end of file")
            << QByteArray(SIGNAL(endFileReceived(mpv_end_file_reason, int)))
            << Emit([](MpvEngine *e) { emit e->endFileReceived(MPV_END_FILE_REASON_ERROR, -13); })
            << QVariantList{QVariant::fromValue(MPV_END_FILE_REASON_ERROR), -13};
        QTest::newRow("file loaded") << QByteArray(SIGNAL(fileLoadedReceived()))
                                     << Emit([](MpvEngine *e) { emit e->fileLoadedReceived(); }) << QVariantList{};
        QTest::newRow("playback restarted") << QByteArray(SIGNAL(playbackRestarted()))
                                            << Emit([](MpvEngine *e) { emit e->playbackRestarted(); }) << QVariantList{};
        QTest::newRow("hook") << QByteArray(SIGNAL(hookReceived(QString)))
                              << Emit([](MpvEngine *e) { emit e->hookReceived("on_load"); }) << QVariantList{"on_load"};
    }
    void eventsComeOut()
    {
        QFETCH(QByteArray, signal);
        QFETCH(Emit, emitter);
        QFETCH(QVariantList, arguments);
        PendingEngine pending;
        auto *real = new ScriptedEngine;
        QSignalSpy spy(&pending, signal.constData());
        QVERIFY(spy.isValid());
        // Nothing comes out before the engine is attached.
        emitter(real);
        QCOMPARE(spy.count(), 0);
        pending.attach(real);
        emitter(real);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().size(), arguments.size());
        for (int i = 0; i < arguments.size(); ++i)
            QCOMPARE(spy.first().at(i), arguments.at(i));
    }

    // libmpv counts a hook as answered once its handlers have returned and their writes are
    // queued: a write a handler makes through the pending engine is with the real engine before
    // the handler returns.
    void hookWritesPassWhileHandled()
    {
        PendingEngine pending;
        auto *real = new ScriptedEngine;
        pending.attach(real);
        QStringList seenInHandler;
        connect(&pending, &MpvEngine::hookReceived, this, [&](const QString &name) {
            pending.setPropertyAsync("stream-open-filename", name + ".mkv");
            seenInHandler = real->writes;
        });
        emit real->hookReceived("on_load");
        QCOMPARE(seenInHandler, (QStringList{"stream-open-filename=on_load.mkv"}));
    }
};

QTEST_GUILESS_MAIN(TestPendingEngine)
#include "tst_pendingengine.moc"
