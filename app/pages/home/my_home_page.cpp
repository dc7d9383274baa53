#include "pages/home/my_home_page.h"

#include "common/global/window_helper.h"
#include "common/router/app_router.h"
#include "common/router/app_shell.h"
#include "common/router/route_observer.h"
#include "s.h"

#include <QQmlEngine>

void registerShellForQml()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    constexpr const char *uri = "Zelvo.App";
    qmlRegisterUncreatableType<RoutePage>(uri, 1, 0, "RoutePage", QStringLiteral("Pages come from the router"));
    qmlRegisterUncreatableType<RouteStackModel>(uri, 1, 0, "RouteStackModel", QStringLiteral("Stacks come from the router"));
    qmlRegisterUncreatableType<CurrentServerHolder>(uri, 1, 0, "CurrentServerHolder",
                                                    QStringLiteral("Holders come from the router"));
    qmlRegisterType<MyHomePageState>(uri, 1, 0, "MyHomePageState");
    qmlRegisterType<ZelvoRouteAware>(uri, 1, 0, "ZelvoRouteAware");
    qmlRegisterSingletonInstance(uri, 1, 0, "Router", AppRouter::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "AppShell", MyAppState::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "WindowHelper", WindowHelper::instance());
    qmlRegisterSingletonInstance(uri, 1, 0, "ToastBar", ToastBar::instance());
    registerMessagesForQml(uri, 1, 0);
}
