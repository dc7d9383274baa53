// The player program's choices: the table of choice cases both players are checked against, with
// the player program's expectations (the media source a playback starts with, the track a file
// starts with, the real tracks among a list), and its own preferred-version rules line by line.

#include "choice_cases.h"
#include "playbackselection.h"

#include <QTest>

using namespace playback;

namespace {

// A frame rate of 0 leaves AverageFrameRate unset, which stands for a stream whose rate is not
// known.
MediaStream video(const QString &range, float fps = 0)
{
    MediaStream s;
    s.Type = QStringLiteral("Video");
    s.VideoRange = range;
    if (fps > 0)
        s.AverageFrameRate = fps;
    return s;
}

// The source gets one video stream even when neither range nor rate is given; such a stream has an
// empty range and no frame rate.
MediaSource source(const QString &id, const QString &name, qint64 bitrate = 0, const QString &range = {}, float fps = 0)
{
    MediaSource s;
    s.Id = id;
    s.Name = name;
    s.Bitrate = bitrate;
    s.MediaStreams << video(range, fps);
    return s;
}

// Three versions of one film: 4K HDR, 1080p HDR and 1080p SDR.
QList<MediaSource> versions()
{
    // The values are spread so that each tag separates the versions: a has the highest bitrate, c
    // the lowest, b alone has the high frame rate, and a and c share the low one. The list order
    // matters too, since ties go to the earlier source.
    return {source("a", "4K HDR", 30000000, "HDR", 23.976f), source("b", "1080p HDR", 20000000, "HDR", 59.94f),
            source("c", "1080p SDR", 10000000, "SDR", 23.976f)};
}

// The table's rows as the player program's records.
MediaSource toSource(const choice_cases::Source &row)
{
    MediaSource s;
    s.Id = row.id;
    s.Name = row.name;
    s.Bitrate = row.bitrate;
    // A row without range and rate yields a source with no streams at all, unlike source() above,
    // so the choice also has to cope with an empty stream list.
    if (!row.videoRange.isEmpty() || row.frameRate > 0)
        s.MediaStreams << video(row.videoRange, float(row.frameRate));
    return s;
}

// Absent optional texts become empty strings, so a missing language and an empty one look the same
// in the resulting record.
MediaStream toStream(const choice_cases::Stream &row)
{
    MediaStream s;
    s.Index = int(row.index);
    s.Type = row.type;
    s.Language = row.language.value_or(QString());
    s.DisplayLanguage = row.displayLanguage.value_or(QString());
    s.IsDefault = row.isDefault;
    s.IsExternal = row.external;
    s.DeliveryUrl = row.deliveryUrl.value_or(QString());
    return s;
}

// The row's stream is a position in the case's own stream list and must lie within it. It goes
// through the same conversion as the list handed to the choice, so the attached stream equals its
// counterpart there.
Track toTrack(const choice_cases::Track &row, const QList<choice_cases::Stream> &streams)
{
    Track t;
    t.id = int(row.id);
    t.type = row.type;
    t.lang = row.lang;
    t.external = row.external;
    t.externalFilename = row.file;
    if (row.stream)
        t.mediaStream = toStream(streams.at(*row.stream));
    return t;
}

// The fields the choice reads, to tell the chosen track from the others in a failure.
QString describeChoice(const std::optional<Track> &t)
{
    if (!t)
        return QStringLiteral("none");
    // The texts go in through one arg call with several arguments, which replaces the markers in a
    // single pass. A percent sign followed by a digit in a file name is therefore not taken for
    // another marker.
    return QStringLiteral("%1 %2 lang=%3 %4 file=%5 stream=%6")
        .arg(t->id)
        .arg(t->typeText(), t->lang.value_or(QStringLiteral("-")), t->external ? "external" : "embedded",
             t->externalFilename.value_or(QStringLiteral("-")),
             t->mediaStream ? QString::number(t->mediaStream->Index) : QStringLiteral("-"));
}

}   // namespace

class TestPlaybackSelection : public QObject
{
    Q_OBJECT

private slots:
    // The rules are read line by line, each narrowing what the earlier ones left. The expected id
    // is the first source still standing, or empty if no line matched anything.
    void preferredVersion_data()
    {
        QTest::addColumn<QList<MediaSource>>("sources");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("expected");   // empty: no choice

        const QList<MediaSource> v = versions();
        // The tag keeps a and b; of these only b has 1080 in its name.
        QTest::newRow("tag narrows, next line picks") << v << "%HDR%\n1080"
                                                      << "b";
        QTest::newRow("one line matching two takes the first in server order") << v << "1080"
                                                                               << "b";
        QTest::newRow("name test ignores case") << v << "1080P sdr"
                                                << "c";
        QTest::newRow("empty lines are skipped") << v << "\n\n  \nSDR"
                                                 << "c";
        QTest::newRow("no line matches: no choice") << v << "720p\n%DolbyVision%"
                                                    << "";
        QTest::newRow("blank rules: no choice") << v << "   "
                                                << "";
        QTest::newRow("expression between slashes") << v << "/^1080p\\s+s/"
                                                    << "c";
        QTest::newRow("invalid expression matches nothing") << v << "/(/"
                                                            << "";
        // Nothing between the slashes is still an expression, and it matches each name, so a wins
        // by being first.
        QTest::newRow("empty expression matches all, first wins") << v << "//"
                                                                  << "a";
        QTest::newRow("high bitrate") << v << "%HighBitrate%"
                                      << "a";
        QTest::newRow("low bitrate") << v << "%LowBitrate%"
                                     << "c";
        QTest::newRow("high frame rate") << v << "%HighFrameRate%"
                                         << "b";
        // Both a and c run at 23.976 and stay; the next row adds a name line to part them.
        QTest::newRow("low frame rate keeps two, first wins") << v << "%LowFrameRate%"
                                                              << "a";
        QTest::newRow("low frame rate then name") << v << "%LowFrameRate%\nSDR"
                                                  << "c";
        // 1080 keeps both sources. The spaced line is then looked for in the names, matches none
        // and leaves the two as they were, so SDR can pick c. Read as the tag it would have kept
        // only b.
        QTest::newRow("spaced HDR line is name text, not the tag")
            << QList<MediaSource>{v.at(1), v.at(2)} << "1080\n %HDR% \nSDR"
            << "c";
        // Here the tag does apply and keeps only b. SDR then matches nothing that is left, and b
        // stays chosen: a line without a match does not undo earlier ones.
        QTest::newRow("spaced bitrate line is still the tag")
            << QList<MediaSource>{v.at(1), v.at(2)} << "1080\n %HighBitrate% \nSDR"
            << "b";
        // The second source has bitrate 0, which counts as unknown. With a single known bitrate
        // there is nothing to compare, so the tag does not even pick the source that has one.
        QTest::newRow("bitrate tag with one bitrate source matches nothing")
            << QList<MediaSource>{source("x", "One", 5000000), source("y", "Two")} << "%HighBitrate%"
            << "";
        QTest::newRow("dolby vision tag")
            << QList<MediaSource>{source("x", "Plain", 0, "SDR"), source("y", "Vision", 0, "DolbyVision")}
            << "%DolbyVision%"
            << "y";
    }
    void preferredVersion()
    {
        QFETCH(QList<MediaSource>, sources);
        QFETCH(QString, rules);
        QFETCH(QString, expected);
        const auto chosen = getPreferredVersion(sources, rules);
        QCOMPARE(chosen ? chosen->Id : QString(), expected);
    }

    void selectMediaSource_data()
    {
        // The rows come from the shared table; the test fetches only a row number and looks the
        // case up again by it.
        choice_cases::addRows(choice_cases::table().sources);
    }
    void selectMediaSource()
    {
        QFETCH(int, row);
        const choice_cases::SourceCase &c = choice_cases::table().sources.at(row);
        PlaybackInfo info;
        for (const choice_cases::Source &s : c.sources)
            info.MediaSources.append(toSource(s));
        // An absent position stays absent instead of turning into 0, which would name the first
        // source.
        const std::optional<int> index = c.position ? std::optional<int>(int(*c.position)) : std::nullopt;
        const auto chosen = playback::selectMediaSource(info, c.id, index, c.sourceName, c.rules);
        QCOMPARE(chosen ? chosen->Id : QStringLiteral("none"), c.expected(choice_cases::Player::program).value_or(QStringLiteral("none")));
    }

    void bestTrack_data()
    {
        choice_cases::addRows(choice_cases::table().tracks);
    }
    void bestTrack()
    {
        QFETCH(int, row);
        const choice_cases::TrackCase &c = choice_cases::table().tracks.at(row);
        QList<Track> tracks;
        for (const choice_cases::Track &t : c.tracks)
            tracks.append(toTrack(t, c.streams));
        // The full stream list is passed beside the tracks, including streams that no track refers
        // to.
        QList<MediaStream> streams;
        for (const choice_cases::Stream &s : c.streams)
            streams.append(toStream(s));
        TrackRequest request;
        if (c.position)
            request.position = int(*c.position);
        request.language = c.language;
        // The preference is converted to a language code first, while the requested language is
        // passed on as the table has it.
        request.preferredCode = languageCodeFromString(c.preference);
        const std::optional<Track> chosen = findBestTrack(tracks, request, streams);
        // The expected value is a position in the case's track list, not a track id.
        const std::optional<int> place = c.expected(choice_cases::Player::program);
        const std::optional<Track> expected = place ? std::optional<Track>(tracks.at(*place)) : std::nullopt;
        // The texts are compared first because a mismatch then prints both tracks readably. The
        // equality check after it also covers fields the text leaves out.
        QCOMPARE(describeChoice(chosen), describeChoice(expected));
        QVERIFY(chosen == expected);
    }

    void realTracks_data()
    {
        choice_cases::addRows(choice_cases::table().realTracks);
    }
    void realTracks()
    {
        QFETCH(int, row);
        const choice_cases::RealTrackCase &c = choice_cases::table().realTracks.at(row);
        // The list holds just this one track, so its size afterwards tells whether the track was
        // kept.
        QCOMPARE(playback::realTracks({toTrack(c.track, c.streams)}).size(), c.real ? 1 : 0);
    }
};

QTEST_MAIN(TestPlaybackSelection)
#include "tst_playbackselection.moc"
