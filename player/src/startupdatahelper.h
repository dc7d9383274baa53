#pragma once
// StartupDataHelper: the one reader of the start-up file that `app` names with --playbackData.
//
// The process-wide instance reads the file once, on the first question, from the program's own
// argument list; every later reader gets copies of the same records. A missing option or an
// unreadable file leaves both records absent; a file that is not a JSON object gives both records
// with their defaults.

#include "httpclient.h"
#include "playbackdata.h"
#include "playerconfig.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelvo::player { class Repository; }
using zelvo::player::Repository;

class StartupDataHelper
{
public:
    StartupDataHelper() = default;

    // The process-wide instance (QCoreApplication::arguments()).
    static StartupDataHelper &instance();
    static std::optional<PlayerConfig> playerConfig() { return instance().config(); }
    static std::optional<QtPlaybackData> playbackData() { return instance().data(); }

    // Reads the file named by --playbackData in `arguments`; only the first call does anything.
    void load(const QStringList &arguments);
    // The records, loading from QCoreApplication::arguments() first when nothing was loaded yet.
    std::optional<PlayerConfig> config();
    std::optional<QtPlaybackData> data();
    bool loaded() const { return _loaded; }

private:
    bool _loaded = false;
    std::optional<PlayerConfig> _playerConfig;
    std::optional<QtPlaybackData> _playbackData;
};

// The playback information of the start-up item, asked for as soon as the start-up file has been
// read, so that the server answers while the interface, its fonts and pages load. The session of
// that item takes it (once) instead of asking again.
//
// The answer can be held back (hold()) until the program is ready to load what it names: the
// session sees the request as unfinished until release().
class PlaybackInfoPrefetch : public QObject
{
    Q_OBJECT

public:
    // Asks `repository` (already set up for the server) for the playback information of the
    // start-up item, unless the start-up data carries it already or names no item. The object
    // belongs to `parent` until a session takes it.
    static void start(Repository *repository, const QtPlaybackData &data, QObject *parent);
    // The request started last, until a session takes it; null when there is none.
    static PlaybackInfoPrefetch *pending() { return s_pending.data(); }
    // The request for `itemId`, handed out once (the caller owns it from then on); null when none
    // was started for that item or it was taken already.
    static PlaybackInfoPrefetch *take(const QString &itemId);

    const QString &itemId() const { return _itemId; }
    // The request has left for the server (or has ended without reaching it).
    bool isSent() const { return _sent; }
    // Answered and not held back.
    bool isFinished() const { return _result.has_value() && !_held; }
    // The answer; only once finished.
    const Result<PlaybackInfo> &result() const { return *_result; }

    // Holds the answer back: isFinished() stays false and finished() is not emitted until release().
    void hold() { _held = true; }
    // Lets the answer through; emits finished() now when it is already in.
    void release();

signals:
    void sent();
    void finished();

private:
    explicit PlaybackInfoPrefetch(const QString &itemId, QObject *parent) : QObject(parent), _itemId(itemId) {}
    QCoro::Task<> run(Repository *repository);
    void markSent();

    QString _itemId;
    bool _sent = false;
    bool _held = false;
    std::optional<Result<PlaybackInfo>> _result;
    static QPointer<PlaybackInfoPrefetch> s_pending;
};
