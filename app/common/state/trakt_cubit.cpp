/*
 * Holds the Trakt login as cubit state, keeps it in protected storage and reports played changes
 * to the Trakt history. A login runs from launchAuthentication through the browser to _onDeepLink,
 * which checks the answer and hands its code to authentication; update then stores the result and
 * emits it. The request client reaches the login through HolderTraktLogin. The renewal at start
 * and the history updates share _lock, so they take turns. Coroutines can outlive the cubit, so
 * they test an ObjectGuard after waiting, before they touch members again.
 */
#include "common/state/trakt_cubit.h"
#include "common/state/holder_guard.h"
#include "common/trakt/trakt_login.h"

#include "common/state/holder_qml.h"

#include "common/global/app_config_cubit.h"
#include "common/global/deep_links.h"
#include "common/global/storage_util.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/trakt/trakt_interceptor.h"
#include "common/trakt/trakt_options.h"
#include "common/trakt/trakt_repository.h"
#include "models/local/data_protection.h"
#include "models/local/item_type.h"
#include "s.h"

#include <QDateTime>
#include "common/global/url_opener.h"
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QCoreApplication>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcTrakt, "zelvo.trakt", QtInfoMsg)

namespace {

// A token is renewed at start when it expires within this time.
constexpr qint64 renewAheadMs = 7'200'000;

QString keyName()
{
    return QString::fromLatin1(TraktCubit::traktConfigKey);
}

// One id present on both sides and equal is enough; a missing or different id does not rule out a
// match by another. The numeric ids are compared as decimal text, so 603 matches "603".
bool idsMatch(const TraktIds &ids, const std::optional<QString> &imdb, const std::optional<QString> &tmdb,
              const std::optional<QString> &tvdb)
{
    if (ids.imdb && imdb && *ids.imdb == *imdb)
        return true;
    if (ids.tmdb && tmdb && QString::number(*ids.tmdb) == *tmdb)
        return true;
    return ids.tvdb && tvdb && QString::number(*ids.tvdb) == *tvdb;
}

// An absent number stays absent instead of becoming "0", which would count as an id in the checks
// further on.
std::optional<QString> numberText(const std::optional<qint64> &value)
{
    if (!value)
        return std::nullopt;
    return QString::number(*value);
}

// The Trakt request step's view of the login: the holder the client reads from (the global one,
// else the last one made), looked up at each call so that a holder gone meanwhile is never touched.
class HolderTraktLogin : public TraktLogin
{
public:
    std::optional<TraktConfig> config() const override
    {
        const TraktCubit *cubit = TraktCubit::attached();
        return cubit ? cubit->state().config : std::nullopt;
    }
    QCoro::Task<> storeRenewed(TraktConfig config) override
    {
        if (TraktCubit *cubit = TraktCubit::attached()) {
            QCoro::Task<> storing = cubit->update(std::move(config));
            co_await storing;
        }
    }
    QCoro::Task<> authorisationRefused() override
    {
        // Logging out suspends, and the holder may be destroyed in that time, so it is watched by
        // a QPointer and tested again before the notice. The notice comes last, when the login is
        // already cleared.
        QPointer<TraktCubit> cubit = TraktCubit::attached();
        if (cubit) {
            QCoro::Task<> leaving = cubit->logout();
            co_await leaving;
        }
        if (cubit)
            cubit->showAuthExpired();
    }
};

}   // namespace

TraktCubit::TraktCubit(std::optional<TraktConfig> config, QObject *parent)
    : Cubit<TraktState>(TraktState{std::move(config), false}, parent)
{
    // The holder made last becomes the one HolderTraktLogin finds. The step is installed once and
    // serves later holders too, since it looks the holder up at each call.
    _attached = this;
    if (!TraktLogin::current())
        TraktLogin::install(std::make_shared<HolderTraktLogin>());
    forwardEffect(this, &TraktCubit::authExpired);
    TraktInterceptor::install();
    _openUrl = [](const QUrl &url) { return UrlOpener::open(url); };
    _seriesLookup = [](EmbyServer server, Item item) -> QCoro::Task<std::optional<Item>> {
        // seriesId is dereferenced unchecked: getSeries calls this lookup only for an item with a
        // non-empty series id.
        Item series = co_await Repository::getItemInfo(std::move(server), CacheMode::cacheFirst, *item.seriesId);
        co_return series;
    };
    DeepLinks::instance()->subscribe(this, [this](const QUrl &link) { _onDeepLink(link); });
    // Comes last because the coroutine runs inside this call up to its first suspension, and a
    // renewal needs the login state and the request step in place.
    _refreshTokenIfNeed();
}

TraktCubit::~TraktCubit() = default;

QCoro::Task<TraktCubit *> TraktCubit::init()
{
    if (_instance)
        throw std::logic_error("TraktCubit.instance is already set");
    std::optional<TraktConfig> config = co_await _getTraktConfig();
    // Checked a second time because another init may have set the instance while this one waited
    // for storage.
    if (_instance)
        throw std::logic_error("TraktCubit.instance is already set");
    _instance = new TraktCubit(std::move(config), QCoreApplication::instance());
    co_return _instance.data();
}

// A missing, unreadable or malformed login gives nullopt, which means logged out. The stored text
// is not removed in those cases, so bringLoginUnderTheKey can still find and judge it.
QCoro::Task<std::optional<TraktConfig>> TraktCubit::_getTraktConfig()
{
    QCoro::Task<std::optional<QString>> reading = StorageUtil::getString(keyName());
    const std::optional<QString> stored = co_await reading;
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    const UnprotectResult opened = DataProtection::unprotect(*stored);
    if (!opened.isReadable()) {
        qCWarning(lcTrakt) << "the stored Trakt login cannot be unprotected; logged out";
        co_return std::nullopt;
    }
    std::optional<TraktConfig> config;
    try {
        config = TraktConfig::fromJson(json::parse(opened.value.toUtf8()));
    } catch (const std::exception &) {
        qCWarning(lcTrakt) << "the stored Trakt login is unreadable; logged out";
        co_return std::nullopt;
    }
    if (opened.needsProtection()) {
        // Written before protection existed: replace the plain tokens on disk at once.
        try {
            QCoro::Task<bool> writing = StorageUtil::putString(keyName(), DataProtection::protect(opened.value));
            co_await writing;
        } catch (const DataProtectionError &) {
            qCWarning(lcTrakt) << "the stored Trakt login could not be protected";
        }
    }
    co_return config;
}

// Brings a stored login in line with the present key: a legacy one is protected, an unreadable one
// is replaced by the mark that asks for a new login. A DataProtectionError from protect goes to
// the caller before anything is written.
QCoro::Task<> TraktCubit::bringLoginUnderTheKey()
{
    QCoro::Task<std::optional<QString>> reading = StorageUtil::getString(keyName());
    const std::optional<QString> stored = co_await reading;
    if (!stored || stored->isEmpty())
        co_return;
    const UnprotectResult opened = DataProtection::unprotect(*stored);
    QString replacement;
    if (opened.status == UnprotectResult::Status::Legacy)
        replacement = DataProtection::protect(opened.value);
    else if (opened.status == UnprotectResult::Status::Unreadable)
        replacement = QString::fromLatin1(DataProtection::askAgainMark);
    // Still empty when the login is neither legacy nor unreadable; storage is then left alone.
    if (replacement.isEmpty())
        co_return;
    QCoro::Task<bool> writing = StorageUtil::putString(keyName(), replacement);
    co_await writing;
    // A holder that is still authorized has a working login in memory, so the user is not asked to
    // log in again.
    if (opened.status == UnprotectResult::Status::Unreadable && _instance && !_instance->isAuthorized()) {
        qCWarning(lcTrakt) << "the stored Trakt login is asked again";
        _instance->showAuthExpired();
    }
}

// An installed check overrides the setting completely. Without a check and without loaded
// settings, syncing counts as off.
bool TraktCubit::isEnable() const
{
    if (_enabledCheck)
        return _enabledCheck();
    AppConfigCubit *settings = AppConfigCubit::instance();
    return settings && settings->state().enableTraktSync;
}

bool TraktCubit::isLoginAvailable() const
{
    return TraktOptions::current().hasCredentials();
}

QString TraktCubit::newState()
{
    // The buffer is filled as 32-bit words, 32 / 4 = 8 of them, so its size must stay a multiple
    // of four. The 256 random bits become 43 URL-safe characters once the padding is left out.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl TraktCubit::authorizeUrl(const QString &state)
{
    const TraktOptions &options = TraktOptions::current();
    const QString query = QStringLiteral("response_type=code&client_id=") + encodeQueryComponent(options.clientId)
        + QStringLiteral("&redirect_uri=") + encodeQueryComponent(QString::fromLatin1(trakt::redirectUri))
        + QStringLiteral("&state=") + encodeQueryComponent(state);
    // The parts are already percent-encoded; strict mode makes QUrl reject malformed text instead
    // of repairing it.
    return QUrl(options.siteUrl + QStringLiteral("/oauth/authorize?") + query, QUrl::StrictMode);
}

bool TraktCubit::launchAuthentication()
{
    if (!isLoginAvailable()) {
        const QString text = QStringLiteral("Trakt login is not available in this build: it has no Trakt client id and "
                                            "secret (ZELVO_TRAKT_CLIENT_ID, ZELVO_TRAKT_CLIENT_SECRET).");
        qCWarning(lcTrakt).noquote() << text;
        ToastUtil::showToast(text, ToastSeverity::error);
        return false;
    }
    // A new start replaces any earlier one: only the latest page's answer is accepted.
    _pendingState = newState();
    // The pending state is set before the browser opens, so an answer always has something to be
    // compared with. If opening fails it is cleared again, because an empty value means that no
    // login is awaited.
    if (!_openUrl || !_openUrl(authorizeUrl(_pendingState))) {
        qCWarning(lcTrakt) << "the browser could not be asked to open the Trakt authorisation page";
        _pendingState.clear();
        return false;
    }
    return true;
}

void TraktCubit::_onDeepLink(const QUrl &link)
{
    if (link.scheme().compare(QLatin1String("zelvo"), Qt::CaseInsensitive) != 0
        || link.host().compare(QLatin1String("trakt"), Qt::CaseInsensitive) != 0)
        return;
    const QUrlQuery query(link);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // A link without a code leaves the pending state alone, so the login under way can still be
    // answered by a later link.
    if (code.isEmpty())
        return;
    // The empty test is needed: a link without a state parameter yields an empty string, which
    // would equal the pending state when no login was started.
    if (_pendingState.isEmpty() || state != _pendingState) {
        qCWarning(lcTrakt) << "a Trakt authorisation link that answers no login started here was ignored";
        return;
    }
    // Cleared before the exchange starts, so the same link delivered twice starts one exchange.
    _pendingState.clear();
    authentication(code);
}

// Trades the code for a token, then uses the token to read the account's settings. The earlier
// login is removed from storage and state first, so a failed attempt ends logged out and does not
// return to it.
QCoro::Task<> TraktCubit::authentication(QString code)
{
    const ObjectGuard self(this);
    QCoro::Task<> starting = update(std::nullopt, true);
    co_await starting;
    if (!self)
        co_return;
    std::exception_ptr failure;
    std::optional<TraktConfig> config;
    try {
        TraktToken token = co_await TraktRepository::getTraktToken(code);
        TraktSettings settings = co_await TraktRepository::getTraktSettings(token.accessToken);
        // Set only when both requests have succeeded; a token whose settings could not be read is
        // not kept as a login.
        config = TraktConfig{std::move(token), std::move(settings)};
    } catch (...) {
        // Kept for after the handler, since C++ does not allow co_await inside a catch block.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A 401 here answers the code exchange, not a stored login: show its body, not "login expired".
        ErrorExtension::toast(failure, true);
        QCoro::Task<> ending = update(std::nullopt);
        co_await ending;
        co_return;
    }
    QCoro::Task<> storing = update(std::move(config));
    co_await storing;
}

// Storage is changed first and the state emitted after it, so listeners hear of a login once its
// write has ended. An exception from storage reaches the caller and leaves the state as it was.
QCoro::Task<> TraktCubit::update(std::optional<TraktConfig> config, bool isAuthorizing)
{
    const ObjectGuard self(this);
    QString stored;
    if (config) {
        try {
            stored = DataProtection::protect(QString::fromUtf8(json::dump(config->toJson())));
        } catch (const DataProtectionError &) {
            // Never write the tokens in the clear: the login then lasts for this run only, and
            // what is stored (a login whose key may come back) stays as it is.
            qCWarning(lcTrakt) << "the Trakt login could not be protected and is not stored";
        }
    }
    // Three cases: no config removes the stored login, a protected one overwrites it, and an empty
    // text, left by a failed protect, touches nothing.
    if (!config) {
        QCoro::Task<bool> removing = StorageUtil::remove(keyName());
        co_await removing;
    } else if (!stored.isEmpty()) {
        QCoro::Task<bool> writing = StorageUtil::putString(keyName(), stored);
        co_await writing;
    }
    // A holder destroyed meanwhile has still had its change stored; only the state is left out.
    if (!self)
        co_return;
    emitState(TraktState{std::move(config), isAuthorizing});
}

QCoro::Task<> TraktCubit::logout()
{
    QCoro::Task<> clearing = update(std::nullopt);
    co_await clearing;
}

void TraktCubit::showAuthExpired()
{
    // Without loaded translations the English texts are used, so the notice can be shown at any
    // time.
    const S *s = S::maybeCurrent();
    emitEffect<TraktAuthExpiredEffect>(s ? s->tip() : QStringLiteral("Tip"),
                                       s ? s->traktAuthExpired()
                                         : QStringLiteral("Trakt authorization has expired, please reauthorize"),
                                       s ? s->confirm() : QStringLiteral("Confirm"));
}

// ---- renewal at start

QCoro::Task<> TraktCubit::_refreshTokenIfNeed()
{
    const ObjectGuard self(this);
    // Runs when the lock grants its turn, which may be after the holder is gone, hence the test
    // inside the body.
    std::function<QCoro::Task<>()> body = [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        QCoro::Task<> running = self->_runRefreshTokenIfNeed();
        co_await running;
    };
    try {
        QCoro::Task<> locked = _lock.synchronized(std::move(body));
        co_await locked;
    } catch (const std::exception &e) {
        qCInfo(lcTrakt) << "the Trakt token was not renewed at start";
    }
    if (self) {
        // The flag is set before the signal and covers a renewal that was done, not needed or
        // failed. With no wait on the way, this can be reached inside the constructor, before
        // anyone could connect; latecomers need the flag.
        self->_refreshFinished = true;
        emit self->refreshFinished();
    }
}

QCoro::Task<> TraktCubit::_runRefreshTokenIfNeed()
{
    const ObjectGuard self(this);
    const std::optional<TraktConfig> config = state().config;
    if (!config)
        co_return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // expiresAt is in seconds, the other values in milliseconds. At now = 1,000,000,000 the limit
    // is 1,007,200,000: a token expiring at 1,008,000 s is kept, one expiring at 1,007,000 s is
    // renewed.
    if (now + renewAheadMs < config->token.expiresAt() * 1000)
        co_return;
    // A failure leaves the stored login as it is: the next 401 renews again.
    TraktToken token = co_await TraktRepository::refreshTraktToken(config->token.refreshToken);
    // The user may have logged out during the request; storing the new token then would log them
    // in again.
    if (!self || !self->state().config)
        co_return;
    // Built from the present state, not the copy read before the request, so that only the token
    // is replaced and settings changed meanwhile survive.
    QCoro::Task<> storing = self->update(self->state().config->copyWith(token));
    co_await storing;
}

// ---- history

std::optional<QString> TraktCubit::historyType(const Item &item)
{
    // Types without a Trakt counterpart give nullopt, and _runUpdateHistory then sends nothing.
    const std::optional<ItemType> kind = ItemTypes::formType(item.type);
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case ItemType::movie:
        return QStringLiteral("movies");
    case ItemType::series:
        return QStringLiteral("shows");
    case ItemType::season:
        return QStringLiteral("seasons");
    case ItemType::episode:
        return QStringLiteral("episodes");
    default:
        return std::nullopt;
    }
}

// Answers nullopt without any lookup when the item names no series.
QCoro::Task<std::optional<Item>> TraktCubit::getSeries(EmbyServer server, Item item)
{
    if (!item.seriesId || item.seriesId->isEmpty())
        co_return std::nullopt;
    QCoro::Task<std::optional<Item>> reading = _seriesLookup(std::move(server), std::move(item));
    co_return co_await reading;
}

// Returns at once and drops the task; the end is announced by historyUpdateFinished. This first
// check keeps updates out of the queue while syncing is off.
void TraktCubit::updateHistory(EmbyServer server, Item item, bool played)
{
    if (!isAuthorized() || !isEnable())
        return;
    _updateHistory(std::move(server), std::move(item), played);
}

QCoro::Task<> TraktCubit::_updateHistory(EmbyServer server, Item item, bool played)
{
    const ObjectGuard self(this);
    // The server and the item are captured by value because the body may run long after the caller
    // has returned.
    std::function<QCoro::Task<>()> body = [self, server, item, played]() -> QCoro::Task<> {
        // Checked again when its turn comes: the login or the setting may have changed meanwhile.
        if (!self || !self->isAuthorized() || !self->isEnable())
            co_return;
        QCoro::Task<> running = self->_runUpdateHistory(server, item, played);
        co_await running;
    };
    try {
        QCoro::Task<> locked = _lock.synchronized(std::move(body));
        co_await locked;
    } catch (const std::exception &e) {
        // Background work: the user is not told, nothing changes.
        qCInfo(lcTrakt) << "a Trakt history update failed";
    }
    // Sent after failures and skipped updates too, so it tells that the work has ended, not that
    // Trakt was changed.
    if (self)
        emit self->historyUpdateFinished();
}

// Finds the ids and numbers Trakt needs for the item, skips a play it already has, then sends the
// change.
QCoro::Task<> TraktCubit::_runUpdateHistory(EmbyServer server, Item item, bool played)
{
    const ObjectGuard self(this);
    const std::optional<QString> type = historyType(item);
    if (!type)
        co_return;
    std::optional<QString> imdb = item.getImdb();
    std::optional<QString> tmdb = numberText(item.getTmdb());
    std::optional<QString> tvdb = numberText(item.getTvdb());
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;

    // Seasons and episodes are named by their series' ids plus numbers. Episode 5 of season 2 has
    // parentIndexNumber 2 and indexNumber 5, while season 2 itself carries the 2 in indexNumber.
    // An item lacking a number it needs is not sent.
    if (*type == QLatin1String("seasons") || *type == QLatin1String("episodes")) {
        if (*type == QLatin1String("seasons")) {
            if (!item.indexNumber)
                co_return;
            seasonNumber = item.indexNumber;
        } else {
            if (!item.parentIndexNumber || !item.indexNumber)
                co_return;
            seasonNumber = item.parentIndexNumber;
            episodeNumber = item.indexNumber;
        }
        QCoro::Task<std::optional<Item>> reading = getSeries(server, item);
        const std::optional<Item> series = co_await reading;
        if (!self)
            co_return;
        // All three ids are replaced together, even by absent ones, so ids of the series and of
        // the episode are not mixed.
        if (series) {
            imdb = series->getImdb();
            tmdb = numberText(series->getTmdb());
            tvdb = numberText(series->getTvdb());
        }
    }
    // Without any id there is nothing to identify the title by.
    if (!imdb && !tmdb && !tvdb)
        co_return;

    // A movie or episode already in the fetched history is not sent again, which would add a
    // second play. Removals, shows and seasons go out without this check.
    if (played && (*type == QLatin1String("movies") || *type == QLatin1String("episodes"))) {
        QCoro::Task<QList<TraktHistory>> reading = TraktRepository::getTraktHistory(*type);
        const QList<TraktHistory> history = co_await reading;
        if (!self)
            co_return;
        for (const TraktHistory &entry : history) {
            if (*type == QLatin1String("movies")) {
                // For a movie an id match is enough; an episode must also agree in season and
                // number, since the ids compared there are those of the show.
                if (entry.movie && idsMatch(entry.movie->ids, imdb, tmdb, tvdb))
                    co_return;
            } else if (entry.show && entry.episode && idsMatch(entry.show->ids, imdb, tmdb, tvdb)
                       && entry.episode->season == seasonNumber && entry.episode->number == episodeNumber) {
                co_return;
            }
        }
    }
    QCoro::Task<void> sending =
        TraktRepository::updateTraktHistory(*type, played, episodeNumber, imdb, seasonNumber, tmdb, tvdb);
    co_await sending;
}
