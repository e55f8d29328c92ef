// The hero's movement modes walking the benchmarks' level (the height field
// with its boxes and walls, one mesh in its box tree): the hero, with its
// history, pad gadget and a mode, is steered by the pad along a fixed path
// of 3000 frames (a point circling the level's middle) through whole scene
// updates of one frame each. Beside it, in the same run, Bullet's kinematic
// character controller (Debian's libbullet-dev, linked into this benchmark
// only): a capsule of the hull's radius 30 and height 115, steps of 15 (the
// hero's hull starts 15 above its feet, so no higher ledge lets it on) and
// slopes up to 30 degrees, a pair-caching ghost object, over the same
// triangles as a quantized BVH mesh, steered along the same path at the same
// speed, one world step of 1/30 s a frame. The stick of each frame points
// from the walker to the path's point: a stick table fixed in advance would
// part the two walkers at the first box one slides along and the other stops
// at.
// Prints microseconds per hero frame for both, the hull queries and
// collision sub-steps per frame, and how each walked. The answers agree
// when both walked and neither sank into the ground (see walked).
// Rows: "walking" (eWalkingPhysics at the fixed speed 15 a frame, no
// animation data), once among the boxes and walls and once on the height
// field alone, where the hero must cover at least 90% of the peer's
// distance and never sink into the ground; "jumping" (the same walk with a jump every 40 frames: the
// hero's script enters a jump state with its gravity, g 1 and v0 -10, and
// the precipice sensor box, and walks on when it lands; the peer calls
// jump() at the same frames with the same take-off speed and gravity), timed
// over the frames both are airborne as well. Then the motor boat (its mode,
// companion and gravity) steered along the same path: no library rides a
// motor boat, so it has no peer and its figure stands alone; the same for
// the ice mode sliding on the level's ground and the spring mode's flights;
// the ear walk's row stands beside the walking row's figure. The swimming
// row times the swim mode's sphere query beside Bullet's contact test of the
// same sphere (hero_bench_swim.h); the snowboard row rides a snow slope,
// without a peer (hero_bench_snow.h).
// Argument: frames (default 3000).
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Pad.h"
#include "app/PadGadget.h"
#include "bench/bench_bullet.h"
#include "bench/bench_level.h"
#include "bench/bench_path.h"
#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "bench/hero_bench_earwalk.h"
#include "bench/hero_bench_pushswamp.h"
#include "bench/hero_bench_snow.h"
#include "bench/hero_bench_swim.h"
#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "core/lang/Msg.h"
#include "core/lang/Startup.h"
#include "core/math/AxisAngle.h"
#include "game/hero/History.h"
#include "game/hero/Jump.h"
#include "game/hero/Spring.h"
#include "game/hero/Walking.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/Material.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"

namespace {

int frames = 3000;
constexpr int kRuns = 3;
constexpr float kSpeed = 15;  // units a frame
constexpr float kStep = 1.0f / 30;
constexpr int kJumpEvery = 40;  // frames
constexpr float kBoatTurn = -1;  // the stick's x that turns the boat left

using Path = BenchPath;

struct Walk {
  double seconds = 0;
  double airborneSeconds = 0;  // over the frames spent in the air
  int airborne = 0;
  int jumps = 0;             // take-offs
  double travelled = 0;  // horizontal path length
  double subSteps = 0;   // collision sub-steps (one hull query each), all frames
  double behind = 0;     // distance from the path's point, summed over the frames
  int groundless = 0;    // frames that ended without ground under the walker
  float lowest = 1e9f;   // the lowest height over the ground the walk saw
  int inside = 0;        // frames that ended with the feet inside a box
  ePoint3 end;

  void note(const ePoint3& p, const ePoint3& last, const Path& path, int frame) {
    travelled += std::hypot(p.x - last.x, p.y - last.y);
    behind += std::hypot(p.x - path.at(frame).x, p.y - path.at(frame).y);
    lowest = std::fmin(lowest, p.z - heightAt(p.x, p.y));
    inside += path.inside(p);
  }
};

ePoint3 onGround(const ePoint3& p) { return ePoint3(p.x, p.y, heightAt(p.x, p.y)); }

// How a row's hero is made and driven: the script lines at the actor's
// level, its states, a jump every so many frames (0: none) and whether it
// rides the boat (which needs its wake node).
struct HeroSetup {
  const char* lines;
  const char* states = "  default state Idle { }\n";
  int jumpEvery = 0;
  bool boat = false;
};

// The engine's hero with the given mode lines on the level, facing the way
// the path starts.
class EngineHero {
 public:
  EngineHero(eScene* scene, const Path& path, const HeroSetup& setup) : _scene(scene), _path(path), _setup(setup) {
    const std::string script =
        "?actor Hero {\n"
        "  prop misc.cylinder.radius = 30\n"
        "  prop misc.cylinder.height = 115\n"
        "  gadget eHistory history\n"
        "  gadget ePadGadget pad\n"
        "  prop pad.perFrameMaximumAngle = 45\n"
        "  prop pad.perFrameAngleIncrease = 10\n" +
        std::string(setup.lines) + "\n" + setup.states + "}\n";
    _hero = new Actor(eString("hero"), scene);
    if (setup.boat) new eNode(eString("+killwasser"), _hero);
    _hero->_local.position = _hero->_world.position = onGround(path.at(0));
    const ePoint3 d = path.at(1) - path.at(0);
    const int32_t heading = binaryAngleOfRadians(std::atan2(d.x, d.y) + float(M_PI));
    _hero->_local.rotation = _hero->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), heading}.toQuat();
    _hero->setInitialSRP(_hero->_local);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    _hero->bindScript(eKindCast<Namespace>(compiled.get()));
    _hero->begin();
    scene->getCollisionMgr().processRequests();
    _hero->resumeAnimation();
    _mode = static_cast<ePhysics*>(_hero->findGadget(&ePhysics::typeInfo));
    _history = static_cast<eHistory*>(_hero->findGadget(&eHistory::typeInfo));
  }

  Walk walk() {
    Walk w;
    _hero->reset(nullptr);
    ePoint3 last = _hero->getLocal().position;
    for (int f = 0; f < frames; ++f) {
      ePoint3 stick = _path.stick(f + 1, last);
      if (_setup.boat) {
        // The boat steers like a car: the stick's x turns it toward the
        // point, full ahead.
        const ePoint3 forward = _hero->getLocal().rotation.rotate(ePoint3(0, -1, 0));
        const float side = forward.x * stick.y - forward.y * stick.x;
        stick = ePoint3(side > 0 ? kBoatTurn : -kBoatTurn, 1, 0);
      }
      getPad(0)->leftX = stick.x;
      getPad(0)->leftY = stick.y;
      const bool jumping = _setup.jumpEvery && (f + 1) % _setup.jumpEvery == 0 && _hero->isInState("Walk");
      // A jump that came down on ground that sends no landing event (a slope
      // too steep) or was stopped by a wedge walks on, as the hero's script
      // does on the ground statuses.
      const bool stalled = _hero->isInState("Jump") && _history->getGroundType() != -1 &&
                           std::fabs(_hero->getLocal().position.z - last.z) < 0.01f;
      const eRef<eMsg> jump = new eMsg(eString(stalled ? "toWalk" : "toJump"));
      const auto t0 = std::chrono::steady_clock::now();
      if (jumping || stalled) _hero->handleMessage(jump);
      _scene->update(1, _time += 1);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      w.seconds += took;
      w.jumps += jumping;
      if (_hero->isInState("Jump")) {
        w.airborneSeconds += took;
        ++w.airborne;
      }
      const ePoint3 p = _hero->getLocal().position;
      w.note(p, last, _path, f + 1);
      w.subSteps += std::fmin(5.0f, std::fmax(1.0f, std::ceil(_mode->_motion.length() / 10)));
      w.groundless += _history->getGroundType() < 0;
      last = p;
    }
    getPad(0)->leftX = getPad(0)->leftY = 0;
    w.end = last;
    return w;
  }

 private:
  eScene* _scene;
  const Path& _path;
  const HeroSetup& _setup;
  Actor* _hero = nullptr;
  ePhysics* _mode = nullptr;
  eHistory* _history = nullptr;
  float _time = 0;
};

// Bullet's character on the same triangles.
class PeerHero {
 public:
  // A jump every so many frames (0: none) at the engine's take-off speed
  // and under its gravity.
  PeerHero(const eGeoSet& set, const Path& path, int jumpEvery)
      : _path(path),
        _jumpEvery(jumpEvery),
        _dispatcher(&_config),
        _world(&_dispatcher, &_broadphase, &_solver, &_config),
        _level(set),
        _mesh(_level.array(), true),
        _capsule(30, 115 - 2 * 30),
        _controller(&_ghost, &_capsule, kStepHeight, btVector3(0, 0, 1)) {
    _world.setGravity(btVector3(0, 0, -2700));
    _broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&_ghostPairs);
    _ground.setCollisionShape(&_mesh);
    _world.addCollisionObject(&_ground, btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    _ghost.setCollisionShape(&_capsule);
    _ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    _world.addCollisionObject(&_ghost, btBroadphaseProxy::CharacterFilter,
                              btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    _controller.setMaxSlope(btRadians(30));
    _controller.setGravity(btVector3(0, 0, jumpEvery ? -kJumpGravity : -2700));
    _controller.setJumpSpeed(kJumpSpeed);
    _world.addAction(&_controller);
  }
  ~PeerHero() {
    _world.removeAction(&_controller);
    _world.removeCollisionObject(&_ghost);
    _world.removeCollisionObject(&_ground);
  }

  Walk walk() {
    Walk w;
    const ePoint3 start = onGround(_path.at(0));
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(start.x, start.y, start.z + kHalfHeight + 1));
    _ghost.setWorldTransform(t);
    _controller.reset(&_world);
    _controller.warp(t.getOrigin());
    ePoint3 last = start;
    for (int f = 0; f < frames; ++f) {
      const ePoint3 stick = _path.stick(f + 1, last);
      const bool jumping = _jumpEvery && (f + 1) % _jumpEvery == 0 && _controller.onGround();
      const auto t0 = std::chrono::steady_clock::now();
      if (jumping) _controller.jump();
      _controller.setWalkDirection(btVector3(stick.x, stick.y, 0) * kSpeed);
      _world.stepSimulation(kStep, 0);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      w.seconds += took;
      w.jumps += jumping;
      if (!_controller.onGround()) {
        w.airborneSeconds += took;
        ++w.airborne;
      }
      const btVector3 o = _ghost.getWorldTransform().getOrigin();
      const ePoint3 p(o.x(), o.y(), o.z() - kHalfHeight);
      w.note(p, last, _path, f + 1);
      w.groundless += !_controller.onGround();
      last = p;
    }
    w.end = last;
    return w;
  }

 private:
  static constexpr float kHalfHeight = 115.0f / 2;
  static constexpr float kStepHeight = 15;
  // The engine's arc, g 1 and v0 -10 in frames of 1/30 s: its height
  // -(v0 + g t) t grows by 2 per frame squared (1800 per second squared)
  // and leaves the ground at 10 a frame (300 a second).
  static constexpr float kJumpGravity = 1800;
  static constexpr float kJumpSpeed = 300;
  const Path& _path;
  int _jumpEvery;
  btDefaultCollisionConfiguration _config;
  btCollisionDispatcher _dispatcher;
  btDbvtBroadphase _broadphase;
  btSequentialImpulseConstraintSolver _solver;
  btDiscreteDynamicsWorld _world;
  btGhostPairCallback _ghostPairs;
  BulletLevel _level;
  btBvhTriangleMeshShape _mesh;
  btCollisionObject _ground;
  btPairCachingGhostObject _ghost;
  btCapsuleShapeZ _capsule;
  btKinematicCharacterController _controller;
};

// The best of the runs by time.
template <class Hero>
Walk bestWalk(Hero& hero) {
  Walk best;
  best.seconds = 1e9;
  for (int r = 0; r < kRuns; ++r) {
    const Walk w = hero.walk();
    if (w.seconds < best.seconds) best = w;
  }
  return best;
}

// Walked at least a quarter of the commanded distance and never sank more
// than 10 into the height field (box bottoms lie 5 below it). How closely
// each followed the path is printed, not compared: among the boxes the
// hero stops where too-steep ground, a wedge or a ledge above its hull's
// bottom refuses its step, where the peer's capsule slides on or rides up
// onto the boxes' tops.
bool walked(const Walk& w) { return w.travelled >= double(kSpeed) * frames / 4 && w.lowest > -10; }

void print(const char* who, const Walk& w);

// The walking row on the height field without its boxes and walls: slopes
// up to about 40 degrees, bumps a hull wide. There the hero goes where the
// peer goes: at least 90% of its distance, never below the ground.
void bareFieldRow(BenchReport& report) {
  eRef<eScene> scene = new eScene;
  const std::vector<ePoint3> corners = buildLevel(0);
  eTriMesh* mesh = heroBenchPushSwamp::mesh(scene.get(), "field", corners, 0);
  const Path path(corners);
  const HeroSetup setup{"  gadget eWalkingPhysics ctrl\n  prop ctrl.useDummy = false\n"};
  PeerHero peer(*mesh->getGeoSet(), path, 0);
  const Walk theirs = bestWalk(peer);
  EngineHero hero(scene.get(), path, setup);
  const Walk ours = bestWalk(hero);
  const bool kept = ours.travelled >= 0.9 * theirs.travelled && ours.lowest > -1 && theirs.lowest > -1;
  report.time("walking, bare field frame", "us/frame", ours.seconds * 1e6 / frames, theirs.seconds * 1e6 / frames,
              walked(ours) && walked(theirs) && kept);
  print("engine:", ours);
  print("peer:  ", theirs);
  std::printf("  the engine covered %.0f%% of the peer's distance (goal: at least 90%%)\n",
              100 * ours.travelled / theirs.travelled);
}

void print(const char* who, const Walk& w) {
  std::printf("  %s travelled %.0f, %.1f from the path on average, %d frames without ground, lowest %.2f over the "
              "height field, %d frames inside a box, ended at (%.0f, %.0f, %.0f)\n",
              who, w.travelled, w.behind / frames, w.groundless, double(w.lowest), w.inside, double(w.end.x),
              double(w.end.y), double(w.end.z));
}

// The spring mode's flights: the hero flies back and forth between the
// path's start and its middle point, 600 above the ground there, launched
// again at each arrival by a pad of its own script; whole scene frames,
// the hull query reporting touches along the way. The best of the runs:
// microseconds a frame and the flights completed.
struct Flights {
  double seconds = 0;
  int arrivals = 0;
};

Flights springFlights(eScene* scene, const Path& path) {
  const std::string script =
      "?actor Hero {\n"
      "  prop misc.cylinder.radius = 30\n"
      "  prop misc.cylinder.height = 115\n"
      "  gadget eHistory history\n"
      "  gadget ePadGadget pad\n"
      "  gadget eGravity gravity\n"
      "  gadget ePowerUpManager powerups\n"
      "  gadget eSpringTrunk2 trunk\n"
      "  gadget eSpringPhysics2 ctrl\n"
      "  default state Idle { }\n}\n";
  Actor* hero = new Actor(eString("springHero"), scene);
  new ePivot(eString("root-move"), hero);
  const ePoint3 ends[2] = {onGround(path.at(0)) + ePoint3(0, 0, 600), onGround(path.at(frames / 2)) + ePoint3(0, 0, 600)};
  hero->_local.position = hero->_world.position = ends[0];
  hero->setInitialSRP(hero->_local);
  eRef<eRefCounter> compiled = compileScript(script.c_str());
  hero->bindScript(eKindCast<Namespace>(compiled.get()));
  hero->begin();
  scene->getCollisionMgr().processRequests();
  hero->resumeAnimation();
  auto* spring = static_cast<eSpringPhysics2*>(hero->findGadget(&eSpringPhysics2::typeInfo));
  auto* pad = static_cast<eSpringTrunk2*>(hero->findGadget(&eSpringTrunk2::typeInfo));
  Flights best;
  best.seconds = 1e9;
  float time = 0;
  for (int r = 0; r < kRuns; ++r) {
    Flights run;
    int target = 1;
    pad->_destination = ends[target];
    spring->launch(pad);
    for (int f = 0; f < frames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      scene->update(1, time += 1);
      run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (spring->_arrived) {
        ++run.arrivals;
        target = 1 - target;
        pad->_destination = ends[target];
        spring->launch(pad);
      }
    }
    if (run.seconds < best.seconds) best = run;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  frames = sizeArgument(argc, argv, 1, frames, "[frames]");
  coreStartup();
  eRef<eScene> scene = new eScene;
  const std::vector<ePoint3> corners = buildLevel();
  eTriMesh* mesh = heroBenchPushSwamp::mesh(scene.get(), "level", corners, 0);
  std::printf("level: %zu triangles in one mesh, %d frames at %g a frame\n", corners.size() / 3, frames,
              double(kSpeed));

  const Path path(corners);
  if (!path.clear(path.at(0))) {
    std::printf("no start clear of the boxes on the path\n");
    return 1;
  }
  BenchReport report(BenchReport::kPeer,
                     "Bullet 3's btKinematicCharacterController (capsule 30 x 115, steps 15, slopes 30 degrees) "
                     "on the same triangles as a btBvhTriangleMeshShape");
  const struct {
    const char* name;
    HeroSetup setup;
  } rows[] = {
      {"walking", {"  gadget eWalkingPhysics ctrl\n  prop ctrl.useDummy = false\n"}},
      {"jumping",
       {"  gadget eGravity gravity\n  gadget eExtraAlbox extra\n  when world.toJump() shift Jump\n"
        "  when world.toWalk() shift Walk\n",
        "  default state Walk { gadget eWalkingPhysics ctrl prop ctrl.useDummy = false }\n"
        "  state Jump { gadget eJumpPhysics jump prop gravity.gravity = 1 prop gravity.initialVelocity = -10\n"
        "    when me.ground_normal() shift Walk }\n",
        kJumpEvery}},
  };
  double walkingUs = 0;
  for (const auto& row : rows) {
    PeerHero peer(*mesh->getGeoSet(), path, row.setup.jumpEvery);
    const Walk theirs = bestWalk(peer);
    EngineHero hero(scene, path, row.setup);
    const Walk ours = bestWalk(hero);
    const double us = 1e6 / frames;
    char label[64];
    std::snprintf(label, sizeof label, "%s frame", row.name);
    report.time(label, "us/frame", ours.seconds * us, theirs.seconds * us, walked(ours) && walked(theirs));
    if (!row.setup.jumpEvery) walkingUs = ours.seconds * us;
    if (row.setup.jumpEvery) {
      // Both jumped at every chance they had on the ground, and both came
      // down again between the jumps.
      const bool jumped = ours.jumps >= frames / row.setup.jumpEvery / 2 && theirs.jumps >= frames / row.setup.jumpEvery / 2 &&
                          ours.airborne < frames / 2 && theirs.airborne < frames / 2;
      std::snprintf(label, sizeof label, "%s airborne frame", row.name);
      report.time(label, "us/frame", 1e6 * ours.airborneSeconds / std::max(1, ours.airborne),
                  1e6 * theirs.airborneSeconds / std::max(1, theirs.airborne), jumped);
      std::printf("  engine: %d jumps, %d frames airborne; peer: %d jumps, %d frames airborne\n", ours.jumps,
                  ours.airborne, theirs.jumps, theirs.airborne);
      std::printf("  the engine's airborne frame over the peer's: %.2f (goal: at most 2)\n",
                  (ours.airborneSeconds / std::max(1, ours.airborne)) /
                      (theirs.airborneSeconds / std::max(1, theirs.airborne)));
    }
    std::printf("  engine: %.2f hull queries (one a collision sub-step) a frame\n", ours.subSteps / frames);
    print("engine:", ours);
    print("peer:  ", theirs);
    std::printf("  the engine covered %.0f%% of the peer's distance\n", 100 * ours.travelled / theirs.travelled);
    std::printf("  the engine's frame over the peer's step: %.2f (goal: at most 2)\n", ours.seconds / theirs.seconds);
  }

  // The motor boat: no peer, its figure alone.
  const HeroSetup boatSetup{
      "  gadget eGravity gravity\n  gadget eWhaleManager whale\n  gadget eWhalePhysics ctrl\n"
      "  prop ctrl.maxSpeed = 15\n  prop ctrl.minSpeed = 15\n"
      "  prop ctrl.dirInterpolation = 0.3\n",
      "  default state Idle { }\n",
      0, true};
  EngineHero boat(scene, path, boatSetup);
  const Walk rode = bestWalk(boat);
  std::printf("%-40s %12.4g %12s %9s  %s\n", "boat frame (us/frame)", rode.seconds * 1e6 / frames, "none", "-",
              "no peer: no library rides a motor boat");
  print("boat:  ", rode);

  // The ice mode on the same path, the level's ground as its base ground:
  // the slide drifts wide of the path, so only its frame time compares with
  // the walking row.
  const HeroSetup iceSetup{"  gadget eIcePhysics ctrl\n  prop ctrl.iceBaseGround = 0\n"};
  EngineHero ice(scene, path, iceSetup);
  const Walk slid = bestWalk(ice);
  std::printf("%-40s %12.4g %12s %9s  %s\n", "ice frame (us/frame)", slid.seconds * 1e6 / frames, "none", "-",
              "no peer: no library slides a character on ice");
  print("ice:   ", slid);
  const Flights flew = springFlights(scene, path);
  std::printf("%-40s %12.4g %12s %9s  %s\n", "spring frame (us/frame)", flew.seconds * 1e6 / frames, "none", "-",
              "no peer: no library flies a character on a spring arc");
  std::printf("  spring: %d flights completed\n", flew.arrivals);
  // The swimmer's sphere along the path, at 20 to 120 over the ground: the
  // centres of its sub-steps of at most 10.
  std::vector<ePoint3> swimCentres;
  for (int f = 0; f < frames; ++f) {
    const ePoint3 a = path.at(f), d = path.at(f + 1) - a;
    const int n = std::clamp(int(std::ceil(d.length() / 10)), 1, 5);
    for (int k = 1; k <= n; ++k) {
      const ePoint3 c = a + d * (float(k) / float(n));
      swimCentres.push_back(ePoint3(c.x, c.y, heightAt(c.x, c.y) + 70 + 50 * std::sin(float(f) * 0.07f)));
    }
  }
  heroBenchSwim::swimRow(mesh, swimCentres, report);
  if (!pushAndSwampRows(frames)) return 1;
  if (!heroBenchEarWalk::earWalkRow(frames, walkingUs)) return 1;
  if (!heroBenchSnow::snowRow(frames)) return 1;
  bareFieldRow(report);
  return report.exitCode();
}
