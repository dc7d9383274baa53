#pragma once
// A small map from library tab to a value that keeps the order in which tabs were first put in
// (that order is also the order of its JSON object).

#include <QList>

#include <optional>
#include <utility>

#include "models/local/view_tab.h"

template <class V>
class TabMap
{
public:
    using Entry = std::pair<ViewTab, V>;

    TabMap() = default;
    TabMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &e : entries)
            *this = with(e.first, e.second);
    }

    const QList<Entry> &entries() const { return _entries; }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }

    bool contains(ViewTab tab) const { return find(tab) >= 0; }
    std::optional<V> value(ViewTab tab) const
    {
        const qsizetype i = find(tab);
        return i >= 0 ? std::optional<V>(_entries.at(i).second) : std::nullopt;
    }

    // A copy with the tab's value replaced in its place, or appended when the tab is new.
    TabMap with(ViewTab tab, const V &v) const
    {
        TabMap copy = *this;
        const qsizetype i = find(tab);
        if (i >= 0)
            copy._entries[i].second = v;
        else
            copy._entries.append({tab, v});
        return copy;
    }

    // Same tabs with equal values, in any order.
    bool operator==(const TabMap &other) const
    {
        if (size() != other.size())
            return false;
        for (const Entry &e : _entries) {
            const qsizetype i = other.find(e.first);
            if (i < 0 || !(other._entries.at(i).second == e.second))
                return false;
        }
        return true;
    }

private:
    qsizetype find(ViewTab tab) const
    {
        for (qsizetype i = 0; i < _entries.size(); ++i) {
            if (_entries.at(i).first == tab)
                return i;
        }
        return -1;
    }

    QList<Entry> _entries;
};

template <class V>
size_t qHash(const TabMap<V> &map, size_t seed = 0)
{
    // A sum, so that the order of the tabs does not change the hash.
    size_t sum = 0;
    for (const auto &e : map.entries())
        sum += qHashMulti(0, int(e.first), e.second);
    return qHashMulti(seed, map.size(), sum);
}
