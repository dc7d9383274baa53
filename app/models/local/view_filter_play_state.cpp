/*
 * Maps each play state to its enum name, its label key and its display text. The three can differ:
 * isUnplayed has the key "unplayed" and takes its text from the language object.
 */
#include "models/local/view_filter_play_state.h"

#include "generated/l10n.h"

const EnumMeta &enumMeta(ViewFilterPlayState)
{
    static const EnumMeta meta{QStringLiteral("ViewFilterPlayState"), {QStringLiteral("all"), QStringLiteral("isPlayed"), QStringLiteral("isUnplayed"), QStringLiteral("isResumable")}};
    return meta;
}

QString labelKey(ViewFilterPlayState value)
{
    switch (value) {
    // The key of `all` is "any", not its own name.
    case ViewFilterPlayState::all:
        return QStringLiteral("any");
    case ViewFilterPlayState::isPlayed:
        return QStringLiteral("played");
    case ViewFilterPlayState::isUnplayed:
        return QStringLiteral("unplayed");
    case ViewFilterPlayState::isResumable:
        return QStringLiteral("resume");
    }
    return QStringLiteral("any");
}

QString getDisplayName(ViewFilterPlayState value, const S &s)
{
    switch (value) {
    case ViewFilterPlayState::all:
        return s.any();
    case ViewFilterPlayState::isPlayed:
        return s.played();
    case ViewFilterPlayState::isUnplayed:
        return s.unplayed();
    case ViewFilterPlayState::isResumable:
        return s.resume();
    }
    // Reached only by a number outside the enum; the text is then empty, while labelKey falls back
    // to "any".
    return QString();
}

QString getDisplayName(ViewFilterPlayState value)
{
    return getDisplayName(value, S::current());
}
