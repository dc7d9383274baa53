// The option map libmpv is created with, from the player's settings and the launch data.

#include "mpvoptions.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace playback;

// Checks single entries of the option map that buildMpvOptions returns, without starting libmpv.
// Each data row holds one setting as "key=value", a bare key or nothing, then an option name and
// its expected text. The test body turns the setting into player settings, launch data or an
// input.conf file, builds the map and compares that one option. Every row starts from the libmpv
// video output and its own temporary config folder, so rows share no state.
class TestMpvOptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with mpvOptions() by the _data suffix. The values of a row must follow
    // the column order below.
    void mpvOptions_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");   // "<absent>" when the option must not be set
        // 301 MiB * 1048576 = 315621376 bytes.
        QTest::newRow("cache of 301 MiB") << "bufferSize=301"
                                          << "demuxer-max-bytes"
                                          << "315621376";
        // The halving is done in whole MiB: 301 / 2 = 150, and 150 * 1048576 = 157286400. Halving
        // the byte count would give 157810688 instead.
        QTest::newRow("back cache is half, rounded down") << "bufferSize=301"
                                                          << "demuxer-max-back-bytes"
                                                          << "157286400";
        // 4096 * 1048576 is 2^32, which 32-bit arithmetic would turn into 0.
        QTest::newRow("caches of 2 GiB and more do not wrap") << "bufferSize=4096"
                                                              << "demuxer-max-bytes"
                                                              << "4294967296";
        QTest::newRow("log off: warnings only") << ""
                                                << "msg-level"
                                                << "all=warn";
        QTest::newRow("log off: no file") << ""
                                          << "log-file"
                                          << "<absent>";
        QTest::newRow("log on: debug") << "enableMpvLog"
                                       << "msg-level"
                                       << "all=debug";
        QTest::newRow("certificates checked") << ""
                                              << "tls-verify"
                                              << "yes";
        QTest::newRow("certificates ignored") << "ignoreSSLCertificates"
                                              << "tls-verify"
                                              << "no";
        QTest::newRow("empty font: libmpv's own") << ""
                                                  << "sub-font"
                                                  << "<absent>";
        QTest::newRow("font") << "subFont=Noto Sans"
                              << "sub-font"
                              << "Noto Sans";
        QTest::newRow("libmpv output") << ""
                                       << "vo"
                                       << "libmpv";
        QTest::newRow("no drawing context for libmpv output") << ""
                                                              << "gpu-context"
                                                              << "<absent>";
        // Six significant digits are kept, so 1.23456789 is rounded to 1.23457.
        QTest::newRow("speed g6") << "lastRate=1.23456789"
                                  << "speed"
                                  << "1.23457";
        QTest::newRow("white subtitles") << ""
                                         << "sub-color"
                                         << "#FFFFFFFF";
        // The colour text puts alpha first: FF is opaque, then 000000 for black.
        QTest::newRow("black border") << ""
                                      << "sub-border-color"
                                      << "#FF000000";
        QTest::newRow("transparent shadow") << ""
                                            << "sub-shadow-color"
                                            << "#00000000";
        // "." is dropped, "b/.." cancels out and the trailing slash goes.
        QTest::newRow("config folder cleaned") << "configDir=/tmp/a/./b/../mpv/"
                                               << "config-dir"
                                               << "/tmp/a/mpv";
        QTest::newRow("hardware decoding off") << "hwdec=no"
                                               << "hwdec"
                                               << "no";
        QTest::newRow("fast decode") << "fastDecode"
                                     << "vd-lavc-skiploopfilter"
                                     << "nonkey";
        QTest::newRow("stereo") << "forceStereo"
                                << "audio-channels"
                                << "stereo";
        // libmpv's console script costs the start its compiling and nothing reaches it, unless the
        // user's own key bindings open it.
        QTest::newRow("console not started") << ""
                                             << "load-osd-console"
                                             << "no";
        QTest::newRow("console not started: bindings without it") << "inputConf=i script-binding stats/display-stats-toggle"
                                                                  << "load-osd-console"
                                                                  << "no";
        // The option has to be missing here, not "yes", so that libmpv's own default applies.
        QTest::newRow("console kept for the user's binding") << "inputConf=` script-binding console/enable"
                                                             << "load-osd-console"
                                                             << "<absent>";
    }
    void mpvOptions()
    {
        // The names and types must match the columns added in mpvOptions_data().
        QFETCH(QString, setting);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QJsonObject config{{"videoOut", "libmpv"}};
        QJsonObject style;
        // Starts empty, so no input.conf is found unless the row writes one.
        QTemporaryDir configDir;
        QVERIFY(configDir.isValid());
        QJsonObject data{{"configDir", configDir.path()}, {"logDir", "/tmp/logs"}};
        // Splits at the first "=" only, so a value may itself contain "=". A bare key gives an
        // empty value.
        const QString key = setting.section('=', 0, 0);
        const QString value = setting.section('=', 1);
        // A key without a branch of its own ends in the last one, which stores true and ignores
        // the value. A new setting that carries a value therefore needs its own branch.
        if (key == "bufferSize")
            config.insert(key, value.toInt());
        else if (key == "lastRate")
            config.insert(key, value.toDouble());
        else if (key == "hwdec")
            config.insert(key, value);
        else if (key == "subFont")
            style.insert(key, value);
        else if (key == "configDir")
            data.insert(key, value);
        else if (key == "inputConf") {
            // The file is closed at the end of this block, which puts its text on disk before the
            // options are built.
            QFile file(configDir.filePath("input.conf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(value.toUtf8() + '\n');
        }
        else if (!key.isEmpty())
            config.insert(key, true);
        // Inserted only now because the JSON object takes a copy: a font added to style later
        // would not reach config.
        config.insert("subtitleStyle", style);
        // The fixed time makes the log file's name predictable.
        const auto options = buildMpvOptions(PlayerConfig::fromJson(config), QtPlaybackData::fromJson(data),
                                             QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        // The fallback tells a missing option from one set to an empty text, which would fail an
        // "<absent>" row.
        QCOMPARE(options.value(option, "<absent>"), expected);
        // The row itself compares only msg-level, so the log file is checked here: 2 January 2026,
        // 03:04:05 becomes 26-01-02_03-04-05.
        if (key == "enableMpvLog")
            QCOMPARE(options.value("log-file"), QStringLiteral("/tmp/logs/26-01-02_03-04-05.log"));
    }
};

// The moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMpvOptions)
#include "tst_mpvoptions.moc"
