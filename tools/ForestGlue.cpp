#include "tools/ForestGlue.h"

#include <vector>

#include "anim/BezierSplineNode.h"
#include "anim/ComponentCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "anim/Track.h"
#include "collision/IsectAction.h"
#include "collision/Zone.h"
#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/ForestCreatures.h"
#include "tools/ForestParts.h"
#include "tools/SnowCourse.h"

namespace demo {
namespace {

// The stump; its ball stands 40 right of it, its post 40 left, the acorn
// in the ball and the pebble in the post.
constexpr float kStumpAt[2] = {520, 300};
constexpr float kGlueSide = 40;

// A shape node of the kind named name under parent at x, destroyable or not.
template <class Shape>
void glueShape(const char* name, eGroup* parent, float x, float radius, bool destroyable) {
  collisionShape<Shape>(name, parent, ePoint3(x, 0, 0), radius, 60, destroyable ? uint32_t(PP_DESTROYABLE) : 0u);
}

// An actor of the colour whose mesh holds a shape of the kind.
template <class Shape>
eRef<Actor> shapedActor(const char* name, uint32_t colour, const char* shape, float x, bool destroyable) {
  eRef<Actor> actor = plainActor(name, colour, ePoint3(8, 8, 10));
  glueShape<Shape>(shape, actor.get(), x, 20, destroyable);
  return actor;
}

// The hare waits three seconds, then lands where the map lets it ahead of
// the hero's last step.
std::vector<ScriptedActor> landers() {
  return {{"hare", plainActor("hare", rgb(170, 150, 120), ePoint3(8, 12, 10))}};
}

// The ring copies its cap twice as it begins; at tick 50 it tells its caps
// to glow and wakes the toad named after it, at tick 80 it has every cap
// shrink.
std::vector<ScriptedActor> ring() {
  return {{"fairyRing", plainActor("fairyRing", rgb(200, 200, 170), ePoint3(40, 40, 1))},
          {"cap", plainActor("cap", rgb(220, 60, 50), ePoint3(6, 6, 8))},
          {"toad", plainActor("toad", rgb(120, 140, 60), ePoint3(8, 8, 5))}};
}

// The stump senses its ball at tick 30 and its post at tick 60; the acorn
// in the ball breaks, the pebble in the post is touched.
std::vector<ScriptedActor> sensors() {
  return {{"stump", [] {
             eRef<Actor> stump = plainActor("stump", rgb(110, 80, 50), ePoint3(15, 15, 20));
             glueShape<eSphNode>("stumpBall", stump.get(), kGlueSide, 30, false);
             glueShape<eCylNode>("stumpPost", stump.get(), -kGlueSide, 30, false);
             return stump;
           }()},
          {"acorn", shapedActor<eCylNode>("acorn", rgb(150, 110, 40), "acornShell", 0, true)},
          {"pebble", shapedActor<eCylNode>("pebble", rgb(150, 150, 150), "pebbleStone", 0, false)}};
}

// The signpost sends the hero to his start at tick 5; once he is there it
// puffs its effect and holds his slopes' up-going at 0.5 for a second. It
// places a later start of the hero, turned a quarter about Z (a hero
// started there faces -X), which sorts after the level's own, and installs
// the glen's zone: wider, its camera running on past its rail's end and
// the hero's camera raised 120 while he is in it.
std::vector<ScriptedActor> signposts() {
  return {{"signpost", plainActor("signpost", rgb(160, 120, 70), ePoint3(3, 3, 40))}};
}

// The glen off the hero's way: a level camera on a rail, its path
// controller stopping at the rail's end, and the zone whose entry cuts to
// it, which the signpost's installer widens as it begins.
void addGlen(eGroup* parent) {
  eBezierSplineNode* rail = straightSpline(parent, "glenRail", ePoint3(300, 950, 150), ePoint3(600, 950, 150));
  eCamera* camera = new eCamera;
  camera->setName(eString("glenCamera"));
  parent->attachChild(camera, -1);
  eSRPCombineCtrl* along = new eSRPCombineCtrl;
  along->setPosCtrl(new ePathConstrainCtrl(rail));
  camera->setSRPCtrl(along);
  camera->setController(new ePathCamCtrl(camera));
  eBoxZone* zone = new eBoxZone(eBox3{ePoint3(kGlenZone[0], kGlenZone[1], kForestFloor),
                                      ePoint3(kGlenZone[2], kGlenZone[3], kForestFloor + 300)});
  zone->setName(eString("glenZone"));
  parent->attachChild(zone, -1);
  zone->addEnterAction(eAction(camera, eString("blend_to_camera_fwd_search"), nullptr, 0, false));
  zone->addLeaveAction(eAction(camera, eString("blend_to_game_camera"), nullptr, 0, false));
}

// The puff: a white ball on a loop of 30 ticks.
bool writePuff(const std::string& folder) {
  eRef<ePivot> puff = new ePivot;
  puff->setName(eString("forestPuff"));
  flatBox("puffBall", puff.get(), rgb(240, 240, 240), ePoint3(10, 10, 10))
      ->setNoCollideFlags(eIsectAction::NO_COLLISION);
  playLoop(puff.get(), 30);
  return writeMediaFile(folder, kPuffFile, archiveBytes(puff.get()));
}

}  // namespace

bool writeGlueActors(const std::string& folder) {
  eKeepCurrentScene keep;
  return writePuff(folder) && writeScriptedActors(folder, {landers(), ring(), sensors(), signposts()});
}

void addGlueActors(eGroup* parent) {
  const float floor = kForestFloor;
  placeProxy(parent, "hare", "scripts/hare.def", eProxy::OBJECT, ePoint3(560, -100, floor));
  // The ring's cap stands on its rim; the toad after the ring's name.
  eProxy* fairyRing = placeProxy(parent, "fairyRing", "scripts/fairyRing.def", eProxy::OBJECT,
                                 ePoint3(420, 100, floor));
  placeProxy(fairyRing, "cap", "scripts/cap.def", eProxy::OBJECT, ePoint3(30, 0, 0));
  placeProxy(parent, "fairyRing.target", "scripts/toad.def", eProxy::OBJECT, ePoint3(480, 100, floor));
  placeProxy(parent, "stump", "scripts/stump.def", eProxy::OBJECT, ePoint3(kStumpAt[0], kStumpAt[1], floor));
  placeProxy(parent, "acorn", "scripts/acorn.def", eProxy::OBJECT,
             ePoint3(kStumpAt[0] + kGlueSide, kStumpAt[1], floor));
  placeProxy(parent, "pebble", "scripts/pebble.def", eProxy::OBJECT,
             ePoint3(kStumpAt[0] - kGlueSide, kStumpAt[1], floor));
  placeProxy(parent, "signpost", "scripts/signpost.def", eProxy::OBJECT, ePoint3(60, 160, floor));
  addGlen(parent);
  eTransform* spot = new eTransform(eString("heroSpot"), parent);
  eSRP at = eSRP::identity();
  at.position = ePoint3(kHeroSpot[0], kHeroSpot[1], kHeroSpot[2]);
  spot->setLocal(at);
}

}  // namespace demo
