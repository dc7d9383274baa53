// Choosing a version and streams without asking: the user's version rules, the preferred
// language of a stream, version names across episodes, and the engine's track labels.

#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

#include "generated/l10n.h"
#include "models/local/other_sources_state.h"
#include "models/local/preferred_version_tag.h"
#include "models/local/source_wrapper.h"
#include "models/local/track.h"
#include "models/extension_choice.h"
#include "utils/json.h"

namespace {

// A version with a name and optionally a video stream (range, frame rate) and bit rate.
MediaSource version(const QString &name, qint64 bitrate = 0, std::optional<QString> range = std::nullopt,
                    std::optional<double> fps = std::nullopt)
{
    // The name doubles as the id, so a test can tell the chosen version by its name alone.
    MediaSource source;
    source.id = name;
    source.name = name;
    source.bitrate = bitrate;
    // A version given neither range nor frame rate gets no stream at all, not an empty one. The
    // rows on names and bit rates therefore also run over versions without streams.
    if (range || fps) {
        MediaStream video;
        video.type = QStringLiteral("Video");
        video.videoRange = range;
        video.averageFrameRate = fps;
        source.mediaStreams.append(video);
    }
    return source;
}

// Builds an audio stream. An empty argument leaves the field unset, which is not the same as set
// to an empty text: the last two rows of preferredStream_data differ in just that and expect
// different answers.
MediaStream audio(const QString &language, const QString &displayLanguage, bool isDefault)
{
    MediaStream s;
    s.type = QStringLiteral("Audio");
    if (!language.isEmpty())
        s.language = language;
    if (!displayLanguage.isEmpty())
        s.displayLanguage = displayLanguage;
    s.isDefault = isDefault;
    // The title spells out what the stream was built from, so audio("jpn", "", true) is titled
    // "jpn//default".
    s.title = language + QLatin1Char('/') + displayLanguage + (isDefault ? QStringLiteral("/default") : QString());
    return s;
}

}   // namespace

// The data tables hold these types as cells. QTest handles cells by metatype: addColumn records
// the type of a column and QFETCH checks the type asked for against it.
Q_DECLARE_METATYPE(QList<MediaSource>)
Q_DECLARE_METATYPE(QList<MediaStream>)
Q_DECLARE_METATYPE(StreamLanguage)

class TestVersionChoice : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this once before the first test. Expected labels such as "Off" and "HDR
    // Preferred" are English texts, so the English strings must be loaded by then.
    void initTestCase() { S::load(Locale::english()); }

    void preferredVersion_data()
    {
        // The rules are one text read line by line. A line is a %Tag%, a /pattern/ or plain text
        // looked for in the version's name. What one line leaves goes on to the next, and the
        // first version left at the end is chosen.
        QTest::addColumn<QList<MediaSource>>("versions");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("chosen");   // name of the chosen version; empty: none

        const QList<MediaSource> hdrAnd1080 = {version("4K HDR", 0, QStringLiteral("HDR 10")),
                                               version("1080p", 0, QStringLiteral("SDR"))};
        QTest::newRow("HDR tag picks the HDR version") << hdrAnd1080 << "%HDR%"
                                                       << "4K HDR";
        // The name "1080p" does not contain SDR, so this match has to come from the range of the
        // video stream.
        QTest::newRow("SDR tag") << hdrAnd1080 << "%SDR%"
                                 << "1080p";
        // A tag counts only in its exact spelling. "%hdr%" is looked for as plain text with its
        // percent signs, and neither name contains that.
        QTest::newRow("tags count case: %hdr% is a name test") << hdrAnd1080 << "%hdr%"
                                                               << "";

        const QList<MediaSource> bitrates = {version("HDR A", 20000000, QStringLiteral("HDR")),
                                             version("HDR B", 40000000, QStringLiteral("HDR")),
                                             version("SDR C", 60000000, QStringLiteral("SDR"))};
        // %HDR% leaves A and B. The high group is formed over all three versions and holds neither
        // of them, as the row "high bit rate alone" shows by choosing C. The second line thus
        // matches nothing and is ignored, and A is the first one left. Groups formed over A and B
        // alone could have put B on top.
        QTest::newRow("bit rate groups are over all versions")
            << bitrates << "%HDR%\n%HighBitrate%"
            << "HDR A";
        QTest::newRow("low bit rate") << bitrates << "%LowBitrate%"
                                      << "HDR A";
        QTest::newRow("high bit rate alone") << bitrates << "%HighBitrate%"
                                             << "SDR C";

        const QList<MediaSource> remux = {version("Remux 2160p"), version("Remux 1080p"), version("WEB 720p")};
        QTest::newRow("several match, first wins") << remux << "remux"
                                                   << "Remux 2160p";
        // "remux" leaves the 2160p and the 1080p version, then "1080" leaves the second of them.
        QTest::newRow("a later line narrows") << remux << "remux\n1080"
                                              << "Remux 1080p";
        // "bluray" would leave nothing, so it is skipped and "web" still sees all three versions.
        QTest::newRow("a line that matches nothing is ignored") << remux << "bluray\nweb"
                                                                << "WEB 720p";
        QTest::newRow("blank lines only") << remux << "\n   \n\t"
                                          << "";
        // Skipping lines does not end in a default choice: when no line has matched, the answer is
        // none and not the first version.
        QTest::newRow("nothing matches") << remux << "bluray\nhevc"
                                         << "";
        // The blank first line is dropped and the spaces around "720p" are cut, or the text would
        // not be found in "WEB 720p".
        QTest::newRow("white space around the whole text") << remux << "  \n 720p \n"
                                                           << "WEB 720p";
        // Only the ends of a line are trimmed. The two spaces inside stay and do not match the
        // single one in "Remux 1080p".
        QTest::newRow("inner spaces are kept") << remux << "remux  1080p"
                                               << "";

        const QList<MediaSource> web = {version("WEBDL 1080p"), version("BluRay")};
        // The hyphen is optional in the pattern, so "WEBDL" fits, and the lower-case letters match
        // the upper-case name.
        QTest::newRow("pattern ignores case") << web << "/^web-?dl/"
                                              << "WEBDL 1080p";
        // The group in "/(/" is never closed, so it is no valid regular expression. The line must
        // drop out without ending the reading: "1080" still picks the second version.
        QTest::newRow("invalid pattern is ignored, next line applies")
            << QList<MediaSource>{version("720p"), version("1080p")} << "/(/\n1080"
            << "1080p";
        // An empty pattern fits both names, so both stay and "bluray" decides.
        QTest::newRow("empty pattern matches all") << web << "//\nbluray"
                                                   << "BluRay";
        // One slash cannot both open and close a pattern. Taken as an empty pattern it would match
        // everything and choose "WEBDL 1080p".
        QTest::newRow("a single slash matches nothing") << web << "/"
                                                        << "";
        QTest::newRow("dollar is the end of the name") << web << "/1080p$/"
                                                       << "WEBDL 1080p";

        const QList<MediaSource> single = {version("Only")};
        // A lone version gets no special treatment: it is chosen when a line matches it, and the
        // next row shows that it is not chosen otherwise.
        QTest::newRow("single version, matching rule") << single << "only"
                                                       << "Only";
        QTest::newRow("single version, no match") << single << "other"
                                                  << "";
        QTest::newRow("no versions") << QList<MediaSource>() << "x"
                                     << "";
        QTest::newRow("empty rules") << remux << ""
                                     << "";

        const QList<MediaSource> oneKnownBitrate = {version("A", 0), version("B high", 5000000)};
        // A bit rate of 0 counts as unknown, which leaves one known rate and nothing to compare it
        // with. The tag is then looked for as text, and "B high" does not contain "%HighBitrate%".
        QTest::newRow("one known bit rate: tag falls to the name test")
            << oneKnownBitrate << "%HighBitrate%"
            << "";

        const QList<MediaSource> rates = {version("24", 0, std::nullopt, 23.976), version("60", 0, std::nullopt, 59.94),
                                          version("60b", 0, std::nullopt, 60.0), version("none")};
        // 59.94 and 60.0 both round to 60, so they tie and the first in the list wins. Compared
        // unrounded, 60.0 would stand above 59.94 and "60b" would be chosen.
        QTest::newRow("high frame rate by rounded rate") << rates << "%HighFrameRate%"
                                                         << "60";
        // The version "none" has no stream and so no rate. It must not count as the lowest;
        // 23.976, rounded to 24, does.
        QTest::newRow("low frame rate") << rates << "%LowFrameRate%"
                                        << "24";

        const QList<MediaSource> dv = {version("DV", 0, QStringLiteral("DolbyVision")),
                                       version("DV spaced", 0, QStringLiteral("Dolby Vision"))};
        // Neither name contains the words of the tag, so the match comes from the range, here
        // written without a space.
        QTest::newRow("dolby vision in one word") << dv << "%DolbyVision%"
                                                  << "DV";
    }
    void preferredVersion()
    {
        QFETCH(QList<MediaSource>, versions);
        QFETCH(QString, rules);
        QFETCH(QString, chosen);
        const auto result = getPreferredVersion(versions, rules);
        // No choice becomes a null QString, which compares equal to the empty text in the column.
        // No version in the table has an empty name, so an empty result can only mean none.
        QCOMPARE(result ? result->name : QString(), chosen);
    }

    void preferredStream_data()
    {
        QTest::addColumn<QList<MediaStream>>("streams");
        QTest::addColumn<StreamLanguage>("language");
        QTest::addColumn<int>("chosen");   // index in streams; -1: none

        const QList<MediaStream> mixed = {audio("eng", "English", true), audio("jpn", "Japanese", false),
                                          audio("chi", "Chinese Simplified", false)};
        // Stream 0 carries the default mark but is English. The language asked for counts before
        // the mark, so stream 1 is chosen.
        QTest::newRow("display language before default of another") << mixed << StreamLanguage::jpn << 1;
        QTest::newRow("default marks") << mixed << StreamLanguage::def << 0;
        QTest::newRow("chs by display language") << mixed << StreamLanguage::chs << 2;
        // No stream is shown as traditional Chinese, so the language code decides. Stream 2 has
        // "chi" and is taken although its display language says simplified.
        QTest::newRow("cht falls back to the code") << mixed << StreamLanguage::cht << 2;
        // Neither a display language nor a code fits, and the default English stream is not
        // offered in its place.
        QTest::newRow("no korean") << mixed << StreamLanguage::kor << -1;

        const QList<MediaStream> noDefault = {audio("eng", "English", false), audio("jpn", "Japanese", false)};
        // "def" goes by the default mark alone; without one the first stream is not taken instead.
        QTest::newRow("def without a default stream") << noDefault << StreamLanguage::def << -1;

        const QList<MediaStream> twoEnglish = {audio("eng", "English", false), audio("eng", "English", true)};
        // Both streams fit the language equally well, so the default mark decides and the second
        // beats the first.
        QTest::newRow("default stream of the language first") << twoEnglish << StreamLanguage::eng << 1;

        const QList<MediaStream> codesOnly = {audio("jpn", "", false), audio("jpn", "", true)};
        // With the display language unset the code is enough, and the default mark again decides
        // between equals.
        QTest::newRow("codes only, default first") << codesOnly << StreamLanguage::jpn << 1;

        const QList<MediaStream> upper = {audio("ENG", "ENGLISH", false)};
        QTest::newRow("stream texts in any case") << upper << StreamLanguage::eng << 0;

        const QList<MediaStream> emptyLanguage = {audio("eng", "English", false), audio("", "", false)};
        QTest::newRow("other matches no present language") << emptyLanguage << StreamLanguage::other << -1;
        // This copy leaves the list of the row above untouched. Stream 1 had no language at all
        // there and was not found; with an empty text as its language it is.
        QList<MediaStream> emptyText = emptyLanguage;
        emptyText[1].language = QString();
        QTest::newRow("other matches an empty language text") << emptyText << StreamLanguage::other << 1;
    }
    void preferredStream()
    {
        QFETCH(QList<MediaStream>, streams);
        QFETCH(StreamLanguage, language);
        QFETCH(int, chosen);
        const auto result = getPreferredStream(streams, language);
        // A failed QCOMPARE leaves the test function. This check therefore has to come first: past
        // it a result implies a valid index, and streams.at is never asked for -1.
        QCOMPARE(result.has_value(), chosen >= 0);
        if (result)
            QCOMPARE(*result, streams.at(chosen));
    }

    void versionNames_data()
    {
        // A text cell cannot say "no name", so noOther stands for a missing optional. An empty
        // "other" with noOther false is a real but empty name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("noOther");
        QTest::addColumn<bool>("equal");
        // Without "E01" and "E02" both names read "S01 1080p".
        QTest::newRow("episode marks removed") << "S01E01 1080p"
                                               << "S01E02 1080p" << false << true;
        // "E10" goes from the first name and "E20" from the second, which leaves "0" in both. A
        // longer episode number is not removed whole.
        QTest::newRow("only E and two digits go") << "E100"
                                                  << "E200" << false << true;
        QTest::newRow("case ignored") << "Remux e05"
                                      << "REMUX E06" << false << true;
        QTest::newRow("different quality") << "S01E01 1080p"
                                           << "S01E01 720p" << false << false;
        // A missing name equals nothing, while two empty names in the next row are equal.
        QTest::newRow("no other name") << "1080p"
                                       << "" << true << false;
        QTest::newRow("empty names") << ""
                                     << "" << false << true;
    }
    void versionNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, other);
        QFETCH(bool, noOther);
        QFETCH(bool, equal);
        QCOMPARE(equalsVersionName(name, noOther ? std::nullopt : std::optional<QString>(other)), equal);
    }

    void trackLabels_data()
    {
        QTest::addColumn<QByteArray>("engineJson");
        QTest::addColumn<bool>("withStream");
        QTest::addColumn<QString>("label");
        // The id -1 marks the entry for no track. It reads "Off" only while nothing more is known:
        // with a file name and a language, as in the next row, the language is shown.
        QTest::newRow("none entry") << QByteArray(R"({"id": -1})") << false << "Off";
        QTest::newRow("none entry with a file")
            << QByteArray(R"({"id": -1, "external-filename": "a.srt", "lang": "chi"})") << false << "chi";
        // The label is the first one known of title and language; with neither, as two rows below,
        // it is "und".
        QTest::newRow("engine title") << QByteArray(R"({"id": 2, "title": "Commentary", "lang": "eng"})") << false
                                      << "Commentary";
        QTest::newRow("engine language") << QByteArray(R"({"id": 2, "lang": "eng"})") << false << "eng";
        QTest::newRow("nothing known") << QByteArray(R"({"id": 2})") << false << "und";
        QTest::newRow("server stream wins") << QByteArray(R"({"id": 2, "title": "engine"})") << true << "Server label";
        // The server's label even replaces "Off", so the stream is looked at before the id.
        QTest::newRow("none entry with a stream") << QByteArray(R"({"id": -1})") << true << "Server label";
    }
    void trackLabels()
    {
        QFETCH(QByteArray, engineJson);
        QFETCH(bool, withStream);
        QFETCH(QString, label);
        Track track = Track::fromJson(json::parse(engineJson));
        if (withStream) {
            MediaStream stream;
            stream.displayTitle = QStringLiteral("Server label");
            // copyWith hands back the changed track, so its result has to be assigned.
            track = track.copyWith(stream);
        }
        QCOMPARE(track.getDisplayTitle(), label);
    }

    void versionsOnOtherServers()
    {
        MediaSource source = version("2160p HDR", 8000000, QStringLiteral("HDR10"), 59.94);
        source.size = 5000000000LL;
        // Index 0 exists because version() was given a range and a frame rate and so added a video
        // stream.
        source.mediaStreams[0].width = 3840;
        const SourceWrapper wrapper{EmbyServer(), Item(), source, std::nullopt};
        // Sizes and bit rates are divided by powers of 1024: 5000000000 / 1024^3 is about 4.66 and
        // shown as 4.7, and 8000000 / 1024^2 is about 7.63 and shown as 7.6.
        QCOMPARE(wrapper.size(), QStringLiteral("4.7 GB"));
        QCOMPARE(wrapper.bitrate(), QStringLiteral("7.6 Mbps"));
        // 59.94 already counts as a high frame rate, and a 4K version is not also a 1080P one.
        QVERIFY(wrapper.isHDR() && wrapper.is4K() && wrapper.isHighFrameRate() && !wrapper.is1080P());
        QCOMPARE(wrapper.frameRate(), qint64(60));
        source.size = 0;
        // An unknown size of 0 has a text of its own, without a space. The parentheses keep the
        // commas inside the braces from splitting the macro's arguments.
        QCOMPARE((SourceWrapper{EmbyServer(), Item(), source, 3}).size(), QStringLiteral("0GB"));

        OtherSourcesState state;
        state.embyServerId = 4;
        state.imdb = QStringLiteral("tt1");
        Item found;
        found.id = QStringLiteral("x");
        // copyWith changes the fields named in the braces and keeps the others, as the next two
        // checks show for imdb and embyServerId.
        const OtherSourcesState done =
            state.copyWith({.tmdb = QStringLiteral("12"), .status = OtherSourcesStatus::success, .data = {{found}}});
        QCOMPARE(done.imdb, state.imdb);
        QCOMPARE(done.embyServerId, qint64(4));
        const Json written = done.toJson();
        QCOMPARE(json::dump(written["status"]), QByteArray("\"success\""));
        QVERIFY(written["tvdb"].is_null());
        // Only the id of this item was set, yet its JSON has 57 entries, so unset fields are
        // written too. Adding or removing a field in the JSON of Item changes this number.
        QCOMPARE(written["data"][0].size(), size_t(57));
        // The keys keep the order in which they are written. Sorted by name, "data" would come
        // before "imdb".
        QCOMPARE(written.begin().key(), std::string("imdb"));
        // The state that copyWith was called on has not changed and still has its initial status.
        QCOMPARE(state.toJson()["status"], Json("loading"));
    }

    void versionTagsAndLabels()
    {
        // Seven is also the number of different tags used in the rows of preferredVersion_data.
        QCOMPARE(PreferredVersionTags::values().size(), 7);
        QCOMPARE(PreferredVersionTags::text(PreferredVersionTag::highFrameRate), QStringLiteral("%HighFrameRate%"));
        QCOMPARE(PreferredVersionTags::fromText(QStringLiteral("%SDR%")), std::optional(PreferredVersionTag::sdr));
        // This exact comparison is why "%hdr%" ends up as a name test in preferredVersion.
        QVERIFY(!PreferredVersionTags::fromText(QStringLiteral("%sdr%")));
        QCOMPARE(PreferredVersionTags::getDisplayName(PreferredVersionTag::hdr), QStringLiteral("HDR Preferred"));
        QCOMPARE(PreferredVersionTags::getDisplayName(PreferredVersionTag::lowBitrate),
                 QStringLiteral("Low Bitrate Preferred"));
    }

    void tracksFromTheEngine()
    {
        const Track track = Track::fromJson(json::parse(R"({"id": 3, "type": "sub", "selected": true,
            "main-selection": 0, "external": true, "external-filename": "subs/s.srt", "codec": "subrip"})"));
        // A selection index of 0 is a value and must not be mistaken for a missing one.
        QCOMPARE(track.mainSelection, std::optional<qint64>(0));
        QVERIFY(track.external && track.selected && !track.secondarySelected);
        // The whole text is compared, so the order of the keys counts. Missing title and lang come
        // out as null, the missing secondarySelected as false, and "codec" is not written back.
        QCOMPARE(json::dump(track.toJson()),
                 QByteArray(R"({"id":3,"type":"sub","title":null,"lang":null,"selected":true,)"
                            R"("secondarySelected":false,"main-selection":0,"external":true,)"
                            R"("external-filename":"subs/s.srt"})"));
        // A track needs an id, and the id must be a number: the text "1" in the next line is
        // refused, not converted.
        QVERIFY_THROWS_EXCEPTION(JsonError, Track::fromJson(json::parse("{\"type\": \"audio\"}")));
        QVERIFY_THROWS_EXCEPTION(JsonError, Track::fromJson(json::parse("{\"id\": \"1\"}")));
    }
};

// No window is needed, so the tests run on a QCoreApplication. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestVersionChoice)
#include "tst_version_choice.moc"
