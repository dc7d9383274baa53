/*
 * Reads, writes and copies a subtitle style, with reading and writing driven by one field list.
 * Reading starts from the defaults, overlays the stored values and then brings the listed numbers
 * into their ranges.
 */
#include "models/local/subtitle_style.h"

#include "models/local/settings_fields.h"

using namespace settings_fields;

SubtitleStyle SubtitleStyle::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    SubtitleStyle s;
// The member's name is also its JSON key, so renaming a member changes the stored format.
#define READ_FIELD(type, name, def) read(r, #name, s.name);
    ZELVO_SUBTITLE_STYLE_FIELDS(READ_FIELD)
#undef READ_FIELD
    ZELVO_CLAMP_INTO_RANGES(ZELVO_SUBTITLE_STYLE_RANGES, s);
    return s;
}

Json SubtitleStyle::toJson() const
{
    Json object = Json::object();
#define WRITE_FIELD(type, name, def) object[#name] = write(name);
    ZELVO_SUBTITLE_STYLE_FIELDS(WRITE_FIELD)
#undef WRITE_FIELD
    return object;
}

SubtitleStyle SubtitleStyle::copyWith(const Changes &changes) const
{
    SubtitleStyle s = *this;
// Tests whether a change is present, not its value, so a change of subBold to false is still
// applied.
#define APPLY(name)   \
    if (changes.name) \
        s.name = *changes.name;
    APPLY(subFontSize)
    APPLY(subPos)
    APPLY(subBorderSize)
    APPLY(subShadowOffset)
    APPLY(subScale)
    APPLY(subBold)
    APPLY(subColor)
    APPLY(subBorderColor)
    APPLY(subShadowColor)
    APPLY(subAssOverride)
    APPLY(secondarySubPos)
    APPLY(secondarySubAssOverride)
#undef APPLY
    return s;
}
