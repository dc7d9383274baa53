#pragma once
// EpisodeCursor: where the episode being played stands in its series' list, shared by both
// players. The episode is found by its id, else by its season and number (a version of the same
// episode has an id of its own); the next and the previous are its neighbours in the list.

#include <QList>
#include <QString>

#include <optional>

struct EpisodeKey
{
    QString id;
    std::optional<qint64> season;   // the parent's index number
    std::optional<qint64> number;   // the index number
};

class EpisodeCursor
{
public:
    EpisodeCursor(const QList<EpisodeKey> &episodes, const EpisodeKey &current);

    // Positions in the list; none when the episode is not in it or has no such neighbour.
    std::optional<qsizetype> current() const { return _current; }
    std::optional<qsizetype> next() const;
    std::optional<qsizetype> previous() const;

private:
    qsizetype _size = 0;
    std::optional<qsizetype> _current;
};
