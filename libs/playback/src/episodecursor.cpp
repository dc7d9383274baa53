/*
 * The list is searched once, in the constructor; after that next() and previous() are only bounds
 * checks on the stored position and size.
 */
#include "episodecursor.h"

EpisodeCursor::EpisodeCursor(const QList<EpisodeKey> &episodes, const EpisodeKey &current)
    : _size(episodes.size())
{
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        if (episodes.at(i).id == current.id) {
            _current = i;
            return;
        }
    }
    // Runs once no id matched; two missing values compare equal, so a key without season and
    // number matches an entry lacking both.
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        const EpisodeKey &e = episodes.at(i);
        if (e.season == current.season && e.number == current.number) {
            _current = i;
            return;
        }
    }
}

std::optional<qsizetype> EpisodeCursor::next() const
{
    if (!_current || *_current + 1 >= _size)
        return std::nullopt;
    return *_current + 1;
}

std::optional<qsizetype> EpisodeCursor::previous() const
{
    if (!_current || *_current <= 0)
        return std::nullopt;
    return *_current - 1;
}
