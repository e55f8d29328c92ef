#pragma once
// The game's own media for its two courses (tools/GameMedia, library
// gamemedia), made by the project's writers; mkdemo writes them loose at build
// time, and the packs are then built from the order lists in content/. The
// loose files: the level table, the legal screens and loading pictures as 8-bit
// BMP with the built-in font's words drawn from its atlas (a level's picture
// with no words of a language; writePolishLoadingPictures), the
// loading bar and small logos, the menu's compiled pictures
// (eMenu::makeMenuMaterial) and sounds, the HUD's icons as eBitmap archives,
// the music bank, the two courses' songs and the empty song from the
// mksf2/mkmidi writers, and each
// level's scene, settings and scripts. The scenes: level 2's course: floor, a
// wall behind the start, a 20-degree ramp (solidRamp of tools/DemoMedia) up to
// a 60-high platform with the checkpoint post "zib02" behind the crate
// "pushCrate" of "scripts/crate.def" (ePushableObject) and the finish over
// the platform's far part; level 1's
// course: floor with a wall at its back edge, platform, gaps over the void,
// upper floor, a pool whose water is a thin GIRAFFE_WATER slab (in water
// without killing, never solid), the far floor with a HURT_OBJECT thorn hedge
// (walked through; the hero script's "wall_hurtObject" takes 25 energy and
// makes it immortal for 30 frames), a "small_heart" pickup and a 20 step, the
// hero's start "zib01", the checkpoint "zib02", ten medals, the ball and the
// target as OBJECT proxies of the scripts "scripts/checkpoint.def",
// "scripts/medal.def" (pickups), "scripts/ball.def" (eFlyingObjectCtrl) and
// "scripts/target.def" (eFlyingTarget, "aimToMe" on entry), and the finish line
// "scripts/finish.def" (an eLevelChanger) beyond the second gap, whose meshes
// are "objects/*.ar"; the box zone "highCamera" over the far floor, whose enter
// and leave actions send "enterCameraZone" (a height hint of 250) and
// "leaveCameraZone" to "$observer"; the finish over the stage floor
// (tools/FlowMedia's addFinish: the statistics, as at every level's finish).
// Besides the scenes: "misc.ini", the hero's actor "characters/zib/zib.ea" (its body,
// the hand, and one track "push": an eSRPCombineCtrl whose root motion, applied
// as a change, is 5 a frame forward, which only the push mode uses) and
// scripts (content/shared/ and the courses' folders): "Hero.def", the general hero (history, pad gadget, level changer
// (the first bonus key sends "nextLevel"), gravity, power-up manager, precipice
// box, object thrower (hand "hand" in the body), follow camera; states Walk
// (eWalkingPhysics at a fixed speed; the tri button takes an offered object or
// throws the carried one), Jump and Fall (eJumpPhysics), Swim (eWaterPhysics,
// level, a stroke of the circle button "increasePressure", the jump button
// leaves), "intoWaterFall" from Walk and Fall enters Swim, "intoPrecipiceFall"
// sends "reincarnateMe", as does the power-up manager's "die"; the power-up manager's "pushObject" (a pushable's
// "push_me") enters Push (ePushPhysics, track "push", "link" on entry, back to
// Walk on "pushableObjectDetached")), and the level's "Tovik.def", which
// extends it, so that gadgets which serve a script that is or extends "Hero"
// know the hero; and the user interface script: the HUD (eUI) and the hero's
// energy bar (an ePowerBar at half scale on the HUD's energy item, attached
// on entry and shown a tick later, once the level's restart has reset the
// nodes: a bar shown at once would be disabled again by that reset; its
// pictures: tools/EnergyBarMedia).
#include <cstdint>
#include <string>
#include <vector>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "tools/DemoMedia.h"

class eBitmap;
class eGroup;
class eObject;
class eProxy;

namespace demo {

struct FinishPlace;

// The level table's names, in play order: the hub, the two courses, then
// the later levels.
inline constexpr const char* kLevelNames[7] = {"hub", "meadow", "orchard", "snow", "lake", "forest", "arena"};

// Every loose file below folder; false on the first failure.
bool writeGameMedia(const std::string& folder);
// A Polish game reads each level's loading picture as "loading_pl.bmp": the
// hub's names the game in Polish first (tools/FlowMedia); the others carry no
// words and are copies of "loading.bmp". Once every writer has written.
bool writePolishLoadingPictures(const std::string& folder);
// The scene of the course of that name ("meadow" or "orchard") below folder,
// its finish at the place given, else at the course's own.
bool writeCourseScene(const std::string& folder, const char* name, const FinishPlace* finish = nullptr);

// The writers the levels' media share; each false on failure.
Bytes textBytes(const std::string& text);
// The bitmap with the engine's writer for the extension (".tga", else BMP).
bool writePicture(const std::string& folder, const std::string& name, const eBitmap* bitmap);
bool writeArchive(const std::string& folder, const std::string& name, eObject* object);
// A prop of the course: a flat-coloured box (node `body`) under a group of
// its own in objects/<file>.ar; its script scripts/<file>.def is the level's
// file below content/.
struct BoxProp {
  const char* file;
  const char* group;
  const char* body;
  uint32_t colour;
  ePoint3 half;
};

bool writeBoxProp(const std::string& folder, const BoxProp& prop);

// An OBJECT proxy of the script at p under parent.
eProxy* placeObject(eGroup* parent, const char* name, const char* script, const ePoint3& p);
// Which way the hero faces standing on a start or checkpoint: along +Y (the
// way every level's start faces), +X or -X.
inline const eQuat kFacingNorth(0, 0, 1, 0);
inline const eQuat kFacingEast(0, 0, -0.70710678f, 0.70710678f);
inline const eQuat kFacingWest(0, 0, 0.70710678f, 0.70710678f);
// A checkpoint post ("scripts/checkpoint.def") at p: touched, or told
// "taskDone" by the task it stands past, it becomes the game's checkpoint,
// where a fall restarts the hero facing its way. Its name is the start's
// "zib" with a number after the start's 01, so that the level still begins
// at the start, which sorts first.
// Its post beside that place instead ("scripts/asidePost.def", which extends
// it), kPostAside to the hero's right: clear of the hero's way and feet.
inline constexpr const char* kAsidePostScript = "scripts/asidePost.def";
inline constexpr float kPostAside = 50;
eProxy* placeCheckpoint(eGroup* parent, const char* name, const ePoint3& p, const eQuat& facing = kFacingNorth,
                        const char* script = "scripts/checkpoint.def");
// The player start "zib01" of every level, the hero facing +Y on the floor
// its follow camera looks level over; with it the benchmark's set.
void placeHeroStart(eGroup* scene);
// What the render benchmark ("-benchmark") shows and copies in every level:
// the hidden group "benchmark" before the hero's start holding a "medal", a
// "billboard" and a "group" of boxes, none of them solid.
void addBenchmarkSet(eGroup* scene);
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
