#pragma once

// The QML face of the application shell: the module "Zelvo.App" with the singletons `Router`
// (the router), `AppShell` (theme and language of the root screen), `WindowHelper`, `ToastBar`
// (failures for the information bar) and `S` (the texts), and the type `MyHomePageState`.
// `ZelvoRouteAware { page: routePage }` tells a screen when its page is covered or shown again.
// Screens import it next to ZelvoApp and Zelvo.Fluent. Registered once, before the root screen.
void registerShellForQml();
