/*
 * Reads and writes the player's settings message and works out from it which window to store.
 * Absent fields stay empty through reading, so that mergeWindow can tell a value not sent from one
 * that was.
 */
#include "models/local/update_player_config.h"

#include "models/local/settings_fields.h"

using namespace settings_fields;

#define UPDATE_PLAYER_CONFIG_SCALARS(X) \
    X(lastRate)                         \
    X(lastVolume) X(x) X(y) X(width) X(height) X(isMaximized) X(isFullscreen)

namespace {

// Overload for the flags; the number fields resolve to other overloads by their type.
void read(const json::ObjectReader &r, std::string_view key, std::optional<bool> &out)
{
    out = r.optBool(key);
}

}   // namespace

UpdatePlayerConfig UpdatePlayerConfig::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    UpdatePlayerConfig u;
// The key is the member's own name turned to text, so renaming a member also changes the message.
#define READ_FIELD(name) read(r, #name, u.name);
    UPDATE_PLAYER_CONFIG_SCALARS(READ_FIELD)
#undef READ_FIELD
    u.subtitleStyle = r.optObject<SubtitleStyle>("subtitleStyle", SubtitleStyle::fromJson);
    u.danmuConfig = r.optObject<DanmuConfig>("danmuConfig", DanmuConfig::fromJson);
    VideoAspect aspect{};
    // The key is tested first because `aspect` holds `fit` from the start and could not show that
    // nothing was sent.
    if (r.has("rememberVideoAspect")) {
        readEnum(r, "rememberVideoAspect", aspect);
        u.rememberVideoAspect = aspect;
    }
    return u;
}

Json UpdatePlayerConfig::toJson() const
{
    Json object = Json::object();
    object["lastRate"] = write(lastRate);
    object["lastVolume"] = write(lastVolume);
    object["subtitleStyle"] = subtitleStyle ? subtitleStyle->toJson() : Json(nullptr);
    object["danmuConfig"] = danmuConfig ? danmuConfig->toJson() : Json(nullptr);
    object["rememberVideoAspect"] = rememberVideoAspect ? enumToJson(*rememberVideoAspect) : Json(nullptr);
    object["x"] = write(x);
    object["y"] = write(y);
    object["width"] = write(width);
    object["height"] = write(height);
    object["isMaximized"] = write(isMaximized);
    object["isFullscreen"] = write(isFullscreen);
    return object;
}

std::optional<WindowInfo> UpdatePlayerConfig::mergeWindow(const WindowInfo &stored) const
{
    const bool maximized = isMaximized.value_or(false);
    const bool fullscreen = isFullscreen.value_or(false);
    // A flag sent as false counts as absent. With either one true, geometry in the same message is
    // ignored.
    if (maximized || fullscreen)
        return stored.copyWith(maximized, fullscreen);
    // Three numbers of four are not enough. The result starts from a fresh WindowInfo, so nothing
    // of the stored one carries over.
    if (x && y && width && height) {
        WindowInfo w;
        w.x = double(*x);
        w.y = double(*y);
        w.width = double(*width);
        w.height = double(*height);
        return w;
    }
    return std::nullopt;
}
