#pragma once
// The game's own media for its two demo levels, made by the project's
// writers: the level table, the legal screens and loading pictures with the
// built-in font's words, the loading bar and small logo, the menu's compiled
// pictures and sounds, the HUD's icons, the music bank and songs, each
// level's scene, settings and scripts. mkdemo writes them loose at build
// time; the packs are then built from the order lists in content/.
#include <string>

namespace demo {

// The level table's names, in play order.
inline constexpr const char* kLevelNames[2] = {"meadow", "orchard"};

// Every loose file below folder; false on the first failure.
bool writeGameMedia(const std::string& folder);

}  // namespace demo
