#pragma once
// A library of the home screen with its latest items.

#include <QList>

#include "models/remote/item_list.h"

struct UserView
{
    Item view;                 // the library (a user view of the server)
    QList<Item> latestItems;   // filled by the home screen
    bool isHidden = false;     // the library's id is in the server's hideLibraryList

    UserView copyWith(const QList<Item> &newLatestItems) const { return UserView{view, newLatestItems, isHidden}; }

    bool operator==(const UserView &other) const
    {
        return view == other.view && latestItems == other.latestItems && isHidden == other.isHidden;
    }
};

inline size_t qHash(const UserView &value, size_t seed = 0)
{
    return qHashMulti(seed, value.view, value.latestItems, value.isHidden);
}
