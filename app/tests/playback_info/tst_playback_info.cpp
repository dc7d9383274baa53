/*
 * Builds a test program whose single test does nothing and passes.
 */
#include <QtTest>
class TestPlaybackInfo : public QObject
{
    Q_OBJECT
private slots:
    void nothing() {}
};
QTEST_GUILESS_MAIN(TestPlaybackInfo)
#include "tst_playback_info.moc"
