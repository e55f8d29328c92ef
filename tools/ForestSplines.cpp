#include "tools/ForestSplines.h"

#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "collision/IsectAction.h"
#include "jix/Actor.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

// A closed curve round a square of half size r about (x, y) at height z:
// its corners' knots, the first again at the end, each handle a third of
// the way to the next corner, so that the loop runs evenly.
void addLoop(eGroup* course, const std::string& name, float x, float y, float r, float z) {
  const ePoint3 corners[4] = {ePoint3(x - r, y - r, z), ePoint3(x + r, y - r, z), ePoint3(x + r, y + r, z),
                              ePoint3(x - r, y + r, z)};
  eRef<eSpline3D> loop = new eSpline3D;
  for (int i = 0; i <= 4; ++i) {
    const ePoint3 p = corners[i % 4], next = corners[(i + 1) % 4], before = corners[(i + 3) % 4];
    loop->addKnot(p, p + (before - p) * (1.0f / 3), p + (next - p) * (1.0f / 3), eString(i == 0 ? "home" : "corner"));
  }
  loop->computeLength();
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString((name + ".track").c_str()));
  node->_splines.append(loop);
  course->attachChild(node, -1);
}


}  // namespace

eGroup* addLoopCourse(eGroup* parent, const char* name, const char* follower, const float (&loop)[3], float z) {
  eGroup* course = new eGroup(eString(name), parent);
  addLoop(course, name, loop[0], loop[1], loop[2], z);
  placeProxy(course, follower, (std::string("scripts/") + follower + ".def").c_str(), eProxy::ENEMY,
             ePoint3(loop[0] - loop[2], loop[1] - loop[2], z));
  return course;
}

// The fox walks 6 a tick on the ground, the crow flies 8 a tick, leaning
// its wings into the turns, the duck swims 4 a tick; all three go round for
// good.
bool writeSplineFollowers(const std::string& folder) {
  eKeepCurrentScene keep;
  const eRef<Actor> fox = plainActor("fox", rgb(220, 110, 30), ePoint3(10, 25, 15));
  const eRef<Actor> crow = plainActor("crow", rgb(20, 20, 25), ePoint3(6, 12, 5));
  eTransform* tilt = new eTransform(eString("crowTilt"), crow.get());
  flatBox("crowWings", tilt, rgb(20, 20, 25), ePoint3(25, 6, 1))->setNoCollideFlags(eIsectAction::NO_COLLISION);
  const eRef<Actor> milestone = plainActor("milestone", rgb(150, 150, 140), ePoint3(6, 6, 20));
  const eRef<Actor> duck = plainActor("duck", rgb(240, 240, 235), ePoint3(10, 18, 10));
  return writeCharacter(folder, "fox", fox.get()) && writeCharacter(folder, "crow", crow.get()) &&
         writeCharacter(folder, "duck", duck.get()) &&
         writeCharacter(folder, "milestone", milestone.get());
}

void addSplineFollowers(eGroup* parent) {
  const float floor = kForestFloor;
  eGroup* foxWay = addLoopCourse(parent, "foxWay", "fox", kFoxLoop, floor);
  // A milestone on the fox's course answers whether the way is at its end
  // and is told so after 50 ticks.
  placeProxy(foxWay, "milestone", "scripts/milestone.def", eProxy::OBJECT,
             ePoint3(kFoxLoop[0], kFoxLoop[1], floor));
  addLoopCourse(parent, "crowWay", "crow", kCrowLoop, floor + kCrowHeight);
  // The pond: a sheet of water just over the floor, which nothing stands on.
  eGroup* pond = addLoopCourse(parent, "pondWay", "duck", kPondLoop, floor + 2);
  eTransform* water = new eTransform(eString("pondWater"), pond);
  eSRP at = eSRP::identity();
  at.position = ePoint3(kPondLoop[0], kPondLoop[1], floor);
  water->setLocal(at);
  const float r = kPondLoop[2] + 40;
  flatBox("pondSheet", water, rgb(60, 110, 190), ePoint3(r, r, 1))->setNoCollideFlags(eIsectAction::NO_COLLISION);
}

}  // namespace demo
