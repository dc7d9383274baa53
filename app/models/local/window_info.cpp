/*
 * Reads and writes a window's geometry through one field list, so both directions use the same
 * keys.
 */
#include "models/local/window_info.h"

#include "models/local/settings_fields.h"

using namespace settings_fields;

// #name turns the member's own name into its JSON key, so renaming a member changes the stored
// format.
#define WINDOW_INFO_FIELDS(X) X(x) X(y) X(width) X(height) X(isMaximized) X(isFullscreen)

WindowInfo WindowInfo::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    WindowInfo w;
#define READ_FIELD(name) read(r, #name, w.name);
    WINDOW_INFO_FIELDS(READ_FIELD)
#undef READ_FIELD
    return w;
}

Json WindowInfo::toJson() const
{
    Json object = Json::object();
#define WRITE_FIELD(name) object[#name] = write(name);
    WINDOW_INFO_FIELDS(WRITE_FIELD)
#undef WRITE_FIELD
    return object;
}

WindowInfo WindowInfo::copyWith(std::optional<bool> maximized, std::optional<bool> fullscreen) const
{
    WindowInfo w = *this;
    // Tests whether an argument was given, so a given false clears the flag.
    if (maximized)
        w.isMaximized = *maximized;
    if (fullscreen)
        w.isFullscreen = *fullscreen;
    return w;
}
