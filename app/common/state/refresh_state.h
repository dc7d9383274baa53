#pragma once
// The state of every paged list: which load is under way or finished, the items shown, the
// server's total and, after a success, whether the list looks complete (see isLastPage).

#include <QList>

#include <exception>
#include <optional>
#include <variant>

#include "models/remote/item_list.h"

// Page size of the paged lists. Servers may answer with fewer items than asked for and still hold
// more (items they filter after paging), so a short page does not end a list.
inline constexpr int refreshPageSize = 60;

template <class T>
class RefreshState
{
public:
    enum class Kind { refreshing,
                      loading,
                      refreshSuccess,
                      loadSuccess,
                      refreshFailure,
                      loadFailure };

    static RefreshState refreshing(QList<T> items = {}, qint64 total = 0) { return {Kind::refreshing, items, total}; }
    static RefreshState loading(QList<T> items, qint64 total) { return {Kind::loading, items, total}; }
    static RefreshState refreshSuccess(QList<T> items, qint64 total, bool noMore)
    {
        return {Kind::refreshSuccess, items, total, noMore};
    }
    static RefreshState loadSuccess(QList<T> items, qint64 total, bool noMore)
    {
        return {Kind::loadSuccess, items, total, noMore};
    }
    static RefreshState refreshFailure(QList<T> items, qint64 total, std::exception_ptr error)
    {
        return {Kind::refreshFailure, items, total, false, error};
    }
    static RefreshState loadFailure(QList<T> items, qint64 total, std::exception_ptr error)
    {
        return {Kind::loadFailure, items, total, false, error};
    }

    Kind kind() const { return _kind; }
    const QList<T> &items() const { return _items; }
    qint64 total() const { return _total; }
    bool noMore() const { return _noMore; }               // success kinds only
    std::exception_ptr error() const { return _error; }   // failure kinds only

    bool isSuccess() const { return _kind == Kind::refreshSuccess || _kind == Kind::loadSuccess; }
    bool isFailure() const { return _kind == Kind::refreshFailure || _kind == Kind::loadFailure; }
    bool isBusy() const { return _kind == Kind::refreshing || _kind == Kind::loading; }

    // The same kind with the items replaced (and the total when given); noMore and error stay.
    RefreshState copyWith(QList<T> newItems, std::optional<qint64> newTotal = std::nullopt) const
    {
        RefreshState copy = *this;
        copy._items = std::move(newItems);
        if (newTotal)
            copy._total = *newTotal;
        return copy;
    }

    bool operator==(const RefreshState &other) const
    {
        return _kind == other._kind && _items == other._items && _total == other._total
            && _noMore == other._noMore && _error == other._error;
    }

    // Whether the list looks complete after a page of `received` items left `held` items against the
    // server's `total`: the page was empty, or the total is reached. Views use it to show or hide
    // their "more" indicator only; the list still asks again when the end is reached.
    static bool isLastPage(qsizetype received, qsizetype held, qint64 total) { return received == 0 || held >= total; }

private:
    RefreshState(Kind kind, QList<T> items, qint64 total, bool noMore = false, std::exception_ptr error = nullptr)
        : _kind(kind), _items(std::move(items)), _total(total), _noMore(noMore), _error(error)
    {
    }

    Kind _kind;
    QList<T> _items;
    qint64 _total;
    bool _noMore;
    std::exception_ptr _error;
};

using ItemRefreshState = RefreshState<Item>;
