#pragma once
// The values the Trakt client is built with: the registered application's client id and secret,
// the address of the Trakt API and of the Trakt web site.
//
// The id and the secret are never committed. They come from the build (CMake cache variables
// ZELVO_TRAKT_CLIENT_ID and ZELVO_TRAKT_CLIENT_SECRET) or from the environment variables of the same
// names at run time, which win. Without both the Trakt login is off and says so. The addresses
// default to Trakt's own and can be changed the same way (ZELVO_TRAKT_API_URL, ZELVO_TRAKT_SITE_URL),
// which is how tests point the client at a loopback service.

#include <QString>

struct TraktOptions
{
    QString clientId;
    QString clientSecret;
    QString apiBaseUrl;   // "https://api.trakt.tv", no trailing "/"
    QString siteUrl;      // "https://trakt.tv", no trailing "/"

    bool hasCredentials() const { return !clientId.isEmpty() && !clientSecret.isEmpty(); }

    static TraktOptions fromBuildAndEnvironment();

    // The options of this run: read once from the build and the environment unless set.
    static const TraktOptions &current();
    static void setCurrent(TraktOptions options);
};

namespace trakt {
inline constexpr const char *redirectUri = "zelvo://trakt";
inline constexpr const char *apiVersion = "2";
}   // namespace trakt
