#pragma once
// `ExternalPlayer`: hands a title to the user's own mpv program with a play list of the title and,
// for an episode, up to four following episodes.
//
// One call builds one mpv command line (a "--{ ... --}" group per play-list item), starts the
// program without waiting for it to end and forwards what it writes: standard output to the
// application's own standard output, its lines as toasts (without terminal control sequences;
// mpv's status line is kept off standard error by "--quiet"), one toast per kind of failure and
// play. The process object lives until mpv exits (deleting it would end mpv). Nothing is reported
// to the server about this playback.
//
// Any local user can read a program's command line, so it names the server's addresses without
// their access token. A small mpv script gives mpv the whole addresses just before it opens them;
// it reads them from a list in a folder of the user's own (readable by the user only), removes the
// list once read, and the folder goes when mpv ends. mpv's yt-dlp hook stays out: a media server's
// stream is never a site of its, and its complaints about one would only reach the user as toasts.

#include "models/local/emby_server.h"
#include "models/local/playback_data.h"
#include "models/remote/item_list.h"
#include "models/remote/media_source.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class ExternalPlayer
{
public:
    // Completes once mpv has been started, or once the failure has been shown as an error toast.
    // Never throws: callers close their loading dialog when it completes.
    static QCoro::Task<void> play(EmbyServer server, PlaybackData data);

    // The item, or for an episode with a season list the episodes from its place on, at most 5.
    static QList<Item> _getPlayItemList(const PlaybackData &data);
    // The place of `item` in `episodes`: by Id, else by season and episode number; none if absent.
    static std::optional<qsizetype> _getEpisodeIndex(const QList<Item> &episodes, const Item &item);
    // "Show (2019) S1E3 - Pilot" for an episode of a series, else "Name (year)" or "Name".
    static QString _getTitle(const Item &item);

    // What the command line carries for one play-list item.
    struct PlayEntry
    {
        QString url;   // the play address (absolute http or https)
        QString title;
        QList<MediaStream> subtitleStreams;            // the source's subtitle streams, in the server's order
        QList<std::optional<QString>> subtitleFiles;   // per subtitle stream: its address when external

        // The external subtitle addresses, in stream order: the --sub-file arguments.
        QStringList subtitleUrls() const;
    };
    // The play-list entry of one item's chosen source.
    static PlayEntry _entry(const EmbyServer &server, const Item &item, const MediaSource &source, bool isTvChannel,
                            const std::optional<ServerRouting> &routing);
    // The whole argument list. Stream choices (positions in the source's audio or subtitle
    // streams, -1 off, none no choice) and the start apply to the first entry only. Addresses
    // appear without their credentials; `addressFolder`, when given, is the private folder of the
    // script that gives mpv the whole addresses and of their list (addressesToRestore()).
    static QStringList _arguments(const QList<PlayEntry> &entries, std::optional<qint64> startSeconds,
                                  std::optional<qint64> audioStreamIndex, std::optional<qint64> subtitleStreamIndex,
                                  const QString &addressFolder = {});
    // The names of the script and of the list in that folder.
    static constexpr const char *addressScriptName = "zelvo-addresses.lua";
    static constexpr const char *addressListName = "addresses.json";

    // The addresses of the entries that carry a credential, keyed by the form the command line
    // names them in: what mpv's script gives back. Empty when none carries one.
    static QMap<QString, QString> addressesToRestore(const QList<PlayEntry> &entries);
    // The address as the command line names it: without its credentials (httprules::withoutCredentials).
    static QString commandLineAddress(const QString &address);
    // The title of every external subtitle, keyed by the form the command line names its address
    // in: mpv's script adds each under it, where mpv would title it after its address.
    static QMap<QString, QString> subtitleTitles(const QList<PlayEntry> &entries);

    // The kind of failure a line mpv wrote tells of, for one toast per kind and play: the module
    // of a line mpv prefixes with one ("[vo/gpu] ..." is "vo"), else its first two words (numbers
    // aside); every line of standard error (the libraries mpv loads complain there) is one kind.
    static QString failureKind(const QString &line, bool standardError);

    // mpv's track id for the subtitle at `position` of the entry's subtitle streams: mpv numbers
    // the file's own tracks first, in order, and the --sub-file tracks after them. None when the
    // choice has no track in mpv (an external stream without an address, a position outside the
    // list).
    static std::optional<qint64> _mpvSubtitleId(const PlayEntry &entry, qint64 position);

    // A line mpv wrote, without terminal control sequences (escape sequences, carriage returns and
    // the other control characters but the tab): what a toast may show of it.
    static QString withoutTerminalControls(const QString &line);

    // Whether `address` may be handed to mpv as a file to play: an absolute http or https address.
    static bool isSafePlayUrl(const QString &address);

    // The program started: the setting externalMpvPath when set, else "mpv" on the search path.
    static QString program();

    // Why the system would not start `program` with `arguments`, as the failure text the user
    // reads (an argument or the whole command line longer than the system takes: a server's
    // address can be that long); empty when it would.
    static QString commandLineFault(const QString &program, const QStringList &arguments);

    // mpv programs started by this application that have not exited yet.
    static int runningCount();
};
