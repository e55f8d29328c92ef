#pragma once
// The demo's media, made by the project's own writers (tools/DemoMedia, library
// demomedia): mkdemo writes them at build time; the tests use the library to
// make the same files for runs of their own. The demo scene of the demo levels:
// background, an environment with a directional light, a lit ground plane (left
// out for a level of solid blocks) and a lit box, scaled, with a checkerboard
// made in code on a pivot turned by a looping rotation track, both on a stage
// moved ahead of the level's camera; solid blocks (solidBlock: lit box, box
// tree, STATIC box) and unlit one-colour boxes (flatBox). The language file
// "misc/localize/lang_pc.ini" of the start-up dialog, the credits and the game
// (six languages: start-up may report any of them): the dialog's texts, every
// "cr_"/"pr_" key of the credits, and from tools/GameTexts the game's texts and
// each level's titles, all in six languages (a demo::Text row per tag, a
// demo::LevelTitle row per level name, numbered "level_N" by the level's place
// in the table). And the scrambled argument file "dorvanex2.ini" (comments
// only).
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/Point.h"

class eGroup;
class eMaterial;
struct eBox3;
class eObject;
class eScene;
class eTransform;
class eTriMesh;

namespace demo {

using Bytes = std::vector<uint8_t>;

// Where the program finds each file, relative to its media folder.
inline constexpr const char* kLanguageFile = "misc/localize/lang_pc.ini";
inline constexpr const char* kArgumentFile = "dorvanex2.ini";

// Animation frames (1/30 s) of one full turn of the box: slow enough that
// two pictures of it a few seconds apart never show it in the same pose.
inline constexpr float kTurnFrames = 600;

// A grey background, one environment with a directional light, a lit ground
// plane and a lit box with a checkerboard texture made in code, turned about
// the vertical axis by a looping keyframe track, the ground and the box on a
// stage moved to the given point. Constructing a scene makes it current:
// the caller puts the previous current scene back. The box's size is scaled
// by boxScale; without ground, the stage's plane is left out (a level of
// solid blocks is built around it).
eScene* buildScene(const ePoint3& stage, float boxScale = 1, bool ground = true);

// Packed colours: red in the lowest byte.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0xFF000000u; }
// A lit material of squares, two colours, squares a side.
eMaterial* checkerMaterial(const char* name, uint32_t a, uint32_t b, int32_t squares);
// A solid block from lo to hi in parent's space: a lit box with its box
// tree and a STATIC box around it where the block stands in the world.
eTriMesh* solidBlock(const char* name, eGroup* parent, eMaterial* material, const ePoint3& lo, const ePoint3& hi);

// A solid ramp over the box lo..hi of parent's space: rising along +Y from
// its foot at lo.y, lo.z to the height hi.z at hi.y, lit, with its box tree
// and a STATIC box around it where the ramp stands in the world.
eTriMesh* solidRamp(const char* name, eGroup* parent, eMaterial* material, const ePoint3& lo, const ePoint3& hi);

// A lit mesh under parent of count faces, each four corners counter-clockwise
// seen from outside (a triangle's fourth corner repeats its third), each
// face with its own normal and the whole texture, with its box tree.
eTriMesh* facesMesh(const char* name, eGroup* parent, eMaterial* material, const eBox3& bounds,
                    const ePoint3 (*faces)[4], int32_t count);

// A transform named name under parent, placed at `at` in its space.
eTransform* placedTransform(const char* name, eGroup* parent, const ePoint3& at);

// A closed box of the given half extents standing on the parent's origin,
// unlit, the whole of it one colour (red in the lowest byte).
eTriMesh* flatBox(const char* name, eGroup* parent, uint32_t rgb, const ePoint3& half);

// The language file: UTF-16LE with CR LF line ends, the languages' own names,
// the start-up dialog's texts, the credits' texts (the rows of eCredits) and
// the game's texts and level titles of tools/GameTexts.h.
Bytes languageFile();

// An argument file, scrambled as it lies on disk; each line of text becomes
// one argument.
Bytes argumentFile(const std::string& text);
// The demo's own argument file: comments only, so it adds no argument.
Bytes defaultArgumentFile();

// UTF-8 (up to three bytes a character) as UTF-16.
std::u16string utf16(const char* utf8);

// The object as a scene file of the engine's writer.
Bytes archiveBytes(eObject* object);

// Writes bytes to folder/name, making the folders on the way; false on failure.
bool writeMediaFile(const std::string& folder, const char* name, const Bytes& bytes);
// The language file and the argument file below folder; false on failure.
bool writeDemoMedia(const std::string& folder);

}  // namespace demo
