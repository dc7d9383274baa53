// Readers and writers of the library view records.

#include "models/local/view_cover_type_data.h"
#include "models/local/view_filter_data.h"
#include "models/local/view_sort_data.h"
#include "models/record_support.h"

namespace {

QString requiredId(const json::ObjectReader &r)
{
    return records::required(r.optString("id"), "id");
}

template <class E>
E requiredEnum(const json::ObjectReader &r, std::string_view key)
{
    // A missing key is told apart from a bad value: the first throws here, the second inside
    // enumFromJson.
    const Json *v = r.raw(key);
    if (!v)
        throw JsonError(std::string(key), "required key is missing");
    return json::within(key, [&] { return enumFromJson<E>(*v); });
}

// An object of tab names to values read by `read`; an unknown tab name fails.
template <class V, class F>
TabMap<V> readTabMap(const json::ObjectReader &r, std::string_view key, F &&read)
{
    const Json *v = r.raw(key);
    if (!v)
        throw JsonError(std::string(key), "required key is missing");
    return json::within(key, [&] {
        // An array or a text is refused here; an empty object passes and gives an empty map.
        if (!v->is_object())
            throw JsonError("expected an object, found " + json::typeName(*v));
        TabMap<V> map;
        for (auto it = v->begin(); it != v->end(); ++it) {
            const auto tab = enumFromName<ViewTab>(QString::fromStdString(it.key()));
            if (!tab)
                throw JsonError(it.key(), "`" + it.key() + "` is not one of the supported values: " + enumMetaOf<ViewTab>().names.join(QStringLiteral(", ")).toStdString());
            // with() returns a new map, so the result has to be assigned back. New tabs are
            // appended, so the map keeps the order of iteration. The inner json::within ties an
            // error in the value to its tab, inside the outer key.
            map = map.with(*tab, json::within(it.key(), [&] { return read(it.value()); }));
        }
        return map;
    });
}

// Counterpart of readTabMap: entries go out in the map's own order under their tab names, with
// `write` turning each value into JSON.
template <class V, class F>
Json writeTabMap(const TabMap<V> &map, F &&write)
{
    Json object = Json::object();
    for (const auto &entry : map.entries())
        records::appendKey(object, enumName(entry.first).toStdString(), write(entry.second));
    return object;
}

}   // namespace

SortData SortData::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    // Braces evaluate left to right, so with both keys missing the error is about sortBy.
    return SortData{requiredEnum<SortBy>(r, "sortBy"), requiredEnum<SortOrder>(r, "sortOrder")};
}

Json SortData::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "sortBy", enumToJson(sortBy));
    records::appendKey(object, "sortOrder", enumToJson(sortOrder));
    return object;
}

ViewSortData ViewSortData::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    ViewSortData result;
    result.id = requiredId(r);
    // Each tab's value needs both sort keys, so a single tab without sortOrder fails the whole
    // record.
    result.sortData = readTabMap<SortData>(r, "sortData", [](const Json &v) { return SortData::fromJson(v); });
    return result;
}

Json ViewSortData::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "id", records::toJsonValue(id));
    records::appendKey(object, "sortData", writeTabMap(sortData, [](const SortData &v) { return v.toJson(); }));
    return object;
}

ViewCoverTypeData ViewCoverTypeData::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    ViewCoverTypeData result;
    result.id = requiredId(r);
    result.coverTypeData = readTabMap<ViewCoverType>(r, "coverTypeData",
                                                     [](const Json &v) { return enumFromJson<ViewCoverType>(v); });
    return result;
}

Json ViewCoverTypeData::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "id", records::toJsonValue(id));
    records::appendKey(object, "coverTypeData",
                       writeTabMap(coverTypeData, [](ViewCoverType v) { return enumToJson(v); }));
    return object;
}

// One list of the item fields drives the reader, the writer and the hash, which keeps them in
// step. The macros applied to it receive just member and key, so they reach locals such as
// `result`, `object` and `seed` by name, and those names must stay.
#define VIEW_FILTER_LISTS(X)                                \
    X(genres, "genres")                                     \
    X(tags, "tags") X(years, "years") X(studios, "studios") \
        X(officialRatings, "officialRatings")

ViewFilterData ViewFilterData::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    ViewFilterData result;
    result.id = r.getString("id");
    // An absent play state keeps the default `all`; an unknown name still fails.
    if (auto state = r.optWith<ViewFilterPlayState>("playState", [](const Json &v) {
            return enumFromJson<ViewFilterPlayState>(v);
        }))
        result.playState = *state;
    result.isFavorite = r.getBool("isFavorite");
    VIEW_FILTER_LISTS(ZELVO_READ_FIELD)
    return result;
}

Json ViewFilterData::toJson() const
{
    Json object = Json::object();
    records::appendKey(object, "id", records::toJsonValue(id));
    records::appendKey(object, "playState", enumToJson(playState));
    records::appendKey(object, "isFavorite", records::toJsonValue(isFavorite));
    VIEW_FILTER_LISTS(ZELVO_WRITE_FIELD)
    return object;
}

size_t qHash(const ViewFilterData &value, size_t seed)
{
    // The seed is passed on from step to step, so each list is mixed into the hash of the fields
    // before it. Equal records must hash alike, so only fields that operator== compares belong
    // here.
    seed = qHashMulti(seed, value.id, int(value.playState), value.isFavorite);
    VIEW_FILTER_LISTS(ZELVO_HASH_FIELD)
    return seed;
}
