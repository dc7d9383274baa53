#pragma once
// TraktCubit: the one global holder of the Trakt login. It logs in with the OAuth authorisation
// code (the browser shows Trakt's page, Trakt sends the code back through the link
// zelvo://trakt?code=...&state=...), keeps the login in the preferences protected at rest, renews
// the access token at start when it expires within two hours, and adds or removes watched
// entries for films, series, seasons and episodes in the background.
//
// A code is accepted only as the answer to a login the user started here: each start sends a
// fresh random `state`, and a link is taken only while that login is pending and only with that
// same state. Any other link (a web page opening zelvo://trakt?code=... by itself) changes nothing,
// so nobody can sign the user into another account.
//
// Without the build's client id and secret the login is off: `launchAuthentication` says so with a
// toast and opens nothing.
//
// The lock serialises the start-up renewal and the history updates: an update waits for the
// renewal, and two updates never interleave.

#include "common/state/cubit.h"
#include "common/state/trakt_state.h"
#include "common/trakt/async_lock.h"
#include "models/local/emby_server.h"
#include "models/remote/item_list.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The authorisation was refused at a renewal: the main window shows a dialog with these texts and
// one button that closes it. Views receive it as the holder's authExpired signal.
class TraktAuthExpiredEffect : public Effect
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(QString confirm MEMBER confirm)

public:
    TraktAuthExpiredEffect() = default;
    TraktAuthExpiredEffect(QString title, QString content, QString confirm)
        : title(std::move(title)), content(std::move(content)), confirm(std::move(confirm))
    {
    }
    QString title;
    QString content;
    QString confirm;
};

class TraktCubit : public Cubit<TraktState>
{
    Q_OBJECT
    // The login as views read it: state.authorized, state.authorizing, state.userName.
    Q_PROPERTY(TraktState state READ state NOTIFY stateChanged)
    // The same values under the names views used before the state property.
    Q_PROPERTY(bool authorized READ isAuthorized NOTIFY stateChanged)
    Q_PROPERTY(bool authorizing READ isAuthorizing NOTIFY stateChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY stateChanged)
    Q_PROPERTY(bool loginAvailable READ isLoginAvailable CONSTANT)

public:
    static constexpr const char *traktConfigKey = "traktConfigKey";

    // Reads the stored login and creates the global holder with it. Throws when it exists already.
    static QCoro::Task<TraktCubit *> init();
    static TraktCubit *instance() { return _instance; }

    // The holder the Trakt client reads its login from: the global one, else the last one made.
    static TraktCubit *attached() { return _instance ? _instance.data() : _attached.data(); }

    explicit TraktCubit(std::optional<TraktConfig> config, QObject *parent = nullptr);
    ~TraktCubit() override;

    // Opens Trakt's authorisation page in the system browser and starts waiting for its answer.
    // False when the login is off in this build or the browser could not be asked.
    Q_INVOKABLE bool launchAuthentication();
    // Completes a login with the code of an accepted link.
    QCoro::Task<> authentication(QString code);
    // Stores the login (removes it for none), then emits it.
    QCoro::Task<> update(std::optional<TraktConfig> config, bool isAuthorizing = false);
    QCoro::Task<> logout();
    Q_INVOKABLE void logoutLater() { logout(); }

    bool isAuthorized() const { return state().isAuthorized(); }
    bool isAuthorizing() const { return state().isAuthorizing; }
    QString userName() const { return state().userName(); }
    // The setting enableTraktSync.
    bool isEnable() const;
    // Whether this build can log in to Trakt at all (client id and secret known).
    bool isLoginAvailable() const;
    // Whether a login started here still waits for its link.
    bool hasPendingLogin() const { return !_pendingState.isEmpty(); }
    // Whether the renewal check of the start has ended (renewed, not needed or failed).
    bool isRefreshFinished() const { return _refreshFinished; }

    // Adds (played) or removes the item in the Trakt history when logged in and enabled; returns at
    // once, the work runs under the lock and its failures are dropped.
    void updateHistory(EmbyServer server, Item item, bool played);
    // The item's series (none without SeriesId), read through the response cache first.
    QCoro::Task<std::optional<Item>> getSeries(EmbyServer server, Item item);

    static QCoro::Task<std::optional<TraktConfig>> _getTraktConfig();

    // Brings the stored login under the key protect() uses now (see data_protection.h): a login
    // stored before protection existed is protected; one no key here opens is replaced by the mark
    // "asked again", and the holder, when there is one, shows the expired-authorisation dialog.
    static QCoro::Task<> bringLoginUnderTheKey();

    // The deep-link entry: a link from the command line or from a later launch.
    void _onDeepLink(const QUrl &link);
    // Shows the expired-authorisation dialog (a renewal was refused).
    void showAuthExpired();

    AsyncLock &lock() { return _lock; }

    // Replaceable parts (tests, other platforms): opening the browser, reading a series, the setting.
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { _openUrl = std::move(opener); }
    void setSeriesLookup(std::function<QCoro::Task<std::optional<Item>>(EmbyServer, Item)> lookup)
    {
        _seriesLookup = std::move(lookup);
    }
    void setEnabledCheck(std::function<bool()> check) { _enabledCheck = std::move(check); }

    // The authorisation page for a login with `state`.
    static QUrl authorizeUrl(const QString &state);
    // A fresh random state: 32 bytes from the system's generator, Base64url without padding.
    static QString newState();
    // The history category of an item kind ("movies", "shows", "seasons", "episodes"), or none.
    static std::optional<QString> historyType(const Item &item);

signals:
    // Each TraktAuthExpiredEffect, typed for views.
    void authExpired(const TraktAuthExpiredEffect &effect);
    // A started renewal or history update has ended (whatever its outcome); for tests and logs.
    void refreshFinished();
    void historyUpdateFinished();

private:
    QCoro::Task<> _refreshTokenIfNeed();
    QCoro::Task<> _runRefreshTokenIfNeed();
    QCoro::Task<> _updateHistory(EmbyServer server, Item item, bool played);
    QCoro::Task<> _runUpdateHistory(EmbyServer server, Item item, bool played);

    AsyncLock _lock;
    QString _pendingState;
    bool _refreshFinished = false;
    std::function<bool(const QUrl &)> _openUrl;
    std::function<QCoro::Task<std::optional<Item>>(EmbyServer, Item)> _seriesLookup;
    std::function<bool()> _enabledCheck;

    static inline QPointer<TraktCubit> _instance;
    static inline QPointer<TraktCubit> _attached;
};
