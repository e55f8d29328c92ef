#pragma once
// The hero benchmark's push and swamp-ride rows. No library pushes a crate
// or rides a swamp channel the way these modes do, so the rows have no peer:
// they print the engine's microseconds per frame, its hull queries a frame
// and whether the run went as it should.
// "push": the hero ("Hero", eWalkingPhysics' push variant, an animation
// stepping 5 a frame) pushes a crate 100 wide straight along a lane of one
// mesh: a grid floor of 16384 triangles with boxes 40 wide every 200 on
// both sides, inside the crate's box but clear of its cylinder. Each frame
// the crate tests the free space ahead and the face alignment, the push mode
// tests the wanted place and runs its hull query. Sane: no detach, and the
// crate went at least 90 % of the commanded distance.
// "swamp ride": the swamp mode around a ring channel of radius 6000 (a
// floor 200 wide, sides at 45 degrees, 720 segments: wide enough for the
// steering force at full speed), steered by the stick along the ring; one
// ground query and up to six hull queries a frame.
// Sane: the rider never left the channel and went at least the minimum
// speed a frame.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "anim/Ctrl.h"
#include "app/Pad.h"
#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "game/hero/History.h"
#include "game/hero/Push.h"
#include "game/hero/Swamp.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"

namespace heroBenchPushSwamp {

// The animation's root motion: forward by a fixed step a frame.
class StepMotion : public eCtrl<eSRP> {
 public:
  explicit StepMotion(float step) : _step(step) {}
  eSRP evaluate(float) const override { return eSRP::identity(); }
  eSRP evaluateDelta(const eAnimate* animate) const override {
    eSRP change = eSRP::identity();
    change.position = ePoint3(0, -_step * (animate ? animate->_lastStep : 1), 0);
    return change;
  }
  float _step;
};

// One mesh of one physics property over the corners (three a triangle),
// with its box tree and a STATIC box.
inline eTriMesh* mesh(eGroup* parent, const char* name, const std::vector<ePoint3>& corners, uint32_t pp) {
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(int32_t(corners.size()));
  ePoint3 lo = corners[0], hi = lo;
  for (size_t i = 0; i < corners.size(); ++i) {
    set->_positions[0]->data[i] = ePoint4(corners[i], 1);
    lo = pointMin(lo, corners[i]);
    hi = pointMax(hi, corners[i]);
  }
  buildABBTree(set);
  eTriMesh* m = new eTriMesh;
  m->setName(eString(name));
  m->setGeoSet(set);
  eMaterial* material = new eMaterial(nullptr);
  material->_surface.pp = pp;
  m->setMaterial(material);
  parent->attachChild(m, -1);
  new eALBox(m, eBox3{lo, hi});
  return m;
}

inline void quad(std::vector<ePoint3>& out, const ePoint3& a, const ePoint3& b, const ePoint3& c, const ePoint3& d) {
  for (const ePoint3& p : {a, b, c, a, c, d}) out.push_back(p);
}

inline void box(std::vector<ePoint3>& out, const ePoint3& lo, const ePoint3& hi) {
  ePoint3 c[8];
  for (int n = 0; n < 8; ++n) c[n] = ePoint3(n & 1 ? hi.x : lo.x, n & 2 ? hi.y : lo.y, n & 4 ? hi.z : lo.z);
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) quad(out, c[f[0]], c[f[1]], c[f[2]], c[f[3]]);
}

// An actor of the inline script at p facing +y, begun as a level would.
inline Actor* actor(eScene* scene, const char* name, const ePoint3& p, const std::string& script) {
  Actor* a = new Actor(eString(name), scene);
  a->_local.position = a->_world.position = p;
  a->_local.rotation = a->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), 32768}.toQuat();
  a->setInitialSRP(a->_local);
  eRef<eRefCounter> compiled = compileScript(script.c_str());
  a->bindScript(eKindCast<Namespace>(compiled.get()));
  return a;
}

inline std::string heroScript(const char* mode) {
  return std::string(
             "?actor Hero {\n  prop misc.cylinder.radius = 30\n  prop misc.cylinder.height = 115\n"
             "  gadget eHistory history\n  gadget ePadGadget pad\n") +
         mode + "\n  default state Idle { }\n}\n";
}

inline void begin(eScene* scene, std::initializer_list<Actor*> actors) {
  for (Actor* a : actors) a->begin();
  scene->getCollisionMgr().processRequests();
  for (Actor* a : actors) {
    a->reset(nullptr);
    a->resumeAnimation();
  }
}

// One scene update of a frame; the seconds it took.
inline double timedUpdate(eScene* scene, float& time) {
  const auto t0 = std::chrono::steady_clock::now();
  scene->update(1, time += 1);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Pad 0's stick along the circle of that radius about the origin
// (counter-clockwise), pulled back toward it by the distance off it over
// pull.
inline void steerAlongCircle(const ePoint3& p, float radius, float pull) {
  const float r = std::hypot(p.x, p.y);
  const ePoint3 radial = r > 0 ? ePoint3(p.x / r, p.y / r, 0) : ePoint3(1, 0, 0);
  const ePoint3 stick = (ePoint3(-radial.y, radial.x, 0) + radial * ((radius - r) / pull)).normalized();
  getPad(0)->leftX = stick.x;
  getPad(0)->leftY = stick.y;
}

inline void row(const char* name, double us, bool sane) {
  char label[96];
  std::snprintf(label, sizeof label, "%s (us/frame)", name);
  std::printf("%-40s %12.4g %12s %9s  %s\n", label, us, "-", "-", sane ? "yes" : "NO");
}

// The crate's run; true when sane.
inline bool pushRow(int frames) {
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  constexpr float kStep = 5, kCell = 64;
  std::vector<ePoint3> corners;
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 256; ++i) {
      const float x = -1024 + kCell * float(j), y = -1000 + kCell * float(i);
      quad(corners, {x, y, 0}, {x + kCell, y, 0}, {x + kCell, y + kCell, 0}, {x, y + kCell, 0});
    }
  const float length = kStep * float(frames) + 1000;
  for (float y = 0; y < length; y += 200)
    for (float side : {-1.0f, 1.0f}) box(corners, {side * 120 - 20, y, 0}, {side * 120 + 20, y + 40, 60});
  mesh(scene, "lane", corners, 0);

  Actor* hero = actor(scene, "Hero", ePoint3(0, 0, 0), heroScript("  gadget ePushPhysics ctrl"));
  Actor* crate = actor(scene, "crate", ePoint3(0, 100, 0),
                       "?actor Crate {\n  prop misc.box.x = 300\n  prop misc.box.y = 300\n  prop misc.box.z = 300\n"
                       "  prop cylinder.r = 60\n  gadget ePushableObject push\n  default state Idle { }\n}\n");
  std::vector<ePoint3> body;
  box(body, {-50, -50, 0}, {50, 50, 100});
  mesh(crate, "crateBody", body, 0);
  begin(scene, {hero, crate});
  ePushPhysics* push = static_cast<ePushPhysics*>(hero->findGadget(&ePushPhysics::typeInfo));

  // What the hero's script does: touched, granted, linked.
  getPad(0)->leftX = 0;
  getPad(0)->leftY = 1;
  float time = 0;
  const eRef<eMsg> touch = new eRefMsg(eString("touch"), hero);
  crate->handleMessage(touch);
  scene->update(1, time += 1);
  const bool granted = push->pushable() != nullptr;
  const eRef<eMsg> link = new eMsg(eString("link"));
  push->handleMessage(link);
  hero->setSRPCtrl(new StepMotion(kStep));

  const float startY = crate->getLocal().position.y;
  double seconds = 0;
  for (int f = 0; f < frames; ++f) {
    seconds += timedUpdate(scene, time);
  }
  getPad(0)->leftY = 0;
  const float moved = crate->getLocal().position.y - startY;
  const bool sane = granted && push->pushable() != nullptr && moved >= 0.9f * kStep * float(frames);
  row("push frame", seconds * 1e6 / frames, sane);
  std::printf("  push: 1 hull query, 2 cylinder queries and 2 face rays a frame; the crate went %.0f of %.0f\n",
              double(moved), double(kStep * float(frames)));
  return sane;
}

// The ring channel's run; true when sane.
inline bool swampRow(int frames) {
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  constexpr float kRadius = 6000, kHalfFloor = 100, kSide = 200;
  constexpr int kSegments = 720;
  std::vector<ePoint3> floor, sides;
  const auto at = [](float r, float a, float z) { return ePoint3(r * std::cos(a), r * std::sin(a), z); };
  for (int k = 0; k < kSegments; ++k) {
    const float a0 = 2 * float(M_PI) * float(k) / kSegments, a1 = 2 * float(M_PI) * float(k + 1) / kSegments;
    const float in = kRadius - kHalfFloor, out = kRadius + kHalfFloor;
    quad(floor, at(in, a0, 0), at(out, a0, 0), at(out, a1, 0), at(in, a1, 0));
    quad(sides, at(out, a0, 0), at(out + kSide, a0, kSide), at(out + kSide, a1, kSide), at(out, a1, 0));
    quad(sides, at(in - kSide, a0, kSide), at(in, a0, 0), at(in, a1, 0), at(in - kSide, a1, kSide));
  }
  mesh(scene, "swampFloor", floor, uint32_t(eSwampRidePhysics::kSwampFloor));
  mesh(scene, "swampSides", sides, 0x40000005);

  // At the ring's +x point, facing +y: along the ring, counter-clockwise.
  Actor* hero = actor(scene, "Hero", ePoint3(kRadius, 0, 0), heroScript("  gadget eSwampRidePhysics ctrl"));
  begin(scene, {hero});
  eSwampRidePhysics* ride = static_cast<eSwampRidePhysics*>(hero->findGadget(&eSwampRidePhysics::typeInfo));
  const eHistory* history = static_cast<eHistory*>(hero->findGadget(&eHistory::typeInfo));

  float time = 0;
  double seconds = 0, travelled = 0, hullQueries = 0;
  bool inside = true;
  ePoint3 last = hero->getLocal().position;
  for (int f = 0; f < frames; ++f) {
    steerAlongCircle(hero->getLocal().position, kRadius, 50);
    seconds += timedUpdate(scene, time);
    const ePoint3 now = hero->getLocal().position;
    travelled += std::hypot(now.x - last.x, now.y - last.y);
    hullQueries += 1 + std::fmin(6.0f, std::fmax(1.0f, std::floor(ride->_motion.length() / 5)));
    const float rn = std::hypot(now.x, now.y);
    inside = inside && rn > kRadius - kHalfFloor - kSide && rn < kRadius + kHalfFloor + kSide &&
             history->getGroundType() >= 0;
    last = now;
  }
  getPad(0)->leftX = getPad(0)->leftY = 0;
  const bool sane = inside && travelled >= double(ride->_minimumSpeed) * frames;
  row("swamp ride frame", seconds * 1e6 / frames, sane);
  std::printf("  swamp ride: %.2f hull queries a frame, %.0f travelled (%.1f a frame), %s the channel\n",
              hullQueries / frames, travelled, travelled / frames, inside ? "always in" : "LEFT");
  return sane;
}

}  // namespace heroBenchPushSwamp

// Both rows; true when both were sane.
inline bool pushAndSwampRows(int frames) {
  const bool push = heroBenchPushSwamp::pushRow(frames);
  const bool swamp = heroBenchPushSwamp::swampRow(frames);
  return push && swamp;
}
