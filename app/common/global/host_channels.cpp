/*
 * Keeps the bridge as a bare pointer that is never deleted here, so whoever sets it must keep it
 * alive until another pointer or null replaces it.
 */
#include "common/global/host_channels.h"

namespace {
zelvo::host::HostBridge *g_bridge = nullptr;
}

void HostChannels::setBridge(zelvo::host::HostBridge *bridge)
{
    g_bridge = bridge;
}

zelvo::host::HostBridge *HostChannels::bridge()
{
    return g_bridge;
}

zelvo::host::MethodResult HostChannels::invokeMethod(const QString &channel, const QString &method,
                                                     const QVariant &arguments)
{
    if (!g_bridge)
        return zelvo::host::MethodResult::notImplemented();
    return g_bridge->channels().invokeMethod(channel, method, arguments);
}
