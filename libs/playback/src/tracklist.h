#pragma once
// libmpv's "track-list" (in text form, a JSON list) read into plain track records, shared by both
// players. Each player maps the records into its own track type and gives its own rules for what
// libmpv's list leaves open (TrackListRules).

#include <QList>
#include <QString>

#include <optional>

// One entry of libmpv's track list.
struct MpvTrack
{
    qint64 id = 0;                 // libmpv's track id
    std::optional<QString> type;   // "video", "audio", "sub"
    std::optional<QString> title;
    std::optional<QString> lang;
    bool selected = false;
    bool secondarySelected = false;
    std::optional<qint64> mainSelection;   // "main-selection": 0 the main, 1 the secondary subtitle
    bool external = false;
    std::optional<QString> externalFilename;

    bool operator==(const MpvTrack &) const = default;
};

struct TrackListRules
{
    // An entry without a usable "id" (none, null, not a number): dropped, or kept as track 0.
    bool dropWithoutId = false;
    // A value of another form than libmpv writes: with `strict`, the entry is dropped and a real
    // number is cut to its whole part where a whole one belongs; otherwise it is read as Qt's JSON
    // values convert (a number's text where a text belongs; 0 for a number that is not whole;
    // false for anything but true).
    bool strict = false;
    // "main-selection" 1 marks the secondary subtitle: its "selected" is read as
    // `secondarySelected` and the entry is not selected as the main one.
    bool mainSelectionIsSecondary = false;
};

// The entries of `text` in libmpv's order, entries that are not objects left out; none when the
// text is not a JSON list.
std::optional<QList<MpvTrack>> parseTrackList(const QString &text, const TrackListRules &rules);

// The title an external subtitle is loaded under ("sub-add", the external player's script): the
// stream's display title, title, display language or language, the first that is not empty, else
// "und". libmpv would otherwise title the track after the last part of its address, which holds
// the token ("Stream.srt?api_key=...").
QString externalTrackTitle(const QString &displayTitle, const QString &title, const QString &displayLanguage,
                           const QString &language);
