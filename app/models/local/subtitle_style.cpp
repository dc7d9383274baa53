#include "models/local/subtitle_style.h"

#include "models/local/settings_fields.h"

#define SUBTITLE_STYLE_FIELDS(X)                                                                    \
    X(subFont)                                                                                     \
    X(subFontSize)                                                                                 \
    X(subPos)                                                                                      \
    X(subBorderSize)                                                                               \
    X(subShadowOffset)                                                                             \
    X(subScale)                                                                                    \
    X(subBold)                                                                                     \
    X(subColor)                                                                                    \
    X(subBorderColor)                                                                              \
    X(subShadowColor)                                                                              \
    X(subAssOverride)                                                                              \
    X(secondarySubPos)                                                                             \
    X(secondarySubAssOverride)                                                                     \
    X(exoSubFontSize)                                                                              \
    X(exoSubPos)                                                                                   \
    X(exoSubBold)                                                                                  \
    X(exoSubColor)                                                                                 \
    X(exoSubBorderColor)                                                                           \
    X(exoAssOverride)

using namespace settings_fields;

SubtitleStyle SubtitleStyle::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    SubtitleStyle s;
#define READ_FIELD(name) read(r, #name, s.name);
    SUBTITLE_STYLE_FIELDS(READ_FIELD)
#undef READ_FIELD
    return s;
}

Json SubtitleStyle::toJson() const
{
    Json object = Json::object();
#define WRITE_FIELD(name) object[#name] = write(name);
    SUBTITLE_STYLE_FIELDS(WRITE_FIELD)
#undef WRITE_FIELD
    return object;
}

SubtitleStyle SubtitleStyle::copyWith(const Changes &changes) const
{
    SubtitleStyle s = *this;
#define APPLY(name)                                                                                \
    if (changes.name)                                                                              \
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
