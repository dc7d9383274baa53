/*
 * Picks the texts a menu entry shows and tells the pseudo-entries apart; a matched server stream
 * takes precedence over mpv's own title and language.
 */
#include "track.h"

namespace zelvo::player {

bool Track::isOff() const
{
    return id == -1 && !mediaStream && !externalFilename;
}

bool Track::isExternalUrl() const
{
    return id == -1 && external && mediaStream.has_value();
}

QString Track::getDisplayTitle() const
{
    if (isOff())
        return QStringLiteral("Off");
    if (mediaStream) {
        for (const QString *text : {&mediaStream->DisplayTitle, &mediaStream->Title, &mediaStream->DisplayLanguage,
                                    &mediaStream->Language})
            if (!text->isEmpty())
                return *text;
        return QStringLiteral("und");
    }
    if (title)
        return *title;
    if (lang)
        return *lang;
    return QStringLiteral("und");
}

QString Track::getDisplaySubtitle() const
{
    if (mediaStream && !mediaStream->DisplayTitle.isEmpty())
        return mediaStream->Title;
    // Without a usable server title, mpv's title is already the display title, so the language is
    // left for the subtitle.
    if (title && lang)
        return *lang;
    return {};
}

}   // namespace zelvo::player
