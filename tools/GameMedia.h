#pragma once
// The game's own media for its two demo levels, made by the project's
// writers: the level table, the legal screens and loading pictures with the
// built-in font's words, the loading bar and small logo, the menu's compiled
// pictures and sounds, the HUD's icons, the music bank and songs, each
// level's scene, settings and scripts. mkdemo writes them loose at build
// time; the packs are then built from the order lists in content/.
#include <cstdint>
#include <string>

#include "core/math/Point.h"
#include "tools/DemoMedia.h"

class eBitmap;
class eGroup;
class eObject;
class eScene;

namespace demo {

// The level table's names, in play order.
inline constexpr const char* kLevelNames[3] = {"meadow", "orchard", "snow"};

// Every loose file below folder; false on the first failure.
bool writeGameMedia(const std::string& folder);

// The writers the levels' media share; each false on failure.
Bytes textBytes(const std::string& text);
// The bitmap with the engine's writer for the extension (".tga", else BMP).
bool writePicture(const std::string& folder, const std::string& name, const eBitmap* bitmap);
bool writeArchive(const std::string& folder, const std::string& name, eObject* object);
// An OBJECT proxy of the script at p under parent.
void placeObject(eGroup* parent, const char* name, const char* script, const ePoint3& p);
// The hero's start "zib01", facing +Y on the floor 70 below the eye, which
// its follow camera puts at the origin.
void addHeroStart(eScene* scene);

// A prop of the course: a flat-coloured box (node `body`) under a group of
// its own in objects/<file>.ar, and its script scripts/<file>.def: the actor
// with that mesh, a touch sphere of `radius` (none for 0) and the lines of
// its gadgets and states.
struct BoxProp {
  const char* file;
  const char* group;
  const char* body;
  uint32_t colour;
  ePoint3 half;
  const char* actor;
  int radius;
  std::string lines;
};
bool writeBoxProp(const std::string& folder, const BoxProp& prop);

}  // namespace demo
