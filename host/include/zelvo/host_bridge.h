// The contract between the host program `Zelvo Kivra` and the module `app` it loads at run time.
//
// The host does not link `app`: it opens data/libapp.so with QLibrary, resolves the one C entry
// `zelvo_app_main` and hands it a HostBridge. Everything here is header-only so that both sides
// compile the same inline code against the same Qt; the bridge object itself lives in the host.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <utility>

class QQuickWindow;

namespace zelvo::host {

// Raised whenever the layout of anything in this header changes; the entry refuses a host whose
// bridge has another version instead of calling through a mismatched vtable.
inline constexpr int kBridgeVersion = 1;
inline constexpr char kAppEntryName[] = "zelvo_app_main";
// The host's channel of the running instance. Its method "release" (no argument) makes this
// process stop being the running instance: `app` calls it as it begins to end, so that a launch
// made meanwhile starts a new instance instead of handing over to one that is going away.
inline constexpr char kInstanceChannel[] = "instance_channel";

// One call on a method channel: the method name and one argument value (null when none).
struct MethodCall
{
    QString method;
    QVariant arguments;
};

// The answer to a method call: a value, an error (code, message, details) or "not implemented".
class MethodResult
{
public:
    enum class Kind { Success,
                      Error,
                      NotImplemented };

    static MethodResult success(QVariant value = {})
    {
        MethodResult r(Kind::Success);
        r._value = std::move(value);
        return r;
    }
    static MethodResult error(QString code, QString message, QVariant details = {})
    {
        MethodResult r(Kind::Error);
        r._errorCode = std::move(code);
        r._errorMessage = std::move(message);
        r._value = std::move(details);
        return r;
    }
    static MethodResult notImplemented() { return MethodResult(Kind::NotImplemented); }

    Kind kind() const { return _kind; }
    bool isSuccess() const { return _kind == Kind::Success; }
    bool isError() const { return _kind == Kind::Error; }
    bool isNotImplemented() const { return _kind == Kind::NotImplemented; }
    // The value of a success.
    const QVariant &value() const { return _value; }
    const QString &errorCode() const { return _errorCode; }
    const QString &errorMessage() const { return _errorMessage; }
    // The details of an error (null when it has none).
    QVariant errorDetails() const { return _kind == Kind::Error ? _value : QVariant(); }

private:
    explicit MethodResult(Kind kind)
        : _kind(kind) {}
    Kind _kind;
    QVariant _value;
    QString _errorCode;
    QString _errorMessage;
};

// Answers one call; it runs on the main thread and returns the one reply of the call.
using MethodCallHandler = std::function<MethodResult(const MethodCall &)>;

// The messenger of method channels shared by the host and `app`: one side installs the handler of
// a channel by name, the other invokes methods on it. A channel without a handler answers every
// call as not implemented.
class MethodChannelRegistry
{
public:
    void setMethodCallHandler(const QString &channel, MethodCallHandler handler)
    {
        if (handler)
            _handlers[channel] = std::move(handler);
        else
            _handlers.erase(channel);
    }
    MethodResult invokeMethod(const QString &channel, const QString &method,
                              const QVariant &arguments = {}) const
    {
        const auto it = _handlers.find(channel);
        if (it == _handlers.end())
            return MethodResult::notImplemented();
        // Copy first: a handler may replace itself while it runs.
        const MethodCallHandler handler = it->second;
        return handler(MethodCall{method, arguments});
    }

private:
    std::map<QString, MethodCallHandler> _handlers;
};

// What the host gives `app`: the command-line arguments (program path left out), the main window
// that `app` fills with its screens, the channel messenger, and the links that later launches of
// the program hand over to this running instance.
class HostBridge
{
public:
    virtual ~HostBridge() = default;
    virtual int version() const = 0;
    virtual QStringList arguments() const = 0;
    virtual QQuickWindow *window() const = 0;
    virtual MethodChannelRegistry &channels() = 0;
    // Installs the receiver of handed-over links. Links that arrived before a receiver existed are
    // delivered to it at once, in arrival order.
    virtual void setLinkListener(std::function<void(const QString &link)> listener) = 0;
};

// The entry of `app`: 0 when `app` has started (its root or its error screen goes into the
// window, and `app` shows the window once it has placed it), any other value when it could not
// start at all (the host then ends without showing the window).
using AppEntry = int (*)(HostBridge *bridge);

}   // namespace zelvo::host
