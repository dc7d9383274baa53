/*
 * Builds list filters through one factory for each kind and converts them to and from JSON and Qt
 * variants. The factories fill just the fields their kind uses, and the switches in toJson and
 * getControllerId rely on that. Maps and JSON objects from a route go through fromJson, which
 * checks them. A new kind needs a factory and a case in each of the three switches.
 */
#include "models/local/view_filter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

// Two separate failures, both naming the key: no itemType at all, and a text that formType does
// not know.
ItemType readItemType(const json::ObjectReader &r)
{
    const std::optional<QString> name = r.optString("itemType");
    if (!name)
        throw JsonError("itemType", "required key is missing");
    const std::optional<ItemType> type = ItemTypes::formType(*name);
    if (!type)
        throw JsonError("itemType", "`" + text(*name) + "` is not an item type");
    return *type;
}

QString readRequired(const json::ObjectReader &r, std::string_view key)
{
    const std::optional<QString> value = r.optString(key);
    if (!value)
        throw JsonError(std::string(key), "required key is missing");
    return *value;
}

}   // namespace

// Lowers just the first letter, so the text BoxSet becomes boxSet. The empty check guards the
// access to the first character.
QString itemTypeValueName(ItemType type)
{
    QString name = ItemTypes::itemType(type);
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return name;
}

ViewFilter ViewFilter::tag(QString name, QString id, std::optional<QString> parentId)
{
    ViewFilter f;
    f._type = Kind::tag;
    f._name = std::move(name);
    f._id = std::move(id);
    f._parentId = std::move(parentId);
    return f;
}

ViewFilter ViewFilter::genre(QString name, QString id, std::optional<QString> parentId)
{
    // A genre has the same fields as a tag; the kind is set afterwards because tag() sets its own.
    ViewFilter f = tag(std::move(name), std::move(id), std::move(parentId));
    f._type = Kind::genre;
    return f;
}

ViewFilter ViewFilter::folder(QString name, QString id)
{
    ViewFilter f;
    f._type = Kind::folder;
    f._name = std::move(name);
    f._id = std::move(id);
    return f;
}

ViewFilter ViewFilter::favorite(QString name, ItemType itemType)
{
    ViewFilter f;
    f._type = Kind::favorite;
    f._name = std::move(name);
    f._itemType = itemType;
    return f;
}

ViewFilter ViewFilter::people(QString name, ItemType itemType, QString peopleId)
{
    ViewFilter f = favorite(std::move(name), itemType);
    f._type = Kind::people;
    f._peopleId = std::move(peopleId);
    return f;
}

ViewFilter ViewFilter::studio(QString name, QString id)
{
    ViewFilter f = folder(std::move(name), std::move(id));
    f._type = Kind::studio;
    return f;
}

ViewFilter ViewFilter::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    const std::optional<qint64> type = r.optInt("type");
    if (!type)
        throw JsonError("type", "required key is missing");
    const QString name = r.getString("name");
    // The raw number is matched before it becomes a Kind, so 7, for example, throws instead of
    // giving a filter of no known kind.
    switch (*type) {
    case int(Kind::tag):
        return tag(name, readRequired(r, "id"), r.optString("parentId"));
    case int(Kind::genre):
        return genre(name, readRequired(r, "id"), r.optString("parentId"));
    case int(Kind::folder):
        return folder(name, readRequired(r, "id"));
    case int(Kind::favorite):
        return favorite(name, readItemType(r));
    case int(Kind::people):
        return people(name, readItemType(r), readRequired(r, "peopleId"));
    case int(Kind::studio):
        return studio(name, readRequired(r, "id"));
    default:
        throw JsonError("type", std::to_string(*type) + " is not a filter kind");
    }
}

Json ViewFilter::toJson() const
{
    Json json = Json::object();
    json["type"] = int(_type);
    json["name"] = text(_name);
    switch (_type) {
    case Kind::tag:
    case Kind::genre:
        json["id"] = text(_id);
        // Written as null when absent, so the key is there either way.
        json["parentId"] = _parentId ? Json(text(*_parentId)) : Json(nullptr);
        break;
    case Kind::folder:
    case Kind::studio:
        json["id"] = text(_id);
        break;
    case Kind::favorite:
        // favorite() and people() set the item type, so filters they build do not reach the
        // fallback to movie.
        json["itemType"] = text(ItemTypes::itemType(_itemType.value_or(ItemType::movie)));
        break;
    case Kind::people:
        json["itemType"] = text(ItemTypes::itemType(_itemType.value_or(ItemType::movie)));
        json["peopleId"] = text(_peopleId);
        break;
    }
    return json;
}

ViewFilter ViewFilter::fromVariant(const QVariant &value)
{
    // A filter passed as itself is returned at once, without the trip through JSON and its checks.
    if (value.metaType() == QMetaType::fromType<ViewFilter>())
        return value.value<ViewFilter>();
    QJsonObject object;
    if (value.typeId() == QMetaType::QJsonObject)
        object = value.toJsonObject();
    else if (value.typeId() == QMetaType::QVariantMap)
        object = QJsonObject::fromVariantMap(value.toMap());
    else
        throw JsonError("expected a view filter object");
    // Qt's JSON and the app's Json are different types, so compact UTF-8 text carries the data
    // between them. The end pointer bounds the parse.
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return fromJson(Json::parse(bytes.constData(), bytes.constData() + bytes.size()));
}

QVariantMap ViewFilter::toVariantMap() const
{
    const std::string dumped = toJson().dump();
    return QJsonDocument::fromJson(QByteArray::fromStdString(dumped)).object().toVariantMap();
}

// Tags and genres are keyed by library, not by their own id: all genres opened from library 12
// share genre_12, and those without a library share genre_null. Folders have a key each,
// favourites and people one per item type, such as people_movie, and all studios share one. Lists
// with the same key share their stored settings.
QString ViewFilter::getControllerId() const
{
    switch (_type) {
    case Kind::tag:
        return QStringLiteral("tag_") + _parentId.value_or(QStringLiteral("null"));
    case Kind::genre:
        return QStringLiteral("genre_") + _parentId.value_or(QStringLiteral("null"));
    case Kind::folder:
        return QStringLiteral("folder_") + _id;
    case Kind::favorite:
        return QStringLiteral("favorite_") + itemTypeValueName(_itemType.value_or(ItemType::movie));
    case Kind::people:
        return QStringLiteral("people_") + itemTypeValueName(_itemType.value_or(ItemType::movie));
    case Kind::studio:
        return QStringLiteral("studio");
    }
    return {};
}

namespace {
// The router finds the type by name ("ViewFilter") when a screen passes a filter itself.
const int registeredViewFilter = qRegisterMetaType<ViewFilter>("ViewFilter");
}   // namespace
