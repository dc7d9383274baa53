#pragma once
// Folders of the program's own that it empties or keeps for the user only (the player's start-up
// files, the external player's address lists, the caches). A symbolic link in the folder's own
// place is never followed: the clean-up would delete the files of whatever the link points at,
// and making the folder private would change that place's permissions; such a link is removed
// (only the link) or replaced by a folder.
//
// The folders on the way to it may be links (a user who moved the caches to another disk links
// "cache" there): they are followed as the system follows them when each link and each folder on
// the way, the links' targets included, could have been made or changed only by the user or the
// system. The standard safe form: every entry passed is owned by the user or by root, and every
// folder passed is writable by its owner alone, unless it keeps others from removing or renaming
// what they do not own (the sticky bit of /tmp). A place that another account could have planted
// or could change under the program is not used.

#include <QString>

namespace own_folder {

// Why the folder `dir` may not be used: the first link or folder on the way to it (its parent
// and up, links resolved) that another account could have made or could change, as a failure
// text; empty when there is none.
QString untrustedPlace(const QString &dir);

// Empties `dir` (and removes it), never following a link out of it: a link at `dir` is removed
// itself; when the way to `dir` is not the user's own (untrustedPlace) nothing is touched. Links
// inside go as links.
void clear(const QString &dir);

// Makes `dir` (and its missing parents) a real folder readable by the user only. A link at `dir`
// is replaced by a folder; a way to it that is not the user's own (untrustedPlace) makes it fail.
// Returns the failure text, or the empty text when the folder is ready.
QString makePrivate(const QString &dir);

}   // namespace own_folder
