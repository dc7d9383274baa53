#pragma once

// `app`'s side of the host program: the bridge the entry received (window, arguments, method
// channels). Code that calls the host goes through here so tests can put a bridge of their own.

#include <zelvo/host_bridge.h>

#include <QVariant>

class HostChannels
{
public:
    static void setBridge(zelvo::host::HostBridge *bridge);
    static zelvo::host::HostBridge *bridge();

    // One call on a host channel; "not implemented" when there is no host or no such channel.
    static zelvo::host::MethodResult invokeMethod(const QString &channel, const QString &method,
                                                  const QVariant &arguments = {});
};

inline constexpr char kWindowControllerChannel[] = "window_controller_channel";
