// The follow camera over the benchmarks' level (the height field with its
// boxes and walls, about 135k triangles in one mesh and its box tree): the
// hero walks the walking benchmarks' path of 3000 frames with its walking
// mode at 15 a frame, steered by the pad toward the path's point, and the
// master camera, the scene's last node, runs the follow camera with its
// collision on in each scene update. Printed: microseconds a frame for the
// hero's part of the scene update and for the camera frame (the target's
// ground trace, the follow update and its collision responses, timed by the
// benchmark's clock around the master camera's update, as the peer's
// queries are: the observer's own timer is left out), responses
// and triangles visited a frame, and a hash of the camera's place and eye
// over all frames (the same answers give the same hash); each replay row
// below prints a hash of its responses' eyes and types alike.
// Then the same queries for both sides, in the same run, beside Bullet's
// (Debian's libbullet-dev, linked into this benchmark only) ray test and
// convexSweepTest of a sphere of radius 29 over the same triangles as a
// btBvhTriangleMeshShape. The ground trace is the target's own segment,
// from 5000 below the actor to 600 above it: the highest crossing below 50
// above the actor is the ground, the lowest above it the ceiling (the
// peer's ray callback keeps both, as the trace does, instead of stopping
// at the nearest). A response is the engine's for the eye the camera wants
// (the optimal distance and height behind the target along the camera's
// direction) and the look point, the peer's a sweep of the sphere from the
// look point to that eye. Rows: one trace and one response a frame on each
// side; the same with the eye sunk 40 into the ground under it, where both
// sides must find it blocked (every 25th frame); and the walk's camera frame beside the peer
// doing the camera frame's queries: one trace and as many sweeps as the
// frame made responses (three blend sub-steps, each with a response; the
// peer sweeps the frame's look point and wanted eye for each). The walk's
// row takes the peer's queries live, right after each frame's scene update:
// each side's queries run once a frame between the hero's updates, as a
// game runs them, where back to back the peer's would find its tree in
// the cache (that figure is printed beside the row).
// The answers agree when every ground and ceiling height matches within
// 0.01 (where they differ, the peer's ray is asked again without the
// crossings its triangle test takes past a triangle's edges, and that
// answer must match), the two say "the eye is free" or "blocked" alike in at least 90 %
// of the frames of each response row (the response's wedge reaches 30
// behind the eye, the sphere's sweep stops at it), and the hero walked at
// least a quarter of the commanded distance. Goals: every row's engine at
// most 3 times the peer, hero and camera together under 0.5 ms a frame.
// Argument: frames (default 3000).
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "app/Pad.h"
#include "bench/bench_bullet.h"
#include "bench/bench_level.h"
#include "bench/bench_path.h"
#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "bench/hero_bench_pushswamp.h"
#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "core/io/Directories.h"
#include "core/lang/Msg.h"
#include "core/lang/Startup.h"
#include "core/math/AxisAngle.h"
#include "game/camera/CameraCDR.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"

namespace {

int frames = 3000;
constexpr int kRuns = 3;
constexpr float kSphereRadius = ecameraCDR::kCameraRadius;
// The target's ground trace: from 5000 below the actor up to 600 above it,
// ground and ceiling parted at 50 above it.
constexpr float kTraceDepth = 5000, kTraceHeight = 600, kTraceReference = 50;
// How far the blocked rows sink the wanted eye below the ground under it.
constexpr float kSunk = 40;
// A sunk eye's wedge and sweep reach a thousand triangles on both sides:
// every this many frames of the walk is asked.
constexpr int kSunkEvery = 25;
constexpr float kNoHeight = -1e9f;

eGameCamera* theBenchCamera = nullptr;

// The master camera with its frame timed by the benchmark's clock, the one
// the peer's queries are timed by.
class BenchCamera : public eGameCamera {
 public:
  bool updateCamera(float step, float time) override {
    const auto t0 = std::chrono::steady_clock::now();
    const bool result = eGameCamera::updateCamera(step, time);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return result;
  }
  double seconds = 0;  // the last frame's
};

// The master camera's shake file, which it loads when it is made: the
// dummy "+Dummy01" with a short swing.
bool writeShakeFile() {
  eKeepCurrentScene keep;
  eRef<eGroup> root = new eGroup(eString("shaking_camera_offset"), nullptr);
  eTransform* dummy = new eTransform(eString("+Dummy01"), root);
  eRef<eLeafCtrl<ePoint3Key>> track = new eLeafCtrl<ePoint3Key>;
  for (float t : {0.f, 20.f}) {
    ePoint3Key key;
    key.time = t;
    key.value = ePoint3(t / 4, t / 4, t / 4);
    track->_keys.append(key);
  }
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(track.get());
  dummy->setSRPCtrl(combine);
  return eArchive::saveObject("shaking_camera_offset.ar", root, kSceneFileVersion, false);
}

// Seconds a frame, the least of the runs for each frame: every run does the
// same work frame by frame, and a frame the shared machine took the thread
// away from counts at its best.
class FrameClock {
 public:
  void add(size_t frame, double seconds) {
    if (frame >= _best.size()) _best.resize(frame + 1, 1e9);
    _best[frame] = std::min(_best[frame], seconds);
  }
  void keepBest(const FrameClock& other) {
    for (size_t f = 0; f < other._best.size(); ++f) add(f, other._best[f]);
  }
  double total() const {
    double sum = 0;
    for (const double s : _best) sum += s;
    return sum;
  }

 private:
  std::vector<double> _best;
};

// Folds the float's bits into an FNV-1a hash: bit for bit, a change in how
// the camera finds its answers must not move them.
void mixBits(uint64_t& hash, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  hash = (hash ^ bits) * 1099511628211ull;
}
constexpr uint64_t kHashStart = 14695981039346656037ull;

// What one frame of the walk leaves for the replay.
struct Frame {
  ePoint3 actor;       // the hero's world position
  ePoint3 boxMin, boxMax;  // the camera target's box, which its ground trace searches
  ePoint3 target;      // the camera's target position
  ePoint3 wanted;      // the eye the camera wants: optimal R and H behind the target
  int responses;       // the camera frame's responses
};

// One side's answers over the replayed frames (or the walk's).
struct Answers {
  std::vector<float> ground, ceiling;  // kNoHeight: no ground
  std::vector<char> free;              // the wanted eye needs no move
  uint64_t eyes = kHashStart;          // the engine's: each response's eye and type
};

struct Walk {
  FrameClock hero, camera;
  FrameClock peer;  // the peer's queries of each frame, live
  Answers peerAnswers;
  int64_t responses = 0, triangles = 0;
  double travelled = 0, behind = 0;
  uint64_t hash = kHashStart;  // the camera's place and eye over all frames
  std::vector<Frame> log;
};

// The hero with the walking mode and the follow camera, and the master
// camera as the application's observer with its collision box.
class CameraWalk {
 public:
  CameraWalk(eScene* scene, const BenchPath& path) : _scene(scene), _path(path) {
    const char* script =
        "?actor Hero {\n"
        "  prop misc.cylinder.radius = 30\n"
        "  prop misc.cylinder.height = 115\n"
        "  gadget eHistory history\n"
        "  gadget ePadGadget pad\n"
        "  prop pad.perFrameMaximumAngle = 45\n"
        "  prop pad.perFrameAngleIncrease = 10\n"
        "  gadget eExtraAlbox extra\n"
        "  gadget eFollowCameraCtrl camera\n"
        "  gadget eWalkingPhysics ctrl\n"
        "  prop ctrl.useDummy = false\n"
        "  default state Idle { }\n"
        "}\n";
    _camera = new BenchCamera;
    new eALBox(_camera, eBox3{ePoint3(-50, -50, -50), ePoint3(50, 50, 50)});
    _camera->setNoCollideFlags(255);
    theBenchCamera = _camera.get();
    getApplicationObserver = []() -> eObserver* { return theBenchCamera; };

    _hero = new Actor(eString("hero"), scene);
    _hero->_local.position = _hero->_world.position = onGround(path.at(0));
    const ePoint3 d = path.at(1) - path.at(0);
    const int32_t heading = binaryAngleOfRadians(std::atan2(d.x, d.y) + float(M_PI));
    _hero->_local.rotation = _hero->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), heading}.toQuat();
    _hero->setInitialSRP(_hero->_local);
    eRef<eRefCounter> compiled = compileScript(script);
    _hero->bindScript(eKindCast<Namespace>(compiled.get()));
    _hero->begin();
    scene->getCollisionMgr().processRequests();
    _hero->resumeAnimation();
    _follow = static_cast<eFollowCameraCtrl*>(_hero->findGadget(&eFollowCameraCtrl::typeInfo));
    // The observer updates last in the scene's update, after the hero moved,
    // as the game application places it.
    scene->attachChild(_camera, -1);
  }
  // Takes the hero and the camera out of the scene: each run starts afresh.
  ~CameraWalk() {
    _hero->end();
    _hero->detachFromParent();
    _camera->detachFromParent();
    getApplicationObserver = nullptr;
  }

  // peer(frame, index, answers) asks the frame's queries of the peer right
  // after its scene update and returns the seconds they took.
  template <class Peer>
  Walk walk(Peer peer) {
    Walk w;
    w.peerAnswers.ground.assign(size_t(frames), 0);
    w.peerAnswers.ceiling.assign(size_t(frames), 0);
    w.peerAnswers.free.assign(size_t(frames), 0);
    _hero->reset(nullptr);
    const eRef<eMsg> current = new eMsg(eString("makeCurrent"));
    _follow->handleMessage(current);
    _camera->masterCamera(1);
    ecameraCDR::CameraIsectAction& action = ecameraCDR::cameraIsectAction();
    ePoint3 last = _hero->getLocal().position;
    for (int f = 0; f < frames; ++f) {
      // Without an application the pad gadget steers along the world's
      // axes, as if the view looked along +y.
      const ePoint3 stick = _path.stick(f + 1, last);
      getPad(0)->leftX = stick.x;
      getPad(0)->leftY = stick.y;
      const int64_t responses = action.responseCount, triangles = action.trianglesVisited;
      const auto t0 = std::chrono::steady_clock::now();
      _scene->update(1, _time += 1);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      w.hero.add(size_t(f), took - _camera->seconds);
      w.camera.add(size_t(f), _camera->seconds);
      const int frameResponses = int(action.responseCount - responses);
      w.responses += frameResponses;
      w.triangles += action.trianglesVisited - triangles;
      const ePoint3 p = _hero->getLocal().position;
      w.travelled += std::hypot(p.x - last.x, p.y - last.y);
      w.behind += std::hypot(p.x - _path.at(f + 1).x, p.y - _path.at(f + 1).y);
      last = p;

      Frame frame;
      frame.actor = _hero->getWorld().position;
      frame.boxMin = _follow->_box ? _follow->_box->getMin() : frame.actor;
      frame.boxMax = _follow->_box ? _follow->_box->getMax() : frame.actor;
      frame.target = _follow->getTargetPos();
      ePoint3 back = _follow->_eye - frame.target;
      back.z = 0;
      back.normalize();
      frame.wanted = frame.target + back * _follow->optimalR() + ePoint3(0, 0, _follow->optimalH());
      frame.responses = frameResponses;
      w.log.push_back(frame);
      w.peer.add(size_t(f), peer(frame, size_t(f), w.peerAnswers));
      const ePoint3 place = _camera->getWorld().position;
      for (const float c : {place.x, place.y, place.z, _follow->_eye.x, _follow->_eye.y, _follow->_eye.z})
        mixBits(w.hash, c);
    }
    getPad(0)->leftX = getPad(0)->leftY = 0;
    return w;
  }

  eFollowCameraCtrl* follow() const { return _follow; }
  Actor* hero() const { return _hero; }
  eGameCamera* camera() const { return _camera.get(); }

 private:
  static ePoint3 onGround(const ePoint3& p) { return ePoint3(p.x, p.y, heightAt(p.x, p.y)); }

  eScene* _scene;
  const BenchPath& _path;
  eRef<BenchCamera> _camera;
  Actor* _hero = nullptr;
  eFollowCameraCtrl* _follow = nullptr;
  float _time = 0;
};

// Where a frame's eye is asked for: the wanted eye, or that eye sunk under
// the ground found below it.
ePoint3 askedEye(const Frame& f, float ground, bool sunk) {
  return sunk ? ePoint3(f.wanted.x, f.wanted.y, ground - kSunk) : f.wanted;
}

// The engine on the walk's frames: the camera target's ground trace from
// the hero's place, then one response for the wanted eye with the master
// camera's box around the hero as the follow frame sets it.
// Seconds for the traces and for the responses, over all frames.
struct ReplayTimes {
  FrameClock trace, response;
  double total() const { return trace.total() + response.total(); }
};

// ground: the heights under the wanted eyes for the sunk replay.
void engineReplay(CameraWalk& walk, const std::vector<Frame>& log, const std::vector<float>& ground, bool sunk,
                  Answers& answers, ReplayTimes& times) {
  eFollowCameraCtrl* follow = walk.follow();
  Actor* hero = walk.hero();
  eALBox* cameraBox = walk.camera()->getALBox();
  answers.ground.assign(log.size(), 0);
  answers.ceiling.assign(log.size(), 0);
  answers.free.assign(log.size(), 0);
  answers.eyes = kHashStart;
  for (size_t i = 0; i < log.size(); ++i) {
    const Frame& f = log[i];
    hero->_world.position = f.actor;
    if (follow->_box) follow->_box->setBox(f.boxMin, f.boxMax);
    const auto t0 = std::chrono::steady_clock::now();
    const bool found = follow->traceGround();
    const auto t1 = std::chrono::steady_clock::now();
    const ePoint3 eye = askedEye(f, ground[i], sunk);
    const float h = (eye - f.actor).length();
    cameraBox->setBox(f.actor - ePoint3(h, h, h), f.actor + ePoint3(h, h, h));
    ecameraCDR::CameraResponse response;
    ePoint3 out;
    ecameraCDR::computeResponse(out, &response, eye, eye, f.target, f.target, cameraBox, follow->cdrOffset, false,
                                follow->skipWater, follow->optimalDistance(), false, 1);
    times.trace.add(i, std::chrono::duration<double>(t1 - t0).count());
    times.response.add(i, std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
    answers.ground[i] = found ? follow->tracePoint.z : kNoHeight;
    answers.ceiling[i] = follow->_ceilingPoint.z;
    answers.free[i] = int32_t(response._type) == ecameraCDR::RT_NONE;
    for (const float c : {out.x, out.y, out.z, response._type}) mixBits(answers.eyes, c);
  }
}

// The target's trace as a Bullet ray: every crossing of the segment is
// reported, the highest below the reference kept as the ground and the
// lowest above it as the ceiling. With `exact`, a crossing counts only
// when the ray's axis lies inside its triangle or on its edges by exact
// arithmetic: Bullet's triangle test takes points up to 5e-5 of the
// triangle's size past its edges, and a hero pushed out of a box stands a
// float step outside the box's top, where the trace rightly finds the
// ground beside it.
struct GroundAndCeiling : btCollisionWorld::RayResultCallback {
  GroundAndCeiling(float fromZ, float toZ, float reference) : fromZ(fromZ), toZ(toZ), reference(reference) {}
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& hit, bool) override {
    if (exact && !holdsAxis(hit.m_localShapeInfo ? hit.m_localShapeInfo->m_triangleIndex : -1)) return m_closestHitFraction;
    m_collisionObject = hit.m_collisionObject;
    const float z = fromZ + (toZ - fromZ) * float(hit.m_hitFraction);
    if (z > reference) ceiling = std::min(ceiling, z);
    if (z < reference) ground = std::max(ground, z);
    return m_closestHitFraction;  // unchanged: the ray goes on to its end
  }
  // The edge functions of the corners around the axis, exact in long double.
  bool holdsAxis(int triangle) const {
    if (triangle < 0) return false;
    long double e[3];
    for (int k = 0; k < 3; ++k) {
      const ePoint4 &a = exact->data[3 * triangle + k], &b = exact->data[3 * triangle + (k + 1) % 3];
      e[k] = ((long double)a.x - axisX) * ((long double)b.y - axisY) - ((long double)a.y - axisY) * ((long double)b.x - axisX);
    }
    return (e[0] >= 0 && e[1] >= 0 && e[2] >= 0) || (e[0] <= 0 && e[1] <= 0 && e[2] <= 0);
  }
  float fromZ, toZ, reference;
  float ground = kNoHeight, ceiling = 1e9f;
  const eGeoArray<ePoint4>* exact = nullptr;  // the corners, for the exact check
  float axisX = 0, axisY = 0;
};

// Bullet on the same frames and triangles.
class PeerCamera {
 public:
  explicit PeerCamera(const eGeoSet& set)
      : _set(set),
        _dispatcher(&_config),
        _world(&_dispatcher, &_broadphase, &_config),
        _level(set),
        _mesh(_level.array(), true),
        _sphere(kSphereRadius) {
    _ground.setCollisionShape(&_mesh);
    _world.addCollisionObject(&_ground);
    _world.updateAabbs();
  }
  ~PeerCamera() { _world.removeCollisionObject(&_ground); }

  // The frame's ground and ceiling by the peer's ray with crossings past
  // their triangles' edges dropped (GroundAndCeiling), untimed.
  void exactHeights(const Frame& f, float& ground, float& ceiling) {
    const float bottomZ = f.actor.z - kTraceDepth, topZ = f.actor.z + kTraceHeight;
    GroundAndCeiling trace(bottomZ, topZ, f.actor.z + kTraceReference);
    trace.exact = _set.positions();
    trace.axisX = f.actor.x;
    trace.axisY = f.actor.y;
    _world.rayTest(btVector3(f.actor.x, f.actor.y, bottomZ), btVector3(f.actor.x, f.actor.y, topZ), trace);
    ground = trace.ground;
    ceiling = trace.ceiling < 1e9f ? trace.ceiling : topZ;
  }

  // Per frame the trace and one sweep, or with walkSweeps as many sweeps as
  // the frame's camera made responses; sunk as in askedEye.
  void replay(const std::vector<Frame>& log, float lookHeight, const std::vector<float>& ground, bool sunk,
              bool walkSweeps, Answers& answers, FrameClock& clock) {
    answers.ground.assign(log.size(), 0);
    answers.ceiling.assign(log.size(), 0);
    answers.free.assign(log.size(), 0);
    for (size_t i = 0; i < log.size(); ++i)
      clock.add(i, ask(log[i], lookHeight, askedEye(log[i], ground[i], sunk), walkSweeps ? log[i].responses : 1,
                       i, answers));
  }

  // One frame's trace and the given number of sweeps of the sphere from the
  // look point to the eye, answered into frame i of answers; the seconds
  // they took.
  double ask(const Frame& f, float lookHeight, const ePoint3& eye, int sweeps, size_t i, Answers& answers) {
    const float bottomZ = f.actor.z - kTraceDepth, topZ = f.actor.z + kTraceHeight;
    const btVector3 bottom(f.actor.x, f.actor.y, bottomZ), top(f.actor.x, f.actor.y, topZ);
    const ePoint3 look = f.target + ePoint3(0, 0, lookHeight);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(btVector3(look.x, look.y, look.z));
    to.setOrigin(btVector3(eye.x, eye.y, eye.z));
    bool free = true;
    const auto t0 = std::chrono::steady_clock::now();
    GroundAndCeiling trace(bottomZ, topZ, f.actor.z + kTraceReference);
    _world.rayTest(bottom, top, trace);
    for (int k = 0; k < sweeps; ++k) {
      btCollisionWorld::ClosestConvexResultCallback sweep(from.getOrigin(), to.getOrigin());
      _world.convexSweepTest(&_sphere, from, to, sweep);
      free = !sweep.hasHit();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    answers.ground[i] = trace.ground;
    answers.ceiling[i] = trace.ceiling < 1e9f ? trace.ceiling : topZ;
    answers.free[i] = free;
    return seconds;
  }

 private:
  const eGeoSet& _set;
  btDefaultCollisionConfiguration _config;
  btCollisionDispatcher _dispatcher;
  btDbvtBroadphase _broadphase;
  btCollisionWorld _world;
  BulletLevel _level;
  btBvhTriangleMeshShape _mesh;
  btCollisionObject _ground;
  btSphereShape _sphere;
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  frames = sizeArgument(argc, argv, 1, frames, "[frames]");
  coreStartup();
  // The shake file in a folder of the run's own.
  char folderName[] = "/tmp/camera_bench_XXXXXX";
  if (!mkdtemp(folderName)) {
    std::printf("no folder for the shake file\n");
    return 1;
  }
  const std::string folder = std::string(folderName) + "/";
  setSearchDirectories(eWString(folder.c_str()), eWString(folder.c_str()));
  if (!writeShakeFile()) {
    std::printf("the shake file could not be written\n");
    return 1;
  }

  eRef<eScene> scene = new eScene;
  const std::vector<ePoint3> corners = buildLevel();
  eTriMesh* mesh = heroBenchPushSwamp::mesh(scene.get(), "level", corners, 0);
  const BenchPath path(corners);
  std::printf("level: %zu triangles in one mesh, %d frames at %g a frame\n", corners.size() / 3, frames,
              double(BenchPath::kWalkSpeed));
  if (!path.clear(path.at(0))) {
    std::printf("no start clear of the boxes on the path\n");
    return 1;
  }

  int code = 0;
  {
    // Each run walks a fresh hero and camera, the peer asked each frame's
    // queries after it; the first run's frames are the replays' input, each
    // frame counts at its best run.
    PeerCamera peer(*mesh->getGeoSet());
    Walk best;
    Answers ours[2], theirs[3];
    ReplayTimes replay[2];
    // Per row the frames asked and the ground under their wanted eyes.
    std::vector<Frame> logs[3];
    std::vector<float> grounds[3];
    float lookHeight = 0;
    for (int r = 0; r < kRuns; ++r) {
      CameraWalk engine(scene.get(), path);
      lookHeight = engine.follow()->cdrOffset;
      Walk w = engine.walk([&](const Frame& f, size_t i, Answers& answers) {
        return peer.ask(f, lookHeight, f.wanted, f.responses, i, answers);
      });
      if (r == 0) {
        best = std::move(w);
        for (size_t i = 0; i < best.log.size(); ++i)
          for (int row = 0; row < 3; ++row)
            if (row != 1 || i % kSunkEvery == 0) {
              logs[row].push_back(best.log[i]);
              grounds[row].push_back(heightAt(best.log[i].wanted.x, best.log[i].wanted.y));
            }
        for (int sunk = 0; sunk < 2; ++sunk)
          for (int k = 0; k < kRuns; ++k) engineReplay(engine, logs[sunk], grounds[sunk], sunk, ours[sunk], replay[sunk]);
      } else {
        best.hero.keepBest(w.hero);
        best.camera.keepBest(w.camera);
        best.peer.keepBest(w.peer);
      }
    }
    const double us = 1e6 / frames;
    std::printf("walk: travelled %.0f of %.0f commanded (counts from a quarter), %.1f from the path on average\n",
                best.travelled, double(BenchPath::kWalkSpeed) * frames, best.behind / frames);
    std::printf("  hero (the rest of the scene update) %8.2f us/frame\n", best.hero.total() * us);
    std::printf("  camera frame               %8.2f us/frame (ground trace, follow update, responses)\n",
                best.camera.total() * us);
    std::printf("  hero and camera            %8.2f us/frame (goal: under 500)\n",
                (best.hero.total() + best.camera.total()) * us);
    std::printf("  responses                  %8.2f a frame, %.0f triangles visited a frame\n",
                double(best.responses) / frames, double(best.triangles) / frames);
    std::printf("  the camera's place and eye over all frames hash to %016llx\n", (unsigned long long)best.hash);

    // The peer's replays: the wanted eyes, the sunk eyes, and for comparison
    // the walk's queries back to back; the walk's row takes them live.
    FrameClock peerClocks[3];
    double peerSeconds[3];
    for (int row = 0; row < 3; ++row) {
      for (int r = 0; r < kRuns; ++r)
        peer.replay(logs[row], lookHeight, grounds[row], row == 1, row == 2, theirs[row], peerClocks[row]);
      peerSeconds[row] = peerClocks[row].total();
    }
    const double peerWarm = peerSeconds[2];
    theirs[2] = best.peerAnswers;
    peerSeconds[2] = best.peer.total();
    // The walk counts when the hero went at least a quarter of the commanded
    // distance (among the boxes it stops where a step is refused).
    const bool walked = best.travelled >= double(BenchPath::kWalkSpeed) * frames / 4;
    BenchReport report(BenchReport::kPeer,
                       "Bullet 3's ray test and convexSweepTest of a sphere of radius 29 over the same triangles as "
                       "a btBvhTriangleMeshShape");
    const char* names[3] = {"trace + response, wanted eye", "trace + response, eye sunk", "camera frame (walk)"};
    bool agreed[3];
    for (int row = 0; row < 3; ++row) {
      // The walk's row checks the wanted eyes' answers.
      const Answers& a = ours[row == 1];
      const Answers& b = theirs[row];
      const int asked = int(logs[row].size());
      int heightsAgreed = 0, pastEdges = 0, freeAgreed = 0, freeOurs = 0, freeTheirs = 0;
      auto same = [](float ground, float ceiling, float otherGround, float otherCeiling) {
        return std::fabs(ground - otherGround) <= 0.01f && std::fabs(ceiling - otherCeiling) <= 0.01f;
      };
      for (int i = 0; i < asked; ++i) {
        bool heights = same(a.ground[i], a.ceiling[i], b.ground[i], b.ceiling[i]);
        if (!heights) {
          // Agreed when the peer's answer came from a crossing past its
          // triangle's edges and its exact answer is the engine's.
          float ground, ceiling;
          peer.exactHeights(logs[row][size_t(i)], ground, ceiling);
          heights = same(a.ground[i], a.ceiling[i], ground, ceiling);
          pastEdges += heights;
        }
        heightsAgreed += heights;
        freeAgreed += a.free[i] == b.free[i];
        freeOurs += a.free[i];
        freeTheirs += b.free[i];
      }
      agreed[row] = walked && heightsAgreed == asked && freeAgreed * 10 >= asked * 9;
      std::printf("  %s: ground and ceiling agreed in %d of %d frames (%d where the peer's ray took a crossing "
                  "past its triangle's edges); the eye free: engine %d, peer %d, alike in %d\n",
                  names[row], heightsAgreed, asked, pastEdges, freeOurs, freeTheirs, freeAgreed);
    }
    for (int row = 0; row < 2; ++row) {
      const double perFrame = 1e6 / double(logs[row].size());
      std::printf("  engine replay, %s: ground trace %.2f us, response %.2f us a frame; the responses' eyes hash to "
                  "%016llx\n",
                  names[row], replay[row].trace.total() * perFrame, replay[row].response.total() * perFrame,
                  (unsigned long long)ours[row].eyes);
      report.time(names[row], "us/frame", replay[row].total() * perFrame, peerSeconds[row] * perFrame, agreed[row]);
    }
    std::printf("  the peer's walk queries live, once a frame after the camera's: %.2f us a frame; back to back "
                "(its tree in the cache): %.2f\n",
                peerSeconds[2] * us, peerWarm * us);
    report.time(names[2], "us/frame", best.camera.total() * us, peerSeconds[2] * us, agreed[2]);
    double worst = best.camera.total() / peerSeconds[2];
    for (int row = 0; row < 2; ++row) worst = std::max(worst, replay[row].total() / peerSeconds[row]);
    std::printf("  the engine over the peer, worst row: %.2f (goal: at most 3)\n", worst);
    code = report.exitCode();
  }
  scene = nullptr;
  std::filesystem::remove_all(folder);
  return code;
}
