/*
 * Works out the Trakt settings once, on first use, and keeps them for the run. Each value comes
 * from the environment or else from the build, and setCurrent can replace the whole set.
 */
#include "common/trakt/trakt_options.h"

#include <optional>

#ifndef ZELVO_TRAKT_CLIENT_ID
#define ZELVO_TRAKT_CLIENT_ID ""
#endif
#ifndef ZELVO_TRAKT_CLIENT_SECRET
#define ZELVO_TRAKT_CLIENT_SECRET ""
#endif
#ifndef ZELVO_TRAKT_API_URL
#define ZELVO_TRAKT_API_URL "https://api.trakt.tv"
#endif
#ifndef ZELVO_TRAKT_SITE_URL
#define ZELVO_TRAKT_SITE_URL "https://trakt.tv"
#endif

namespace {

std::optional<TraktOptions> &stored()
{
    static std::optional<TraktOptions> options;
    return options;
}

QString withoutTrailingSlash(QString address)
{
    // Paths are appended with their own leading slash, so an address kept with one would give "//"
    // in the middle.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString pick(const char *variable, const char *built)
{
    // Being set is what counts: a variable that is set but blank still overrides the built value.
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable).trimmed();
    return QString::fromUtf8(built).trimmed();
}

}   // namespace

TraktOptions TraktOptions::fromBuildAndEnvironment()
{
    TraktOptions options;
    options.clientId = pick("ZELVO_TRAKT_CLIENT_ID", ZELVO_TRAKT_CLIENT_ID);
    options.clientSecret = pick("ZELVO_TRAKT_CLIENT_SECRET", ZELVO_TRAKT_CLIENT_SECRET);
    options.apiBaseUrl = withoutTrailingSlash(pick("ZELVO_TRAKT_API_URL", ZELVO_TRAKT_API_URL));
    options.siteUrl = withoutTrailingSlash(pick("ZELVO_TRAKT_SITE_URL", ZELVO_TRAKT_SITE_URL));
    return options;
}

const TraktOptions &TraktOptions::current()
{
    if (!stored())
        stored() = fromBuildAndEnvironment();
    return *stored();
}

void TraktOptions::setCurrent(TraktOptions options)
{
    options.apiBaseUrl = withoutTrailingSlash(options.apiBaseUrl);
    options.siteUrl = withoutTrailingSlash(options.siteUrl);
    // Replaces the value in place, so a reference taken earlier from current() shows the new
    // options.
    stored() = std::move(options);
}
