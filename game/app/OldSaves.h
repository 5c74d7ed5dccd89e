// Kiv::OldSaves: brings a player's files over from the folder that earlier builds used by
// mistake, so that an update loses no best score, star, setting or listed score.
//
// Builds before this one read and wrote part of the player's files in the engine's former
// default folder "orb" (beside ours: $XDG_DATA_HOME or ~/.local/share), the rest in ours. At
// launch, before anything reads the saves, and only for the desktop default folder (never an
// explicit one), each of "GD", "SETTINGS", "SCORES" and "ACHIEVEMENTS" found there (or its
// last good copy) is merged into ours: a file we lack is copied; both "GD": the higher "SCORE"
// and "CNT_STARS" (other keys: ours, then any only the old one has); "SETTINGS": the newer file;
// "SCORES": both lists, the ten best, one entry per score and date; "ACHIEVEMENTS": ours, then
// any only the old one has. Once ours is safely written the old file and its copy are renamed
// "<name>.migrated", never deleted, so nothing is brought over twice (a star spent would come
// back). One "SAVE" line says what came over; an old folder that cannot be read or a file there
// that will not parse is named in that line and left as it is. Main thread only.
#pragma once

#include <string>

namespace Kiv::OldSaves {

// The engine's former default folder name; no other program of ours uses it.
inline constexpr const char* kOldFolderName = "orb";
// Added to an old file's name once it has been brought over.
inline constexpr const char* kMovedSuffix = ".migrated";

// Merges the player's files of `oldDir` (ends with '/') into the writable folder, which must be
// named; returns the one line it logged, "" when there was nothing to say.
std::string mergeFrom(const std::string& oldDir);
// The launch's step: mergeFrom the old default folder, unless the writable folder is an
// explicit one. Returns the line logged, as above.
std::string atLaunch();

} // namespace Kiv::OldSaves
