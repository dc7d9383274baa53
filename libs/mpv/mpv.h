#pragma once
// Mpv: the one libmpv handle of a player, as a Qt object.
//
// It creates and configures the handle (drawing into a native window, or only through a render
// context), sends commands, reads and writes properties, and pumps libmpv's events on the thread the
// object lives on (the GUI thread), re-emitting them as signals with Qt types. libmpv's wakeup
// callback, which may run on any libmpv thread, only posts a queued call. The engine face
// (commandAsync, setPropertyAsync) never waits for libmpv; the synchronous reads and writes below
// wait for libmpv's core and are for code that may wait (start-up checks, the in-app player's
// hook handlers, tests), never for the playback session.
//
// Ending: the destructor never waits for libmpv. libmpv serialises its work under one core lock,
// which a command it runs on a worker thread (an external subtitle being downloaded, say) may hold
// while it waits for the network; a synchronous "quit" on the GUI thread then waits as long, and
// for ever when the server that should answer is served by that same thread. So the destructor
// only stops the wakeups; a background thread aborts the other commands still running, lets the
// subtitles still being added end (for at most its wait: see below), asks libmpv to quit, answers
// the hooks libmpv still asks this client for until the core has stopped, and lets go of the
// handle. waitForShutdowns() waits for those threads, with a limit; the process waits
// for them at exit too.
//
// Addresses: libmpv shows the address of the file it plays (its statistics overlay, the title of a
// file without one). A "loadfile" whose address holds a secret (an access token, a password) is
// sent with the address masked as the log masks it; the file's loading hook then has libmpv open
// the real address.
//
// Names of properties and options are those of current libmpv. Where the linked libmpv is older
// and knows a thing under another name (sub-outline-size was sub-border-size) the name is
// translated in both directions; what it does not know at all is skipped.

#include "mpvengine.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mpv/client.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class Mpv : public MpvEngine
{
    Q_OBJECT

public:
    using Options = QMap<QString, QString>;

    // The form in which an observed property's changes are reported: propertyChangedInt,
    // ...String, ...Double, ...Bool, or propertyChangedGeneric only (None: "it changed").
    enum class Format { None,
                        Int,
                        String,
                        Double,
                        Flag };
    struct Observed
    {
        QString name;
        Format format = Format::String;
    };

    explicit Mpv(QObject *parent = nullptr);
    ~Mpv() override;

    // Window form: libmpv draws the video into the native window `wid` itself.
    // Throws std::runtime_error ("Failed to create mpv instance", "mpv failed to initialize").
    void create(int64_t wid, const Options &options);
    // Render-API form: video is drawn only through a render context (MpvVideoItem).
    void create(const Options &options);

    // Sends a command without waiting for it; its completion is not reported.
    void commandAsync(const QStringList &arguments) override;
    // Queues a write (see MpvEngine); a write libmpv refuses is logged with the property's name.
    void setPropertyAsync(const QString &name, const QVariant &value) override;
    // False for a property of the table that older libmpv may lack (probed) and this one lacks,
    // under either of its names; asked once the handle is created.
    bool knowsProperty(const QString &name) const override;

    // Synchronous: they wait for libmpv's core (see above).
    // Reads a property as text. Without a value: an empty text and *ok = false.
    // Without a handle: an empty text, *ok untouched.
    QString getPropertyString(const QString &name, bool *ok = nullptr);
    void setPropertyString(const QString &name, const QString &value);
    void setPropertyInt(const QString &name, int64_t value);
    void setPropertyDouble(const QString &name, double value);

    // The properties the caller follows, observed from create on (a call after create observes
    // them at once). The player that owns this object decides what it follows; none by default.
    // A property the linked libmpv does not know is skipped.
    void setObservedProperties(const QList<Observed> &properties);
    // Observes one more property, by default reported in text form through propertyChangedString
    // (or propertyChangedGeneric while it has no value). Nothing happens without a handle.
    void observeProperty(const QString &name, Format format = Format::String);
    // Changes the lowest level of libmpv's log messages that reach the log ("debug" after create;
    // "no" silences libmpv).
    void setLogLevel(const QString &level);

    // The raw handle; null before create and after a failed create.
    mpv_handle *handle() const { return _handle.get(); }
    // Shared ownership of the handle: the video renderer keeps the core alive until it has freed
    // its render context (libmpv requires the render context to go first).
    std::shared_ptr<mpv_handle> sharedHandle() const { return _handle; }

    // Client API version of the libmpv loaded at run time (MPV_MAKE_VERSION form).
    static unsigned long clientApiVersion();

    // Waits up to `timeoutMs` for every libmpv instance whose Mpv is gone to finish shutting
    // down; true when none is left.
    static bool waitForShutdowns(int timeoutMs);
    // Instances still shutting down.
    static int pendingShutdowns();
    // Calls `done` on the GUI thread, without waiting there, once no libmpv instance whose Mpv is
    // gone is still shutting down (soon after this call when none is); never once `context` is gone.
    static void whenShutdownsEnd(QObject *context, std::function<void()> done);
    // Lets go of a shared reference to a handle on a background thread: when it is the last one,
    // destroying the core waits for libmpv to finish, which must never happen on the GUI or the
    // render thread (libmpv's video output may wait for that very thread while it ends).
    static void releaseInBackground(std::shared_ptr<mpv_handle> handle);

    // libmpv's wakeup callback: only emits mpvEvents, which a queued connection turns into a call
    // of onMpvEvents on the object's own thread.
    static void wakeup(void *context);

signals:
    void mpvEvents();

private slots:
    void onMpvEvents();

private:
    void initialize(const Options &options);
    void handleEvent(mpv_event *event);
    void handleLogMessage(const mpv_event_log_message *message);
    int setOption(const QString &name, const QString &value);
    bool hasOption(const QString &name) const;
    QByteArray localName(const QString &name) const;
    void openLogFile(const QString &path);
    void observeProperties();

    QList<Observed> _observed;
    std::atomic_bool _destroyed{false};
    std::shared_ptr<mpv_handle> _handle;
    // Names the linked libmpv knows differently (our name -> libmpv's), and back for events.
    QHash<QString, QByteArray> _aliases;
    QHash<QByteArray, QString> _reportedNames;
    // The probed properties the linked libmpv lacks under either name.
    QSet<QString> _missing;
    // The optional log file; libmpv never writes it itself, so that every line is masked first.
    std::unique_ptr<QFile> _logFile;
    // The names of the queued writes not answered yet, by reply id, to name a refused one.
    QHash<uint64_t, QString> _pendingWrites;
    uint64_t _nextWriteId = 0;
    // While hookReceived is being handled: the writes its handlers queue. A hook whose handlers
    // wrote is answered once libmpv has replied to all of those writes.
    QSet<uint64_t> *_hookWrites = nullptr;
    struct HeldHook
    {
        uint64_t id;
        QSet<uint64_t> writes;
    };
    QList<HeldHook> _heldHooks;
    // The "sub-add" commands libmpv has not answered yet, by reply id. libmpv 0.35 adds an external
    // subtitle on a worker thread; one still being added when its file is unloaded may be added to
    // the next file and then read for ever while it holds the core. The unload therefore aborts
    // them (they belong to the file that goes; libmpv does not end a running download before the
    // hook is answered) and waits for their answer before it ends the "on_unload" hook; a shutdown
    // waits for them before it quits.
    QSet<uint64_t> _runningSubtitleAdds;
    // The "loadfile" commands libmpv has not taken yet, by reply id, with the real address of a
    // load sent masked (empty for one whose address holds no secret); and the real address of the
    // last load taken, for its loading hook.
    QHash<uint64_t, QString> _loads;
    QString _addressToOpen;
    void replyArrived(uint64_t id);
};
