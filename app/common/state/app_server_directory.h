#pragma once
// The application's server directory: the network layer's view of the server list holder and of
// the settings holder (see common/network/server_directory.h).

#include "common/network/server_directory.h"

class AppServerDirectory : public ServerDirectory
{
public:
    std::optional<QList<EmbyServer>> servers() const override;
    QCoro::Task<void> reloadServers() override;
    CoverQuality coverQuality() const override;
    bool tvChannelDirectLinkPlay() const override;
};
