#pragma once
// LibraryFilter: the user's filter of a library list as the control bar, its filter sheet and the
// list holder pass it: the play state by value name ("all", "isPlayed", ...), favourites only, and
// the picked entries of each list.

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "pages/components/name_id_entry.h"

struct LibraryFilter
{
    Q_GADGET
    QML_VALUE_TYPE(libraryFilter)
    Q_PROPERTY(QString playState MEMBER playState)
    Q_PROPERTY(bool favoritesOnly MEMBER favoritesOnly)
    Q_PROPERTY(QList<NameIdEntry> genres MEMBER genres)
    Q_PROPERTY(QList<NameIdEntry> tags MEMBER tags)
    Q_PROPERTY(QList<NameIdEntry> years MEMBER years)
    Q_PROPERTY(QList<NameIdEntry> studios MEMBER studios)
    Q_PROPERTY(QList<NameIdEntry> officialRatings MEMBER officialRatings)

public:
    QString playState = QStringLiteral("all");
    bool favoritesOnly = false;
    QList<NameIdEntry> genres;
    QList<NameIdEntry> tags;
    QList<NameIdEntry> years;
    QList<NameIdEntry> studios;
    QList<NameIdEntry> officialRatings;

    bool operator==(const LibraryFilter &other) const = default;
};
