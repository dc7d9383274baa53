/*
 * Reads, writes and edits the danmu settings, with one field list driving both JSON directions.
 * fromJson starts from the defaults, reads each listed field and then clamps the ranged ones, so
 * stored values outside their limits are corrected on load.
 */
#include "models/local/danmu_config.h"

#include "models/local/settings_fields.h"

namespace {

using namespace settings_fields;

// A missing key leaves `out` untouched, which keeps the default list; a stored empty list replaces
// it.
void read(const json::ObjectReader &r, std::string_view key, QList<DanmuUrl> &out)
{
    if (r.has(key))
        out = r.getList<DanmuUrl>(key, DanmuUrl::fromJson);
}

Json write(const QList<DanmuUrl> &urls)
{
    Json array = Json::array();
    for (const DanmuUrl &u : urls)
        array.push_back(u.toJson());
    return array;
}

}   // namespace

DanmuConfig DanmuConfig::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    DanmuConfig c;
// The member's name is also its JSON key, so renaming a member loses values stored under the old
// name.
#define READ_FIELD(type, name, def) read(r, #name, c.name);
    ZELVO_DANMU_CONFIG_FIELDS(READ_FIELD)
#undef READ_FIELD
    ZELVO_CLAMP_INTO_RANGES(ZELVO_DANMU_CONFIG_RANGES, c);
    return c;
}

Json DanmuConfig::toJson() const
{
    Json object = Json::object();
#define WRITE_FIELD(type, name, def) object[#name] = write(name);
    ZELVO_DANMU_CONFIG_FIELDS(WRITE_FIELD)
#undef WRITE_FIELD
    return object;
}

DanmuConfig DanmuConfig::copyWith(const Changes &changes) const
{
    DanmuConfig c = *this;
// Fields are listed by hand here, so a new one needs its own APPLY line or its change is ignored.
#define APPLY(name)   \
    if (changes.name) \
        c.name = *changes.name;
    APPLY(enable)
    APPLY(maxScrollLines)
    APPLY(maxTopLines)
    APPLY(maxBottomLines)
    APPLY(scrollSpeed)
    APPLY(textScale)
    APPLY(textTransparency)
    APPLY(textBold)
    APPLY(rememberSelectedDanmu)
    APPLY(blockedWords)
    APPLY(baseUrls)
    APPLY(urls)
    APPLY(danmuLanguage)
    APPLY(danmuMatchMode)
#undef APPLY
    return c;
}
