/*
 * Converts a track between the player engine's JSON and the struct, and picks the label to show
 * for it. The server stream takes no part in the JSON, so a track read back has none until
 * copyWith puts one in. Once there, that stream decides which fields the label comes from.
 */
#include "models/local/track.h"

#include "models/record_support.h"
#include "generated/l10n.h"

Track Track::fromJson(const Json &json)
{
    const json::ObjectReader r(json);
    Track result;
    // The one value that must be present; otherwise a missing id would look like the none entry,
    // -1.
    result.id = records::required(r.optInt("id"), "id");
    result.type = r.optString("type");
    result.title = r.optString("title");
    result.lang = r.optString("lang");
    result.selected = r.getBool("selected");
    result.secondarySelected = r.getBool("secondarySelected");
    result.mainSelection = r.optInt("main-selection");
    result.external = r.getBool("external");
    result.externalFilename = r.optString("external-filename");
    return result;
}

Json Track::toJson() const
{
    using records::appendKey;
    using records::toJsonValue;
    Json object = Json::object();
    appendKey(object, "id", toJsonValue(id));
    appendKey(object, "type", toJsonValue(type));
    appendKey(object, "title", toJsonValue(title));
    appendKey(object, "lang", toJsonValue(lang));
    appendKey(object, "selected", toJsonValue(selected));
    appendKey(object, "secondarySelected", toJsonValue(secondarySelected));
    appendKey(object, "main-selection", toJsonValue(mainSelection));
    appendKey(object, "external", toJsonValue(external));
    appendKey(object, "external-filename", toJsonValue(externalFilename));
    return object;
}

QString Track::getDisplayTitle(const S &s) const
{
    // All three conditions count: an id of -1 with a stream or an external file still gets a label
    // below.
    if (id == -1 && !mediaStream && !externalFilename)
        return s.off();
    if (mediaStream) {
        if (mediaStream->displayTitle)
            return *mediaStream->displayTitle;
        if (mediaStream->title)
            return *mediaStream->title;
        if (mediaStream->displayLanguage)
            return *mediaStream->displayLanguage;
        if (mediaStream->language)
            return *mediaStream->language;
    } else {
        // Used only without a stream. A stream with none of its four label fields gives "und",
        // even if the engine sent a title.
        if (title)
            return *title;
        if (lang)
            return *lang;
    }
    return QStringLiteral("und");
}

QString Track::getDisplayTitle() const
{
    return getDisplayTitle(S::current());
}
