#include "tools/ForestGadgets.h"

#include <cstdio>
#include <vector>

#include "anim/Track.h"
#include "collision/IsectAction.h"
#include "collision/Zone.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "render/Light.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoEffects.h"
#include "tools/DemoMedia.h"
#include "tools/ForestCourse.h"
#include "tools/ForestParts.h"
#include "tools/ForestSplines.h"
#include "tools/WavForms.h"

namespace demo {
namespace {


// The lantern's own light: an environment below it whose light its
// blinker pulses.
eRef<Actor> lanternActor() {
  eRef<Actor> lantern = plainActor("lantern", rgb(120, 80, 40), ePoint3(8, 8, 30));
  eEnvironment* glow = new eEnvironment(eString("lanternGlow"), lantern.get());
  eDirectionalLight* light = new eDirectionalLight(eString("lanternLight"), glow);
  light->_direction = ePoint3(0, 0, 1);
  light->_diffuse = ePoint4(0.9f, 0.8f, 0.5f, 1);
  light->_ambient = ePoint4(0.2f, 0.2f, 0.2f, 1);
  glow->_lights.append(light);
  return lantern;
}

// The lamp: a post with its flame "lampFlame" on top.
eRef<Actor> lampActor() {
  eRef<Actor> lamp = plainActor("lamp", rgb(60, 60, 60), ePoint3(5, 5, 60), 60);
  // Solid as made: its script's collision gadget lets the hero through.
  lamp->findNodeByName(eString("lampBody"))->setNoCollideFlags(0);
  eTransform* top = new eTransform(eString("lampTop"), lamp.get());
  eSRP at = eSRP::identity();
  at.position = ePoint3(0, 0, 60);
  top->setLocal(at);
  flatBox("lampFlame", top, rgb(255, 200, 60), ePoint3(8, 8, 12))->setNoCollideFlags(eIsectAction::NO_COLLISION);
  return lamp;
}

// The frog hops 20 up and falls back, rests half a second, and hops again;
// the wisp waits three seconds, then flies to the hero and stays where it
// met him.
std::vector<ScriptedActor> movers() {
  return {{"frog", plainActor("frog", rgb(80, 170, 60), ePoint3(12, 14, 8))},
          {"wisp", plainActor("wisp", rgb(170, 230, 255), ePoint3(6, 6, 6))}};
}

// The windmill spins up over two seconds to 6 degrees a tick; the squid
// swims its loop with a swell of its own.
std::vector<ScriptedActor> rotators() {
  return {{"windmill", plainActor("windmill", rgb(230, 230, 230), ePoint3(60, 4, 8))},
          {"squid", plainActor("squid", rgb(200, 90, 160), ePoint3(10, 10, 20))}};
}

// The chain's four links trail the hero once it is started; the lantern
// hangs the embers on itself while it glows and pulses its light red, then
// fades its light's green to 0.1 over a second; the
// turret turns to whichever of its two beacons lies nearest in direction
// to the hero; the pylon's bolt crackles between its posts; the lamp's
// flame goes out at tick 10 of its 60-tick loop and lights at tick 40, its
// body passed through.
std::vector<ScriptedActor> contraptions() {
  return {{"chain", plainActor("chain", rgb(90, 90, 90), ePoint3(4, 4, 4))},
          {"link", plainActor("link", rgb(250, 160, 40), ePoint3(8, 8, 8))},
          {"lantern", lanternActor()},
          {"turret", plainActor("turret", rgb(110, 110, 130), ePoint3(20, 30, 20))},
          {"beacon", plainActor("beacon", rgb(250, 80, 80), ePoint3(6, 6, 40))},
          {"pylon", plainActor("pylon", rgb(70, 70, 80), ePoint3(6, 6, 90))},
          {"pylonPost", plainActor("pylonPost", rgb(70, 70, 80), ePoint3(6, 6, 90))},
          {"lamp", lampActor()}};
}

// The lock: its body and the gate it keeps shut in the hedge before the
// start, which the hero cannot pass until the lock opens.
eRef<Actor> lockActor() {
  eRef<Actor> lock = plainActor("lock", rgb(200, 170, 40), ePoint3(15, 8, 20));
  const ePoint3 gate(-kLockAt[0], kLockHedgeY + kHedgeThickness / 2 - kLockAt[1], 0);
  // Like its hedge, a wall for the hero only, drawn low and walled higher
  // unseen.
  eTransform* at = placedTransform("lockGateAt", lock.get(), gate);
  flatBox("lockGate", at, rgb(150, 110, 60), ePoint3(kLockGateHalf, kHedgeThickness / 2, kLowHedge / 2))
      ->setNoCollideFlags(eIsectAction::NO_COLLIDE);
  eTriMesh* wall = flatBox("lockGateWall", at, rgb(150, 110, 60), ePoint3(kLockGateHalf, kHedgeThickness / 2, 120));
  wall->setNoCollideFlags(eIsectAction::NO_COLLIDE);
  wall->_flags &= ~NF_VISIBLE;
  return lock;
}

// The lock opens to the pad's cross then circle, a wrong button starting
// it again, and lets the hero through its gate; the guide's arrow floats
// ahead of the camera pointing to the next of the rings the hero walks
// through.
std::vector<ScriptedActor> sequences() {
  return {{"lock", lockActor()},
          {"guide", plainActor("guide", rgb(40, 40, 40), ePoint3(2, 2, 2))}};
}

// The bolt's crackle, which the gadget keeps in memory from its start: half
// a second of noise, 22.05 kHz mono.
bool writeCrackle(const std::string& folder) {
  std::vector<int16_t> samples(11025);
  uint32_t seed = 18;
  for (int16_t& s : samples) {
    seed = seed * 1103515245u + 12345u;
    s = int16_t(int32_t(seed >> 16 & 0x7FFF) - 16384) / 4;
  }
  WavSpec wav;
  wav.data = pcm16(samples);
  const std::vector<uint8_t> bytes = wavBytes(wav);
  return writeMediaFile(folder, "sound/objects/electricity/electr.wav", Bytes(bytes.begin(), bytes.end()));
}

// The guide's arrow: its "+strzalka" transform with a yellow dart.
bool writeArrow(const std::string& folder) {
  eRef<eGroup> root = new eGroup(eString("arrow"), nullptr);
  eTransform* arrow = new eTransform(eString("+strzalka"), root.get());
  flatBox("arrowDart", arrow, rgb(255, 230, 0), ePoint3(3, 12, 3))->setNoCollideFlags(eIsectAction::NO_COLLISION);
  return writeMediaFile(folder, (std::string("build/win32/") + kArrowFile).c_str(), archiveBytes(root.get()));
}

// The mill: an actor over an external scene, its wheel turning on a loop
// of 60 ticks, that asks the scene once, at its first update, where its
// loop stands (the answer, when the loop has begun, goes to the program's
// output), and keeps the hero out of the corners behind its two boxes.
bool writeMill(const std::string& folder) {
  eRef<ePivot> wheel = new ePivot;
  wheel->setName(eString("millWheel"));
  flatBox("millBlades", wheel.get(), rgb(170, 140, 100), ePoint3(40, 4, 40))
      ->setNoCollideFlags(eIsectAction::NO_COLLISION);
  playLoop(wheel.get(), 60);
  return writeMediaFile(folder, "build/win32/objects/mill.ar", archiveBytes(wheel.get()));
}

}  // namespace

bool writeGadgetActors(const std::string& folder) {
  eKeepCurrentScene keep;
  return writeArrow(folder) && writeCrackle(folder) && writeMill(folder) &&
         writeScriptedActors(folder, {movers(), rotators(), contraptions(), sequences()});
}

void addGadgetActors(eGroup* parent) {
  const float floor = kForestFloor;
  placeProxy(parent, "frog", "scripts/frog.def", eProxy::OBJECT, ePoint3(-200, 450, floor));
  placeProxy(parent, "wisp", "scripts/wisp.def", eProxy::OBJECT, ePoint3(-250, 900, floor + 120));
  placeProxy(parent, "windmill", "scripts/windmill.def", eProxy::OBJECT, ePoint3(250, 250, floor + 160));
  placeProxy(parent, "chain", "scripts/chain.def", eProxy::OBJECT, ePoint3(-500, 200, floor));
  placeProxy(parent, "lantern", "scripts/lantern.def", eProxy::OBJECT, ePoint3(-300, 800, floor));
  // The turret beside the course and its beacons before and behind it.
  placeProxy(parent, "turret", "scripts/turret.def", eProxy::OBJECT, ePoint3(-250, 400, floor));
  placeProxy(parent, "beacon0", "scripts/beacon.def", eProxy::OBJECT, ePoint3(-250, 150, floor));
  placeProxy(parent, "beacon1", "scripts/beacon.def", eProxy::OBJECT, ePoint3(-250, 700, floor));
  // The pylon's bolt reaches the next post 240 along +X.
  placeProxy(parent, "pylon", "scripts/pylon.def", eProxy::OBJECT, ePoint3(-330, 760, floor));
  placeProxy(parent, "pylonPost", "scripts/pylonPost.def", eProxy::OBJECT, ePoint3(-90, 760, floor));
  placeProxy(parent, "lamp", "scripts/lamp.def", eProxy::OBJECT, ePoint3(200, 650, floor));
  placeProxy(parent, "lock", "scripts/lock.def", eProxy::OBJECT, ePoint3(kLockAt[0], kLockAt[1], floor));
  placeProxy(parent, "guide", "scripts/guide.def", eProxy::OBJECT, ePoint3(0, -150, floor));
  // The mill's boxes, its corners on either side, far off the hero's way.
  eProxy* mill = placeProxy(parent, "mill", "scripts/mill.def", eProxy::OBJECT, ePoint3(450, 1200, floor));
  new eTransform(eString("Box14"), mill);
  eTransform* back = new eTransform(eString("Box15"), mill);
  eSRP turned = eSRP::identity();
  turned.rotation = eQuat(0, 0, 1, 0);
  back->setLocal(turned);
  // The rings across the course, each passed as the hero walks into its
  // zone, which moves the guide on.
  for (int i = 0; i < kRingCount; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "ring%02d", i + 1);
    eTransform* ring = new eTransform(eString(name), parent);
    eSRP at = eSRP::identity();
    at.position = ePoint3(0, kRingY[i], floor + 60);
    ring->setLocal(at);
    flatBox((std::string(name) + "Frame").c_str(), ring, rgb(60, 200, 230), ePoint3(70, 2, 4))
        ->setNoCollideFlags(eIsectAction::NO_COLLISION);
    eBoxZone* pass = new eBoxZone(eBox3{ePoint3(-600, kRingY[i], floor), ePoint3(600, kRingY[i] + 30, floor + 300)});
    pass->setName(eString((std::string(name) + "Pass").c_str()));
    parent->attachChild(pass, -1);
    pass->addEnterAction(eAction(parent->findNodeByName(eString("guide")), eString("showNext"), nullptr, 0, true));
  }
  // The squid's loop, a course as the spline followers have.
  addLoopCourse(parent, "squidWay", "squid", kSquidLoop, floor + 40);
}

}  // namespace demo
