/*
 * Holds the state of a title search on one other server: copyWith derives the next state from the
 * present one, and toJson writes it out with the status as text.
 */
#include "models/local/other_sources_state.h"

#include "models/record_support.h"

std::string_view otherSourcesStatusJsonText(OtherSourcesStatus status)
{
    switch (status) {
    case OtherSourcesStatus::loading:
        return "loading";
    case OtherSourcesStatus::success:
        return "success";
    case OtherSourcesStatus::failure:
        return "failure";
    }
    return "loading";
}

OtherSourcesState OtherSourcesState::copyWith(const Changes &c) const
{
    OtherSourcesState copy = *this;
    // None means "keep", so an id that is set can be replaced here but not cleared.
    if (c.imdb)
        copy.imdb = c.imdb;
    if (c.tvdb)
        copy.tvdb = c.tvdb;
    if (c.tmdb)
        copy.tmdb = c.tmdb;
    if (c.status)
        copy.status = *c.status;
    // Tests whether a list was given, not whether it has items: a given empty list replaces the
    // earlier results.
    if (c.data)
        copy.data = *c.data;
    return copy;
}

Json OtherSourcesState::toJson() const
{
    using records::appendKey;
    using records::toJsonValue;
    Json object = Json::object();
    appendKey(object, "imdb", toJsonValue(imdb));
    appendKey(object, "tvdb", toJsonValue(tvdb));
    appendKey(object, "tmdb", toJsonValue(tmdb));
    appendKey(object, "embyServerId", toJsonValue(embyServerId));
    appendKey(object, "status", Json(std::string(otherSourcesStatusJsonText(status))));
    appendKey(object, "data", toJsonValue(data));
    return object;
}
