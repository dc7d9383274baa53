#pragma once
// The window options of the player's command line: -g/--geometry WxH±X±Y, --maximize and
// --fullscreen, handed to the QML as the context properties `geometry`, `maximize` and
// `fullscreen` (each set only when it applies; unset ones stay undefined in QML).

#include <QStringList>
#include <QVariantMap>

#include <optional>

class QQmlContext;

namespace zelvo::player {

struct WindowOptions
{
    std::optional<QVariantMap> geometry;   // "width", "height", "x", "y"
    bool maximize = false;
    bool fullscreen = false;
};

// Parses `arguments` (program name first). Unknown options and stray values are ignored; nothing
// is printed. --maximize and --fullscreen count only together with a geometry that matches.
WindowOptions parseWindowOptions(const QStringList &arguments);

// Sets the context properties that `options` holds.
void applyWindowOptions(QQmlContext *context, const WindowOptions &options);

}   // namespace zelvo::player

// See item.h (app has window options of its own).
using zelvo::player::applyWindowOptions;
using zelvo::player::parseWindowOptions;
using zelvo::player::WindowOptions;
