#pragma once
// A level's scripts are the designer's files below content/<level>/ (and
// content/shared/ for those several levels read), kept at the paths the game
// reads them from; the level writers copy them into the media folder beside
// the geometry and placement they make.
#include <string>

namespace demo {

// Copies every file below content/<dir>/ to the same path below folder;
// false when the folder holds none or a copy fails.
bool writeLevelScripts(const std::string& folder, const std::string& dir);

}  // namespace demo
