// Media sources and streams: stream kinds, the picture tests of a version and stream labels.

#include <QTest>

#include "generated/l10n.h"
#include "models/remote/media_source.h"
#include "utils/json.h"

namespace {

// Sets the type alone and leaves the other fields at their defaults. The text is stored as given,
// upper and lower case included, because streamKindsCountCase relies on "video" and "Video"
// staying different.
MediaStream stream(const QString &type)
{
    MediaStream s;
    s.type = type;
    return s;
}

// The type is written with a capital, which is the form getVideoStreams() accepts. Leaving out fps
// or range keeps that field none, which is not the same as 0 or an empty text.
MediaStream video(qint64 width, qint64 height, std::optional<double> fps = std::nullopt,
                  std::optional<QString> range = std::nullopt)
{
    MediaStream s = stream(QStringLiteral("Video"));
    s.width = width;
    s.height = height;
    s.averageFrameRate = fps;
    s.videoRange = range;
    return s;
}

// The order of the list is kept, and it matters: the picture tests judge a source by its first
// video stream.
MediaSource sourceWith(const QList<MediaStream> &streams)
{
    MediaSource s;
    s.mediaStreams = streams;
    return s;
}

}   // namespace

// QTest carries a data row's values through Qt's metatype system, from addColumn to QFETCH;
// streamTitles passes whole MediaStream values that way.
Q_DECLARE_METATYPE(MediaSource)
Q_DECLARE_METATYPE(MediaStream)

class TestMediaSource : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before the first test. The English texts have to be loaded by then, since
    // streamTitles compares with the label "Off".
    void initTestCase() { S::load(Locale::english()); }

    // A source read from an object without keys is valid: texts become empty, numbers 0, and
    // optional fields stay none.
    void emptySourceDefaults()
    {
        const MediaSource source = MediaSource::fromJson(json::parse("{}"));
        QCOMPARE(source.protocol, QString());
        QCOMPARE(source.id, QString());
        QCOMPARE(source.path, QString());
        QCOMPARE(source.type, QString());
        QCOMPARE(source.container, QString());
        QCOMPARE(source.name, QString());
        QCOMPARE(source.size, qint64(0));
        QCOMPARE(source.runTimeTicks, qint64(0));
        QCOMPARE(source.bitrate, qint64(0));
        QVERIFY(source.mediaStreams.isEmpty());
        QVERIFY(!source.directStreamUrl && !source.eTag && !source.supportsTranscoding);
        QCOMPARE(source, MediaSource::fromJson(json::parse("{}")));
        // Equal values must have equal hashes, so a source read from "{}" has to hash like one
        // that was never read at all.
        QCOMPARE(qHash(source), qHash(MediaSource()));

        // Without a video stream the picture tests answer false and the frame rate is 0, so a
        // caller need not look for a stream first.
        QVERIFY(source.getVideoStreams().isEmpty());
        QVERIFY(source.getAudioStreams().isEmpty());
        QVERIFY(source.getSubtitleStreams().isEmpty());
        QVERIFY(!source.isHDR() && !source.isDolbyVision() && !source.isHighFrameRate());
        QVERIFY(!source.is1080p() && !source.is4K() && !source.is8K());
        QCOMPARE(source.getFrameRate(), qint64(0));
    }

    // Reads a source, writes it and reads the result again. The second reading must equal the
    // first, so nothing that equality looks at may be lost on the way.
    void roundTripKeepsEveryKey()
    {
        const QByteArray text = R"({"Protocol":"File","Id":"a","Path":"/m.mkv","Type":"Default","Container":"mkv",)"
                                R"("Size":123,"Name":"1080p","RunTimeTicks":10,"MediaStreams":[{"Codec":"h264",)"
                                R"("AverageFrameRate":23.976,"Type":"Video","IsForced":false}],"Bitrate":7,)"
                                R"("DirectStreamUrl":"/d","ETag":"e","TranscodingUrl":null,)"
                                R"("SupportsDirectStream":true,"SupportsTranscoding":false})";
        const MediaSource source = MediaSource::fromJson(json::parse(text));
        const Json written = source.toJson();
        QCOMPARE(written.size(), size_t(15));
        // The input gives this stream four keys, yet 43 are written: a key that was missing is
        // written too, as Title is with null.
        QCOMPARE(written["MediaStreams"][0].size(), size_t(43));
        QVERIFY(written["TranscodingUrl"].is_null());
        QVERIFY(written["MediaStreams"][0]["Title"].is_null());
        // Keys come out in the order they were written, not sorted; alphabetical order would put
        // Bitrate first.
        QCOMPARE(written.begin().key(), std::string("Protocol"));
        QCOMPARE(MediaSource::fromJson(written), source);
    }

    // One value of the wrong kind fails the whole source with JsonError instead of falling back to
    // a default, which is reserved for missing keys.
    void wrongFormFailsTheSource_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("text for number") << QByteArray(R"({"Size": "12"})");
        QTest::newRow("streams not a list") << QByteArray(R"({"MediaStreams": {}})");
        QTest::newRow("stream not an object") << QByteArray(R"({"MediaStreams": [1]})");
        // The first stream is valid, so this row shows that later elements are checked as well,
        // and that the number 1 does not pass for true.
        QTest::newRow("bad stream field") << QByteArray(R"({"MediaStreams": [{}, {"IsDefault": 1}]})");
    }
    void wrongFormFailsTheSource()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(JsonError, MediaSource::fromJson(json::parse(text)));
    }

    // Kinds are matched by exact case. Of the seven streams, the lower-case "video" and "subtitle"
    // belong to no kind, which leaves two video, two audio and one subtitle stream.
    void streamKindsCountCase()
    {
        const MediaSource source = sourceWith({stream("video"), stream("Audio"), video(1920, 1080), stream("Subtitle"),
                                               stream("Audio"), stream("subtitle"), video(640, 360)});
        QCOMPARE(source.getVideoStreams().size(), 2);
        // The filtered list keeps the source's order, so the 1920-wide stream comes before the
        // 640-wide one.
        QCOMPARE(source.getVideoStreams().first().width, std::optional<qint64>(1920));
        QCOMPARE(source.getAudioStreams().size(), 2);
        QCOMPARE(source.getSubtitleStreams().size(), 1);
        // The lower-case "video" stream is skipped; the first real video stream decides.
        QVERIFY(source.is1080p());
    }

    void dynamicRange_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("hdr");
        QTest::addColumn<bool>("dolbyVision");
        // HDR is found with or without the space and in either case, while Dolby Vision is found
        // just when written as one word. The two answers are independent: "DOLBYVISION HDR10"
        // gives both.
        QTest::newRow("HDR 10 with a space") << "HDR 10" << true << false;
        QTest::newRow("hdr10 lower case") << "hdr10" << true << false;
        QTest::newRow("Dolby Vision with a space") << "Dolby Vision" << false << false;
        QTest::newRow("DolbyVision in one word") << "DolbyVision" << false << true;
        QTest::newRow("DolbyVision with HDR") << "DOLBYVISION HDR10" << true << true;
        QTest::newRow("SDR") << "SDR" << false << false;
    }
    void dynamicRange()
    {
        QFETCH(QString, range);
        QFETCH(bool, hdr);
        QFETCH(bool, dolbyVision);
        // The audio stream in front shows that the first stream of kind Video is meant, not the
        // first stream of the list.
        const MediaSource source = sourceWith({stream("Audio"), video(1920, 1080, 24.0, range)});
        QCOMPARE(source.isHDR(), hdr);
        QCOMPARE(source.isDolbyVision(), dolbyVision);
        // Only the first video stream counts.
        const MediaSource second = sourceWith({video(1920, 1080), video(1920, 1080, 24.0, range)});
        // The leading video stream has no range, which counts as neither kind; the range of the
        // second stream is not used in its place.
        QVERIFY(!second.isHDR() && !second.isDolbyVision());
    }

    void frameRate_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<qint64>("rounded");
        QTest::addColumn<bool>("high");
        QTest::newRow("23.976") << 23.976 << qint64(24) << false;
        // The high test looks at the exact rate and not at the rounded one. 44.99 is shown as 45
        // but stays below the limit, while 45.0 itself is already high.
        QTest::newRow("44.99 rounds to 45 but is not high") << 44.99 << qint64(45) << false;
        QTest::newRow("45.0 is high") << 45.0 << qint64(45) << true;
        QTest::newRow("47.952") << 47.952 << qint64(48) << true;
        QTest::newRow("59.94") << 59.94 << qint64(60) << true;
        // Rounding halves to the even number would turn 24.5 into 24, so this row tells the two
        // ways apart; 25.5 gives 26 under both.
        QTest::newRow("half rounds away from zero") << 24.5 << qint64(25) << false;
        QTest::newRow("25.5 rounds up too") << 25.5 << qint64(26) << false;
    }
    void frameRate()
    {
        QFETCH(double, fps);
        QFETCH(qint64, rounded);
        QFETCH(bool, high);
        const MediaSource source = sourceWith({video(1920, 1080, fps)});
        QCOMPARE(source.getFrameRate(), rounded);
        QCOMPARE(source.isHighFrameRate(), high);
    }

    void resolution_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<QString>("expected");   // "1080p", "4K", "8K" or ""
        // The longer side decides: 1920 is enough with a height of just 800, while 1899 fails
        // despite a full 1080. An upright picture is judged in the same way with its sides
        // swapped.
        QTest::newRow("1920x800 wide film") << qint64(1920) << qint64(800) << "1080p";
        QTest::newRow("1899x1080") << qint64(1899) << qint64(1080) << "";
        QTest::newRow("3840x1600") << qint64(3840) << qint64(1600) << "4K";
        QTest::newRow("7680x4320") << qint64(7680) << qint64(4320) << "8K";
        QTest::newRow("1080x1920 upright") << qint64(1080) << qint64(1920) << "1080p";
        QTest::newRow("2160x3840 upright") << qint64(2160) << qint64(3840) << "4K";
        QTest::newRow("1280x720") << qint64(1280) << qint64(720) << "";
    }
    void resolution()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(QString, expected);
        const MediaSource source = sourceWith({video(width, height)});
        // All three tests run for each row, so the classes must exclude one another: a 3840x1600
        // picture is 4K and must not also pass as 1080p.
        QCOMPARE(source.is1080p(), expected == QLatin1String("1080p"));
        QCOMPARE(source.is4K(), expected == QLatin1String("4K"));
        QCOMPARE(source.is8K(), expected == QLatin1String("8K"));
    }

    void streamEquality()
    {
        MediaStream a;
        MediaStream b;
        QCOMPARE(a, b);
        QVERIFY(a.isEmpty());
        // Setting a field to false is enough to make the stream non-empty, because emptiness
        // depends on fields being none and not on their values.
        b.isForced = false;
        QVERIFY(!(a == b));   // none is not false
        QVERIFY(!b.isEmpty());
        a.isForced = false;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // 0.0 and -0.0 compare equal although their bits differ, so a hash taken from the raw bits
        // would break the rule that equal streams hash alike.
        a.averageFrameRate = 0.0;
        b.averageFrameRate = -0.0;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
    }

    // The rows add one field at a time to show the order of choice: display title, title, display
    // language, language code, then "und".
    void streamTitles_data()
    {
        QTest::addColumn<MediaStream>("stream");
        QTest::addColumn<QString>("title");
        MediaStream onlyLanguage;
        onlyLanguage.language = QStringLiteral("jpn");
        QTest::newRow("only a language code") << onlyLanguage << "jpn";
        MediaStream onlyIndex;
        // An index alone makes the stream non-empty, so it is labelled "und"; "Off" is kept for a
        // stream with no field set.
        onlyIndex.index = 3;
        QTest::newRow("only an index") << onlyIndex << "und";
        QTest::newRow("the empty stream") << MediaStream() << "Off";
        MediaStream all = onlyLanguage;
        all.displayLanguage = QStringLiteral("Japanese");
        QTest::newRow("display language before code") << all << "Japanese";
        all.title = QStringLiteral("Commentary");
        QTest::newRow("title before language") << all << "Commentary";
        // The optional now holds a text, though an empty one. That counts as given and hides the
        // title "Commentary" set above.
        all.displayTitle = QString();
        QTest::newRow("empty display title counts") << all << "";
    }
    void streamTitles()
    {
        // QFETCH declares a local variable named after the column, so inside this test the name
        // stream means the fetched value and hides the helper function.
        QFETCH(MediaStream, stream);
        QFETCH(QString, title);
        QCOMPARE(stream.parseTitle(), title);
    }
};

// Supplies a main() that needs no display. The moc output is included below it because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMediaSource)
#include "tst_media_source.moc"
