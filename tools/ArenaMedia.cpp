#include "tools/ArenaMedia.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "anim/Track.h"
#include "collision/IsectAction.h"
#include "core/math/AxisAngle.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/DemoNpcMedia.h"
#include "tools/FlowMedia.h"
#include "tools/GameMedia.h"
#include "tools/LevelScripts.h"
#include "tools/SnowCourse.h"
#include "tools/WavForms.h"

namespace demo {
namespace {

// The frame's floor top, where the hero's start stands.
constexpr float kFloor = -70;

// A creature's archive "characters/arena/<name>.ea": a block body of the
// half extents in the colour with a nose toward its facing (-Y), on an
// actor that its walkers move by the root motion of its looping "walk"
// track (stride a cycle of 30 frames); more tracks over the same motion
// follow, each a frame range of its own, and last "rest", which does not
// move it.
struct Track {
  const char* name;
  float frames;
  int32_t loop;
};
bool writeCreature(const std::string& folder, const char* name, uint32_t colour, const ePoint3& half, float stride,
                   std::initializer_list<Track> tracks, const std::function<void(Actor*)>& parts = {},
                   bool nose = true) {
  eKeepCurrentScene keep;
  eRef<Actor> actor = new Actor(eString(name), nullptr);
  // Its track moves it only through the controller of a state that walks it.
  actor->_flags = (actor->_flags | NF_CTRL_AS_CHANGE | NF_SRP_INHERITANCE) & ~NF_CTRL_APPLIED;
  addStride(actor.get(), "walk", ePoint3(0, -stride, 0), 30);
  for (const Track& t : tracks) actor->_tracks.append(new eTrack(eString(t.name), 0, t.frames, t.loop));
  // Standing still: a track of no length, whose time never moves.
  actor->_tracks.append(new eTrack(eString("rest"), 0, 0, LT_SINGLE));
  flatBox((std::string(name) + "Body").c_str(), actor.get(), colour, half);
  if (nose) flatBox((std::string(name) + "Nose").c_str(), actor.get(), rgb(30, 30, 30), ePoint3(6, half.y + 6, 6));
  if (parts) parts(actor.get());
  return writeMediaFile(folder, ("build/win32/characters/arena/" + std::string(name) + ".ea").c_str(),
                        archiveBytes(actor.get()));
}

// The bee waits at its post; a hero within its wake is followed over the
// map, and one within reach straight ahead dashed at over the dash track. Touching the
// hero costs it energy unless the hero attacks; the hero's punch throws the
// bee back, after which it rests and follows again. Each throw counts in a
// persistent float and scores on the shooting panel, whose best score is
// kept in a persistent float too.
bool writeBee(const std::string& folder) {
  return writeCreature(folder, kBeeName, rgb(235, 200, 40), ePoint3(25, 25, 40), 240,
                       {{"dash", kBeeDashFrames, LT_SINGLE}});
}

// The hopper waits until the hero comes within kHopperWake, then jumps from
// hop point to hop point (kHopPrefix 1 to 3 in turn, gliding kHopGlide
// frames), and between hops lunges at the hero: to its left or right side
// by where the hero stands, a swing toward it and back.
bool writeHopper(const std::string& folder) {
  return writeCreature(folder, kHopperName, rgb(120, 200, 90), ePoint3(22, 22, 35), 240, {});
}

// The gunner turns its head toward the hero once it is within
// kGunnerRange and every kGunnerPeriod frames fires a bullet from its pool
// through its thrower: a homing shot from its muzzle that costs the hero
// energy where it reaches it and goes back to the pool.
bool writeGunner(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> shell = new eGroup(eString(kBulletName), nullptr);
  // The hero is not held off it: the shot's own test finds the hero.
  flatBox("bulletBody", shell.get(), rgb(250, 90, 30), ePoint3(8, 8, 8))
      ->setNoCollideFlags(eIsectAction::NO_CAMERA | eIsectAction::NO_HERO);
  // The head: a pivot the neck turns, its barrel toward -Y, the muzzle at its end.
  const auto head = [](Actor* actor) {
    ePivot* neck = new ePivot(eString("gunNeck"), actor);
    neck->_flags &= ~NF_CTRL_AS_CHANGE;  // the neck's controller gives the whole turn
    eSRP at = eSRP::identity();
    at.position = ePoint3(0, 0, 90);
    neck->setLocal(at);
    flatBox("gunBarrel", neck, rgb(60, 60, 70), ePoint3(8, 40, 8));
    ePivot* muzzle = new ePivot(eString("gunMuzzle"), neck);
    at.position = ePoint3(0, -50, 8);
    muzzle->setLocal(at);
  };
  return writeCreature(folder, kGunnerName, rgb(110, 110, 150), ePoint3(30, 30, 45), 0, {}, head) &&
         writeMediaFile(folder, ("build/win32/objects/arena/" + std::string(kBulletName) + ".ar").c_str(),
                        archiveBytes(shell.get()));
}

// The swimmer swims through the air over the ring's south from swim point
// to swim point (kSwimPrefix 1 to 3), turning to look at a hero near it.
// The strafer steps sideways away from the side the hero stands on, as far
// as the map lets it, then watches again.
bool writeSwimmers(const std::string& folder) {
  return writeCreature(folder, kSwimmerName, rgb(60, 140, 220), ePoint3(30, 18, 12), 240, {}) &&
         writeCreature(folder, kStraferName, rgb(200, 90, 200), ePoint3(22, 22, 40), 240,
                       {{"step", kStrafeFrames, LT_SINGLE}});
}

// The gate glides from its place by the edge onto the lane and has the
// map rebuilt round it; the walker, once the rebuild is done, walks over
// the map to its way point, round the gate.
bool writeGate(const std::string& folder) {
  return writeCreature(folder, kGateName, rgb(140, 110, 70), ePoint3(kGateHalf[0], kGateHalf[1], kGateHalf[2]), 0,
                       {}) &&
         writeCreature(folder, kWalkerName, rgb(240, 140, 40), ePoint3(16, 16, 30), 300, {});
}

// The reed: a stalk on its "Root" bone that rocks to and fro about the
// vertical at a rate drawn at random, wearing a crown on its tip.
bool writeReed(const std::string& folder) {
  const auto stalk = [](Actor* actor) {
    ePivot* root = new ePivot(eString("Root"), actor);
    // The sway sets the bone's turn outright, not as a change to add up.
    root->_flags &= ~NF_CTRL_AS_CHANGE;
    flatBox("reedStalk", root, rgb(90, 160, 60), ePoint3(4, 30, 80));
    ePivot* tip = new ePivot(eString("reedTip"), root);
    eSRP at = eSRP::identity();
    at.position = ePoint3(kReedTip[0], kReedTip[1], kReedTip[2]);
    tip->setLocal(at);
  };
  eKeepCurrentScene keep;
  eRef<ePivot> crown = new ePivot(eString("crown"), nullptr);
  flatBox("crownBody", crown.get(), rgb(250, 210, 30), ePoint3(10, 10, 6))
      ->setNoCollideFlags(eIsectAction::NO_CAMERA | eIsectAction::NO_HERO);
  return writeCreature(folder, kReedName, rgb(110, 90, 50), ePoint3(12, 12, 6), 0, {}, stalk) &&
         writeMediaFile(folder, "build/win32/objects/arena/crown.ar", archiveBytes(crown.get()));
}

// The crane: a gantry whose "craneX" carriage carries the "craneY" claw,
// steered by the pad's stick from the start with its two arm hums; its
// script reports a catch after each spell of steering and, after the last,
// has the catches counted down on the HUD.
bool writeCrane(const std::string& folder) {
  const auto gantry = [](Actor* actor) {
    ePivot* x = new ePivot(eString("craneX"), actor);
    flatBox("craneBeam", x, rgb(200, 160, 30), ePoint3(kCraneField / 2, 6, 6));
    ePivot* y = new ePivot(eString("craneY"), x);
    flatBox("craneClaw", y, rgb(60, 60, 60), ePoint3(12, 12, 20));
  };
  // The arm's hum, looped: a quarter second of a soft low tone (26 whole
  // cycles of about 104 Hz with a little of its octave), quiet under the
  // arena's song while the stick moves the claw.
  std::vector<int16_t> hum(5512);
  for (size_t i = 0; i < hum.size(); ++i) {
    const double t = 2 * M_PI * double(i) / 212;
    hum[i] = int16_t(std::lround(kArmHumPeak * (std::sin(t) + 0.3 * std::sin(2 * t)) / 1.3));
  }
  WavSpec wav;
  wav.data = pcm16(hum);
  wav.sampler = true;
  wav.loopEnd = uint32_t(hum.size());
  const std::vector<uint8_t> bytes = wavBytes(wav);
  return writeCreature(folder, kCraneName, rgb(150, 150, 160), ePoint3(20, 20, 10), 0, {}, gantry) &&
         writeMediaFile(folder, "sound/objects/dzwig/ramie.wav", Bytes(bytes.begin(), bytes.end()));
}

// The hero's egg: carried at the hand until thrown, it climbs away over its
// release, then homes on its target at up to kEggTopSpeed a frame and
// bursts (hidden, so back in the pool) where its sphere meets anything.
bool writeEgg(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> shell = new eGroup(eString("egg"), nullptr);
  flatBox("eggBody", shell.get(), rgb(250, 245, 225), ePoint3(10, 10, 14))
      ->setNoCollideFlags(eIsectAction::NO_CAMERA | eIsectAction::NO_HERO);
  return writeMediaFile(folder, "build/win32/objects/arena/egg.ar", archiveBytes(shell.get()));
}

// A target on a post: its gadget (an egg, water or glove target) registers
// with the hero's thrower and aims it at the disc on top; the egg's touch
// withdraws it and takes it out of sight and out of the eggs' way.
bool writeTargets(const std::string& folder) {
  const auto disc = [](Actor* actor) {
    flatBox("targetPost", actor, rgb(120, 80, 40), ePoint3(8, 8, kTargetHeight / 2));
    ePivot* top = new ePivot(eString("targetDisc"), actor);
    eSRP at = eSRP::identity();
    at.position = ePoint3(0, 0, kTargetHeight);
    top->setLocal(at);
    flatBox("targetFace", top, rgb(230, 40, 40), ePoint3(50, 8, 50));
  };
  for (int32_t i = 0; i < 3; ++i) {
    if (!writeCreature(folder, kTargetNames[i], rgb(200, 200, 200), ePoint3(20, 20, 4), 0, {}, disc))
      return false;
  }
  return true;
}

// A squirter fires its pool's shots through its thrower from a nozzle
// turned toward the hero's stand; a shot flies its life or until it meets
// something, then goes back to the pool.
bool writeSquirters(const std::string& folder) {
  static constexpr uint32_t kColours[2] = {rgb(80, 160, 255), rgb(220, 40, 40)};
  for (int32_t i = 0; i < 2; ++i) {
    const std::string shotName = std::string(kSquirterNames[i]) + "Shot";
    // The nozzle's -Y toward the hero's stand.
    const float yaw = std::atan2(kHeroStand[0] - kSquirters[i][0], kSquirters[i][1] - kHeroStand[1]);
    const auto nozzle = [yaw, i](Actor* actor) {
      ePivot* at = new ePivot(eString("nozzle"), actor);
      eSRP place = eSRP::identity();
      place.position = ePoint3(0, 0, 60);
      place.rotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(yaw)}.toQuat();
      at->setLocal(place);
      flatBox("nozzleTube", at, kColours[i], ePoint3(8, 30, 8));
    };
    eKeepCurrentScene keep;
    eRef<eGroup> shell = new eGroup(eString(shotName.c_str()), nullptr);
    flatBox((shotName + "Body").c_str(), shell.get(), kColours[i], ePoint3(12, 12, 12))
        ->setNoCollideFlags(eIsectAction::NO_CAMERA | eIsectAction::NO_HERO);
    if (!writeCreature(folder, kSquirterNames[i], rgb(90, 90, 90), ePoint3(30, 30, 40), 0, {}, nozzle) ||
        !writeMediaFile(folder, ("build/win32/objects/arena/" + shotName + ".ar").c_str(), archiveBytes(shell.get())))
      return false;
  }
  return true;
}

// The ball game: the ball, holding the game's sweeping bar and its score,
// is pitched on the bar's leave and, struck by the throw button while the
// bar refills its last half, flies off at a speed of its grade, probing the
// floor under it, and sends the batter running; the batter runs to its base,
// each later press pumping it faster, its speed on its bar. A ball that
// leaves the floor scores the hero's point, a miss the gnome's.
bool writeBallGame(const std::string& folder) {
  return writeCreature(folder, kBallName, rgb(250, 250, 250), ePoint3(8, 8, 8), 0, {}) &&
         writeCreature(folder, kBatterName, rgb(60, 200, 200), ePoint3(16, 16, 35), 0, {});
}

// The door to the finish: a block in the wall's colour with a dark frame, no
// walk of its own (its slide moves it) and no nose: a creature's nose would
// stick out of the wall's face at the hero's feet.
bool writeDoor(const std::string& folder) {
  const auto frame = [](Actor* actor) {
    flatBox("doorFrame", actor, rgb(70, 50, 30), ePoint3(kDoorHalf[0] - 12, kDoorHalf[1] + 1, kDoorHalf[2] - 12));
  };
  return writeCreature(folder, kDoorName, rgb(150, 110, 70), ePoint3(kDoorHalf[0], kDoorHalf[1], kDoorHalf[2]), 0,
                       {}, frame, false);
}

// The walls that keep the finish from the start and the door between them.
void addFinishWalls(eGroup* lit) {
  eRef<eMaterial> stone = checkerMaterial("wall", rgb(160, 150, 140), rgb(135, 125, 115), 8);
  const float top = kFloor + kWallHeight, y1 = kWallY + kWallDepth;
  solidBlock("wallWest", lit, stone, ePoint3(kRingEast, kWallY, kFloor), ePoint3(kDoorAt[0] - kDoorHalf[0], y1, top));
  solidBlock("wallEast", lit, stone, ePoint3(kDoorAt[0] + kDoorHalf[0], kWallY, kFloor), ePoint3(-kRingEast, y1, top));
  solidBlock("wallRing", lit, stone, ePoint3(kRingEast, y1, kFloor), ePoint3(kRingEast + kWallDepth, kRingNorth, top));
  // A creature's body stands on its origin: the door's on the floor.
  const ePoint3 shut(kDoorAt[0], kDoorAt[1], kFloor);
  straightSpline(lit, "doorLine", shut, shut + ePoint3(kDoorSlide, 0, 0));
  placeObject(lit, kDoorName, "scripts/arena/door.def", shut);
}

// The ball game's lines and players on the floor's east side.
void addBallGame(eGroup* lit) {
  const float ball = kFloor + kBallHeight;
  straightSpline(lit, "pitchLine", ePoint3(kMound[0], kMound[1], ball), ePoint3(kPlate[0], kPlate[1], ball));
  straightSpline(lit, "hitLine", ePoint3(kPlate[0], kPlate[1], ball), ePoint3(kHitEnd[0], kHitEnd[1], ball));
  straightSpline(lit, "baseLine", ePoint3(kBatterAt[0], kBatterAt[1], kFloor), ePoint3(kBase[0], kBase[1], kFloor));
  placeObject(lit, kBallName, "scripts/arena/baseball.def", ePoint3(kMound[0], kMound[1], ball));
  placeObject(lit, kBatterName, "scripts/arena/batter.def", ePoint3(kBatterAt[0], kBatterAt[1], kFloor));
}

// The bee's life bar, 256 x 64 like every bar: a red band to fill and a
// heart-red diamond for its icon; the frame is the one all bars share.
bool writeLifePictures(const std::string& folder) {
  eRef<eBitmap> fill = new eBitmap(256, 64, eBitmap::RGBA8), icon = new eBitmap(64, 64, eBitmap::RGBA8);
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 256; ++x) fill->setPixel(x, y, y >= 20 && y < 44 ? 0xFF2020E0u : 0);
    for (int32_t x = 0; x < 64; ++x)
      icon->setPixel(x, y, std::abs(x - 32) + std::abs(y - 32) < 24 ? 0xFF3030D0u : 0);
  }
  return writePicture(folder, "misc/powerBars/arenaLife.tga", fill.get()) &&
         writePicture(folder, "misc/powerbars/arenaHeart.tga", icon.get());
}

// The score panels' frame: a light border round a dark field.
bool writePanelFrame(const std::string& folder) {
  eRef<eBitmap> frame = new eBitmap(64, 32, eBitmap::RGBA8);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const bool border = x < 2 || y < 2 || x >= 62 || y >= 30;
      uint8_t* p = frame->_pixels + (size_t(y) * size_t(frame->_paddedWidth) + size_t(x)) * 4;
      p[0] = p[1] = p[2] = border ? 230 : 40;
      p[3] = border ? 255 : 160;
    }
  // The shooting panel's and the ball game's score frames.
  for (const char* name : {"misc/powerbars/ramka_prawa.tga", "misc/powerbars/ramka_srodkowa.tga"}) {
    const std::vector<uint8_t> bytes = tgaEncode(name, frame.get());
    if (bytes.empty() || !writeMediaFile(folder, name, Bytes(bytes.begin(), bytes.end()))) return false;
  }
  return true;
}

// An NPC's proxy under the map, on the floor at (x, y).
void placeNpc(eNPCMap* map, const char* name, const char* script, float x, float y, float height = 0) {
  eProxy* proxy = new eProxy;
  proxy->setName(eString(name));
  proxy->_category = eProxy::ENEMY;
  proxy->_fileName = eString(script);
  eSRP at = eSRP::identity();
  at.position = ePoint3(x, y, kFloor + height);
  proxy->setLocal(at);
  map->attachChild(proxy, -1);
}

// The navigation point prefix<i + 1> at p under the map.
void addPoint(eNPCMap* map, const char* prefix, int32_t i, const ePoint3& p) {
  eNaviPoint* point = new eNaviPoint(eString((prefix + std::to_string(i + 1)).c_str()), map);
  eSRP at = eSRP::identity();
  at.position = p;
  point->setLocal(at);
}

// A checkpoint past each of the arena's tasks, which its last step tells:
// by the crane once the ring's task is done, by the plate once the crane's
// catches are counted, past the door once the ball game is won.
void addTaskPosts(eGroup* lit) {
  placeCheckpoint(lit, "zib02", ePoint3(kRingPost[0], kRingPost[1], kFloor), kFacingWest);
  placeCheckpoint(lit, "zib03", ePoint3(kCranePost[0], kCranePost[1], kFloor));
  placeCheckpoint(lit, "zib04", ePoint3(kDoorAt[0], kDoorPostY, kFloor));
}

// The ring west of the course and what lives on it.
void addRing(eGroup* lit) {
  eRef<eMaterial> sand = checkerMaterial("sand", rgb(215, 185, 130), rgb(190, 160, 110), 12);
  solidBlock("ring", lit, sand, ePoint3(kRingWest, kRingSouth, kFloor - 20), ePoint3(kRingEast, kRingNorth, kFloor));
  // Written ungenerated: the level's preparation builds its cells at every load.
  eNPCMap* map = new eNPCMap(eString(kArenaMapName), lit);
  map->setProbeCylinder(40, 100);
  map->setBounds(ePoint3(kRingWest, kRingSouth, kFloor - 100), ePoint3(kRingEast - 20, kRingNorth, kFloor + 100));
  map->setStartPoint(ePoint3((kRingWest + kRingEast) / 2, (kRingSouth + kRingNorth) / 2, kFloor + 5));
  // Navigation points first: the map counts its first children.
  for (int32_t i = 0; i < 3; ++i) {
    addPoint(map, kHopPrefix, i, ePoint3(kHops[i][0], kHops[i][1], kFloor));
    addPoint(map, kSwimPrefix, i, ePoint3(kSwims[i][0], kSwims[i][1], kFloor + kSwims[i][2]));
  }
  addPoint(map, "gate_", 0, ePoint3(kGateTo[0], kGateTo[1], kFloor));
  addPoint(map, "way_", 0, ePoint3(kWay[0], kWay[1], kFloor));
  placeNpc(map, kBeeName, "scripts/arena/bee.def", kBeePost[0], kBeePost[1]);
  placeNpc(map, kHopperName, "scripts/arena/hopper.def", kHops[2][0], kHops[2][1]);
  placeNpc(map, kGunnerName, "scripts/arena/gunner.def", kGunnerAt[0], kGunnerAt[1]);
  placeNpc(map, kSwimmerName, "scripts/arena/swimmer.def", kSwims[2][0], kSwims[2][1], kSwims[2][2]);
  placeNpc(map, kStraferName, "scripts/arena/strafer.def", kStraferAt[0], kStraferAt[1]);
  placeNpc(map, kGateName, "scripts/arena/gate.def", kGateFrom[0], kGateFrom[1]);
  placeNpc(map, kWalkerName, "scripts/arena/walker.def", kWalkerAt[0], kWalkerAt[1]);
  placeNpc(map, kReedName, "scripts/arena/reed.def", kReedAt[0], kReedAt[1]);
  placeNpc(map, kCraneName, "scripts/arena/crane.def", kCraneAt[0], kCraneAt[1]);
  for (int32_t i = 0; i < 2; ++i)
    placeNpc(map, kSquirterNames[i], ("scripts/arena/" + std::string(kSquirterNames[i]) + ".def").c_str(),
             kSquirters[i][0], kSquirters[i][1]);
  for (int32_t i = 0; i < 3; ++i)
    placeNpc(map, kTargetNames[i], ("scripts/arena/" + std::string(kTargetNames[i]) + ".def").c_str(), kTargets[i][0],
             kTargets[i][1]);
}

}  // namespace

bool writeArenaMedia(const std::string& folder) {
  return writeLevelScripts(folder, "arena") && writeEgg(folder) && writeTargets(folder) && writeSquirters(folder) && writeBee(folder) && writePanelFrame(folder) && writeLifePictures(folder) && writeHopper(folder) && writeGunner(folder) && writeSwimmers(folder) && writeGate(folder) && writeReed(folder) && writeCrane(folder) && writeBallGame(folder) && writeDoor(folder) &&
         writeFrame(folder, "arena", [](eGroup* lit) {
           addRing(lit);
           addBallGame(lit);
           addFinishWalls(lit);
           addTaskPosts(lit);
         });
}

}  // namespace demo
