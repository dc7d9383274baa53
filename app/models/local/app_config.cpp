#include "models/local/app_config.h"

#include "models/local/settings_fields.h"

namespace {

using namespace settings_fields;

// ---- enumerations -------------------------------------------------------------------------

// The two keys whose unreadable values (a name the enumeration lacks, a number) fall back to a
// value instead of failing the read.
void read(const json::ObjectReader &r, std::string_view key, DecodingType &out)
{
    try {
        readEnum(r, key, out);
    } catch (const JsonError &) {
        out = DecodingType::auto_;
    }
}

void read(const json::ObjectReader &r, std::string_view key, BackgroundStyle &out)
{
    try {
        readEnum(r, key, out);
    } catch (const JsonError &) {
        out = BackgroundStyle::dynamicColor;
    }
}

void read(const json::ObjectReader &r, std::string_view key, ThemeMode &out)
{
    const Json *v = r.raw(key);
    if (!v)
        return;
    if (v->is_string()) {
        const std::string name = v->get<std::string>();
        if (auto mode = enumFromName<ThemeMode>(QString::fromStdString(name))) {
            out = *mode;
            return;
        }
        throw JsonError(std::string(key), "unknown name \"" + name + "\"");
    }
    throw JsonError(std::string(key), "expected a string, found " + json::typeName(*v));
}

// ---- nested records -----------------------------------------------------------------------

template <class T>
requires requires(const Json &j)
{
    T::fromJson(j);
}
void read(const json::ObjectReader &r, std::string_view key, T &out)
{
    if (auto v = r.optObject<T>(key, [](const Json &j) { return T::fromJson(j); }))
        out = std::move(*v);
    else
        out = T{};
}

Json write(const DanmuConfig &v)
{
    return v.toJson();
}
Json write(const SubtitleStyle &v)
{
    return v.toJson();
}
// Keeps the key's place; toJson fills in the form the caller asked for.
Json write(const BackupWebDAV &)
{
    return Json(nullptr);
}

// ---- copy arguments -----------------------------------------------------------------------

template <class T>
void apply(T &field, const std::optional<T> &change)
{
    if (change)
        field = *change;
}

// lastUsedLibraryId: none keeps the stored id.
template <class T>
void apply(std::optional<T> &field, const std::optional<std::optional<T>> &change)
{
    if (change && *change)
        field = *change;
}

template <class T>
void apply(T &field, const std::optional<Wrapped<T>> &change)
{
    if (change)
        field = change->value;
}

}   // namespace

const EnumMeta &enumMeta(ThemeMode)
{
    static const EnumMeta meta{QStringLiteral("ThemeMode"),
                               {QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")}};
    return meta;
}

// An index names a colour, not an amount: one outside the colours is no nearer the first or the
// last than any other, and the theme has been showing the default colour for it.
static void accentIndexInRange(AppConfig &config)
{
    if (config.desktopThemeColoIndex < 0 || config.desktopThemeColoIndex >= AppConfig::accentColorCount)
        config.desktopThemeColoIndex = AppConfig{}.desktopThemeColoIndex;
}

AppConfig AppConfig::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    AppConfig c;
#define READ_FIELD(type, name, def, kind) read(r, #name, c.name);
    ZELVO_APP_CONFIG_FIELDS(READ_FIELD)
#undef READ_FIELD
    // The danmaku and subtitle settings were brought into range by their own readers.
    ZELVO_CLAMP_INTO_RANGES(ZELVO_APP_CONFIG_RANGES, c);
    accentIndexInRange(c);
    return c;
}

AppConfig AppConfig::inRanges() const
{
    AppConfig c = *this;
    ZELVO_CLAMP_INTO_RANGES(ZELVO_APP_CONFIG_RANGES, c);
    ZELVO_CLAMP_INTO_RANGES(ZELVO_DANMU_CONFIG_RANGES, c.danmuConfig);
    ZELVO_CLAMP_INTO_RANGES(ZELVO_SUBTITLE_STYLE_RANGES, c.subtitleStyle);
    accentIndexInRange(c);
    return c;
}

Json AppConfig::toJson(SecretForm form) const
{
    Json object = Json::object();
#define WRITE_FIELD(type, name, def, kind) object[#name] = write(name);
    ZELVO_APP_CONFIG_FIELDS(WRITE_FIELD)
#undef WRITE_FIELD
    // The one field whose form depends on where the text goes.
    object["backupWebDAV"] = backupWebDAV.toJson(form);
    return object;
}

AppConfig AppConfig::copyWith(const Changes &changes) const
{
    AppConfig c = *this;
#define APPLY_FIELD(type, name, def, kind) apply(c.name, changes.name);
    ZELVO_APP_CONFIG_FIELDS(APPLY_FIELD)
#undef APPLY_FIELD
    return c;
}

AppConfig AppConfig::updateWith(const Json &partial) const
{
    if (!partial.is_object())
        throw JsonError("expected an object, found " + json::typeName(partial));
    // The plain form: the merged map is read back at once, nothing of it is stored.
    Json merged = toJson(SecretForm::Plain);
    for (const auto &[key, value] : partial.items())
        merged[key] = value;
    return fromJson(merged);
}
