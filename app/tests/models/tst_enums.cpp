// The closed value sets of the settings and library views: names, JSON forms and constant data.
#include <QTest>

#include "models/local/settings_enums.h"
#include "models/local/sort_by.h"
#include "models/local/sort_order.h"
#include "models/local/view_cover_type.h"
#include "models/local/view_filter_play_state.h"
#include "models/local/view_tab.h"

#include "generated/l10n.h"
#include "l10n/locale.h"

namespace {

// Every value's name reads back as that value, by name and through JSON, and nothing else does.
template <class E>
bool namesRoundTrip()
{
    const auto values = enumValues<E>();
    for (E v : values) {
        // A name that is not found gives an empty result, which is unequal to every value, so a
        // failed lookup counts as a mismatch. An unknown JSON name throws instead of returning
        // false.
        if (enumFromName<E>(enumName(v)) != v || enumFromJson<E>(enumToJson(v)) != v)
            return false;
        // The second condition exempts names that have no lower-case letters, since upper-casing
        // leaves them as they were. For VideoAspect::crop, "CROP" differs from "crop" and so must
        // not read back as crop.
        if (enumFromName<E>(enumName(v).toUpper()) == v && enumName(v) != enumName(v).toUpper())
            return false;   // case must count
    }
    // The empty name must be unknown as well, not taken for the first value.
    return !enumFromName<E>(u"noSuchValue") && !enumFromName<E>(u"");
}

// Adds one table row for an enum. The type name is passed by hand as the row's tag and compared
// later with the name in the enum's metadata.
template <class E>
void addRow(const char *type, const QStringList &expected)
{
    // The order of these four values must match the addColumn() calls in names_data(). The round
    // trip runs here, while the table is being built, but a false result is reported only when
    // names() reaches the row.
    QTest::newRow(type) << enumMetaOf<E>().typeName << enumMetaOf<E>().names << expected << namesRoundTrip<E>();
}

}   // namespace

class TestEnums : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void jsonFailuresAndFallbacks();
    void constantData();
    void labelsFollowTheLoadedLanguage();
};

void TestEnums::names_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("roundTrips");

    // The lists fix both spelling and order, because QStringList comparison depends on position.
    // The names are also the JSON forms, so renaming one changes which stored values can be read.
    // The enumerator is auto_ because auto is a C++ keyword, yet its name has no underscore.
    addRow<AppLanguage>("AppLanguage", {"auto", "hans", "hant", "en"});
    addRow<CacheExpiredDuration>("CacheExpiredDuration", {"day1", "day7", "day30", "never"});
    addRow<ChapterType>("ChapterType", {"alwaysShow", "onlyShowIfThumbnailAvailable", "hide"});
    addRow<CoverQuality>("CoverQuality", {"low", "medium", "high"});
    addRow<DanmuLanguage>("DanmuLanguage", {"original", "simplifiedChinese", "traditionalChinese"});
    addRow<DanmuMatchMode>("DanmuMatchMode", {"hashAndFileName", "fileNameOnly"});
    addRow<Hwdec>("Hwdec", {"auto", "no", "d3d11va", "d3d11vaCopy"});
    addRow<IntroSkipMode>("IntroSkipMode", {"off", "showSkipButton", "autoSkip"});
    addRow<StreamLanguage>("StreamLanguage", {"off", "def", "chs", "cht", "chi", "eng", "jpn", "kor", "other"});
    addRow<VideoAspect>("VideoAspect", {"fit", "stretch", "crop"});
    addRow<VideoOut>("VideoOut", {"libmpv", "gpu", "gpuNext"});
    // These are the program's own names. The spelling for the server comes from serverValue() and
    // can differ, as constantData() shows for fileName.
    addRow<SortBy>("SortBy", {"dateCreated", "sortName", "communityRating", "criticRating", "productionYear", "premiereDate", "officialRating", "datePlayed", "runtime", "totalBitrate", "size", "fileName", "dateLastContentAdded", "isFavoriteOrLiked", "random", "isFolder", "defaultChannelOrder", "channelNumber"});
    addRow<SortOrder>("SortOrder", {"ascending", "descending"});
    addRow<ViewTab>("ViewTab", {"all", "resume", "genre", "tag", "favorite", "boxSet", "folder", "studio"});
    addRow<ViewCoverType>("ViewCoverType", {"primary", "backdrop"});
    addRow<ViewFilterPlayState>("ViewFilterPlayState", {"all", "isPlayed", "isUnplayed", "isResumable"});
    addRow<BackgroundMode>("BackgroundMode", {"pause", "backgroundPlay", "pipPlay"});
    addRow<BackgroundStyle>("BackgroundStyle", {"defaultColor", "dynamicColor", "backdrop"});
    addRow<DanmuImplementationMode>("DanmuImplementationMode", {"view", "surfaceView"});
    addRow<DecodingType>("DecodingType", {"auto", "hwPlus", "hw", "sw"});
    addRow<PlayerOrientation>("PlayerOrientation",
                              {"landscape", "sensorLandscape", "portrait", "sensorPortrait", "sensor", "video"});
    addRow<PlayerType>("PlayerType", {"exo", "mpv"});
    addRow<ServersSortBy>("ServersSortBy", {"orderIndex", "lastWatchedDate"});
    addRow<StartupMode>("StartupMode", {"none", "federatedVision", "lastServer"});
}

void TestEnums::names()
{
    QFETCH(QString, typeName);
    // Guards against a row with the wrong tag: addRow<PlayerType>("Hwdec", ...) would fail here.
    QCOMPARE(typeName, QString::fromLatin1(QTest::currentDataTag()));
    QFETCH(QStringList, names);
    QTEST(names, "expected");
    // QTEST compares its first argument with the named column of the current row, so this fails
    // when namesRoundTrip() returned false.
    QTEST(true, "roundTrips");
}

void TestEnums::jsonFailuresAndFallbacks()
{
    // An unknown name fails with a message listing the supported values.
    try {
        enumFromJson<ViewCoverType>(Json("poster"));
        // Reached only if the call returned normally, which would mean that the bad name was taken
        // as a value.
        QFAIL("an unknown name was accepted");
    } catch (const JsonError &e) {
        // The whole text is compared, so the quoting of the bad name and the order of the listed
        // values are fixed too.
        QCOMPARE(QString::fromStdString(e.detail()),
                 QStringLiteral("`poster` is not one of the supported values: primary, backdrop"));
    }
    // A name in another letter case is unknown too.
    QVERIFY_THROWS_EXCEPTION(JsonError, enumFromJson<Hwdec>(Json("Auto")));
    // With a fallback an unknown name gives the fallback, but a wrong JSON type still fails.
    QCOMPARE(enumFromJson<Hwdec>(Json("vaapi"), Hwdec::no), Hwdec::no);
    // The fallback covers unknown strings only. A number in place of a string is malformed data
    // and must not be hidden by a default.
    QVERIFY_THROWS_EXCEPTION(JsonError, enumFromJson<Hwdec>(Json(1), Hwdec::no));

    QCOMPARE(enumText(CacheExpiredDuration::day30), QStringLiteral("CacheExpiredDuration.day30"));
    QCOMPARE(json::dump(enumToJson(AppLanguage::auto_)), QByteArray("\"auto\""));
    // Indexes start at zero, so with two values 1 is the last valid one. Both 2 and -1 must give
    // an empty result, not an enum value outside the set.
    QCOMPARE(enumFromIndex<SortOrder>(1), SortOrder::descending);
    QVERIFY(!enumFromIndex<SortOrder>(2));
    QVERIFY(!enumFromIndex<SortOrder>(-1));
}

void TestEnums::constantData()
{
    // The server spelling cannot be derived by capitalising the name: fileName would give
    // "FileName", but the expected text is "Filename".
    QCOMPARE(serverValue(SortBy::fileName), QStringLiteral("Filename"));
    QCOMPARE(serverValue(SortBy::dateLastContentAdded), QStringLiteral("DateLastContentAdded"));
    QCOMPARE(serverValue(SortOrder::descending), QStringLiteral("Descending"));
    // An empty key means that the value has no label. getLabel() must then return an empty string,
    // which labelsFollowTheLoadedLanguage() checks.
    QCOMPARE(labelKey(SortBy::isFolder), QString());
    QCOMPARE(labelKey(SortBy::isFavoriteOrLiked), QString());
    QCOMPARE(labelKey(SortBy::dateCreated), QStringLiteral("joiningDate"));

    // chs and chi share their language text and code, so neither can tell them apart; only the
    // label key does.
    QCOMPARE(displayLanguageText(StreamLanguage::chs), displayLanguageText(StreamLanguage::chi));
    QCOMPARE(languageCode(StreamLanguage::chs), languageCode(StreamLanguage::chi));
    QVERIFY(labelKey(StreamLanguage::chs) != labelKey(StreamLanguage::chi));
    QCOMPARE(displayLanguageText(StreamLanguage::cht), QStringLiteral("chinese traditional"));
    QCOMPARE(languageCode(StreamLanguage::def), QString());

    // "Never" is a finite period of 365000 days, about a thousand years. In seconds that is
    // 31,536,000,000, which does not fit in 32 bits, so conversions need a wider type.
    QCOMPARE(staleDays(CacheExpiredDuration::never), 365000);
    QCOMPARE(stalePeriod(CacheExpiredDuration::day7), std::chrono::seconds(7 * 86400));

    QCOMPARE(factor(CoverQuality::low), 0.5);
    QCOMPARE(factor(CoverQuality::high), 2.0);

    // mpv expects hyphenated option values, so this text is kept apart from the JSON name
    // d3d11vaCopy.
    QCOMPARE(mpvValue(Hwdec::d3d11vaCopy), QStringLiteral("d3d11va-copy"));
    QCOMPARE(mpvValue(Hwdec::auto_), QStringLiteral("auto"));
    QCOMPARE(mpvValue(VideoOut::gpuNext), QStringLiteral("gpu-next"));

    // The automatic choice has no locale of its own, so callers must test the result before using
    // it.
    QVERIFY(!appLocale(AppLanguage::auto_));
    QCOMPARE(appLocale(AppLanguage::hant)->name(), QStringLiteral("zh_Hant"));
    QCOMPARE(appLocale(AppLanguage::en)->name(), QStringLiteral("en"));
    // This test loads no language first, and the language's name is expected in its own script.
    QCOMPARE(displayText(AppLanguage::hans), QStringLiteral("简体中文"));

    QCOMPARE(labelKey(DanmuLanguage::original), QStringLiteral("off"));
    QCOMPARE(labelKey(IntroSkipMode::showSkipButton), QStringLiteral("showSkipIntroButton"));
    QCOMPARE(labelKey(ViewFilterPlayState::all), QStringLiteral("any"));
    QCOMPARE(labelKey(ViewTab::resume), QStringLiteral("viewResumes"));

    QVERIFY(shaderFiles(Anime4K::off).isEmpty());
    QCOMPARE(displayText(Anime4K::off), QStringLiteral("Off"));
    QCOMPARE(shaderFiles(Anime4K::modeCHQ).size(), 5);
    // Only the count and the first file are fixed here, so a change in the order of the other four
    // would pass unnoticed.
    QCOMPARE(shaderFiles(Anime4K::modeCHQ).first(), QStringLiteral("Anime4K_Clamp_Highlights.glsl"));
    QCOMPARE(displayText(DecodingType::hwPlus), QStringLiteral("HW+"));
}

void TestEnums::labelsFollowTheLoadedLanguage()
{
    // The labels below depend on the language loaded last, so English is loaded before any text is
    // compared.
    const auto english = S::load(Locale::english());
    QCOMPARE(getDisplayName(CacheExpiredDuration::day1), QStringLiteral("1 days"));
    QCOMPARE(getDisplayName(CacheExpiredDuration::never), QStringLiteral("Never"));
    QCOMPARE(getDisplayName(DanmuLanguage::original), QStringLiteral("Off"));
    QCOMPARE(getDisplayName(StreamLanguage::def), QStringLiteral("Default"));
    QCOMPARE(getDisplayName(IntroSkipMode::showSkipButton), QStringLiteral("Show 'Skip Intro' Button"));
    QCOMPARE(getDisplayName(ViewFilterPlayState::all), QStringLiteral("Any"));
    QCOMPARE(getLabel(SortBy::fileName), QStringLiteral("File Name"));
    QCOMPARE(getLabel(SortBy::communityRating), QStringLiteral("IMDb Rating"));
    QCOMPARE(getLabel(SortBy::isFolder), QString());
    QCOMPARE(getLabel(ViewTab::boxSet), QStringLiteral("Collections"));

    // Another language gives other texts for the same values; values without a label stay empty.
    const QString englishTitle = getLabel(SortBy::sortName);
    S::load(Locale::simplifiedChinese());
    // Checked separately because an empty label would also differ from the English title and pass
    // the next check.
    QVERIFY(!getLabel(SortBy::sortName).isEmpty());
    QVERIFY(getLabel(SortBy::sortName) != englishTitle);
    QCOMPARE(getLabel(SortBy::isFavoriteOrLiked), QString());
    // The loaded language outlives this function, so English is put back for whatever runs later
    // in the process.
    S::load(Locale::english());
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
