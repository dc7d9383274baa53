#pragma once

// The shell's types in the QML module ZelvoApp, registered the one way every screen uses: the
// module's type registrar reads the QML_* macros below when the pages library is built and
// registers them when a screen imports ZelvoApp. There is no registration call to make.
//
// The objects themselves live in the core library (which knows nothing of QML modules), so each
// gets a small foreign wrapper here:
//   singletons  Router (the router), AppShell (theme, language, component look-up),
//               WindowHelper, ToastBar (failures for the information bar), S (the texts);
//   types       RoutePage, RouteStackModel, CurrentServerHolder (from the router only),
//               ZelvoRouteAware (`ZelvoRouteAware { page: routePage }` tells a screen when its
//               page is covered or shown again), and the list kit a screen's holder hands out:
//               PagedListController and ItemListModel (its roles);
//   enums       LoadStatus, the one load status of pages and lists (`holder.status ===
//               LoadStatus.Success`, `controller.status === LoadStatus.Failure`).
// A screen's own holder needs no wrapper: it carries QML_ELEMENT itself and sits beside its QML
// under pages/<feature>/ (see pages/home/my_home_page.h).
//
// This header is compiled with the pages library, never with the core library.

#include "pages/settings/settings_backup_item_state.h"
#include "common/global/window_helper.h"
#include "common/router/app_router.h"
#include "common/router/app_shell.h"
#include "common/router/route_observer.h"
#include "common/state/item_list_model.h"
#include "common/state/load_status.h"
#include "common/state/paged_list_controller.h"
#include "s.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace shell_qml {

// The process-wide objects stay owned by C++: an engine going away must not delete them.
template <class T>
T *keepOwnedByCpp(T *object)
{
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

}   // namespace shell_qml

struct RouterForeign
{
    Q_GADGET
    QML_FOREIGN(AppRouter)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON

public:
    static AppRouter *create(QQmlEngine *, QJSEngine *) { return shell_qml::keepOwnedByCpp(AppRouter::instance()); }
};

struct AppShellForeign
{
    Q_GADGET
    QML_FOREIGN(MyAppState)
    QML_NAMED_ELEMENT(AppShell)
    QML_SINGLETON

public:
    static MyAppState *create(QQmlEngine *, QJSEngine *) { return shell_qml::keepOwnedByCpp(MyAppState::instance()); }
};

struct WindowHelperForeign
{
    Q_GADGET
    QML_FOREIGN(WindowHelper)
    QML_NAMED_ELEMENT(WindowHelper)
    QML_SINGLETON

public:
    static WindowHelper *create(QQmlEngine *, QJSEngine *)
    {
        return shell_qml::keepOwnedByCpp(WindowHelper::instance());
    }
};

struct ToastBarForeign
{
    Q_GADGET
    QML_FOREIGN(ToastBar)
    QML_NAMED_ELEMENT(ToastBar)
    QML_SINGLETON

public:
    static ToastBar *create(QQmlEngine *, QJSEngine *) { return shell_qml::keepOwnedByCpp(ToastBar::instance()); }
};

struct TextsForeign
{
    Q_GADGET
    QML_FOREIGN(SQml)
    QML_NAMED_ELEMENT(S)
    QML_SINGLETON

public:
    static SQml *create(QQmlEngine *, QJSEngine *) { return shell_qml::keepOwnedByCpp(SQml::instance()); }
};

struct RoutePageForeign
{
    Q_GADGET
    QML_FOREIGN(RoutePage)
    QML_NAMED_ELEMENT(RoutePage)
    QML_UNCREATABLE("Pages come from the router")
};

struct RouteStackModelForeign
{
    Q_GADGET
    QML_FOREIGN(RouteStackModel)
    QML_NAMED_ELEMENT(RouteStackModel)
    QML_UNCREATABLE("Stacks come from the router")
};

struct CurrentServerHolderForeign
{
    Q_GADGET
    QML_FOREIGN(CurrentServerHolder)
    QML_NAMED_ELEMENT(CurrentServerHolder)
    QML_UNCREATABLE("Holders come from the router")
};

struct ZelvoRouteAwareForeign
{
    Q_GADGET
    QML_FOREIGN(ZelvoRouteAware)
    QML_NAMED_ELEMENT(ZelvoRouteAware)
};

struct PagedListControllerForeign
{
    Q_GADGET
    QML_FOREIGN(PagedListController)
    QML_NAMED_ELEMENT(PagedListController)
    QML_UNCREATABLE("A list screen's holder makes it")
};

namespace LoadStatusForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(LoadStatus)
QML_NAMED_ELEMENT(LoadStatus)
}   // namespace LoadStatusForeign

struct ItemListModelForeign
{
    Q_GADGET
    QML_FOREIGN(ItemListModel)
    QML_NAMED_ELEMENT(ItemListModel)
    QML_UNCREATABLE("A list screen's holder makes it")
};

// The backup section of the settings screen creates its own state (with its backup holder).
struct SettingsBackupItemStateForeign
{
    Q_GADGET
    QML_FOREIGN(SettingsBackupItemState)
    QML_NAMED_ELEMENT(SettingsBackupItemState)
};
