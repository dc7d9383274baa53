#pragma once
// One entry of the audio or subtitle menus: a track mpv reports, optionally matched with the
// server's description of the same stream, or a pseudo-entry (id -1): the "Off" entry, or a
// placeholder for an external stream of the server that mpv has not loaded.
#include "item.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

namespace zelvo::player {

struct Track
{
    Q_GADGET
    Q_PROPERTY(QString type READ typeText CONSTANT)
    Q_PROPERTY(int id MEMBER id CONSTANT)
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
    Q_PROPERTY(bool secondarySelected MEMBER secondarySelected CONSTANT)
    Q_PROPERTY(bool external MEMBER external CONSTANT)
    Q_PROPERTY(QString externalFilename READ externalFilenameText CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString lang READ langText CONSTANT)
    Q_PROPERTY(QString displayTitle READ getDisplayTitle CONSTANT)
public:
    std::optional<QString> type;   // mpv's track type ("audio", "sub", ...)
    int id = 0;                    // mpv's track id; -1 for a pseudo-entry
    bool selected = false;
    bool secondarySelected = false;
    bool external = false;
    std::optional<QString> externalFilename;
    std::optional<QString> title;
    std::optional<QString> lang;
    std::optional<MediaStream> mediaStream;   // the server's stream matched to this track

    QString typeText() const { return type.value_or(QString()); }
    QString externalFilenameText() const { return externalFilename.value_or(QString()); }
    QString titleText() const { return title.value_or(QString()); }
    QString langText() const { return lang.value_or(QString()); }

    Q_INVOKABLE bool isOff() const;
    Q_INVOKABLE bool isExternalUrl() const;
    Q_INVOKABLE QString getDisplayTitle() const;
    Q_INVOKABLE QString getDisplaySubtitle() const;

    bool operator==(const Track &) const = default;
};

}   // namespace zelvo::player

using zelvo::player::Track;   // see item.h

Q_DECLARE_METATYPE(Track)
