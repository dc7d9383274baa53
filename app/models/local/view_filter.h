#pragma once
// ViewFilter: a list of items that is not a library tab (the items with one tag, of one genre,
// inside one folder, of one studio, the user's favourites of one kind, the works of one person).
// Tiles hand it to the "/view/filter" route in its JSON form; the filtered list screen reads it
// back and stores its sort, filter and cover type under getControllerId().
//
// JSON forms ("type" a number, "itemType" the server's type text):
//   tag 1, genre 2     {"type","name","id","parentId"}   (parentId null when absent)
//   folder 3, studio 6 {"type","name","id"}
//   favourites 4       {"type","name","itemType"}
//   person 5           {"type","name","itemType","peopleId"}

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include "models/local/item_type.h"
#include "utils/json.h"

class ViewFilter
{
public:
    enum class Kind { tag = 1,
                      genre = 2,
                      folder = 3,
                      favorite = 4,
                      people = 5,
                      studio = 6 };

    ViewFilter() = default;

    static ViewFilter tag(QString name, QString id, std::optional<QString> parentId = std::nullopt);
    static ViewFilter genre(QString name, QString id, std::optional<QString> parentId = std::nullopt);
    static ViewFilter folder(QString name, QString id);
    static ViewFilter favorite(QString name, ItemType itemType);
    static ViewFilter people(QString name, ItemType itemType, QString peopleId);
    static ViewFilter studio(QString name, QString id);

    // Throws JsonError on an unknown kind, a missing field or an unknown item type.
    static ViewFilter fromJson(const Json &json);
    Json toJson() const;
    // The route argument: a registered ViewFilter, or the JSON form as a map or QJsonObject.
    static ViewFilter fromVariant(const QVariant &value);
    QVariantMap toVariantMap() const;

    Kind type() const { return _type; }
    const QString &name() const { return _name; }
    // tag, genre, folder, studio
    const QString &id() const { return _id; }
    // tag, genre: the library it was opened from
    const std::optional<QString> &parentId() const { return _parentId; }
    // favourites, person
    std::optional<ItemType> itemType() const { return _itemType; }
    // person
    const QString &peopleId() const { return _peopleId; }

    // The key under which the list's sort, filter and cover type are stored for a server.
    QString getControllerId() const;

    bool operator==(const ViewFilter &other) const = default;

private:
    Kind _type = Kind::tag;
    QString _name;
    QString _id;
    std::optional<QString> _parentId;
    std::optional<ItemType> _itemType;
    QString _peopleId;
};

// The value name of an item type as stored keys use it ("movie", "tvChannel", "boxSet").
QString itemTypeValueName(ItemType type);

Q_DECLARE_METATYPE(ViewFilter)
