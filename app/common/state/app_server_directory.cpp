/*
 * Answers the network layer's questions by reading the shared server list and settings holders on
 * each call, so nothing is cached here.
 */
#include "common/state/app_server_directory.h"

#include "common/global/app_config_cubit.h"
#include "common/state/emby_server_cubit.h"

std::optional<QList<EmbyServer>> AppServerDirectory::servers() const
{
    return EmbyServerCubit::instance().state().servers;
}

QCoro::Task<void> AppServerDirectory::reloadServers()
{
    auto loading = EmbyServerCubit::instance().getServerList();
    // Completes when the list request does, and passes on its failure.
    co_await std::move(loading);
}

CoverQuality AppServerDirectory::coverQuality() const
{
    const AppConfigCubit *config = AppConfigCubit::instance();
    return config ? config->state().coverQuality : CoverQuality::medium;
}

bool AppServerDirectory::tvChannelDirectLinkPlay() const
{
    const AppConfigCubit *config = AppConfigCubit::instance();
    // Without a settings holder the answer is false.
    return config && config->state().tvChannelDirectLinkPlay;
}
