#include "common/global/main_window_restore.h"

#include "common/global/host_channels.h"
#include "common/global/stack_trace.h"
#include "common/global/storage_util.h"
#include "common/global/window_manager.h"
#include "models/local/window_info.h"

#include <QVariantMap>

namespace main_window_restore {

QCoro::Task<std::optional<WindowInfo>> readLastWindowInfo()
{
    const QString key = QStringLiteral("lastWindowInfo");
    QCoro::Task<std::optional<QString>> reading = StorageUtil::getString(key);
    const std::optional<QString> text = co_await reading;
    if (!text || text->isEmpty())
        co_return std::nullopt;
    try {
        co_return WindowInfo::fromJson(json::parse(text->toUtf8()));
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> setWindowGeometryThroughHost(double x, double y, double width, double height)
{
    QVariantMap geometry;
    geometry.insert(QStringLiteral("x"), x);
    geometry.insert(QStringLiteral("y"), y);
    geometry.insert(QStringLiteral("width"), width);
    geometry.insert(QStringLiteral("height"), height);
    const auto result = HostChannels::invokeMethod(QString::fromLatin1(kWindowControllerChannel),
                                                   QStringLiteral("setWindowGeometry"), geometry);
    if (result.isError())
        throw TracedError(result.errorCode() + QStringLiteral(": ") + result.errorMessage());
    if (result.isNotImplemented())
        throw TracedError(QStringLiteral("The host does not place the window (setWindowGeometry not implemented)"));
    co_return;
}

QCoro::Task<> restore(WindowManager &manager, LastWindowInfoReader read, GeometrySetter set)
{
    if (manager.isFullScreen())
        manager.setFullScreen(false);
    if (manager.isMaximized())
        manager.unmaximize();
    if (manager.isMinimized())
        manager.restore();

    const std::optional<WindowInfo> info = co_await read();
    const double width = info && info->width ? *info->width : kDefaultWidth;
    const double height = info && info->height ? *info->height : kDefaultHeight;
    if (!info || !info->x || !info->y) {
        manager.centerOnScreenUnderPointer();
        manager.setSize(QSizeF(width, height));
    } else {
        co_await set(*info->x, *info->y, width, height);
    }
    manager.show();
    manager.focus();
}

} // namespace main_window_restore
