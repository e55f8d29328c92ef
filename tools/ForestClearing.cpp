#include "tools/ForestClearing.h"

#include <string>
#include <vector>

#include "collision/IsectAction.h"
#include "jix/Actor.h"
#include "particle/Snow.h"
#include "render/Bitmap.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tools/DemoEffects.h"
#include "tools/DemoMedia.h"
#include "tools/ForestParts.h"
#include "tools/SnowCourse.h"

namespace demo {
namespace {

// The badger's nose: a sphere round its middle, which its script sweeps
// every tick; what it meets is touched, and a barrel touched takes the
// badger's last step as its push.
eRef<Actor> badgerActor() {
  eRef<Actor> badger = plainActor("badger", rgb(70, 70, 75), ePoint3(12, 20, 10));
  collisionShape<eSphNode>("badgerNose", badger.get(), ePoint3(0, 0, 10), 30, 0, 0);
  return badger;
}

// The barrel's staves: a cylinder the badger's sweep meets (its own ground
// trace and box never see it, they walk the other actors' colliders).
eRef<Actor> barrelActor() {
  eRef<Actor> barrel = plainActor("barrel", rgb(180, 140, 80), ePoint3(15, 15, 15));
  collisionShape<eCylNode>("barrelStaves", barrel.get(), ePoint3(0, 0, 0), 15, 30, 0);
  return barrel;
}

// The badger trots its lane 8 a tick and stops at its end; the barrel, a
// quarter of the mass, takes four times the badger's step as each push.
std::vector<ScriptedActor> pushers() {
  return {{"badger", badgerActor()},
          {"barrel", barrelActor()}};
}

}  // namespace

bool writeClearing(const std::string& folder) {
  eKeepCurrentScene keep;
  return writeScriptedActors(folder, {pushers()});
}

void addClearing(eGroup* parent) {
  const float floor = kForestFloor;
  // The lane's group, its spline "badgerWay.track" and the badger at its
  // start, which finds the spline by the group's name.
  eGroup* lane = new eGroup(eString("badgerWay"), parent);
  const ePoint3 from(kBadgerLane[0], kBadgerLane[2], floor), to(kBadgerLane[1], kBadgerLane[2], floor);
  straightSpline(lane, "badgerWay.track", from, to);
  placeProxy(lane, "badger", "scripts/badger.def", eProxy::OBJECT, from);
  placeProxy(parent, "barrel", "scripts/barrel.def", eProxy::OBJECT, ePoint3(kBarrelAt[0], kBarrelAt[1], floor));
  // The campfire: its logs and its flame, which nothing collides with.
  eTransform* fire = placedTransform("campfire", parent, ePoint3(kCampfireAt[0], kCampfireAt[1], floor));
  for (eTriMesh* part : {flatBox("campfireLogs", fire, rgb(90, 60, 35), ePoint3(30, 30, 6)),
                         flatBox("campfireFlame", fire, rgb(250, 150, 30), ePoint3(12, 12, 25))})
    part->setNoCollideFlags(eIsectAction::NO_COLLISION);
  // Motes drift over the whole forest and the campfire's sparks round the
  // viewer, both on the dot's picture added to what lies behind (their
  // classes' own transparency), in colours of their own.
  const eRef<eBitmap> dot = asWritten(kDotPicture, dotPicture().get());
  for (eSnow* flakes : {static_cast<eSnow*>(new eForrestFlakes), static_cast<eSnow*>(new eLavaFlakes)}) {
    flakes->setMaterial(additive(dot.get()));
    parent->attachChild(flakes, -1);
  }
}

}  // namespace demo
