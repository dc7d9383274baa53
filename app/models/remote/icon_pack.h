#pragma once
// An icon pack the user added by its address: the document's name, description and icons, and
// the address it was fetched from.

#include <QList>
#include <QString>

#include <optional>

#include "utils/json.h"

struct IconPackData
{
    QString name;
    QString url;   // address of the icon's image

    static IconPackData fromJson(const Json &json);
    Json toJson() const;
};

struct IconPack
{
    QString url;   // where the pack was fetched from; the empty text until the holder sets it
    QString name;
    QString description;
    QList<IconPackData> icons;

    static IconPack fromJson(const Json &json);
    Json toJson() const;

    // A missing argument keeps the current value.
    IconPack copyWith(const std::optional<QList<IconPackData>> &newIcons = std::nullopt,
                      const std::optional<QString> &newUrl = std::nullopt) const;
};
