// The settings screen's view in a fresh home: each typed write changes exactly its key in the stored
// "appConfig" (the subtitle style and danmaku records whole, with one field replaced), refused
// writes store nothing, the typed properties follow every emitted record (also in QML), the slider
// rule (clamping, rounding on release, whole numbers), the stored colour numbers, and the cache
// sizes.
#include "pages/settings/argb_color.h"
#include "common/cache/image_cache_manager.h"
#include "common/cache/response_cache_manager.h"
#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/network/network_context.h"
#include "pages/settings/settings_slider.h"
#include "pages/settings/settings_view.h"
#include "models/extension.h"
#include "utils/json.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <memory>

namespace {

// The file gets exactly `bytes` bytes, so the cache tests can add up sizes by hand. An existing
// file is truncated. A failed open or short write aborts the run through qFatal, as later size
// checks would be meaningless.
void writeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(bytes, 'x')) != bytes)
        qFatal("cannot write %s", qPrintable(path));
}

// A property value in the record's JSON form.
QByteArray variantJson(const QVariant &value)
{
    // QJsonDocument takes only an array or an object at its top level, so the value travels as the
    // single element of an array. Parsing and dumping it again with the json helpers gives it the
    // same text form as the expected values: 1.3 becomes [1.3] and then 1.3.
    const QByteArray text = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return json::dump(json::parse(text).at(0));
}

// Calls the typed write of the field `name` of a settings face with `value`, as QML does: false
// when the face has no write of that name or the write refused the value.
bool writeField(QObject *face, const QString &name, const QVariant &value)
{
    // Only the first letter is raised and the rest is kept, so "coverScale" looks for
    // "setCoverScale".
    const QByteArray setter = "set" + name.left(1).toUpper().toLatin1() + name.mid(1).toLatin1();
    const QMetaObject *meta = face->metaObject();
    // Starting at methodOffset leaves out methods inherited from base classes; only those declared
    // by the face's own class can match.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != setter || method.parameterCount() != 1)
            continue;
        // convert works in place, so a copy is converted to the setter's parameter type. A value
        // with no conversion to that type counts as refused and the setter is not called.
        QVariant argument = value;
        if (!argument.convert(method.parameterMetaType(0)))
            return false;
        // Starts as false so that an invocation that fails also reads as a refusal.
        bool taken = false;
        // The direct connection runs the setter before invoke returns, which is what makes `taken`
        // readable on the next line. The generic argument only points at the data inside
        // `argument`, so that variant has to live through the call.
        method.invoke(face, Qt::DirectConnection, Q_RETURN_ARG(bool, taken),
                      QGenericArgument(method.parameterMetaType(0).name(), argument.constData()));
        return taken;
    }
    return false;
}

}   // namespace

// The test slots share one settings object and one temporary home, and Qt Test runs them in
// declaration order. Writes therefore pile up from slot to slot and row to row, which is why the
// tests compare a record taken before a write with one taken after it instead of assuming default
// values.
class TestSettingsView : public QObject
{
    Q_OBJECT

private:
    // Holds the storage file and is deleted with the test object, after the last slot has run.
    QTemporaryDir _home;
    // Set once in initTestCase and then used by the slots; this class does not delete it.
    AppConfigCubit *_settings = nullptr;

    // The settings record as stored under "appConfig".
    Json stored()
    {
        // Waits until pending writes have reached the file; without it the read below could return
        // the record from before the last write.
        QCoro::waitFor(StorageUtil::flush());
        QFile f(_home.filePath(QString::fromLatin1(StorageUtil::fileName)));
        if (!f.open(QIODevice::ReadOnly))
            return Json();
        const Json prefs = json::parse(f.readAll());
        // Before the first settings write the file has no "appConfig" entry. The live state stands
        // in for it, so that the first comparison shows one changed key and not the whole record.
        if (!prefs.contains("appConfig"))
            return _settings->state().toJson();
        // The entry is a JSON string that itself contains JSON text, so it is decoded a second
        // time.
        return json::parse(QByteArray::fromStdString(prefs.at("appConfig").get<std::string>()));
    }

    // The keys whose stored value differs between two records, with their new values.
    static Json changedKeys(const Json &before, const Json &after)
    {
        // Created as an object so that "nothing changed" dumps as {} and not as null. The loop
        // walks the keys of `after` only, so a key that disappeared is not reported; a cleared
        // setting shows up because it is stored as null.
        Json changed = Json::object();
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()) || before.at(it.key()) != it.value())
                changed[it.key()] = it.value();
        return changed;
    }

    QString imageFolder() { return ImageCacheManager::instance().cacheManager().store().fileSystem().folder(); }

private slots:
    // Qt Test runs this slot first and skips the tests if it fails. The storage directory is set
    // before the settings object is created, so that the run works on the temporary home from its
    // first access.
    void initTestCase()
    {
        QVERIFY(_home.isValid());
        StorageUtil::setDirectory(_home.path());
        AppConfigCubit::setShaderAssetsDirectory(_home.filePath(QStringLiteral("no-shaders")));
        _settings = QCoro::waitFor(AppConfigCubit::init(_home.path()));
        QVERIFY(_settings);
        // Lets the startup maintenance finish before the tests begin to write records and cache
        // files, so that it cannot run in between their steps.
        QCoro::waitFor(qCoro(AppConfigCubit::startupMaintenance()).waitForFinished());
        network_context::setApplicationSupportDir(_home.path());
        ImageCacheManager::init();
        ResponseCacheManager::init();
    }

    // ---- the slider rule

    void sliderReleased_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("reported");
        QTest::newRow("1.2999999 with one digit") << 1.2999999 << 1 << 1.3;
        QTest::newRow("299.6 with no digit") << 299.6 << 0 << 300.0;
        // Positions count from 0, so index 11 is the twelfth. The range 0.1 to 8.0 in 79 steps has
        // a step of 0.1, and 0.1 + 11 * 0.1 gives 1.2 apart from the rounding error.
        QTest::newRow("speed-up twelfth step")
            << SettingsSlider::stepValue(0.1, 8.0, 79, 11) << 1 << 1.2;
        // Eight steps over 0.7 to 1.5 are 0.1 each, so index 3 lands at 0.7 + 0.3 = 1.0.
        QTest::newRow("cover scale third step")
            << SettingsSlider::stepValue(0.7, 1.5, 8, 3) << 1 << 1.0;
        QTest::newRow("trakt 79.6 percent") << 79.6 << 0 << 80.0;
        QTest::newRow("exact value kept") << 10.0 << 0 << 10.0;
    }
    // QCOMPARE accepts doubles that are nearly equal, so the check uses == inside QVERIFY2. The
    // message prints 17 significant digits, enough to tell two neighbouring doubles apart.
    void sliderReleased()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(double, reported);
        // Exact equality on purpose: the stored number must be the one its text reads as.
        QVERIFY2(SettingsSlider::released(value, digits) == reported,
                 qPrintable(QString::number(SettingsSlider::released(value, digits), 'g', 17)));
    }

    void sliderStepIsNotExact()
    {
        // Why the text round trip exists: the step itself is off by a rounding error.
        QVERIFY(SettingsSlider::stepValue(0.1, 8.0, 79, 11) != 1.2);
        QVERIFY(SettingsSlider::released(SettingsSlider::stepValue(0.1, 8.0, 79, 11), 1) == 1.2);
        // A percent slider over a stored fraction: 0.796 is shown as 79.6, released as 80 and
        // divided back to 0.8.
        QCOMPARE(SettingsSlider::released(0.796 * 100, 0) / 100, 0.8);
    }

    // A setting may hold a number outside the slider's range. Such a number is drawn at the nearer
    // end: 3.0 on a 0.7 to 1.5 slider sits at 1.5, and 0.2 sits at 0.7.
    void sliderShown_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("drawn");
        QTest::newRow("inside") << 1.2 << 0.7 << 1.5 << 1.2;
        QTest::newRow("below drawn at the start") << 0.2 << 0.7 << 1.5 << 0.7;
        QTest::newRow("above drawn at the end") << 3.0 << 0.7 << 1.5 << 1.5;
        QTest::newRow("trakt below 30 percent") << 10.0 << 30.0 << 100.0 << 30.0;
        QTest::newRow("seek step above 30") << 45.0 << 5.0 << 30.0 << 30.0;
    }
    void sliderShown()
    {
        QFETCH(double, value);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, drawn);
        QCOMPARE(SettingsSlider::shown(value, minimum, maximum), drawn);
    }

    // Snapping picks the nearest step and keeps to the range. 1.24 lies between 1.2 and 1.3 and
    // goes to 1.2, where released removes the step's rounding error. With 25 steps of 1 from 5 to
    // 30, 12.4 becomes 12, while 31 and 4 stop at the ends.
    void sliderSnapped()
    {
        QCOMPARE(SettingsSlider::released(SettingsSlider::snapped(1.24, 0.1, 8.0, 79), 1), 1.2);
        QCOMPARE(SettingsSlider::snapped(31.0, 5.0, 30.0, 25), 30.0);
        QCOMPARE(SettingsSlider::snapped(4.0, 5.0, 30.0, 25), 5.0);
        QCOMPARE(SettingsSlider::snapped(12.4, 5.0, 30.0, 25), 12.0);
    }

    // The fraction is cut off, not rounded and not floored: 12.9 gives 12, and -1.7 gives -1 where
    // flooring would give -2.
    void sliderWhole_data()
    {
        QTest::addColumn<double>("reported");
        QTest::addColumn<qint64>("whole");
        QTest::newRow("300.0") << 300.0 << qint64(300);
        QTest::newRow("toward zero") << 12.9 << qint64(12);
        QTest::newRow("negative toward zero") << -1.7 << qint64(-1);
    }
    void sliderWhole()
    {
        QFETCH(double, reported);
        QFETCH(qint64, whole);
        QCOMPARE(SettingsSlider::whole(reported), whole);
    }

    // ---- colours

    void colors_data()
    {
        // A colour is stored as its 32-bit ARGB value read as a signed number. Opaque red is
        // 0xffff0000, which is -65536, and opaque black is 0xff000000, which is -16777216.
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("opaque red") << QColor(255, 0, 0, 255) << qint64(-65536);
        QTest::newRow("opaque white") << QColor(255, 255, 255, 255) << qint64(-1);
        QTest::newRow("opaque black") << QColor(0, 0, 0, 255) << qint64(-16777216);
        QTest::newRow("transparent black") << QColor(0, 0, 0, 0) << qint64(0);
        QTest::newRow("alpha 127 red") << QColor(255, 0, 0, 127) << qint64(0x7fff0000);
        // Alpha 128 is the first alpha that sets the sign bit. The cast through qint32 turns
        // 0x80ff0000 into -2130771968; widening it directly would give a positive number. The row
        // above, with alpha 127, is the last one on the positive side.
        QTest::newRow("alpha 128 red") << QColor(255, 0, 0, 128) << qint64(qint32(0x80ff0000u));
        QTest::newRow("transparent white") << QColor(255, 255, 255, 0) << qint64(0x00ffffff);
    }
    void colors()
    {
        QFETCH(QColor, color);
        QFETCH(qint64, stored);
        QCOMPARE(ArgbColor::toStored(color), stored);
        QCOMPARE(ArgbColor::fromStored(stored).rgba(), color.rgba());
        // An alpha below 128 leaves the top bit clear, so the number cannot be negative.
        if (color.alpha() < 128)
            QVERIFY(stored >= 0);
        // With alpha 0 only the 24 colour bits remain, so the largest possible number is 16777215,
        // the transparent white row.
        if (color.alpha() == 0)
            QVERIFY(stored < (qint64(1) << 24));
    }

    // ---- one write per key

    void writesExactlyItsKey_data()
    {
        // `key` names both the property and the stored entry, and the setter name is built from
        // it, so its spelling has to match exactly. `storedJson` is the expected JSON text. A
        // row's value must differ from what is stored when the row runs, because an unchanged key
        // would be missing from the comparison.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("storedJson");
        QTest::newRow("language") << "language" << QVariant("en") << QByteArray(R"("en")");
        QTest::newRow("themeMode") << "themeMode" << QVariant("light") << QByteArray(R"("light")");
        QTest::newRow("desktopThemeColoIndex") << "desktopThemeColoIndex" << QVariant(6) << QByteArray("6");
        QTest::newRow("closeToTray") << "closeToTray" << QVariant(true) << QByteArray("true");
        QTest::newRow("ignoreSSLCertificates") << "ignoreSSLCertificates" << QVariant(true) << QByteArray("true");
        QTest::newRow("hideResume") << "hideResume" << QVariant(true) << QByteArray("true");
        QTest::newRow("hideHomeRecommend") << "hideHomeRecommend" << QVariant(true) << QByteArray("true");
        // The line break and the trailing space have to survive: the text is stored as typed,
        // without trimming.
        QTest::newRow("officialRatingFilter") << "officialRatingFilter" << QVariant("R\nNC-17 ")
                                              << QByteArray(R"("R\nNC-17 ")");
        QTest::newRow("searchIncludeMediaSources") << "searchIncludeMediaSources" << QVariant(false)
                                                   << QByteArray("false");
        // The value passes through released first, as for a slider that is let go, so the record
        // gets 1.3 and not 1.2999999.
        QTest::newRow("coverScale released at 1.2999999")
            << "coverScale" << QVariant(SettingsSlider::released(1.2999999, 1)) << QByteArray("1.3");
        QTest::newRow("coverQuality") << "coverQuality" << QVariant("high") << QByteArray(R"("high")");
        QTest::newRow("chapterType") << "chapterType" << QVariant("hide") << QByteArray(R"("hide")");
        QTest::newRow("enableResponseCache") << "enableResponseCache" << QVariant(false) << QByteArray("false");
        QTest::newRow("responseCacheExpiredDuration")
            << "responseCacheExpiredDuration" << QVariant("day7") << QByteArray(R"("day7")");
        QTest::newRow("imageCacheExpiredDuration")
            << "imageCacheExpiredDuration" << QVariant("never") << QByteArray(R"("never")");
        QTest::newRow("playerType") << "playerType" << QVariant(1) << QByteArray("1");
        QTest::newRow("hwdec") << "hwdec" << QVariant("d3d11vaCopy") << QByteArray(R"("d3d11vaCopy")");
        QTest::newRow("videoOut") << "videoOut" << QVariant("gpu") << QByteArray(R"("gpu")");
        QTest::newRow("audioLanguage") << "audioLanguage" << QVariant("jpn") << QByteArray(R"("jpn")");
        QTest::newRow("subtitleLanguage") << "subtitleLanguage" << QVariant("chs") << QByteArray(R"("chs")");
        QTest::newRow("preferredVersion") << "preferredVersion" << QVariant("hdrPreferred")
                                          << QByteArray(R"("hdrPreferred")");
        QTest::newRow("introSkipMode") << "introSkipMode" << QVariant("autoSkip") << QByteArray(R"("autoSkip")");
        QTest::newRow("bufferSize released at 199.6")
            << "bufferSize" << QVariant(SettingsSlider::released(199.6, 0)) << QByteArray("200");
        // The raw 12.9 goes to the setter without released, which shows that the write itself
        // drops the fraction.
        QTest::newRow("fastForwardDuration truncates") << "fastForwardDuration" << QVariant(12.9) << QByteArray("12");
        QTest::newRow("speedUpFactor twelfth step")
            << "speedUpFactor" << QVariant(SettingsSlider::released(SettingsSlider::stepValue(0.1, 8.0, 79, 11), 1))
            << QByteArray("1.2");
        QTest::newRow("enableExternalMpv") << "enableExternalMpv" << QVariant(true) << QByteArray("true");
        QTest::newRow("externalMpvPath") << "externalMpvPath" << QVariant("/usr/bin/mpv")
                                         << QByteArray(R"("/usr/bin/mpv")");
        QTest::newRow("enableTraktSync") << "enableTraktSync" << QVariant(true) << QByteArray("true");
        // The slider counts in percent and the record holds a fraction: 85.4 is released as 85 and
        // stored as 0.85.
        QTest::newRow("traktWatchedThreshold released at 85.4")
            << "traktWatchedThreshold" << QVariant(SettingsSlider::released(85.4, 0) / 100) << QByteArray("0.85");
    }
    void writesExactlyItsKey()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, storedJson);
        SettingsView view(_settings);
        const Json before = stored();
        QVERIFY(writeField(view.values(), key, value));
        const Json after = stored();
        const Json expected = Json{{key.toStdString(), json::parse(storedJson)}};
        // The dumped texts are compared so that a failure prints both records. A second changed
        // key fails the test just as a wrong value does.
        QCOMPARE(json::dump(changedKeys(before, after)), json::dump(expected));
        // The property follows the emitted record.
        QCOMPARE(variantJson(view.values()->property(qPrintable(key))), json::dump(json::parse(storedJson)));
    }

    // A write is not skipped when the value is already stored: two accepted writes of "low" give
    // two emissions.
    void sameValueWritesAgain()
    {
        SettingsView view(_settings);
        QSignalSpy emitted(_settings, &CubitBase::stateChanged);
        QVERIFY(view.values()->setCoverQuality(QStringLiteral("low")));
        QVERIFY(view.values()->setCoverQuality(QStringLiteral("low")));
        QCOMPARE(emitted.count(), 2);
    }

    void externalPathClears()
    {
        SettingsView view(_settings);
        QVERIFY(view.values()->setExternalMpvPath(QStringLiteral("/opt/mpv")));
        // Taken after the path was set, so the comparison below holds only the effect of clearing
        // it.
        const Json before = stored();
        QCOMPARE(view.values()->externalMpvPath(), QStringLiteral("/opt/mpv"));
        // The empty text is none.
        QVERIFY(view.values()->setExternalMpvPath(QString()));
        // Clearing keeps the key in the record with the value null, and the state's optional
        // becomes empty.
        QCOMPARE(json::dump(changedKeys(before, stored())), QByteArray(R"({"externalMpvPath":null})"));
        QVERIFY(!_settings->state().externalMpvPath.has_value());
    }

    void refusedWritesStoreNothing_data()
    {
        // writeField also returns false when the face has no setter of the given name, so a row
        // meant to test a range needs its key spelled exactly as the property.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unknown enumeration name") << "themeMode" << QVariant("purple");
        QTest::newRow("not a number") << "coverScale" << QVariant(qQNaN());
        QTest::newRow("infinite whole number") << "bufferSize" << QVariant(qInf());
        QTest::newRow("cover scale beyond the range") << "coverScale" << QVariant(50.0);
        QTest::newRow("cover scale below the range") << "coverScale" << QVariant(0.5);
        QTest::newRow("a volume of 500") << "lastVolume" << QVariant(500.0);
        QTest::newRow("a speed of 1e9") << "lastRate" << QVariant(1e9);
        QTest::newRow("a Trakt threshold of 150 %") << "traktWatchedThreshold" << QVariant(1.5);
        // The screen has no write for this key, so the call is expected to end without storing,
        // even though the value is an ordinary boolean.
        QTest::newRow("key the screen does not write") << "gpuNext" << QVariant(true);
        QTest::newRow("unknown key") << "noSuchKey" << QVariant(1);
        QTest::newRow("the WebDAV record") << "backupWebDAV" << QVariant(QVariantMap{{"url", "http://x"}});
    }
    void refusedWritesStoreNothing()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        SettingsView view(_settings);
        const Json before = stored();
        // The spy starts after the first read and catches a state emission even if the stored text
        // ended up the same.
        QSignalSpy emitted(_settings, &CubitBase::stateChanged);
        QVERIFY(!writeField(view.values(), key, value));
        QCOMPARE(emitted.count(), 0);
        QCOMPARE(json::dump(stored()), json::dump(before));
    }

    void subRecordsWrittenWhole_data()
    {
        // `subtitle` selects the record: true for the subtitle style, false for the danmaku
        // settings. `field` is a name inside that record, not a top-level key.
        QTest::addColumn<bool>("subtitle");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("storedJson");
        QTest::newRow("subtitle colour opaque red") << true << "subColor" << QVariant(qint64(-65536)) << QByteArray("-65536");
        QTest::newRow("subtitle bold") << true << "subBold" << QVariant(true) << QByteArray("true");
        QTest::newRow("subtitle size truncates") << true << "subFontSize" << QVariant(40.7) << QByteArray("40");
        QTest::newRow("subtitle font") << true << "subFont" << QVariant("Noto Sans") << QByteArray(R"("Noto Sans")");
        // Rounded to two digits, 0.0100001 is stored as 0.01.
        QTest::newRow("danmaku transparency lowest")
            << false << "textTransparency" << QVariant(SettingsSlider::released(0.0100001, 2)) << QByteArray("0.01");
        QTest::newRow("danmaku conversion") << false << "danmuLanguage" << QVariant("simplifiedChinese")
                                            << QByteArray(R"("simplifiedChinese")");
        // Follows the row that stored "simplifiedChinese", so in a full run this one checks the
        // way back to "original".
        QTest::newRow("danmaku conversion off") << false << "danmuLanguage" << QVariant("original")
                                                << QByteArray(R"("original")");
        QTest::newRow("danmaku blocked words") << false << "blockedWords" << QVariant("a\n/b+/")
                                               << QByteArray(R"("a\n/b+/")");
    }
    void subRecordsWrittenWhole()
    {
        QFETCH(bool, subtitle);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, storedJson);
        SettingsView view(_settings);
        const std::string record = subtitle ? "subtitleStyle" : "danmuConfig";
        const Json before = stored();
        // The two faces have different types, so both branches are cast to QObject to give the
        // conditional one common type.
        QObject *face = subtitle ? static_cast<QObject *>(view.values()->subtitleStyle())
                                 : static_cast<QObject *>(view.values()->danmuConfig());
        QVERIFY(writeField(face, field, value));
        const Json after = stored();
        const Json changed = changedKeys(before, after);
        // A row may carry a value the record already holds, so no changed key is accepted as well
        // as one. Two or more fail here.
        QCOMPARE(changed.size(), std::size_t(changed.empty() ? 0 : 1));
        // Only the one field of the record differs (none when it already held the value).
        const Json inner = changedKeys(before.at(record), after.at(record));
        QVERIFY2(inner.size() <= 1, json::dump(inner).constData());
        // Checked even when nothing changed, so a row cannot pass unless the record really holds
        // the expected value.
        QCOMPARE(json::dump(after.at(record).at(field.toStdString())), storedJson);
        if (!changed.empty())
            QCOMPARE(QByteArray::fromStdString(changed.begin().key()), QByteArray::fromStdString(record));
    }

    // Covers unknown fields, an unknown name and numbers out of range. The record is read once
    // before and once after the five attempts, so a single accepted one would show up in the last
    // comparison.
    void subRecordRefusals()
    {
        SettingsView view(_settings);
        const Json before = stored();
        QVERIFY(!writeField(view.values()->subtitleStyle(), QStringLiteral("noSuchField"), 1));
        QVERIFY(!writeField(view.values()->danmuConfig(), QStringLiteral("noSuchField"), 1));
        QVERIFY(!view.values()->danmuConfig()->setDanmuLanguage(QStringLiteral("klingon")));
        QVERIFY(!view.values()->danmuConfig()->setMaxScrollLines(99));
        QVERIFY(!view.values()->subtitleStyle()->setSubFontSize(500));
        QCOMPARE(json::dump(stored()), json::dump(before));
    }

    // Replacing the whole record goes past the typed setters, yet the view's properties still have
    // to follow it.
    void restoreMovesProperties()
    {
        SettingsView view(_settings);
        AppConfig restored = _settings->state();
        restored.coverScale = 0.9;
        QVERIFY(QCoro::waitFor(_settings->replace(restored)));
        QCOMPARE(view.values()->coverScale(), 0.9);
        // Assigning from outside does not change a setting.
        QVERIFY(!view.values()->setProperty("coverScale", 1.4));
        QCOMPARE(_settings->state().coverScale, 0.9);
    }

    // The view is created by QML without a settings object being passed in. The last check, on the
    // shared state, shows that it still writes to the same settings as the views built in C++.
    void qmlBindingFollows()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport ZelvoApp\nQtObject {\n"
                          "  property SettingsView view: SettingsView {}\n"
                          "  property bool hidden: view.values.hideCoverUnplayedCount\n"
                          "  function write() { return view.values.setHideCoverUnplayedCount(!hidden) }\n}\n",
                          QUrl());
        // The caller owns the created object. It is declared after the engine and the component,
        // so it is destroyed before them.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        const bool before = root->property("hidden").toBool();
        QVariant accepted;
        QVERIFY(QMetaObject::invokeMethod(root.get(), "write", Q_RETURN_ARG(QVariant, accepted)));
        QVERIFY(accepted.toBool());
        // Polls with the event loop running, so the binding may update a little after the write
        // returns.
        QTRY_COMPARE(root->property("hidden").toBool(), !before);
        QCOMPARE(_settings->state().hideCoverUnplayedCount, !before);
    }

    // ---- caches

    void cacheSizes()
    {
        // A new view has counted nothing: the size text stays empty until refreshCacheSizes has
        // finished, which keeps "not counted yet" apart from "0B".
        SettingsView view(_settings);
        QVERIFY(!view.cacheSizesCounted());
        QVERIFY(view.imageCacheSize().isEmpty());

        // Empty stores (the player folder empty, the stores cleared).
        view.clearResponseCache();
        view.clearImageCache();
        // clearImageCache removes the player folder, so it is created again here to test an
        // existing but empty folder.
        QDir().mkpath(AppConfigCubit::qtCacheDir());
        QCoro::waitFor(view.refreshCacheSizes());
        QVERIFY(view.cacheSizesCounted());
        QCOMPARE(view.responseCacheSize(), QStringLiteral("0B"));
        QCOMPARE(view.imageCacheSize(), QStringLiteral("0B"));

        // Files in the image store, sub-folders included, and in the player folder.
        writeFile(QDir(imageFolder()).filePath(QStringLiteral("a.jpg")), 1000);
        writeFile(QDir(imageFolder()).filePath(QStringLiteral("sub/b.jpg")), 24);
        writeFile(QDir(AppConfigCubit::qtCacheDir()).filePath(QStringLiteral("danmu/c.xml")), 1024);
        QCoro::waitFor(view.refreshCacheSizes());
        QCOMPARE(view.imageCacheBytes(), qint64(2048));
        QCOMPARE(view.imageCacheSize(), FileFormatter::readableFileSize(2048));

        // "Clear Cache" removes both; the player folder stays gone while the store fills again,
        // and the row still shows what the store holds.
        view.clearImageCache();
        QVERIFY(!QDir(AppConfigCubit::qtCacheDir()).exists());
        QCoro::waitFor(view.refreshCacheSizes());
        QCOMPARE(view.imageCacheSize(), QStringLiteral("0B"));
        // The player folder does not exist at this point. It has to count as 0 without hiding the
        // 1536 bytes in the image store.
        writeFile(QDir(imageFolder()).filePath(QStringLiteral("d.jpg")), 1536);
        QCoro::waitFor(view.refreshCacheSizes());
        QCOMPARE(view.imageCacheBytes(), qint64(1536));
        QCOMPARE(view.imageCacheSize(), FileFormatter::readableFileSize(1536));
        QVERIFY(view.imageCacheSize() != QStringLiteral("0B"));
    }

    // A folder that does not exist and an empty path both count as 0 bytes, not as an error, which
    // the size count needs once the player folder has been removed.
    void folderSizeOfMissingFolder()
    {
        QCOMPARE(SettingsView::folderSize(_home.filePath(QStringLiteral("missing"))), qint64(0));
        QCOMPARE(SettingsView::folderSize(QString()), qint64(0));
    }
};

// Generates main, which creates the application object and runs the slots. The .moc include after
// it is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSettingsView)
#include "tst_settings_view.moc"
