#include "pages/player/external_player.h"

#include "common/global/app_config_cubit.h"
#include "common/network/emby_urls.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/state/await_all.h"
#include "utils/own_folder.h"
#include "utils/redact.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "failuretexts/texts.h"
#include "httprules/redirects.h"
#include "tracklist.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "failuretexts/texts.h"

#ifndef _WIN32
#include <unistd.h>
extern char **environ;
#endif

Q_LOGGING_CATEGORY(lcExternalPlayer, "zelvo.player.external", QtInfoMsg)

namespace {

constexpr qsizetype maxPlayItems = 5;

int &running()
{
    static int count = 0;
    return count;
}

// One started mpv: the process and the unfinished last line of each of its outputs. It deletes
// itself once mpv has exited and everything it wrote has been handled.
class MpvRun : public QObject
{
public:
    MpvRun()
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // Standard input is closed from the start: mpv reads no commands from us.
        process.setStandardInputFile(QProcess::nullDevice());
        connect(&process, &QProcess::readyReadStandardOutput, this, [this] { readOutput(false); });
        connect(&process, &QProcess::readyReadStandardError, this, [this] { readError(false); });
        connect(&process, &QProcess::started, this, [this] {
            ++running();
            _counted = true;
            settleStart(true);
        });
        connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                settleStart(false);
        });
        connect(&process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus) {
            readOutput(true);
            readError(true);
            qCInfo(lcExternalPlayer) << "mpv exited with" << exitCode;
            if (_counted) {
                --running();
                _counted = false;
            }
            deleteLater();
        });
        startPromise.start();
    }

    ~MpvRun() override
    {
        // The list of addresses (if mpv's script has not removed it) and the script go with mpv;
        // a link put in the folder's place goes alone, never what it points at.
        if (!privateFolder.isEmpty())
            own_folder::clear(privateFolder);
    }

    QProcess process;
    QPromise<bool> startPromise;
    QString privateFolder;   // the script and the list of addresses of this play, if any

private:
    void settleStart(bool started)
    {
        if (_startSettled)
            return;
        _startSettled = true;
        startPromise.addResult(started);
        startPromise.finish();
    }

    // Whole lines only: a line cut by a pipe read waits for its end, so neither a UTF-8 sequence
    // nor a token is split (a split token would escape the masking).
    template <class Handler>
    static void takeLines(QByteArray &buffer, bool atEnd, Handler handle)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < buffer.size(); ++i) {
            const char c = buffer.at(i);
            if (c != '\n' && c != '\r')
                continue;
            if (i > start)
                handle(buffer.mid(start, i - start));
            start = i + 1;
        }
        buffer.remove(0, start);
        if (atEnd && !buffer.isEmpty()) {
            const QByteArray last = buffer;
            buffer.clear();
            handle(last);
        }
    }

    // mpv writes its messages, errors among them, to standard output (it is told to write errors
    // only): each line goes to our own standard output and reaches the user as a toast.
    void readOutput(bool atEnd)
    {
        _output += process.readAllStandardOutput();
        takeLines(_output, atEnd, [this](const QByteArray &line) {
            const QByteArray text = redact::secrets(QString::fromUtf8(line)).toUtf8() + '\n';
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            std::fflush(stdout);
            showLine(line, false);
        });
    }

    void readError(bool atEnd)
    {
        _error += process.readAllStandardError();
        takeLines(_error, atEnd, [this](const QByteArray &line) { showLine(line, true); });
    }

    // One toast per kind of failure: a machine without sound or picture makes mpv and its
    // libraries write dozens of lines about the same two things.
    void showLine(const QByteArray &line, bool standardError)
    {
        const QString text = ExternalPlayer::withoutTerminalControls(QString::fromUtf8(line));
        if (text.trimmed().isEmpty())
            return;
        const QString kind = ExternalPlayer::failureKind(text, standardError);
        if (_shownKinds.contains(kind))
            return;
        _shownKinds.insert(kind);
        ToastUtil::showToast(text);
    }

    QByteArray _output;
    QByteArray _error;
    QSet<QString> _shownKinds;
    bool _startSettled = false;
    bool _counted = false;
};

// The playback information of every play-list item, fetched side by side; the request's own
// information serves its item. The first failure fails the whole.
QCoro::Task<QList<PlaybackInfo>> getPlaybackInfoList(EmbyServer server, QList<Item> items, PlaybackData data)
{
    QList<std::shared_ptr<std::optional<PlaybackInfo>>> results;
    std::vector<QCoro::Task<void>> loads;
    for (const Item &item : std::as_const(items)) {
        auto slot = std::make_shared<std::optional<PlaybackInfo>>();
        results.append(slot);
        if (item.id == data.item.id && data.playbackInfo)
            *slot = *data.playbackInfo;
        else
            loads.push_back(storeInto(slot, Repository::getPlaybackInfo(server, item.id)));
    }
    QCoro::Task<void> all = awaitAll(std::move(loads));
    co_await std::move(all);
    QList<PlaybackInfo> infos;
    for (const auto &slot : std::as_const(results))
        infos.append(**slot);
    co_return infos;
}

// Run by mpv: gives it the whole addresses (with their token) just before it opens them; the command
// line names them without. It reads them from the list named by its option and removes the list.
// External subtitles are added by it, each under its own title, once the file is open: given as
// files, mpv would title each after the last part of its address, token included.
const char *const addressScript = R"lua(-- Gives mpv the media server's addresses with their access token just before it opens them: the
-- command line names them without it, since any user of this machine may read a command line.
local utils = require 'mp.utils'
local list = mp.get_opt('zelvo-addresses')
local file = list and io.open(list, 'r')
if not file then
    mp.msg.error('The addresses of this play could not be read')
    return
end
local data = utils.parse_json(file:read('*a')) or {}
file:close()
os.remove(list)
local addresses = data.addresses or {}
local titles = data.titles or {}
local titled = {}

mp.add_hook('on_load', 50, function()
    local open = mp.get_property('stream-open-filename')
    if addresses[open] then
        mp.set_property('stream-open-filename', addresses[open])
    end
    local files = mp.get_property_native('sub-files') or {}
    local kept = {}
    local changed = false
    titled = {}
    for _, name in ipairs(files) do
        local whole = addresses[name] or name
        if titles[name] then
            table.insert(titled, {whole, titles[name]})
            changed = true
        else
            if whole ~= name then
                changed = true
            end
            table.insert(kept, whole)
        end
    end
    if changed then
        mp.set_property_native('file-local-options/sub-files', kept)
    end
end)

-- After the file's own tracks, before mpv chooses among them: numbered as the files would have been.
mp.add_hook('on_preloaded', 50, function()
    for _, sub in ipairs(titled) do
        mp.commandv('sub-add', sub[1], 'auto', sub[2])
    end
    titled = {}
end)
)lua";

struct AddressFolder
{
    QString path;
    QString error;
};

// Makes a folder of the user's own in `parent` (readable by the user only) with the script and
// the list of addresses. Runs on a worker thread.
AddressFolder writeAddressFolder(const QString &parent, const QMap<QString, QString> &addresses,
                                 const QMap<QString, QString> &titles)
{
    if (const QString error = own_folder::makePrivate(parent); !error.isEmpty())
        return {{}, error};
    QTemporaryDir folder(QDir(parent).filePath(QStringLiteral("mpv-XXXXXX")));   // made for the user only
    if (!folder.isValid())
        return {{}, failuretexts::folderNotCreated(parent, folder.errorString())};
    const auto object = [](const QMap<QString, QString> &map) {
        QJsonObject o;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    const QJsonObject list{{QStringLiteral("addresses"), object(addresses)}, {QStringLiteral("titles"), object(titles)}};
    const QList<std::pair<QString, QByteArray>> files{
        {QString::fromLatin1(ExternalPlayer::addressScriptName), QByteArray(addressScript)},
        {QString::fromLatin1(ExternalPlayer::addressListName), QJsonDocument(list).toJson(QJsonDocument::Compact)}};
    for (const auto &[name, bytes] : files) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(bytes) != bytes.size() || !file.flush())
            return {{}, failuretexts::fileNotWritten(file.fileName(), file.errorString())};
    }
    folder.setAutoRemove(false);
    return {folder.path(), {}};
}

QString addressFolderParent()
{
    const QString launchDir = AppConfigCubit::qtLaunchCacheDir();
    return launchDir.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("zelvo-player")) : launchDir;
}

QString episodeNumberText(const std::optional<qint64> &number)
{
    return number ? QString::number(*number) : QStringLiteral("?");
}

}   // namespace

QList<Item> ExternalPlayer::_getPlayItemList(const PlaybackData &data)
{
    if (data.item.type != QLatin1String("Episode") || !data.episodes)
        return {data.item};
    const std::optional<qsizetype> index = _getEpisodeIndex(*data.episodes, data.item);
    if (!index)
        return {data.item};
    return data.episodes->mid(*index, maxPlayItems);
}

std::optional<qsizetype> ExternalPlayer::_getEpisodeIndex(const QList<Item> &episodes, const Item &item)
{
    for (qsizetype i = 0; i < episodes.size(); ++i)
        if (episodes.at(i).id == item.id)
            return i;
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        const Item &episode = episodes.at(i);
        if (episode.parentIndexNumber == item.parentIndexNumber && episode.indexNumber == item.indexNumber)
            return i;
    }
    return std::nullopt;
}

QString ExternalPlayer::_getTitle(const Item &item)
{
    if (item.seriesName && !item.seriesName->isEmpty()) {
        QString title = *item.seriesName;
        if (item.premiereDate)
            title += QStringLiteral(" (") + QString::number(item.premiereDate->fields().year) + QLatin1Char(')');
        return title + QStringLiteral(" S") + episodeNumberText(item.parentIndexNumber) + QLatin1Char('E')
            + episodeNumberText(item.indexNumber) + QStringLiteral(" - ") + item.name;
    }
    if (item.productionYear)
        return item.name + QStringLiteral(" (") + QString::number(*item.productionYear) + QLatin1Char(')');
    return item.name;
}

QStringList ExternalPlayer::PlayEntry::subtitleUrls() const
{
    QStringList urls;
    for (const std::optional<QString> &file : subtitleFiles)
        if (file)
            urls.append(*file);
    return urls;
}

ExternalPlayer::PlayEntry ExternalPlayer::_entry(const EmbyServer &server, const Item &item,
                                                 const MediaSource &source, bool isTvChannel,
                                                 const std::optional<ServerRouting> &routing)
{
    PlayEntry entry;
    entry.url = EmbyUrls::getPlayUrl(server, item.id, source, isTvChannel, routing);
    entry.title = _getTitle(item);
    entry.subtitleStreams = source.getSubtitleStreams();
    for (const MediaStream &stream : std::as_const(entry.subtitleStreams))
        entry.subtitleFiles.append(stream.isExternal.value_or(false)
                                       ? EmbyUrls::getMediaStreamUrl(server, stream, routing)
                                       : std::nullopt);
    return entry;
}

std::optional<qint64> ExternalPlayer::_mpvSubtitleId(const PlayEntry &entry, qint64 position)
{
    const QList<MediaStream> &streams = entry.subtitleStreams;
    if (position < 0 || position >= streams.size())
        return std::nullopt;
    const auto isExternal = [&](qsizetype i) { return streams.at(i).isExternal.value_or(false); };
    const auto hasFile = [&](qsizetype i) { return i < entry.subtitleFiles.size() && entry.subtitleFiles.at(i); };
    qint64 embedded = 0;
    for (qsizetype i = 0; i < streams.size(); ++i)
        if (!isExternal(i))
            ++embedded;
    qint64 before = 0;
    if (!isExternal(position)) {
        for (qsizetype i = 0; i < position; ++i)
            if (!isExternal(i))
                ++before;
        return before + 1;
    }
    // An external subtitle is in mpv only when its file was passed.
    if (!hasFile(position))
        return std::nullopt;
    for (qsizetype i = 0; i < position; ++i)
        if (isExternal(i) && hasFile(i))
            ++before;
    return embedded + before + 1;
}

QStringList ExternalPlayer::_arguments(const QList<PlayEntry> &entries, std::optional<qint64> startSeconds,
                                       std::optional<qint64> audioStreamIndex,
                                       std::optional<qint64> subtitleStreamIndex, const QString &addressFolder)
{
    // mpv redraws its status line ("AV: 00:00:01 / ...") on standard error many times a second
    // for as long as it plays, and writes its messages of every level, errors among them, to
    // standard output. Every line it writes becomes a toast, so the status line is kept off and
    // only the messages of the error level are written. Its yt-dlp hook, which would run the
    // downloader on every address mpv fails to open, stays off.
    QStringList args{QStringLiteral("--quiet"), QStringLiteral("--msg-level=all=error"), QStringLiteral("--ytdl=no")};
    if (!addressFolder.isEmpty()) {
        // The list's path as a value of its own length ("%<bytes>%<text>"): a comma or "=" in it
        // would otherwise end it.
        const QString list = QDir(addressFolder).filePath(QString::fromLatin1(addressListName));
        args << QStringLiteral("--script=") + QDir(addressFolder).filePath(QString::fromLatin1(addressScriptName))
             << QStringLiteral("--script-opts=zelvo-addresses=%") + QString::number(list.toUtf8().size())
                + QLatin1Char('%') + list;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const PlayEntry &entry = entries.at(i);
        args << QStringLiteral("--{") << commandLineAddress(entry.url);
        for (const QString &url : entry.subtitleUrls())
            args << QStringLiteral("--sub-file=") + commandLineAddress(url);
        args << QStringLiteral("--force-media-title=") + entry.title;
        if (i == 0) {
            if (startSeconds)
                args << QStringLiteral("--start=") + QString::number(*startSeconds);
            if (audioStreamIndex) {
                if (*audioStreamIndex == -1)
                    args << QStringLiteral("--aid=no");
                else if (*audioStreamIndex >= 0)
                    args << QStringLiteral("--aid=") + QString::number(*audioStreamIndex + 1);
            }
            if (subtitleStreamIndex) {
                if (*subtitleStreamIndex == -1)
                    args << QStringLiteral("--sid=no");
                else if (const std::optional<qint64> id = _mpvSubtitleId(entry, *subtitleStreamIndex))
                    args << QStringLiteral("--sid=") + QString::number(*id);
            }
        }
        args << QStringLiteral("--}");
    }
    args << QStringLiteral("--force-window=immediate");
    return args;
}

QString ExternalPlayer::commandLineAddress(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QUrl without = httprules::withoutCredentials(url);
    return without == url ? address : without.toString(QUrl::FullyEncoded);
}

QMap<QString, QString> ExternalPlayer::addressesToRestore(const QList<PlayEntry> &entries)
{
    QMap<QString, QString> addresses;
    const auto add = [&addresses](const QString &address) {
        const QString named = commandLineAddress(address);
        if (named != address)
            addresses.insert(named, address);
    };
    for (const PlayEntry &entry : entries) {
        add(entry.url);
        for (const QString &url : entry.subtitleUrls())
            add(url);
    }
    return addresses;
}

QMap<QString, QString> ExternalPlayer::subtitleTitles(const QList<PlayEntry> &entries)
{
    QMap<QString, QString> titles;
    for (const PlayEntry &entry : entries) {
        for (qsizetype i = 0; i < entry.subtitleFiles.size() && i < entry.subtitleStreams.size(); ++i) {
            if (!entry.subtitleFiles.at(i))
                continue;
            const MediaStream &stream = entry.subtitleStreams.at(i);
            titles.insert(commandLineAddress(*entry.subtitleFiles.at(i)),
                          externalTrackTitle(stream.displayTitle.value_or(QString()), stream.title.value_or(QString()),
                                             stream.displayLanguage.value_or(QString()),
                                             stream.language.value_or(QString())));
        }
    }
    return titles;
}

QString ExternalPlayer::failureKind(const QString &line, bool standardError)
{
    if (standardError)
        return QStringLiteral("standard error");
    static const QRegularExpression module(QStringLiteral("^\\s*\\[([^/\\]]+)[^\\]]*\\]"));
    if (const QRegularExpressionMatch m = module.match(line); m.hasMatch())
        return QLatin1Char('[') + m.captured(1) + QLatin1Char(']');
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    return QString(line).replace(digits, QStringLiteral("#")).simplified().section(QLatin1Char(' '), 0, 1);
}

QString ExternalPlayer::withoutTerminalControls(const QString &line)
{
    // Escape sequences (CSI such as "ESC [ K" or colours, OSC such as a window title, two-character
    // escapes), then every other control character but the tab.
    static const QRegularExpression sequences(QStringLiteral(
        "\\x{1B}\\[[\\x{30}-\\x{3F}]*[\\x{20}-\\x{2F}]*[\\x{40}-\\x{7E}]"
        "|\\x{9B}[\\x{30}-\\x{3F}]*[\\x{20}-\\x{2F}]*[\\x{40}-\\x{7E}]"
        "|\\x{1B}\\][^\\x{07}\\x{1B}]*(?:\\x{07}|\\x{1B}\\\\)?"
        "|\\x{1B}[\\x{20}-\\x{7E}]?"
        "|[\\x{00}-\\x{08}\\x{0A}-\\x{1F}\\x{7F}\\x{80}-\\x{9F}]"));
    QString text = line;
    text.remove(sequences);
    return text;
}

bool ExternalPlayer::isSafePlayUrl(const QString &address)
{
    // The text itself must start with the scheme: mpv reads the argument, not Qt's reading of it.
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    // Tolerant: addresses of live channels may hold characters a strict reading refuses.
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

QString ExternalPlayer::program()
{
    const AppConfigCubit *settings = AppConfigCubit::instance();
    const std::optional<QString> path = settings ? settings->state().externalMpvPath : std::nullopt;
    if (path && !path->isEmpty())
        return *path;
    return QStringLiteral("mpv");
}

QString ExternalPlayer::commandLineFault(const QString &program, const QStringList &arguments)
{
#ifdef _WIN32
    // A process's command line holds at most 32,767 characters, each argument quoted and spaced.
    constexpr qint64 limit = 32767;
    qint64 length = program.size() + 3;
    for (const QString &argument : arguments)
        length += argument.size() + 3;
    return length > limit ? failuretexts::commandLineTooLong(program, length, limit) : QString();
#else
    // What the system counts: each text with its closing NUL and its pointer, the environment
    // the program inherits included, against ARG_MAX; on Linux one argument also at most 32 pages.
    const auto counted = [](qint64 bytes) { return bytes + 1 + qint64(sizeof(char *)); };
    qint64 used = counted(QFile::encodeName(program).size());
    for (char **variable = environ; variable && *variable; ++variable)
        used += counted(qint64(std::strlen(*variable)));
#ifdef __linux__
    const qint64 oneLimit = 32 * qint64(::sysconf(_SC_PAGESIZE));
#endif
    for (const QString &argument : arguments) {
        const qint64 bytes = QFile::encodeName(argument).size();
#ifdef __linux__
        if (bytes + 1 > oneLimit)
            return failuretexts::argumentTooLong(program, bytes, oneLimit - 1);
#endif
        used += counted(bytes);
    }
    const qint64 limit = qint64(::sysconf(_SC_ARG_MAX));
    return limit > 0 && used > limit ? failuretexts::commandLineTooLong(program, used, limit) : QString();
#endif
}

int ExternalPlayer::runningCount()
{
    return running();
}

QCoro::Task<void> ExternalPlayer::play(EmbyServer server, PlaybackData data)
{
    try {
        const QList<Item> items = _getPlayItemList(data);
        QCoro::Task<QList<PlaybackInfo>> fetching = getPlaybackInfoList(server, items, data);
        const QList<PlaybackInfo> infos = co_await std::move(fetching);

        std::optional<qsizetype> sourcePosition;
        if (data.sourceId && !infos.isEmpty()) {
            const QList<MediaSource> &first = infos.first().mediaSources;
            for (qsizetype i = 0; i < first.size(); ++i) {
                if (first.at(i).id == *data.sourceId) {
                    sourcePosition = i;
                    break;
                }
            }
        }

        const bool isTvChannel = data.item.type == QLatin1String("TvChannel");
        QList<PlayEntry> entries;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item &item = items.at(i);
            const QList<MediaSource> &sources = infos.at(i).mediaSources;
            if (sources.isEmpty())
                throw std::runtime_error(failuretexts::mediaSourceMissing(item.name).toStdString());
            const MediaSource &source =
                sourcePosition && *sourcePosition < sources.size() ? sources.at(*sourcePosition) : sources.first();
            PlayEntry entry = _entry(server, item, source, isTvChannel, data.serverRouting);
            // The address is a positional argument: anything but a web address (a server path
            // such as "--script=..." or a local file) would reach mpv as an option or a file of
            // this machine.
            if (!isSafePlayUrl(entry.url))
                throw std::runtime_error(
                    failuretexts::notWebAddress(entry.url).toStdString());
            entries.append(std::move(entry));
        }

        std::optional<qint64> startSeconds;
        if (data.startPosition)
            startSeconds = data.startPosition->count() / 1000000;
        // The addresses with a token reach mpv through a list of the user's own, not its command line,
        // and so do the titles of the external subtitles.
        QString addressFolder;
        const QMap<QString, QString> addresses = addressesToRestore(entries);
        const QMap<QString, QString> titles = subtitleTitles(entries);
        if (!addresses.isEmpty() || !titles.isEmpty()) {
            QFuture<AddressFolder> writing =
                QtConcurrent::run(writeAddressFolder, addressFolderParent(), addresses, titles);
            const AddressFolder written = co_await writing;
            if (written.path.isEmpty())
                throw std::runtime_error(written.error.toStdString());
            addressFolder = written.path;
        }
        const QStringList args =
            _arguments(entries, startSeconds, data.audioStreamIndex, data.subtitleStreamIndex, addressFolder);
        // The system would refuse it (an address of a media source whose id is very long): the
        // user learns why, and the list of whole addresses does not stay behind.
        if (const QString fault = commandLineFault(program(), args); !fault.isEmpty()) {
            if (!addressFolder.isEmpty())
                own_folder::clear(addressFolder);
            throw std::runtime_error(fault.toStdString());
        }

        // Lives until mpv exits; it deletes itself then, and the folder with it.
        QPointer<MpvRun> run = new MpvRun();
        run->privateFolder = addressFolder;
        run->process.setProgram(program());
        run->process.setArguments(args);
        QFuture<bool> starting = run->startPromise.future();
        run->process.start();
        const bool started = co_await std::move(starting);
        if (!started) {
            QString reason = run ? run->process.errorString() : QString();
            if (run)
                run->deleteLater();
            throw std::runtime_error(failuretexts::programNotStarted(program(), reason).toStdString());
        }
        qCInfo(lcExternalPlayer) << "mpv started with" << entries.size() << "items";
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        if (!ErrorExtension::toastText(error))
            error = std::make_exception_ptr(std::runtime_error(failuretexts::externalPlayerNotStarted().toStdString()));
        ErrorExtension::toast(error);
    }
}
