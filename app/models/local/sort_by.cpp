/*
 * Maps each library sort key to the separate texts it needs: its own name, the value sent to the
 * server, a message key and a localised label. The mappings are independent switches over the same
 * enumeration, so a new sort key needs an entry in each of them as well as in the name list. Two
 * keys, isFavoriteOrLiked and isFolder, can be sent to the server but have no label.
 */
#include "models/local/sort_by.h"

#include "generated/l10n.h"

// The argument is unnamed because only its type matters: it selects the overload for SortBy.
const EnumMeta &enumMeta(SortBy)
{
    // The names stand in the order of the enumerators in the header, from dateCreated to
    // channelNumber; keep both in step when adding or moving one.
    static const EnumMeta meta{QStringLiteral("SortBy"), {QStringLiteral("dateCreated"), QStringLiteral("sortName"), QStringLiteral("communityRating"), QStringLiteral("criticRating"), QStringLiteral("productionYear"), QStringLiteral("premiereDate"), QStringLiteral("officialRating"), QStringLiteral("datePlayed"), QStringLiteral("runtime"), QStringLiteral("totalBitrate"), QStringLiteral("size"), QStringLiteral("fileName"), QStringLiteral("dateLastContentAdded"), QStringLiteral("isFavoriteOrLiked"), QStringLiteral("random"), QStringLiteral("isFolder"), QStringLiteral("defaultChannelOrder"), QStringLiteral("channelNumber")}};
    return meta;
}

// Spelled out value by value because the server's text can't always be derived from the
// enumerator's name by capitalising it.
QString serverValue(SortBy value)
{
    switch (value) {
    case SortBy::dateCreated:
        return QStringLiteral("DateCreated");
    case SortBy::sortName:
        return QStringLiteral("SortName");
    case SortBy::communityRating:
        return QStringLiteral("CommunityRating");
    case SortBy::criticRating:
        return QStringLiteral("CriticRating");
    case SortBy::productionYear:
        return QStringLiteral("ProductionYear");
    case SortBy::premiereDate:
        return QStringLiteral("PremiereDate");
    case SortBy::officialRating:
        return QStringLiteral("OfficialRating");
    case SortBy::datePlayed:
        return QStringLiteral("DatePlayed");
    case SortBy::runtime:
        return QStringLiteral("Runtime");
    case SortBy::totalBitrate:
        return QStringLiteral("TotalBitrate");
    case SortBy::size:
        return QStringLiteral("Size");
    case SortBy::fileName:
        // Lower-case "n" here: capitalising the enumerator's name would give "FileName", which is
        // a different text.
        return QStringLiteral("Filename");
    case SortBy::dateLastContentAdded:
        return QStringLiteral("DateLastContentAdded");
    case SortBy::isFavoriteOrLiked:
        return QStringLiteral("IsFavoriteOrLiked");
    case SortBy::random:
        return QStringLiteral("Random");
    case SortBy::isFolder:
        return QStringLiteral("IsFolder");
    case SortBy::defaultChannelOrder:
        return QStringLiteral("DefaultChannelOrder");
    case SortBy::channelNumber:
        return QStringLiteral("ChannelNumber");
    }
    // No case falls through to this line; it serves only a number outside the enumeration, which
    // then sorts as dateCreated does.
    return QStringLiteral("DateCreated");
}

// Gives the key rather than the translated text, so it needs no loaded language. The keys match
// the accessors that getLabel calls, and several differ from the enumerator: dateCreated gives
// "joiningDate", communityRating "imdbRating" and totalBitrate "bitrate".
QString labelKey(SortBy value)
{
    switch (value) {
    case SortBy::dateCreated:
        return QStringLiteral("joiningDate");
    case SortBy::sortName:
        return QStringLiteral("title");
    case SortBy::communityRating:
        return QStringLiteral("imdbRating");
    case SortBy::criticRating:
        return QStringLiteral("criticsRating");
    case SortBy::productionYear:
        return QStringLiteral("productionYear");
    case SortBy::premiereDate:
        return QStringLiteral("premiereDate");
    case SortBy::officialRating:
        return QStringLiteral("officialRating");
    case SortBy::datePlayed:
        return QStringLiteral("datePlayed");
    case SortBy::runtime:
        return QStringLiteral("runtime");
    case SortBy::totalBitrate:
        return QStringLiteral("bitrate");
    case SortBy::size:
        return QStringLiteral("size");
    case SortBy::fileName:
        return QStringLiteral("fileName");
    case SortBy::dateLastContentAdded:
        return QStringLiteral("dateUpdated");
    case SortBy::isFavoriteOrLiked:
        // An empty key marks a value without a label, so callers must test for it before looking
        // up a message.
        return QString();
    case SortBy::random:
        return QStringLiteral("random");
    case SortBy::isFolder:
        return QString();
    case SortBy::defaultChannelOrder:
        return QStringLiteral("defaultChannelOrder");
    case SortBy::channelNumber:
        return QStringLiteral("channelNumber");
    }
    // The same choice as in serverValue: an unknown number is treated as dateCreated, whose key
    // this is.
    return QStringLiteral("joiningDate");
}

// Reads the label from `s` at the time of the call, so a text obtained earlier does not follow a
// later language change.
QString getLabel(SortBy value, const S &s)
{
    switch (value) {
    case SortBy::dateCreated:
        return s.joiningDate();
    case SortBy::sortName:
        return s.title();
    case SortBy::communityRating:
        return s.imdbRating();
    case SortBy::criticRating:
        return s.criticsRating();
    case SortBy::productionYear:
        return s.productionYear();
    case SortBy::premiereDate:
        return s.premiereDate();
    case SortBy::officialRating:
        return s.officialRating();
    case SortBy::datePlayed:
        return s.datePlayed();
    case SortBy::runtime:
        return s.runtime();
    case SortBy::totalBitrate:
        return s.bitrate();
    case SortBy::size:
        return s.size();
    case SortBy::fileName:
        return s.fileName();
    case SortBy::dateLastContentAdded:
        return s.dateUpdated();
    case SortBy::isFavoriteOrLiked:
        return QString();
    case SortBy::random:
        return s.random();
    case SortBy::isFolder:
        return QString();
    case SortBy::defaultChannelOrder:
        return s.defaultChannelOrder();
    case SortBy::channelNumber:
        return s.channelNumber();
    }
    // Unlike labelKey, an unknown number gives an empty label here, the same result as for a value
    // without a label.
    return QString();
}

QString getLabel(SortBy value)
{
    return getLabel(value, S::current());
}
