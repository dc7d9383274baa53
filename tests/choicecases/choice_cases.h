#pragma once
// The one table of choice cases that both players' rules are checked against (choice_cases.json):
// which media source a playback starts with, which audio or subtitle track a file starts with, and
// which entries of a track list are real tracks. Each row gives the inputs and the choice expected
// of each player; where the two players' rules differ the row says so, with one expectation per
// player ("choose": {"inApp": ..., "player": ...}) and the reason ("why").
//
// The rows are plain values, free of either program's records: `app` and the player program both
// define `Track` and `MediaSource`, so one test program cannot link both. Each player's test turns
// the rows into its own records and runs its own rules.
//
// Sets of sources, streams and tracks may be named once ("sourceSets", "streamSets", "trackSets")
// and used by name, or written in the row. A track names its server stream by its place in the
// row's stream list; a source's video range and frame rate make its one video stream.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTest>

#include <optional>
#include <stdexcept>

namespace choice_cases {

enum class Player { inApp,
                    program };

struct Source
{
    QString id;
    QString name;
    qint64 bitrate = 0;     // bits per second; 0: not given
    QString videoRange;     // of its video stream
    double frameRate = 0;   // of its video stream, frames per second; 0: not given
};

struct Stream
{
    qint64 index = 0;   // the server's index within its source
    QString type;       // "Audio", "Subtitle"
    std::optional<QString> language;
    std::optional<QString> displayLanguage;
    bool isDefault = false;
    std::optional<bool> external;
    std::optional<QString> deliveryUrl;
};

struct Track
{
    qint64 id = -1;   // mpv's track number; -1: none
    QString type;     // "audio", "sub"
    std::optional<QString> lang;
    bool external = false;
    std::optional<QString> file;   // the address mpv loaded an external track from
    std::optional<int> stream;     // the place of its server stream in the row's streams
};

struct SourceCase
{
    QString name;
    QList<Source> sources;
    std::optional<QString> id;
    std::optional<qint64> position;
    std::optional<QString> sourceName;
    QString rules;                  // the user's preferred-version lines
    std::optional<QString> inApp;   // the id chosen; none: no source
    std::optional<QString> program;

    const std::optional<QString> &expected(Player player) const { return player == Player::inApp ? inApp : program; }
};

struct TrackCase
{
    QString name;
    QList<Stream> streams;             // the source's streams of the kind, in the server's order
    QList<Track> tracks;               // the real tracks, in the order the player keeps them
    std::optional<qint64> position;    // the remembered position; -1: none chosen
    std::optional<QString> language;   // the remembered language
    QString preference;                // the setting's text: "off", "def", "chs", ..., "other"
    std::optional<int> inApp;          // the place of the chosen track in `tracks`; none: no track
    std::optional<int> program;

    std::optional<int> expected(Player player) const { return player == Player::inApp ? inApp : program; }
};

struct RealTrackCase
{
    QString name;
    QList<Stream> streams;
    Track track;
    bool real = false;
};

struct Table
{
    QList<SourceCase> sources;
    QList<TrackCase> tracks;
    QList<RealTrackCase> realTracks;
};

namespace detail {

inline std::optional<QString> text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

inline std::optional<qint64> integer(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional<qint64>(v.toInteger()) : std::nullopt;
}

// A list written in the row, or the name of a set.
inline QJsonArray listOrSet(const QJsonObject &row, const char *key, const QJsonObject &sets)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isString()) {
        if (!sets.contains(v.toString()))
            throw std::runtime_error("choice_cases.json: unknown set " + v.toString().toStdString());
        return sets.value(v.toString()).toArray();
    }
    return v.toArray();
}

inline QList<Stream> streams(const QJsonArray &list)
{
    QList<Stream> out;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        Stream s;
        s.index = integer(o, "index").value_or(0);
        s.type = text(o, "type").value_or(QString());
        s.language = text(o, "language");
        s.displayLanguage = text(o, "displayLanguage");
        s.isDefault = o.value(QLatin1String("default")).toBool(false);
        if (o.value(QLatin1String("external")).isBool())
            s.external = o.value(QLatin1String("external")).toBool();
        s.deliveryUrl = text(o, "deliveryUrl");
        out.append(s);
    }
    return out;
}

inline Track track(const QJsonObject &o)
{
    Track t;
    t.id = integer(o, "id").value_or(-1);
    t.type = text(o, "type").value_or(QString());
    t.lang = text(o, "lang");
    t.external = o.value(QLatin1String("external")).toBool(false);
    t.file = text(o, "file");
    if (const auto stream = integer(o, "stream"))
        t.stream = int(*stream);
    return t;
}

// "choose" is one value for both players, or {"inApp": ..., "player": ...}.
template <class Read>
void expectations(const QJsonObject &row, Read read)
{
    const QJsonValue choose = row.value(QLatin1String("choose"));
    if (choose.isObject())
        read(choose.toObject().value(QLatin1String("inApp")), choose.toObject().value(QLatin1String("player")));
    else
        read(choose, choose);
}

inline Table parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(bytes, &error).object();
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("choice_cases.json: " + error.errorString().toStdString());
    const QJsonObject sourceSets = root.value(QLatin1String("sourceSets")).toObject();
    const QJsonObject streamSets = root.value(QLatin1String("streamSets")).toObject();
    const QJsonObject trackSets = root.value(QLatin1String("trackSets")).toObject();
    const auto idOrNone = [](const QJsonValue &v) { return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt; };
    const auto placeOrNone = [](const QJsonValue &v) { return v.isDouble() ? std::optional<int>(v.toInt()) : std::nullopt; };

    Table table;
    for (const QJsonValue &v : root.value(QLatin1String("sources")).toArray()) {
        const QJsonObject row = v.toObject();
        SourceCase c;
        c.name = text(row, "case").value_or(QString());
        for (const QJsonValue &s : listOrSet(row, "sources", sourceSets)) {
            const QJsonObject o = s.toObject();
            c.sources.append(Source{text(o, "id").value_or(QString()), text(o, "name").value_or(QString()),
                                    integer(o, "bitrate").value_or(0), text(o, "videoRange").value_or(QString()),
                                    o.value(QLatin1String("frameRate")).toDouble(0)});
        }
        c.id = text(row, "id");
        c.position = integer(row, "position");
        c.sourceName = text(row, "name");
        c.rules = text(row, "rules").value_or(QString());
        expectations(row, [&](const QJsonValue &inApp, const QJsonValue &program) {
            c.inApp = idOrNone(inApp);
            c.program = idOrNone(program);
        });
        table.sources.append(c);
    }
    for (const QJsonValue &v : root.value(QLatin1String("tracks")).toArray()) {
        const QJsonObject row = v.toObject();
        TrackCase c;
        c.name = text(row, "case").value_or(QString());
        c.streams = streams(listOrSet(row, "streams", streamSets));
        for (const QJsonValue &t : listOrSet(row, "tracks", trackSets))
            c.tracks.append(track(t.toObject()));
        c.position = integer(row, "position");
        c.language = text(row, "language");
        c.preference = text(row, "preference").value_or(QStringLiteral("def"));
        expectations(row, [&](const QJsonValue &inApp, const QJsonValue &program) {
            c.inApp = placeOrNone(inApp);
            c.program = placeOrNone(program);
        });
        table.tracks.append(c);
    }
    for (const QJsonValue &v : root.value(QLatin1String("realTracks")).toArray()) {
        const QJsonObject row = v.toObject();
        table.realTracks.append(RealTrackCase{text(row, "case").value_or(QString()),
                                              streams(listOrSet(row, "streams", streamSets)),
                                              track(row.value(QLatin1String("track")).toObject()),
                                              row.value(QLatin1String("real")).toBool()});
    }
    return table;
}

}   // namespace detail

// The table, read once from the file beside this header.
inline const Table &table()
{
    static const Table read = [] {
        QFile file(QStringLiteral(ZELVO_CHOICE_CASES_FILE));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " ZELVO_CHOICE_CASES_FILE);
        return detail::parse(file.readAll());
    }();
    return read;
}

// The rows of one section as the data of a test function: one row per case, named by it, holding
// its place in the section ("row").
template <class Case>
void addRows(const QList<Case> &cases)
{
    QTest::addColumn<int>("row");
    if (cases.isEmpty())
        throw std::runtime_error("choice_cases.json: a section without rows");
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases.at(i).name)) << i;
}

}   // namespace choice_cases
