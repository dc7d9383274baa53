/*
 * Runs the requests that change an item's played, favourite or resume state and folds the results
 * into lists. Each operation awaits its Repository call, checks that the holder still exists, then
 * either reports the error or emits an effect. Lists hand that effect to applyItemEffect, which
 * edits their copy of the items and says whether to publish it. A played change also goes on to
 * the Trakt history.
 */
#include "common/state/item_cubit.h"
#include "common/state/holder_guard.h"

#include <QCoreApplication>
#include <QPointer>

#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "common/state/trakt_cubit.h"

// Tasks are named before they are awaited: g++ 12 destroys temporaries that live inside a co_await
// expression twice.

namespace {
ItemCubit *g_itemCubit = nullptr;
ItemCubit::TraktHistoryUpdater &traktUpdater()
{
    static ItemCubit::TraktHistoryUpdater updater;
    return updater;
}
}   // namespace

ItemCubit &ItemCubit::instance()
{
    if (!g_itemCubit) {
        g_itemCubit = new ItemCubit(QCoreApplication::instance());
        // The application object owns the holder; clearing the pointer on destruction keeps a
        // later call from returning a dangling reference.
        QObject::connect(g_itemCubit, &QObject::destroyed, [] { g_itemCubit = nullptr; });
    }
    return *g_itemCubit;
}

void ItemCubit::setTraktHistoryUpdater(TraktHistoryUpdater updater)
{
    traktUpdater() = std::move(updater);
}

void ItemCubit::_fail(std::exception_ptr error)
{
    // A closed holder drops the error without reporting it.
    if (isClosed())
        return;
    if (_report)
        _report(error);
    else
        ErrorExtension::toast(error);
}

QCoro::Task<void> ItemCubit::switchPlayedStatus(EmbyServer server, Item item)
{
    // Missing user data counts as not played, so such an item is asked to become played.
    const bool played = !(item.userData && item.userData->played);
    const ObjectGuard self(this);
    std::optional<UserData> userData;
    std::exception_ptr error;
    try {
        auto pending = Repository::updatePlayedStatus(server, item.id, played);
        userData = co_await std::move(pending);
    } catch (...) {
        error = std::current_exception();
    }
    // The holder may be deleted during the wait, so this check comes before any use of a member,
    // on success and failure alike. That is why the catch block only stores the exception.
    if (!self)
        co_return;
    if (error) {
        _fail(error);
        co_return;
    }
    // The effect carries the user data the server answered with, not the requested flag. A server
    // without an id is announced as -1.
    emitEffect<UpdateItemPlayedEffect>(server.id().value_or(-1), item.id, *userData);
    if (traktUpdater())
        traktUpdater()(server, item, userData->played);
    else if (TraktCubit *trakt = TraktCubit::instance())
        trakt->updateHistory(server, item, userData->played);
}

QCoro::Task<void> ItemCubit::switchFavoriteStatus(EmbyServer server, Item item)
{
    const bool favorite = !(item.userData && item.userData->isFavorite);
    const ObjectGuard self(this);
    std::optional<UserData> userData;
    std::exception_ptr error;
    try {
        auto pending = Repository::updateFavoriteStatus(server, item.id, favorite);
        userData = co_await std::move(pending);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        _fail(error);
        co_return;
    }
    emitEffect<UpdateItemFavoriteEffect>(server.id().value_or(-1), item.id, *userData);
}

QCoro::Task<void> ItemCubit::deleteResumeItem(EmbyServer server, Item item)
{
    const ObjectGuard self(this);
    std::exception_ptr error;
    try {
        auto pending = Repository::deleteResumeItem(server, item.id);
        co_await std::move(pending);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        _fail(error);
        co_return;
    }
    emitEffect<DeleteResumeItemEffect>(server.id().value_or(-1), item);
}

bool applyItemEffect(const Effect &effect, qint64 listServerId, QList<Item> &items, bool isResumeList)
{
    bool changed = false;
    auto replaceUserData = [&](qint64 serverId, const QString &itemId, const UserData &userData) {
        if (serverId != listServerId)
            return;
        // The loop does not stop at the first match, because an id may occur in several rows. A
        // match counts as a change even if the user data is equal.
        for (Item &item : items) {
            if (item.id == itemId) {
                item = item.copyWith(std::nullopt, userData);
                changed = true;
            }
        }
    };
    if (const auto *played = effect.as<UpdateItemPlayedEffect>()) {
        replaceUserData(played->serverId, played->itemId, played->userData);
    } else if (const auto *favorite = effect.as<UpdateItemFavoriteEffect>()) {
        replaceUserData(favorite->serverId, favorite->itemId, favorite->userData);
    } else if (const auto *removed = effect.as<DeleteResumeItemEffect>()) {
        if (isResumeList && removed->serverId == listServerId) {
            const qsizetype before = items.size();
            items.removeIf([&](const Item &item) { return item.id == removed->item.id; });
            // Comparing sizes tells whether the id was in the list at all.
            changed = items.size() != before;
        }
    }
    return changed;
}
