#pragma once

// The stream of incoming deep links (scheme "zelvo"): links on the command line of this launch,
// and links that later launches of the program hand over to this running instance. The Trakt
// sign-in callback zelvo://trakt?code=... arrives this way.
//
// Links that arrive before anyone listens are kept and delivered to the first subscriber, in
// order, so a subscriber created late in start-up misses nothing.

#include <QObject>
#include <QUrl>

#include <functional>
#include <vector>

class DeepLinks : public QObject
{
    Q_OBJECT
public:
    static DeepLinks *instance();

    // Calls `handler` with every link from now on, first with those kept so far (delivered from
    // the event loop, not inside this call). The subscription ends when `context` is destroyed.
    QMetaObject::Connection subscribe(QObject *context, std::function<void(const QUrl &)> handler);

    // A link from the host or the command line. Text that is not an absolute URL with a scheme of two
    // letters or more is ignored.
    void add(const QString &link);

    // Links not yet delivered to any subscriber.
    std::vector<QUrl> pending() const { return _pending; }

    // Forgets kept links and subscribers (tests).
    void reset();

signals:
    void linkReceived(const QUrl &link);

private:
    explicit DeepLinks(QObject *parent = nullptr);
    void _flush();

    std::vector<QUrl> _pending;
    bool _hasSubscriber = false;
};
