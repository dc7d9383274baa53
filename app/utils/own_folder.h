#pragma once
// Folders of the program's own that it empties or keeps for the user only (the player's start-up
// files, the external player's address lists). A symbolic link there must never be followed: the
// clean-up would delete the files of whatever the link points at, and making the folder private
// would change that place's permissions. A link in the folder's place is removed (only the link);
// a link in its parent's place means the folder is not the program's, and it is left alone.

#include <QString>

namespace own_folder {

// Empties `dir` (and removes it), never following a link out of it: a link at `dir` is removed
// itself; when `dir`'s parent is a link nothing is touched. Links inside go as links.
void clear(const QString &dir);

// Makes `dir` (and its missing parents) a real folder readable by the user only. A link at `dir`
// is replaced by a folder; a link at its parent makes it fail. Returns the error text, or the
// empty text when the folder is ready.
QString makePrivate(const QString &dir);

}   // namespace own_folder
