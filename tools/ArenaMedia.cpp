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
#include "tools/SnowCourse.h"
#include "tools/WavForms.h"

namespace demo {
namespace {

// The frame's floor top, where the hero's start stands.
constexpr float kFloor = -70;

std::string num(float v) { return std::to_string(int(v)); }

bool writeText(const std::string& folder, const std::string& name, const std::string& text) {
  return writeMediaFile(folder, name.c_str(), Bytes(text.begin(), text.end()));
}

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
                   std::initializer_list<Track> tracks, const std::function<void(Actor*)>& parts = {}) {
  eKeepCurrentScene keep;
  eRef<Actor> actor = new Actor(eString(name), nullptr);
  // Its track moves it only through the controller of a state that walks it.
  actor->_flags = (actor->_flags | NF_CTRL_AS_CHANGE | NF_SRP_INHERITANCE) & ~NF_CTRL_APPLIED;
  addStride(actor.get(), "walk", ePoint3(0, -stride, 0), 30);
  for (const Track& t : tracks) actor->_tracks.append(new eTrack(eString(t.name), 0, t.frames, t.loop));
  // Standing still: a track of no length, whose time never moves.
  actor->_tracks.append(new eTrack(eString("rest"), 0, 0, LT_SINGLE));
  flatBox((std::string(name) + "Body").c_str(), actor.get(), colour, half);
  flatBox((std::string(name) + "Nose").c_str(), actor.get(), rgb(30, 30, 30), ePoint3(6, half.y + 6, 6));
  if (parts) parts(actor.get());
  return writeMediaFile(folder, ("build/win32/characters/arena/" + std::string(name) + ".ea").c_str(),
                        archiveBytes(actor.get()));
}

// The script head of a creature: its mesh and a box of its own that moves
// with it (its meshes' boxes stay where they were made).
std::string creatureHead(const char* actor, const char* name) {
  return std::string("actor ") + actor + " {\n  prop misc.mesh = \"characters/arena/" + name +
         "\"\n  prop misc.box.x = 120\n  prop misc.box.y = 120\n  prop misc.box.z = 200\n";
}

// The bee waits at its post; a hero within its wake is followed over the
// map, and one within reach straight ahead dashed at over the dash track. Touching the
// hero costs it energy unless the hero attacks; the hero's punch throws the
// bee back, after which it rests and follows again. Each throw counts in a
// persistent float and scores on the shooting panel, whose best score is
// kept in a persistent float too.
bool writeBee(const std::string& folder) {
  const std::string script =
      creatureHead("Bee", kBeeName) +
      "  gadget ePathFinder pf\n"
      "  gadget eDirectionCtrl dirCtrl\n"
      "  gadget eZibKiller hero\n"
      "  prop hero.energyDecrease = " + std::to_string(kBeeSting) + "\n"
      "  gadget eHitForceCtrl knock\n"
      "  gadget ePersistentFloatRef knocks\n"
      "  prop knocks.ID = " + std::to_string(kKnockSlot) + "\n"
      "  gadget eBonusShooting score\n"
      "  prop score.floatID = " + std::to_string(kBestSlot) + "\n"
      "  prop score.bestScoreName = \"strzelnica_rekord\"\n"
      "  prop score.scoreName = \"strzelnica_wynik\"\n"
      "  gadget eEnergy life\n"
      "  prop life.barName = \"arenaLife.tga\"\n"
      "  prop life.iconName = \"arenaHeart.tga\"\n"
      "  when hero.punchAttack() shift Knocked\n"
      "  default state Wait (\"rest\") {\n"
      "    update {\n"
      "      if (dirCtrl.isInDistant(" + num(kBeeWake) + ")) shift Follow\n"
      "    }\n"
      "  }\n"
      "  state Follow (\"walk\") {\n"
      "    gadget eFollowWPF ctrl\n"
      "    update {\n"
      "      if (ctrl.heroInside(" + num(kBeeReach) + ") && ctrl.heroInsight(20)) shift Dash\n"
      "    }\n"
      "  }\n"
      "  state Dash (\"dash\") {\n"
      "    gadget eBeeAttack ctrl\n"
      "    prop ctrl.maxAttackDistant = " + num(kBeeDashMax) + "\n"
      "    when anim.finished() shift Rest\n"
      "  }\n"
      "  state Rest (\"rest\") {\n"
      "    update {\n"
      "      if (timer.elapsed(20)) shift Follow\n"
      "    }\n"
      "  }\n"
      "  state Knocked (\"rest\") {\n"
      "    enter {\n"
      "      knock.enableForce()\n"
      "      knocks.inc\n"
      "      score.incScore(" + std::to_string(kKnockScore) + ")\n"
      "      score.setBestScore()\n"
      "      life.decreaseEnergy(" + std::to_string(kBeeHurt) + ")\n"
      "    }\n"
      "    update {\n"
      "      if (knock.isFinished()) shift Rest\n"
      "    }\n"
      "  }\n"
      "}\n";
  return writeCreature(folder, kBeeName, rgb(235, 200, 40), ePoint3(25, 25, 40), 240,
                       {{"dash", kBeeDashFrames, LT_SINGLE}}) &&
         writeText(folder, "scripts/arena/bee.def", script);
}

// The hopper waits until the hero comes within kHopperWake, then jumps from
// hop point to hop point (kHopPrefix 1 to 3 in turn, gliding kHopGlide
// frames), and between hops lunges at the hero: to its left or right side
// by where the hero stands, a swing toward it and back.
bool writeHopper(const std::string& folder) {
  const std::string lunge = "    gadget eDirAttack attack\n"
                            "    update {\n"
                            "      if (timer.elapsed(" + num(kHopperPause) + ")) shift Hop\n"
                            "    }\n"
                            "  }\n";
  const std::string script =
      creatureHead("Hopper", kHopperName) +
      "  gadget ePathFinder pf\n"
      "  gadget eEnumNavi navi\n"
      "  prop navi.name = \"" + std::string(kHopPrefix) + "\"\n"
      "  prop navi.disableReEnter = true\n"
      "  gadget eDirectionCtrl dirCtrl\n"
      "  default state Wait (\"rest\") {\n"
      "    update {\n"
      "      if (dirCtrl.isInDistant(" + num(kHopperWake) + ")) shift Hop\n"
      "    }\n"
      "  }\n"
      "  state Hop (\"rest\") {\n"
      "    gadget eTeleportCtrl teleport\n"
      "    prop teleport.teleportTime = " + num(kHopGlide) + "\n"
      "    update {\n"
      "      if (timer.elapsed(" + num(kHopperPause) + ")) {\n"
      "        if (dirCtrl.isLeft()) shift LungeLeft\n"
      "        else shift LungeRight\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "  state LungeLeft (\"rest\") {\n" + lunge +
      "  state LungeRight (\"rest\") {\n" + lunge +
      "}\n";
  return writeCreature(folder, kHopperName, rgb(120, 200, 90), ePoint3(22, 22, 35), 240, {}) &&
         writeText(folder, "scripts/arena/hopper.def", script);
}

// The gunner turns its head toward the hero once it is within
// kGunnerRange and every kGunnerPeriod frames fires a bullet from its pool
// through its thrower: a homing shot from its muzzle that costs the hero
// energy where it reaches it and goes back to the pool.
bool writeGunner(const std::string& folder) {
  const std::string gunner =
      creatureHead("Gunner", kGunnerName) +
      "  gadget eNeckCtrl neck\n"
      "  prop neck.boneName = \"gunNeck\"\n"
      "  prop neck.pitchAxis = 2\n"
      "  prop neck.pitchMaxAngle = 90\n"
      "  prop neck.pitchMinAngle = -90\n"
      "  gadget eEggsFactory eggs\n"
      "  prop eggs.meshName = \"scripts/arena/bullet.def\"\n"
      "  prop eggs.maxEggs = 2\n"
      "  gadget eMultiTargetThrower thrower\n"
      "  prop thrower.linkBoneName = \"gunMuzzle\"\n"
      "  prop thrower.directionBoneName = \"gunMuzzle\"\n"
      "  prop thrower.waitToThrowTime = 1\n"
      "  prop thrower.sightEnabled = false\n"
      "  gadget eDirectionCtrl dirCtrl\n"
      "  default state Idle (\"rest\") {\n"
      "    update {\n"
      "      if (dirCtrl.isInDistant(" + num(kGunnerRange) + ")) shift Aim\n"
      "    }\n"
      "  }\n"
      "  state Aim (\"rest\") {\n"
      "    prop neck.enablePitch = true\n"
      "    update {\n"
      "      if (timer.elapsed(" + num(kGunnerPeriod) + ")) shift Fire\n"
      "    }\n"
      "  }\n"
      "  state Fire (\"rest\") {\n"
      "    prop neck.enablePitch = true\n"
      "    enter {\n"
      "      thrower.showAtBone()\n"
      "      thrower.throw()\n"
      "    }\n"
      "    update {\n"
      "      if (timer.elapsed(5)) shift Aim\n"
      "    }\n"
      "  }\n"
      "}\n";
  const std::string bullet =
      "actor Bullet {\n"
      "  prop misc.mesh = \"objects/arena/" + std::string(kBulletName) + "\"\n"
      "  prop misc.createActor = true\n"
      "  gadget eBullet shot\n"
      "  prop shot.autotargeting = true\n"
      "  prop shot.initSpeed = " + num(kBulletSpeed) + "\n"
      "  prop shot.acceleration = 0\n"
      "  prop shot.targetingFactor = 0.2\n"
      "  prop shot.zOffset = 60\n"
      "  prop shot.sphereSize = 10\n"
      "  when world.startFly() shift Flying\n"
      "  default state Ready {\n"
      "  }\n"
      "  state Flying {\n"
      "    enter {\n"
      "      shot.setVisible()\n"
      "      shot.enableThrow()\n"
      "    }\n"
      "    update {\n"
      "      if (shot.isCollideWithHero(" + num(kBulletReach) + ")) {\n"
      "        shot.hitHero()\n"
      "        shift Hit\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "  state Hit {\n"
      "    enter {\n"
      "      shot.setInvisible()\n"
      "    }\n"
      "  }\n"
      "}\n";
  eKeepCurrentScene keep;
  eRef<eGroup> shell = new eGroup(eString(kBulletName), nullptr);
  // The hero is not held off it: the shot's own test finds the hero.
  flatBox("bulletBody", shell.get(), rgb(250, 90, 30), ePoint3(8, 8, 8))
      ->setNoCollideFlags(eIsectAction::NO_CAMERA | eIsectAction::NO_HERO);
  // The head: a pivot the neck turns, its barrel toward -Y, the muzzle at its end.
  const auto head = [](Actor* actor) {
    ePivot* neck = new ePivot(eString("gunNeck"), actor);
    eSRP at = eSRP::identity();
    at.position = ePoint3(0, 0, 90);
    neck->setLocal(at);
    flatBox("gunBarrel", neck, rgb(60, 60, 70), ePoint3(8, 40, 8));
    ePivot* muzzle = new ePivot(eString("gunMuzzle"), neck);
    at.position = ePoint3(0, -50, 8);
    muzzle->setLocal(at);
  };
  return writeCreature(folder, kGunnerName, rgb(110, 110, 150), ePoint3(30, 30, 45), 0, {}, head) &&
         writeText(folder, "scripts/arena/gunner.def", gunner) &&
         writeMediaFile(folder, ("build/win32/objects/arena/" + std::string(kBulletName) + ".ar").c_str(),
                        archiveBytes(shell.get())) &&
         writeText(folder, "scripts/arena/bullet.def", bullet);
}

// The swimmer swims through the air over the ring's south from swim point
// to swim point (kSwimPrefix 1 to 3), turning to look at a hero near it.
// The strafer steps sideways away from the side the hero stands on, as far
// as the map lets it, then watches again.
bool writeSwimmers(const std::string& folder) {
  const std::string swimmer = creatureHead("Swimmer", kSwimmerName) +
                              "  gadget ePathFinder pf\n"
                              "  prop pf.useGT = \"false\"\n"
                              "  default state Swim (\"walk\") {\n"
                              "    gadget eEnumNavi navi\n"
                              "    prop navi.name = \"" + std::string(kSwimPrefix) + "\"\n"
                              "    gadget ePlaszczka ctrl\n"
                              "  }\n"
                              "}\n";
  const std::string step = "    gadget eStrafeCtrl ctrl\n"
                           "    prop ctrl.useDummy = true\n"
                           "";
  const std::string strafer = creatureHead("Strafer", kStraferName) +
                              "  gadget ePathFinder pf\n"
                              "  gadget eDirectionCtrl dirCtrl\n"
                              "  default state Watch (\"rest\") {\n"
                              "    update {\n"
                              "      if (timer.elapsed(20) && dirCtrl.isInDistant(" + num(kStraferWake) + ")) {\n"
                              "        if (dirCtrl.isLeft()) shift StepRight\n"
                              "        else shift StepLeft\n"
                              "      }\n"
                              "    }\n"
                              "  }\n"
                              "  state StepLeft (\"step\") {\n" + step +
                              "    prop ctrl.maxDistant = " + num(kStrafeDistance) + "\n"
                              "    when anim.finished() shift Watch\n"
                              "  }\n"
                              "  state StepRight (\"step\") {\n" + step +
                              "    prop ctrl.maxDistant = -" + num(kStrafeDistance) + "\n"
                              "    when anim.finished() shift Watch\n"
                              "  }\n"
                              "}\n";
  return writeCreature(folder, kSwimmerName, rgb(60, 140, 220), ePoint3(30, 18, 12), 240, {}) &&
         writeText(folder, "scripts/arena/swimmer.def", swimmer) &&
         writeCreature(folder, kStraferName, rgb(200, 90, 200), ePoint3(22, 22, 40), 240,
                       {{"step", kStrafeFrames, LT_SINGLE}}) &&
         writeText(folder, "scripts/arena/strafer.def", strafer);
}

// The gate glides from its place by the edge onto the lane and has the
// map rebuilt round it; the walker, once the rebuild is done, walks over
// the map to its way point, round the gate.
bool writeGate(const std::string& folder) {
  const std::string gate = creatureHead("Gate", kGateName) +
                           "  gadget ePathFinder pf\n"
                           "  gadget eEnumNavi navi\n"
                           "  prop navi.name = \"gate_\"\n"
                           "  gadget eEnemyMapUpgrader upgrader\n"
                           "  prop upgrader.areaWidth = " + std::to_string(kGateArea) + "\n"
                           "  prop upgrader.areaHeight = " + std::to_string(kGateArea) + "\n"
                           "  default state Stand (\"rest\") {\n"
                           "    update {\n"
                           "      if (timer.elapsed(10)) shift Slide\n"
                           "    }\n"
                           "  }\n"
                           "  state Slide (\"rest\") {\n"
                           "    gadget eTeleportCtrl teleport\n"
                           "    prop teleport.teleportTime = " + num(kGateSlide) + "\n"
                           "    update {\n"
                           "      if (timer.elapsed(" + num(kGateSlide + 5) + ")) shift Rebuild\n"
                           "    }\n"
                           "  }\n"
                           "  state Rebuild (\"rest\") {\n"
                           "    enter {\n"
                           "      upgrader.regenerateMap()\n"
                           "    }\n"
                           "    update {\n"
                           "      if (upgrader.isRegenerationFinished()) shift Done\n"
                           "    }\n"
                           "  }\n"
                           "  state Done (\"rest\") {\n"
                           "  }\n"
                           "}\n";
  const std::string walker = creatureHead("Walker", kWalkerName) +
                             "  gadget ePathFinder pf\n"
                             "  default state Wait (\"rest\") {\n"
                             "    update {\n"
                             "      if (timer.elapsed(" + num(kWalkerWait) + ")) shift Walk\n"
                             "    }\n"
                             "  }\n"
                             "  state Walk (\"walk\") {\n"
                             "    gadget eEnumNavi navi\n"
                             "    prop navi.name = \"way_\"\n"
                             "    gadget eWalk ctrl\n"
                             "    update {\n"
                             "      if (ctrl.goalReached()) shift Arrived\n"
                             "    }\n"
                             "  }\n"
                             "  state Arrived (\"rest\") {\n"
                             "  }\n"
                             "}\n";
  return writeCreature(folder, kGateName, rgb(140, 110, 70), ePoint3(kGateHalf[0], kGateHalf[1], kGateHalf[2]), 0,
                       {}) &&
         writeText(folder, "scripts/arena/gate.def", gate) &&
         writeCreature(folder, kWalkerName, rgb(240, 140, 40), ePoint3(16, 16, 30), 300, {}) &&
         writeText(folder, "scripts/arena/walker.def", walker);
}

// The reed: a stalk on its "Root" bone that rocks to and fro about the
// vertical at a rate drawn at random, wearing a crown on its tip.
bool writeReed(const std::string& folder) {
  const std::string reed = creatureHead("Reed", kReedName) +
                           "  gadget eKolec sway\n"
                           "  prop sway.animRateMin = 0.5\n"
                           "  prop sway.animRateMax = 1.5\n"
                           "  gadget eAddPowerUp crown\n"
                           "  prop crown.nodeName = \"reedTip\"\n"
                           "  prop crown.powerUpName = \"objects/arena/crown.ar\"\n"
                           "  default state Still (\"rest\") {\n"
                           "    update {\n"
                           "      if (timer.elapsed(" + num(kReedStill) + ")) shift Rock\n"
                           "    }\n"
                           "  }\n"
                           "  state Rock (\"rest\") {\n"
                           "    enter {\n"
                           "      sway.setRandomRate()\n"
                           "      sway.enableRot(" + num(kReedRock) + ")\n"
                           "    }\n"
                           "  }\n"
                           "}\n";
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
         writeText(folder, "scripts/arena/reed.def", reed) &&
         writeMediaFile(folder, "build/win32/objects/arena/crown.ar", archiveBytes(crown.get()));
}

// The crane: a gantry whose "craneX" carriage carries the "craneY" claw,
// steered by the pad's stick from the start with its two arm hums; its
// script reports a catch after each spell of steering and, after the last,
// has the catches counted down on the HUD.
bool writeCrane(const std::string& folder) {
  std::string crane = creatureHead("Crane", kCraneName) +
                      "  gadget ePadGadget pad\n"
                      "  gadget eDzwig crane\n"
                      "  prop crane.xRange = " + num(kCraneField) + "\n"
                      "  prop crane.yRange = " + num(kCraneField) + "\n"
                      "  prop crane.dirXTransform = \"craneX\"\n"
                      "  prop crane.dirYTransform = \"craneY\"\n"
                      "  default state Start (\"rest\") {\n"
                      "    enter {\n"
                      "      crane.start()\n"
                      "    }\n"
                      "    update {\n"
                      "      shift Steer1\n"
                      "    }\n"
                      "  }\n";
  for (int i = 1; i <= kCatches; ++i)
    crane += "  state Steer" + std::to_string(i) + " (\"rest\") {\n"
             "    update {\n"
             "      if (timer.elapsed(" + num(kCatchEvery) + ")) shift Catch" + std::to_string(i) + "\n"
             "    }\n"
             "  }\n"
             "  state Catch" + std::to_string(i) + " (\"rest\") {\n"
             "    enter {\n"
             "      crane.addCoins(1)\n"
             "    }\n"
             "    update {\n"
             "      shift " + (i < kCatches ? "Steer" + std::to_string(i + 1) : std::string("Count")) + "\n"
             "    }\n"
             "  }\n";
  crane += "  state Count (\"rest\") {\n"
           "    enter {\n"
           "      crane.countMoney()\n"
           "    }\n"
           "  }\n"
           "}\n";
  const auto gantry = [](Actor* actor) {
    ePivot* x = new ePivot(eString("craneX"), actor);
    flatBox("craneBeam", x, rgb(200, 160, 30), ePoint3(kCraneField / 2, 6, 6));
    ePivot* y = new ePivot(eString("craneY"), x);
    flatBox("craneClaw", y, rgb(60, 60, 60), ePoint3(12, 12, 20));
  };
  // The arm's hum, looped: a quarter second of a low saw.
  std::vector<int16_t> hum(5512);
  for (size_t i = 0; i < hum.size(); ++i) hum[i] = int16_t((int32_t(i % 200) - 100) * 60);
  WavSpec wav;
  wav.data = pcm16(hum);
  wav.sampler = true;
  wav.loopEnd = uint32_t(hum.size());
  const std::vector<uint8_t> bytes = wavBytes(wav);
  return writeCreature(folder, kCraneName, rgb(150, 150, 160), ePoint3(20, 20, 10), 0, {}, gantry) &&
         writeText(folder, "scripts/arena/crane.def", crane) &&
         writeMediaFile(folder, "sound/objects/dzwig/ramie.wav", Bytes(bytes.begin(), bytes.end()));
}

// The hero's egg: carried at the hand until thrown, it climbs away over its
// release, then homes on its target at up to kEggTopSpeed a frame and
// bursts (hidden, so back in the pool) where its sphere meets anything.
bool writeEgg(const std::string& folder) {
  const std::string egg =
      "actor Egg {\n"
      "  prop misc.mesh = \"objects/arena/egg\"\n"
      "  prop misc.createActor = true\n"
      "  prop misc.sphere.radius = 140\n"
      "  gadget eFlyingEgg egg\n"
      "  prop egg.releaseTime = " + num(kEggRelease) + "\n"
      "  prop egg.startZVelocity = -" + num(kEggClimb[0]) + "\n"
      "  prop egg.endZVelocity = -" + num(kEggClimb[1]) + "\n"
      "  prop egg.extraVelocity = 0\n"
      "  prop egg.acceleration = 2\n"
      "  prop egg.maxVelocity = " + num(kEggTopSpeed) + "\n"
      "  prop egg.autoTargeting = true\n"
      "  when world.startFly() shift Released\n"
      "  default state Ride {\n"
      "  }\n"
      "  state Released {\n"
      "    enter {\n"
      "      egg.setVisible()\n"
      "      egg.release()\n"
      "    }\n"
      "    when egg.released() shift Flying\n"
      "  }\n"
      "  state Flying {\n"
      "    enter {\n"
      "      egg.fly(1)\n"
      "    }\n"
      "    update {\n"
      "      if (egg.anyWorldCollision()) shift Burst\n"
      "    }\n"
      "  }\n"
      "  state Burst {\n"
      "    enter {\n"
      "      egg.stop()\n"
      "      egg.setInvisible()\n"
      "    }\n"
      "  }\n"
      "}\n";
  eKeepCurrentScene keep;
  eRef<eGroup> shell = new eGroup(eString("egg"), nullptr);
  flatBox("eggBody", shell.get(), rgb(250, 245, 225), ePoint3(10, 10, 14))
      ->setNoCollideFlags(eIsectAction::NO_CAMERA | eIsectAction::NO_HERO);
  return writeMediaFile(folder, "build/win32/objects/arena/egg.ar", archiveBytes(shell.get())) &&
         writeText(folder, "scripts/arena/egg.def", egg);
}

// A target on a post: its gadget (an egg, water or glove target) registers
// with the hero's thrower and aims it at the disc on top; the egg's touch
// withdraws it and takes it out of sight and out of the eggs' way.
bool writeTargets(const std::string& folder) {
  static constexpr const char* kGadgets[3] = {"eEggTarget", "eWaterTarget", "eGloveTarget"};
  const auto disc = [](Actor* actor) {
    flatBox("targetPost", actor, rgb(120, 80, 40), ePoint3(8, 8, kTargetHeight / 2));
    ePivot* top = new ePivot(eString("targetDisc"), actor);
    eSRP at = eSRP::identity();
    at.position = ePoint3(0, 0, kTargetHeight);
    top->setLocal(at);
    flatBox("targetFace", top, rgb(230, 40, 40), ePoint3(50, 8, 50));
  };
  for (int32_t i = 0; i < 3; ++i) {
    const std::string script = std::string("actor Target {\n"
                                           "  prop misc.mesh = \"characters/arena/") + kTargetNames[i] +
                               "\"\n"
                               "  prop misc.box.x = 120\n  prop misc.box.y = 120\n  prop misc.box.z = 700\n"
                               "  gadget " + kGadgets[i] + " aim\n"
                               "  prop aim.zOffset = " + num(kTargetHeight) + "\n"
                               "  default state Up {\n"
                               "    enter {\n"
                               "      aim.setEnabled()\n"
                               "    }\n"
                               "    when world.touch() shift Down\n"
                               "  }\n"
                               "  state Down {\n"
                               "    enter {\n"
                               "      aim.setDisabled()\n"
                               "      aim.setInvisible()\n"
                               "    }\n"
                               "  }\n"
                               "}\n";
    if (!writeCreature(folder, kTargetNames[i], rgb(200, 200, 200), ePoint3(20, 20, 4), 0, {}, disc) ||
        !writeText(folder, std::string("scripts/arena/") + kTargetNames[i] + ".def", script))
      return false;
  }
  return true;
}

// A squirter fires its pool's shots through its thrower from a nozzle
// turned toward the hero's stand; a shot flies its life or until it meets
// something, then goes back to the pool.
bool writeSquirters(const std::string& folder) {
  static constexpr const char* kShots[2] = {"eWaterBullet", "eGloveBullet"};
  static constexpr uint32_t kColours[2] = {rgb(80, 160, 255), rgb(220, 40, 40)};
  for (int32_t i = 0; i < 2; ++i) {
    const std::string name = kSquirterNames[i], shotName = name + "Shot";
    const std::string squirter =
        creatureHead("Squirter", kSquirterNames[i]) +
        "  gadget eEggsFactory shots\n"
        "  prop shots.meshName = \"scripts/arena/" + shotName + ".def\"\n"
        "  prop shots.maxEggs = 2\n"
        "  gadget eMultiTargetThrower thrower\n"
        "  prop thrower.linkBoneName = \"nozzle\"\n"
        "  prop thrower.directionBoneName = \"nozzle\"\n"
        "  prop thrower.waitToThrowTime = 1\n"
        "  prop thrower.sightEnabled = false\n"
        "  gadget eDirectionCtrl dirCtrl\n"
        "  default state Idle (\"rest\") {\n"
        "    update {\n"
        "      if (timer.elapsed(" + num(kSquirtPeriod) + ") && dirCtrl.isInDistant(" + num(kGunnerRange) + ")) shift Fire\n"
        "    }\n"
        "  }\n"
        "  state Fire (\"rest\") {\n"
        "    enter {\n"
        "      thrower.showAtBone()\n"
        "      thrower.throw()\n"
        "    }\n"
        "    update {\n"
        "      if (timer.elapsed(5)) shift Idle\n"
        "    }\n"
        "  }\n"
        "}\n";
    const std::string shot =
        "actor Squirt {\n"
        "  prop misc.mesh = \"objects/arena/" + shotName + "\"\n"
        "  prop misc.createActor = true\n"
        "  prop misc.sphere.radius = 30\n"
        "  gadget " + kShots[i] + " shot\n"
        "  prop shot.initialVelocity = " + num(kSquirtSpeed) + "\n"
        "  prop shot.endVelocity = " + num(kSquirtSpeed / 2) + "\n"
        "  prop shot.liveTime = " + num(kSquirtLife) + "\n"
        "  prop shot.radius = 30\n"
        "  when world.startFly() shift Flying\n"
        "  default state Ready {\n"
        "  }\n"
        "  state Flying {\n"
        "    enter {\n"
        "      shot.start()\n"
        "    }\n"
        "    when shot.actorContact() shift Splash\n"
        "    when shot.finished() shift Spent\n"
        "  }\n"
        "  state Splash {\n"
        "    enter {\n"
        "      shot.die()\n"
        "    }\n"
        "  }\n"
        "  state Spent {\n"
        "    enter {\n"
        "      shot.die()\n"
        "    }\n"
        "  }\n"
        "}\n";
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
        !writeText(folder, "scripts/arena/" + name + ".def", squirter) ||
        !writeMediaFile(folder, ("build/win32/objects/arena/" + shotName + ".ar").c_str(), archiveBytes(shell.get())) ||
        !writeText(folder, "scripts/arena/" + shotName + ".def", shot))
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
  std::string hit;
  for (int grade = 1; grade <= 5; ++grade)
    hit += "        if (game.getResult(" + std::to_string(grade) + ")) flight.incSpeed(" + num(kHitStep * float(grade)) +
           ")\n";
  const std::string ball = creatureHead("Ball", kBallName) +
                           "  node Actor batter(\"/*/" + kBatterName + "\")\n"
                           "  node eBezierSplineNode pitchLine(\"/*/pitchLine\")\n"
                           "  node eBezierSplineNode hitLine(\"/*/hitLine\")\n"
                           "  gadget ePadGadget pad\n"
                           "  gadget eBaseball game\n"
                           "  prop game.barName = \"arenaLife.tga\"\n"
                           "  prop game.iconName = \"arenaHeart.tga\"\n"
                           "  gadget eTraceGadget probe\n"
                           "  prop probe.traceAxsis = 5\n"
                           "  default state Wait (\"rest\") {\n"
                           "    update {\n"
                           "      if (timer.elapsed(" + num(kBallWait) + ")) shift Sweep\n"
                           "    }\n"
                           "  }\n"
                           "  state Sweep (\"rest\") {\n"
                           "    enter {\n"
                           "      game.startBaseball()\n"
                           "    }\n"
                           "    when game.enableBallThrow() shift Play\n"
                           "  }\n"
                           "  state Play (\"rest\") {\n"
                           "    gadget eBaseballBieg flight\n"
                           "    prop flight.useDefaultSpline = false\n"
                           "    prop flight.useDummy = false\n"
                           "    prop flight.useGravity = false\n"
                           "    prop flight.isLooped = false\n"
                           "    prop flight.maxSpeed = " + num(kBallTop) + "\n"
                           "    default state Pitch {\n"
                           "      prop flight.speed = " + num(kPitchSpeed) + "\n"
                           "      enter {\n"
                           "        flight.setSpline(pitchLine)\n"
                           "      }\n"
                           "      when pad.tri() {\n"
                           "        game.stopBaseball()\n"
                           "        if (game.getResult(0)) shift Missed\n"
                           "        else shift Hit\n"
                           "      }\n"
                           "      when game.finishBar() shift Missed\n"
                           "    }\n"
                           "    state Hit {\n"
                           "      prop flight.speed = 0\n"
                           "      enter {\n"
                           "        flight.setSpline(hitLine)\n" + hit +
                           "        send batter.run()\n"
                           "      }\n"
                           "      update {\n"
                           "        probe.trace(" + num(kBallProbe) + ")\n"
                           "        if (!probe.isCollision()) shift HomeRun\n"
                           "      }\n"
                           "    }\n"
                           "  }\n"
                           "  state Missed (\"rest\") {\n"
                           "    enter {\n"
                           "      game.incGnomScore()\n"
                           "    }\n"
                           "  }\n"
                           "  state HomeRun (\"rest\") {\n"
                           "    enter {\n"
                           "      game.incZibScore()\n"
                           "    }\n"
                           "  }\n"
                           "}\n";
  const std::string batter = creatureHead("Batter", kBatterName) +
                             "  node eBezierSplineNode baseLine(\"/*/baseLine\")\n"
                             "  gadget ePadGadget pad\n"
                             "  gadget ePowerBar bar\n"
                             "  prop bar.barName = \"arenaLife.tga\"\n"
                             "  prop bar.iconName = \"arenaHeart.tga\"\n"
                             "  default state Wait (\"rest\") {\n"
                             "    when Ball.run() shift Run\n"
                             "  }\n"
                             "  state Run (\"rest\") {\n"
                             "    gadget eBaseballBieg run\n"
                             "    prop run.useDefaultSpline = false\n"
                             "    prop run.useDummy = false\n"
                             "    prop run.useGravity = false\n"
                             "    prop run.isLooped = false\n"
                             "    prop run.speed = 0\n"
                             "    prop run.maxSpeed = " + num(kRunTop) + "\n"
                             "    prop run.displaySpeedOnBar = true\n"
                             "    enter {\n"
                             "      run.setSpline(baseLine)\n"
                             "    }\n"
                             "    when pad.tri() run.incSpeed(" + num(kRunStep) + ")\n"
                             "    when run.reachedEnd() shift Safe\n"
                             "  }\n"
                             "  state Safe (\"rest\") {\n"
                             "  }\n"
                             "}\n";
  return writeCreature(folder, kBallName, rgb(250, 250, 250), ePoint3(8, 8, 8), 0, {}) &&
         writeText(folder, "scripts/arena/baseball.def", ball) &&
         writeCreature(folder, kBatterName, rgb(60, 200, 200), ePoint3(16, 16, 35), 0, {}) &&
         writeText(folder, "scripts/arena/batter.def", batter);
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

// The arena's hero: the general hero that also punches, for
// 10 frames on the punch button, with a sphere at its hand that enemies
// hear (the other levels' hero has that button for swimming).
bool writeArenaHero(const std::string& folder) {
  return writeText(folder, "characters/zib/scripts/ArenaTovik.def",
                   "actor ArenaTovik extends Hero {\n"
                   "  gadget eEnemyKiller killer\n"
                   "  gadget eAttackSphere fist\n"
                   "  prop fist.bone = \"hand\"\n"
                   "  prop fist.sphere.R = 60\n"
                   "  gadget eEggsNotStatic eggs\n"
                   "  prop eggs.meshName = \"scripts/arena/egg.def\"\n"
                   "  prop eggs.maxEggs = " + std::to_string(kEggPool) + "\n"
                   "  gadget eMultiTargetThrower eggThrower\n"
                   "  prop eggThrower.linkBoneName = \"hand\"\n"
                   "  prop eggThrower.waitToThrowTime = 1\n"
                   "  prop eggThrower.sightEnabled = false\n"
                   "  when pad.circle() shift Punch\n"
                   "  when pad.quad() shift ThrowEgg\n"
                   "  state Punch {\n"
                   "    prop killer.attackType = PUNCH\n"
                   "    update {\n"
                   "      if (timer.elapsed(10)) shift Walk\n"
                   "    }\n"
                   "  }\n"
                   "  state ThrowEgg {\n"
                   "    enter {\n"
                   "      eggThrower.showAtBone()\n"
                   "      eggThrower.throw()\n"
                   "    }\n"
                   "    update {\n"
                   "      if (timer.elapsed(10)) shift Walk\n"
                   "    }\n"
                   "  }\n"
                   "}\n");
}

}  // namespace

bool writeArenaMedia(const std::string& folder) {
  return writeArenaHero(folder) && writeEgg(folder) && writeTargets(folder) && writeSquirters(folder) && writeBee(folder) && writePanelFrame(folder) && writeLifePictures(folder) && writeHopper(folder) && writeGunner(folder) && writeSwimmers(folder) && writeGate(folder) && writeReed(folder) && writeCrane(folder) && writeBallGame(folder) &&
         writeFrame(folder, "arena", [](eGroup* lit) {
           addRing(lit);
           addBallGame(lit);
         });
}

}  // namespace demo
