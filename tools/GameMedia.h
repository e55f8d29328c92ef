#pragma once
// The game's own media for its two courses, made by the project's
// writers: the level table, the legal screens and loading pictures with the
// built-in font's words, the loading bar and small logo, the menu's compiled
// pictures and sounds, the HUD's icons, the music bank and songs, each
// level's scene, settings and scripts. mkdemo writes them loose at build
// time; the packs are then built from the order lists in content/.
#include <cstdint>
#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "tools/DemoMedia.h"

class eBitmap;
class eGroup;
class eObject;

namespace demo {

// The level table's names, in play order: the hub, the two courses, then
// the later levels.
inline constexpr const char* kLevelNames[7] = {"hub", "meadow", "orchard", "snow", "lake", "forest", "arena"};

// Every loose file below folder; false on the first failure.
bool writeGameMedia(const std::string& folder);

// The writers the levels' media share; each false on failure.
Bytes textBytes(const std::string& text);
// The bitmap with the engine's writer for the extension (".tga", else BMP).
bool writePicture(const std::string& folder, const std::string& name, const eBitmap* bitmap);
bool writeArchive(const std::string& folder, const std::string& name, eObject* object);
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
  // Kept by the level's progress: finished once in a terminal state.
  bool persistent = false;
};

bool writeBoxProp(const std::string& folder, const BoxProp& prop);

// An OBJECT proxy of the script at p under parent.
void placeObject(eGroup* parent, const char* name, const char* script, const ePoint3& p);
// The player start "zib01" of every level, the hero facing +Y on the floor
// its follow camera looks level over.
void placeHeroStart(eGroup* scene);
// The picture compiled as the menu loads it ("menu/compiled/...").
bool writeMenuPicture(const std::string& folder, const char* picture, eBitmap* bitmap);
// A 256-colour picture of text lines in the built-in font, each centred,
// its glyph cells' tops at top, scale times the atlas size (smaller where
// that would not fit), on paper in ink.
struct TitleLine {
  std::string text;
  int32_t top;
  int32_t scale;
};
eRef<eBitmap> titlePicture(int32_t width, int32_t height, const uint8_t paper[3], const uint8_t ink[3],
                           const std::vector<TitleLine>& lines);

}  // namespace demo
