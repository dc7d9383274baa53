#include "common/global/main_window_restore.h"

#include "common/global/app_config_cubit.h"
#include "common/global/storage_util.h"
#include "common/global/window_helper.h"
#include "common/global/window_manager.h"
#include "models/local/window_info.h"
#include "utils/json.h"

namespace main_window_restore {

QCoro::Task<ThemeMode> readStoredThemeMode()
{
    const ThemeMode fallback = AppConfig().themeMode;
    QCoro::Task<std::optional<QString>> reading = StorageUtil::getString(QString::fromLatin1(AppConfigCubit::appConfigKey));
    const std::optional<QString> text = co_await reading;
    if (!text)
        co_return fallback;
    // Only this one field, read as the settings read it: the whole record (its secrets opened) is
    // read with the settings.
    try {
        const Json settings = json::parse(text->toUtf8());
        if (!settings.is_object() || !settings.contains("themeMode"))
            co_return fallback;
        Json theme = Json::object();
        theme["themeMode"] = settings["themeMode"];
        co_return AppConfig::fromJson(theme).themeMode;
    } catch (const std::exception &) {
    }
    co_return fallback;
}

QCoro::Task<std::optional<WindowInfo>> readLastWindowInfo()
{
    return WindowHelper::getLastWindowInfo();
}

QCoro::Task<> setWindowGeometryThroughHost(double x, double y, double width, double height)
{
    return WindowHelper::setWindowGeometry(x, y, width, height, /*requireImplemented=*/true);
}

namespace {

// A window restored at such a size would open as a sliver (1 pixel high for a stored height of 0)
// on every start.
bool belowMinimum(const WindowInfo &info)
{
    return (info.width && !(*info.width >= kMinimumWidth)) || (info.height && !(*info.height >= kMinimumHeight));
}

}   // namespace

QCoro::Task<> restore(WindowManager &manager, LastWindowInfoReader read, GeometrySetter set)
{
    manager.setMinimumSize(QSizeF(kMinimumWidth, kMinimumHeight));
    if (manager.isFullScreen())
        manager.setFullScreen(false);
    if (manager.isMaximized())
        manager.unmaximize();
    if (manager.isMinimized())
        manager.restore();

    std::optional<WindowInfo> info = co_await read();
    if (info && belowMinimum(*info))
        info.reset();
    const double width = info && info->width ? *info->width : kDefaultWidth;
    const double height = info && info->height ? *info->height : kDefaultHeight;
    if (!info || !info->x || !info->y) {
        manager.centerOnScreenUnderPointer();
        manager.setSize(QSizeF(width, height));
        // A screen smaller than that size (1366 x 768, or 1920 x 1080 at 150 %) keeps the window
        // within its work area, as the host keeps a stored geometry.
        manager.fitIntoWorkAreaUnderPointer();
    } else {
        co_await set(*info->x, *info->y, width, height);
    }
    manager.show();
    manager.focus();
}

}   // namespace main_window_restore
