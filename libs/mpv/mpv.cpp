#include "mpv.h"
#include "mpvproperties.h"

#include "mpvlogredaction.h"
#include "objectguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaType>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Format = Mpv::Format;

// Options that changed their name between libmpv releases (both directions: older libmpv knows
// only the first spelling of a pair, newer ones may drop it).
constexpr MpvProp kRenamed[][2] = {
    {MpvProp::SubOutlineSize, MpvProp::SubBorderSize},
    {MpvProp::SubBorderSize, MpvProp::SubOutlineSize},
};

// Commands that take a property name as their first argument.
constexpr const char *kPropertyCommands[] = {"set", "add", "cycle", "multiply", "cycle-values", "change-list"};

constexpr const char *kHooks[] = {"on_load", "on_unload", "on_load_fail", "on_preloaded"};

mpv_format toMpvFormat(Format f)
{
    switch (f) {
    case Format::None:
        return MPV_FORMAT_NONE;
    case Format::Int:
        return MPV_FORMAT_INT64;
    case Format::String:
        return MPV_FORMAT_STRING;
    case Format::Double:
        return MPV_FORMAT_DOUBLE;
    case Format::Flag:
        return MPV_FORMAT_FLAG;
    }
    return MPV_FORMAT_NONE;
}

const char *renamedCounterpart(const QString &name)
{
    for (const auto &pair : kRenamed) {
        if (name == QLatin1String(mpvNameLatin1(pair[0])))
            return mpvNameLatin1(pair[1]);
    }
    return nullptr;
}

QElapsedTimer &processClock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// The reply id of every asynchronous command, so that the ones still running can be aborted
// together when the instance ends.
constexpr uint64_t kCommandReplyId = 1;
// Reply ids of queued property writes start here (each write has its own, to name a refused one).
constexpr uint64_t kFirstWriteReplyId = 1000;
// How long a shutdown answers libmpv's hooks while waiting for the core to stop, and how long the
// process waits at exit for shutdowns still running.
constexpr auto kShutdownWait = std::chrono::seconds(5);
constexpr auto kExitWait = std::chrono::seconds(10);

// The background shutdowns of libmpv instances. Never destroyed: a shutdown that outlasts the wait
// at exit must still find its lock.
//
// A wait ends only once the threads of the shutdowns have let go of everything they held (the
// work's captures, the calls made when none is running and theirs), and joins them: the wait at
// exit is followed by the destruction of Qt's and the libraries' globals, and a thread that still
// freed what it held, or ran a call, meanwhile raced it: now and then the program aborted at exit
// ("double free or corruption"). The next start joins the threads of shutdowns ended before.
class Shutdowns
{
public:
    static Shutdowns &instance()
    {
        static Shutdowns *shutdowns = [] {
            auto *s = new Shutdowns;
            std::atexit([] { Shutdowns::instance().wait(kExitWait); });
            return s;
        }();
        return *shutdowns;
    }

    void start(std::function<void()> work)
    {
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            ++_running;
            _takeEnded(ended);
            // The thread reaches its end under this lock, after its place holds it.
            auto place = _threads.emplace(_threads.end());
            try {
                place->thread = std::thread([this, place, work = std::move(work)]() mutable {
                    work();
                    work = nullptr;
                    _end(place);
                });
            } catch (...) {
                _threads.erase(place);
                --_running;
                throw;
            }
        }
        for (std::thread &thread : ended)
            thread.join();
    }

    // Runs `call` (on the thread of the shutdown that ends last) once none is running; at once,
    // on this thread, when none is.
    void whenNoneRunning(std::function<void()> call)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_running > 0) {
                _whenNoneRunning.push_back(std::move(call));
                return;
            }
        }
        call();
    }

    // Waits for the shutdowns running to end and joins their threads; those still running after
    // `timeout` are left running.
    bool wait(std::chrono::milliseconds timeout)
    {
        std::vector<std::thread> ended;
        bool none = false;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            none = _changed.wait_for(lock, timeout, [this] { return _allEnded(); });
            _takeEnded(ended);
        }
        for (std::thread &thread : ended)
            thread.join();
        return none;
    }

    int running()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _running;
    }

private:
    struct Thread
    {
        std::thread thread;
        bool ended = false;
    };

    // The end of the shutdown at `place`, on its thread. It no longer counts as running, and the
    // calls waiting for none to run are made; its thread ends (it is joinable) once it has let go
    // of them too.
    void _end(std::list<Thread>::iterator place)
    {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (--_running == 0)
                calls.swap(_whenNoneRunning);
            _changed.notify_all();
        }
        for (const auto &call : calls)
            call();
        calls.clear();
        std::lock_guard<std::mutex> lock(_mutex);
        place->ended = true;
        _changed.notify_all();
    }

    // None runs, and every thread has let go of what it held.
    bool _allEnded() const
    {
        return _running == 0 && std::all_of(_threads.begin(), _threads.end(), [](const Thread &t) { return t.ended; });
    }

    // Moves the threads of ended shutdowns into `ended`, to be joined without the lock.
    void _takeEnded(std::vector<std::thread> &ended)
    {
        for (auto it = _threads.begin(); it != _threads.end();) {
            if (it->ended) {
                ended.push_back(std::move(it->thread));
                it = _threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    int _running = 0;
    std::vector<std::function<void()>> _whenNoneRunning;
    std::list<Thread> _threads;
};

// Ends the use of `handle` by this client off the GUI thread (see the header). The core itself is
// destroyed by its last owner: here, or the video renderer once it has freed its render context.
void shutDownInBackground(std::shared_ptr<mpv_handle> handle, QList<uint64_t> heldHooks, QList<uint64_t> commands)
{
    Shutdowns::instance().start([handle = std::move(handle), heldHooks = std::move(heldHooks),
                                 commands = std::move(commands)]() mutable {
        mpv_handle *h = handle.get();
        // Hooks whose answer waited for writes of this client: libmpv asks for them only once.
        for (uint64_t hook : heldHooks)
            mpv_hook_continue(h, hook);
        // Other commands still running end first: one of them may hold the core lock that
        // everything below needs.
        mpv_abort_async_command(h, kCommandReplyId);
        const auto deadline = std::chrono::steady_clock::now() + kShutdownWait;
        // Subtitle additions still running end before the file is unloaded (for at most the
        // shutdown's wait): one still adding when its file goes may leave libmpv 0.35 looping with
        // the core lock held, as when the next file comes. Then libmpv quits; the current file is
        // unloaded on the way out, and libmpv waits for this client's answer to the hooks it
        // registered.
        QSet<uint64_t> adding(commands.begin(), commands.end());
        const char *quit[] = {"quit", nullptr};
        bool quitting = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (adding.isEmpty() && !quitting) {
                mpv_command_async(h, 0, quit);
                quitting = true;
            }
            mpv_event *event = mpv_wait_event(h, 0.05);
            if (event->event_id == MPV_EVENT_SHUTDOWN)
                break;
            if (event->event_id == MPV_EVENT_COMMAND_REPLY)
                adding.remove(event->reply_userdata);
            else if (event->event_id == MPV_EVENT_HOOK)
                mpv_hook_continue(h, static_cast<const mpv_event_hook *>(event->data)->id);
        }
        if (!quitting)
            mpv_command_async(h, 0, quit);
        handle.reset();
    });
}

bool isIndexArgument(const QString &text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

}   // namespace

Mpv::Mpv(QObject *parent)
    : MpvEngine(parent)
{
    static const int registered = [] {
        qRegisterMetaType<mpv_end_file_reason>("mpv_end_file_reason");
        qRegisterMetaType<int64_t>("int64_t");
        return 0;
    }();
    Q_UNUSED(registered);
    processClock();
    connect(this, &Mpv::mpvEvents, this, &Mpv::onMpvEvents, Qt::QueuedConnection);
}

Mpv::~Mpv()
{
    if (_destroyed.exchange(true) || !_handle)
        return;
    // After this returns libmpv calls no wakeup on this object any more (libmpv runs the
    // callback under the same lock that this call takes, which it never holds for long).
    mpv_set_wakeup_callback(_handle.get(), nullptr, nullptr);
    QList<uint64_t> heldHooks;
    for (const HeldHook &held : std::as_const(_heldHooks))
        heldHooks << held.id;
    shutDownInBackground(std::move(_handle), std::move(heldHooks), _runningSubtitleAdds.values());
    if (_logFile)
        _logFile->flush();
}

bool Mpv::waitForShutdowns(int timeoutMs)
{
    return Shutdowns::instance().wait(std::chrono::milliseconds(qMax(0, timeoutMs)));
}

int Mpv::pendingShutdowns()
{
    return Shutdowns::instance().running();
}

void Mpv::whenShutdownsEnd(QObject *context, std::function<void()> done)
{
    // The guard is made here, on the context's thread, and read there only.
    Shutdowns::instance().whenNoneRunning([guard = ObjectGuard<QObject>(context), done = std::move(done)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done] {
                if (guard)
                    done();
            },
            Qt::QueuedConnection);
    });
}

void Mpv::releaseInBackground(std::shared_ptr<mpv_handle> handle)
{
    if (handle)
        Shutdowns::instance().start([h = std::move(handle)]() mutable { h.reset(); });
}

unsigned long Mpv::clientApiVersion()
{
    return mpv_client_api_version();
}

namespace {

mpv_handle *createHandle()
{
    // libmpv refuses to start unless numbers are written the "C" way; the application object set
    // the user's locale for everything.
    std::setlocale(LC_NUMERIC, "C");
    return mpv_create();
}

}   // namespace

void Mpv::create(int64_t wid, const Options &options)
{
    mpv_handle *h = createHandle();
    if (!h)
        throw std::runtime_error("Failed to create mpv instance");
    _handle.reset(h, [](mpv_handle *p) { mpv_terminate_destroy(p); });
    mpv_set_option(h, mpvNameLatin1(MpvProp::WindowId), MPV_FORMAT_INT64, &wid);
    mpv_set_option_string(h, mpvNameLatin1(MpvProp::ForceWindow), "yes");
#ifdef Q_OS_LINUX
    // Only the OpenGL contexts, unless the caller chooses (its options come later). Without any
    // usable GPU context libmpv 0.35 goes on to its Vulkan contexts, and the one for a display of
    // its own ("displayvk") closes descriptor 0 on its way out, twice per failed load: whatever
    // the program had opened there since (a network socket, say) is gone, and the program hangs
    // on it. A window of the desktop is drawn by an OpenGL context anyway.
    mpv_set_option_string(h, mpvNameLatin1(MpvProp::GpuApi), "opengl");
#endif
    initialize(options);
}

void Mpv::create(const Options &options)
{
    mpv_handle *h = createHandle();
    if (!h)
        throw std::runtime_error("Failed to create mpv instance");
    _handle.reset(h, [](mpv_handle *p) { mpv_terminate_destroy(p); });
    int64_t offset = 0;
    mpv_set_option(h, mpvNameLatin1(MpvProp::VideoTimingOffset), MPV_FORMAT_INT64, &offset);
    initialize(options);
}

int Mpv::setOption(const QString &name, const QString &value)
{
    mpv_handle *h = _handle.get();
    QString v = value;
    // A list of decoders for "hwdec" came with client API 2.1; older libmpv accepts the text but
    // then matches no decoder at all.
    if (name == QLatin1String(mpvNameLatin1(MpvProp::Hwdec)) && v.contains(QLatin1Char(',')) && clientApiVersion() < MPV_MAKE_VERSION(2, 1))
        v = QStringLiteral("auto-safe");
    int rc = mpv_set_option_string(h, name.toUtf8().constData(), v.toUtf8().constData());
    if (rc == MPV_ERROR_OPTION_NOT_FOUND) {
        if (const char *other = renamedCounterpart(name))
            rc = mpv_set_option_string(h, other, v.toUtf8().constData());
    }
    return rc;
}

void Mpv::initialize(const Options &options)
{
    mpv_handle *h = _handle.get();

    // 1. The caller's options in the order of their names. libmpv would write the log file
    //    (MpvProp::LogFile) itself, unmasked: the file is written here instead from the same
    //    debug-level messages.
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        if (it.key() == QLatin1String(mpvNameLatin1(MpvProp::LogFile))) {
            if (!it.value().isEmpty())
                openLogFile(it.value());
            continue;
        }
        setOption(it.key(), it.value());
    }

    // 2. Fixed options; they replace a caller's value of the same name.
    setOption(mpvName(MpvProp::Config), QStringLiteral("yes"));
    setOption(mpvName(MpvProp::TargetColorspaceHint), QStringLiteral("auto"));
    setOption(mpvName(MpvProp::Idle), QStringLiteral("yes"));
    setOption(mpvName(MpvProp::VdLavcFilmGrain), QStringLiteral("cpu"));
#ifdef Q_OS_WIN
    setOption(mpvName(MpvProp::AudioOutput), QStringLiteral("wasapi"));
#endif
    // Never hand a failed stream address (with its access token) to an external downloader.
    setOption(mpvName(MpvProp::Ytdl), QStringLiteral("no"));
    // A change that makes libmpv refresh its tracks (another video output, another audio track)
    // seeks its demuxer back and waits for the packets from there. Once the demuxer has read the
    // whole file (soon with a short film, at the end of a long one) libmpv 0.33 to 0.35 wake it
    // for them only if the decoder asks after the seek has run; a request that comes first is
    // lost, and the playback stands still for good: about every other change on a busy machine.
    // This makes every request wake the demuxer, as libmpv did up to 0.32. (A libmpv without the
    // option refuses it: harmless.)
    setOption(mpvName(MpvProp::DemuxerForceRetryOnEof), QStringLiteral("yes"));

    // 3. Hooks, so that the first load already waits for their handlers.
    for (const char *hook : kHooks)
        mpv_hook_add(h, 0, hook, 0);

    // 4. Events and log messages.
    mpv_set_wakeup_callback(h, &Mpv::wakeup, this);
    mpv_request_log_messages(h, "debug");

    if (mpv_initialize(h) < 0) {
        mpv_set_wakeup_callback(h, nullptr, nullptr);
        _handle.reset();
        throw std::runtime_error("mpv failed to initialize");
    }

    // 5. Observations. libmpv answers "does this option exist" only once it is initialised, and
    //    nothing can be loaded before that, so observing here misses no change.
    observeProperties();
}

bool Mpv::hasOption(const QString &name) const
{
    const QByteArray query = QByteArray(mpvNameLatin1(MpvProp::OptionInfo)) + '/' + name.toUtf8() + "/name";
    char *value = mpv_get_property_string(_handle.get(), query.constData());
    if (!value)
        return false;
    mpv_free(value);
    return true;
}

void Mpv::setObservedProperties(const QList<Observed> &properties)
{
    _observed = properties;
    if (_handle)
        observeProperties();
}

bool Mpv::knowsProperty(const QString &name) const
{
    return !_missing.contains(name);
}

void Mpv::observeProperties()
{
    _aliases.clear();
    _reportedNames.clear();
    _missing.clear();
    for (const auto &pair : kRenamed) {
        const QString name = mpvName(pair[0]);
        if (!hasOption(name) && hasOption(mpvName(pair[1])))
            _aliases.insert(name, QByteArray(mpvNameLatin1(pair[1])));
    }
    // Asked once, here: the answer does not change while the handle lives.
    for (const MpvPropertyName &row : mpvPropertyNames()) {
        const QString name = QString::fromLatin1(row.name);
        if (row.probed && !hasOption(name) && !_aliases.contains(name))
            _missing.insert(name);
    }
    for (const Observed &o : std::as_const(_observed))
        observeProperty(o.name, o.format);
}

void Mpv::observeProperty(const QString &name, Format format)
{
    mpv_handle *h = _handle.get();
    if (!h || name.isEmpty() || !knowsProperty(name))
        return;
    const QByteArray local = localName(name);
    if (local != name.toUtf8())
        _reportedNames.insert(local, name);
    mpv_observe_property(h, 0, local.constData(), toMpvFormat(format));
}

void Mpv::setLogLevel(const QString &level)
{
    if (mpv_handle *h = _handle.get())
        mpv_request_log_messages(h, level.toUtf8().constData());
}

QByteArray Mpv::localName(const QString &name) const
{
    const auto it = _aliases.constFind(name);
    return it != _aliases.cend() ? *it : name.toUtf8();
}

void Mpv::openLogFile(const QString &path)
{
    QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qWarning().noquote() << "[MPV] cannot open the log file" << path << ":" << file->errorString();
        return;
    }
    _logFile = std::move(file);
}

void Mpv::commandAsync(const QStringList &arguments)
{
    mpv_handle *h = _handle.get();
    if (!h || arguments.isEmpty())
        return;
    QStringList args = arguments;
    // "loadfile <url> <flags> <index> <options>": the index argument came with client API 2.3;
    // older libmpv reads it as the options and fails the command.
    if (args.size() >= 4 && args.at(0) == QLatin1String("loadfile") && isIndexArgument(args.at(3))
        && clientApiVersion() < MPV_MAKE_VERSION(2, 3)) {
        args.removeAt(3);
    }
    // libmpv shows the address it is asked to load (the statistics overlay's file line, the title of
    // a file without one), so it gets the address masked as the log shows it and opens the real
    // one, which the file's loading hook hands it (onMpvEvents).
    const bool load = args.size() >= 2 && args.at(0) == QLatin1String("loadfile");
    QString addressToOpen;
    if (load) {
        const QString shown = mpvlog::redact(args.at(1));
        if (shown != args.at(1)) {
            addressToOpen = args.at(1);
            args[1] = shown;
        }
    }
    if (args.size() >= 2) {
        for (const char *cmd : kPropertyCommands) {
            if (args.at(0) == QLatin1String(cmd)) {
                args[1] = QString::fromUtf8(localName(args.at(1)));
                break;
            }
        }
    }
    std::vector<QByteArray> utf8;
    utf8.reserve(args.size());
    for (const QString &a : args)
        utf8.push_back(a.toUtf8());
    std::vector<const char *> argv;
    argv.reserve(utf8.size() + 1);
    for (const QByteArray &a : utf8)
        argv.push_back(a.constData());
    argv.push_back(nullptr);
    if (args.at(0) == QLatin1String("sub-add")) {
        const uint64_t id = kFirstWriteReplyId + _nextWriteId++;
        if (mpv_command_async(h, id, argv.data()) >= 0)
            _runningSubtitleAdds.insert(id);
        return;
    }
    if (load) {
        const uint64_t id = kFirstWriteReplyId + _nextWriteId++;
        if (mpv_command_async(h, id, argv.data()) >= 0)
            _loads.insert(id, addressToOpen);
        return;
    }
    mpv_command_async(h, kCommandReplyId, argv.data());
}

QString Mpv::getPropertyString(const QString &name, bool *ok)
{
    mpv_handle *h = _handle.get();
    if (!h)
        return QString();
    char *value = mpv_get_property_string(h, localName(name).constData());
    if (!value) {
        if (ok)
            *ok = false;
        return QString();
    }
    const QString result = QString::fromUtf8(value);
    mpv_free(value);
    if (ok)
        *ok = true;
    return result;
}

void Mpv::setPropertyAsync(const QString &name, const QVariant &value)
{
    mpv_handle *h = _handle.get();
    if (!h)
        return;
    const QByteArray local = localName(name);
    const uint64_t id = kFirstWriteReplyId + _nextWriteId++;
    int rc = 0;
    switch (value.typeId()) {
    case QMetaType::Bool: {
        const char *text = value.toBool() ? "yes" : "no";
        rc = mpv_set_property_async(h, id, local.constData(), MPV_FORMAT_STRING, &text);
        break;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        int64_t number = value.toLongLong();
        rc = mpv_set_property_async(h, id, local.constData(), MPV_FORMAT_INT64, &number);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double number = value.toDouble();
        rc = mpv_set_property_async(h, id, local.constData(), MPV_FORMAT_DOUBLE, &number);
        break;
    }
    default: {
        // libmpv copies the value before the call returns.
        const QByteArray utf8 = value.toString().toUtf8();
        const char *text = utf8.constData();
        rc = mpv_set_property_async(h, id, local.constData(), MPV_FORMAT_STRING, &text);
        break;
    }
    }
    if (rc < 0) {
        qWarning().noquote() << "[MPV] cannot queue the write of" << name << ":" << mpv_error_string(rc);
        return;
    }
    _pendingWrites.insert(id, name);
    if (_hookWrites)
        _hookWrites->insert(id);
}

void Mpv::setPropertyString(const QString &name, const QString &value)
{
    if (mpv_handle *h = _handle.get())
        mpv_set_property_string(h, localName(name).constData(), value.toUtf8().constData());
}

void Mpv::setPropertyInt(const QString &name, int64_t value)
{
    if (mpv_handle *h = _handle.get())
        mpv_set_property(h, localName(name).constData(), MPV_FORMAT_INT64, &value);
}

void Mpv::setPropertyDouble(const QString &name, double value)
{
    if (mpv_handle *h = _handle.get())
        mpv_set_property(h, localName(name).constData(), MPV_FORMAT_DOUBLE, &value);
}

void Mpv::wakeup(void *context)
{
    auto *self = static_cast<Mpv *>(context);
    if (self && !self->_destroyed.load())
        emit self->mpvEvents();
}

void Mpv::onMpvEvents()
{
    // A handler may delete this object (the session ends on an end of file): keep the handle
    // alive for the hook answer and stop as soon as the object is gone.
    std::shared_ptr<mpv_handle> handle = _handle;
    const ObjectGuard<Mpv> guard(this);
    // The copy must not be the last owner on the GUI thread: destroying the core waits for it.
    const auto release = qScopeGuard([&handle, &guard] {
        if (!guard && handle)
            releaseInBackground(std::move(handle));
    });
    while (guard && handle && !_destroyed.load()) {
        mpv_event *event = mpv_wait_event(handle.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_HOOK) {
            const auto *hook = static_cast<const mpv_event_hook *>(event->data);
            const uint64_t id = hook->id;
            const QString name = QString::fromUtf8(hook->name);
            // A file is unloaded only once the subtitles asked for it have ended: one still being
            // added would land on the next file (libmpv 0.35 then loops for good). Those still
            // running belong to the file that goes, so they are aborted: libmpv does not end a
            // running download itself before the hook is answered, so a slow subtitle server would
            // otherwise hold the next file up.
            QSet<uint64_t> writes = name == QLatin1String("on_unload") ? _runningSubtitleAdds : QSet<uint64_t>();
            for (const uint64_t running : std::as_const(writes))
                mpv_abort_async_command(handle.get(), running);
            _hookWrites = &writes;
            // The file being opened is that of the last load libmpv has taken (a load taken later
            // replaces it before it opens): a masked one opens its real address.
            if (name == QLatin1String("on_load") && !_addressToOpen.isEmpty())
                setPropertyAsync(mpvName(MpvProp::StreamOpenFilename), std::exchange(_addressToOpen, {}));
            emit hookReceived(name);
            // libmpv's loading waits until the hook is answered, whatever became of this object.
            if (!guard) {
                mpv_hook_continue(handle.get(), id);
                break;
            }
            _hookWrites = nullptr;
            // The handlers' writes (the tracks chosen for the file being opened) must be in place
            // before libmpv goes on: the answer waits for libmpv's replies to them, without waiting
            // here.
            if (writes.isEmpty())
                mpv_hook_continue(handle.get(), id);
            else
                _heldHooks.append({id, writes});
            continue;
        }
        handleEvent(event);
    }
}

void Mpv::handleEvent(mpv_event *event)
{
    switch (event->event_id) {
    case MPV_EVENT_LOG_MESSAGE:
        handleLogMessage(static_cast<const mpv_event_log_message *>(event->data));
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event->data);
        emit endFileReceived(static_cast<mpv_end_file_reason>(end->reason), end->error);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        emit fileLoadedReceived();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackRestarted();
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY: {
        const QString name = _pendingWrites.take(event->reply_userdata);
        if (event->error < 0 && !name.isEmpty())
            qWarning().noquote() << "[MPV] writing" << name << "failed:" << mpv_error_string(event->error);
        replyArrived(event->reply_userdata);
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if (_runningSubtitleAdds.remove(event->reply_userdata))
            replyArrived(event->reply_userdata);
        if (const auto load = _loads.constFind(event->reply_userdata); load != _loads.cend()) {
            _addressToOpen = event->error >= 0 ? *load : QString();
            _loads.erase(load);
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *prop = static_cast<const mpv_event_property *>(event->data);
        const QByteArray local(prop->name);
        const QString name = _reportedNames.value(local, QString::fromUtf8(local));
        if (!prop->data) {
            emit propertyChangedGeneric(name);
            break;
        }
        switch (prop->format) {
        case MPV_FORMAT_STRING: {
            const char *text = *static_cast<char **>(prop->data);
            if (text)
                emit propertyChangedString(name, QString::fromUtf8(text));
            break;
        }
        case MPV_FORMAT_INT64:
            emit propertyChangedInt(name, *static_cast<int64_t *>(prop->data));
            break;
        case MPV_FORMAT_DOUBLE:
            emit propertyChangedDouble(name, *static_cast<double *>(prop->data));
            break;
        case MPV_FORMAT_FLAG:
            emit propertyChangedBool(name, *static_cast<int *>(prop->data) != 0);
            break;
        default:
            emit propertyChangedGeneric(name);
            break;
        }
        break;
    }
    default:
        break;
    }
}

void Mpv::replyArrived(uint64_t id)
{
    for (auto it = _heldHooks.begin(); it != _heldHooks.end();) {
        it->writes.remove(id);
        if (it->writes.isEmpty()) {
            mpv_hook_continue(_handle.get(), it->id);
            it = _heldHooks.erase(it);
        } else {
            ++it;
        }
    }
}

void Mpv::handleLogMessage(const mpv_event_log_message *message)
{
    const QString prefix = QString::fromUtf8(message->prefix);
    const QString text = mpvlog::redact(QString::fromUtf8(message->text).trimmed());
    const QByteArray level(message->level);

    if (_logFile) {
        const double seconds = processClock().elapsed() / 1000.0;
        const QString line = QStringLiteral("[%1][%2][%3] %4\n")
                                 .arg(seconds, 8, 'f', 3)
                                 .arg(QString::fromLatin1(level), prefix, text);
        _logFile->write(line.toUtf8());
        if (level == "fatal" || level == "error" || level == "warn")
            _logFile->flush();
    }

    // libmpv says only in its log that the video output it was told to use cannot start: when the
    // file opens, or when it makes the window it draws into.
    if ((level == "fatal" || level == "error") && prefix == QLatin1String("cplayer")
        && (text.startsWith(QLatin1String("Error opening/initializing the selected video_out"))
            || text.startsWith(QLatin1String("Error opening/initializing the VO window")))) {
        emit videoOutputFailed();
    }

    QString record = QStringLiteral("[MPV] ") + prefix + QLatin1Char(':');
    if (!text.isEmpty())
        record += QLatin1Char(' ') + text;
    if (level == "fatal" || level == "error")
        qCritical().noquote() << record;
    else if (level == "warn")
        qWarning().noquote() << record;
    else if (level == "info")
        qInfo().noquote() << record;
    else
        qDebug().noquote() << record;
}
