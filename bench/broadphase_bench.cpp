// The collision broad phase beside Bullet's on the same boxes and moves: a
// level's boxes entering the scene as one subtree (load), then sub-steps in
// which 15% of them move (INTERACTIVE, as the actors' boxes are). The peers
// are btDbvtBroadphase and bt32BitAxisSweep3 (sweep and prune, without its
// ray accelerator, which the engine does not keep either). After the load
// and after the sub-steps every side must hold the same set of pairs in full
// overlap. Bullet's pair caches hold candidates (the tree fattens its
// leaves), so its pairs are the cached ones whose exact boxes overlap.
// Mins are whole numbers and maxes halves, so no two end points are equal
// and the tie rules of the sides cannot differ.
// A growth table follows at 1k, 4k and 16k boxes: the level leaving the scene
// (one subtree detached), a saved scene of that level loaded from memory and
// then destroyed, each per box beside Bullet building or emptying its broad
// phase for the same boxes; the times per box should not grow with the count.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_report.h"
#include "tests/support/archive_bytes.h"
#include "bench/bench_timing.h"
#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "core/lang/Startup.h"
#include "scene/Scene.h"

namespace {

constexpr int kSubSteps = 100;
constexpr int kMaxStep = 5;  // units per sub-step on each axis

using Bounds = std::array<float, 6>;  // min x, y, z, max x, y, z

// The boxes and, for every sub-step, the bounds of every moving box.
struct Level {
  std::vector<Bounds> boxes;
  std::vector<int> movers;
  std::vector<Bounds> moves;  // sub-step s, mover m at s * movers + m
  Bounds extent{};
};

Level makeLevel(int n) {
  Level level;
  std::mt19937 rng{uint32_t(n)};
  // The same density at every size: the level grows with the box count.
  const float scale = std::cbrt(float(n) / 1000);
  // At least the largest box and one more, so that a small count still
  // has a place for each box.
  constexpr int kLargest = 200;
  const int extent[3] = {std::max(int(1500 * scale), kLargest + 1), std::max(int(1500 * scale), kLargest + 1),
                         std::max(int(400 * scale), kLargest + 1)};
  std::uniform_int_distribution<int> size(20, kLargest), step(-kMaxStep, kMaxStep);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<std::array<int, 3>> velocity;
  for (int i = 0; i < n; ++i) {
    Bounds b;
    for (int a = 0; a < 3; ++a) {
      const int w = size(rng), lo = std::uniform_int_distribution<int>(0, extent[a] - w - 1)(rng);
      b[a] = float(lo);
      b[a + 3] = float(lo + w) + 0.5f;
    }
    level.boxes.push_back(b);
    if (unit(rng) < 0.15f) {
      level.movers.push_back(i);
      velocity.push_back({step(rng), step(rng), step(rng)});
    }
  }
  std::vector<Bounds> now;
  for (int i : level.movers) now.push_back(level.boxes[size_t(i)]);
  for (int s = 0; s < kSubSteps; ++s)
    for (size_t m = 0; m < now.size(); ++m) {
      for (int a = 0; a < 3; ++a) {
        int& v = velocity[m][size_t(a)];
        if (now[m][a] + float(v) < 0 || now[m][a + 3] + float(v) > float(extent[a])) v = -v;  // bounce off the walls
        now[m][a] += float(v);
        now[m][a + 3] += float(v);
      }
      level.moves.push_back(now[m]);
    }
  for (int a = 0; a < 3; ++a) level.extent[a + 3] = float(extent[a]);
  return level;
}

bool overlaps(const Bounds& p, const Bounds& q) {
  return p[0] < q[3] && q[0] < p[3] && p[1] < q[4] && q[1] < p[4] && p[2] < q[5] && q[2] < p[5];
}

using Pairs = std::vector<uint64_t>;  // lower box number << 32 | higher, sorted
uint64_t pairKey(uint64_t a, uint64_t b) { return a < b ? a << 32 | b : b << 32 | a; }

class Engine {
 public:
  // The level's nodes with their boxes under one group, in no scene.
  static eRef<eGroup> nodes(const Level& level, std::vector<eALBox*>& boxes) {
    eRef<eGroup> group = new eGroup(eString("level"), nullptr);
    for (size_t i = 0; i < level.boxes.size(); ++i) {
      eNode* node = new eNode(eString("box"), group);
      eALBox* box = new eALBox;
      if (std::binary_search(level.movers.begin(), level.movers.end(), int(i))) box->_kind = eALBox::INTERACTIVE;
      node->setALBox(box);
      box->_node = node;
      const Bounds& b = level.boxes[i];
      for (uint8_t a = 0; a < 3; ++a) box->_intervals[a].set(b[a], b[a + 3], a);
      boxes.push_back(box);
    }
    return group;
  }
  // The level's boxes entering the scene together, as a loaded level's do.
  double load(const Level& level) {
    _scene = new eScene;
    _group = nodes(level, _boxes);
    auto enter = [&] { _scene->attachChild(_group, -1); };
    return timeOnce(enter);
  }
  // The level's boxes leaving the scene together (its subtree detached);
  // true when no box is left registered or listing another's node.
  double leave(bool& empty) {
    auto run = [&] { _scene->detachChild(_group); };
    const double seconds = timeOnce(run);
    empty = true;
    for (const eALBox* box : _boxes) empty = empty && !box->isRegistered() && box->_overlaps.count == 0;
    return seconds;
  }
  // The level as a level file holds it: its boxes' nodes directly under the
  // scene's root, entering the lists together.
  static ArchiveBytes saved(const Level& level) {
    eKeepCurrentScene keep;
    eRef<eScene> scene = new eScene;
    std::vector<eALBox*> made;
    eRef<eGroup> group = nodes(level, made);
    eScene::setCurrent(nullptr);
    while (group->_children.count > 0) scene->attachChild(group->_children[0], -1);
    eScene::setCurrent(scene);
    TArray<eALBox*> boxes;
    for (eALBox* box : made) boxes.append(box);
    eALBox::addAllToManager(boxes);
    return ::saved(scene);
  }
  double subSteps(const Level& level) {
    auto run = [&] {
      const Bounds* b = level.moves.data();
      for (int s = 0; s < kSubSteps; ++s)
        for (int i : level.movers) {
          _boxes[size_t(i)]->setBounds((*b)[0], (*b)[1], (*b)[2], (*b)[3], (*b)[4], (*b)[5]);
          ++b;
        }
    };
    return timeOnce(run);
  }
  Pairs pairs() const {
    Pairs result;
    for (size_t j = 0; j < _boxes.size(); ++j)
      for (size_t i = 0; i < j; ++i)
        if ((eALBox::getPairBits(_boxes[i], _boxes[j]) & eALBox::OVERLAP_ALL) == eALBox::OVERLAP_ALL)
          result.push_back(pairKey(i, j));
    std::sort(result.begin(), result.end());
    return result;
  }
  int64_t pairRecordBytes() const {
    int64_t bytes = 0;
    for (const eALBox* box : _boxes) bytes += box->_pairBits.count;
    return bytes;
  }

 private:
  eRef<eScene> _scene;
  eRef<eGroup> _group;
  std::vector<eALBox*> _boxes;
};

// A saved level read back (the archive makes the scene current while it
// reads) and destroyed.
class LoadedScene {
 public:
  double load(const ArchiveBytes& bytes) {
    auto read = [&] { _scene = loadedRef<eScene>(bytes); };
    return timeOnce(read);
  }
  // Pairs in full overlap by child order, as the level's box numbers.
  Pairs pairs() const {
    std::vector<const eALBox*> boxes;
    for (const eRef<eNode>& child : _scene->_children) boxes.push_back(child->getALBox());
    Pairs result;
    for (size_t j = 0; j < boxes.size(); ++j)
      for (size_t i = 0; i < j; ++i)
        if ((eALBox::getPairBits(boxes[i], boxes[j]) & eALBox::OVERLAP_ALL) == eALBox::OVERLAP_ALL)
          result.push_back(pairKey(i, j));
    std::sort(result.begin(), result.end());
    return result;
  }
  // True when every box died with the scene.
  double destroy(bool& gone) {
    const int32_t before = eALBox::IC, boxes = _scene->_children.count;
    auto run = [&] { _scene = nullptr; };
    const double seconds = timeOnce(run);
    gone = eALBox::IC == before - boxes;
    return seconds;
  }

 private:
  eRef<eScene> _scene;
};

class Peer {
 public:
  Peer() : _dispatcher(&_configuration) {}
  virtual ~Peer() {
    for (btBroadphaseProxy* proxy : _proxies) _broadphase->destroyProxy(proxy, &_dispatcher);
  }
  double load(const Level& level) {
    auto enter = [&] {
      _broadphase = make(level);
      for (size_t i = 0; i < level.boxes.size(); ++i) {
        const Bounds& b = level.boxes[i];
        _proxies.push_back(_broadphase->createProxy(btVector3(b[0], b[1], b[2]), btVector3(b[3], b[4], b[5]), 0,
                                                    reinterpret_cast<void*>(i), btBroadphaseProxy::DefaultFilter,
                                                    btBroadphaseProxy::AllFilter, &_dispatcher));
      }
      _broadphase->calculateOverlappingPairs(&_dispatcher);
    };
    _now = level.boxes;
    return timeOnce(enter);
  }
  double subSteps(const Level& level) {
    auto run = [&] {
      const Bounds* b = level.moves.data();
      for (int s = 0; s < kSubSteps; ++s) {
        for (int i : level.movers) {
          _broadphase->setAabb(_proxies[size_t(i)], btVector3((*b)[0], (*b)[1], (*b)[2]),
                               btVector3((*b)[3], (*b)[4], (*b)[5]), &_dispatcher);
          ++b;
        }
        _broadphase->calculateOverlappingPairs(&_dispatcher);
      }
    };
    const double seconds = timeOnce(run);
    const Bounds* b = level.moves.data() + (kSubSteps - 1) * level.movers.size();
    for (int i : level.movers) _now[size_t(i)] = *b++;
    return seconds;
  }
  Pairs pairs() const {
    Pairs result;
    btOverlappingPairCache* cache = _broadphase->getOverlappingPairCache();
    const btBroadphasePair* all = cache->getOverlappingPairArrayPtr();
    for (int k = 0; k < cache->getNumOverlappingPairs(); ++k) {
      const size_t a = reinterpret_cast<size_t>(all[k].m_pProxy0->m_clientObject);
      const size_t b = reinterpret_cast<size_t>(all[k].m_pProxy1->m_clientObject);
      if (overlaps(_now[a], _now[b])) result.push_back(pairKey(a, b));
    }
    std::sort(result.begin(), result.end());
    return result;
  }
  // Every box leaving the broad phase; true when no pair is left.
  double leave(bool& empty) {
    auto run = [&] {
      for (btBroadphaseProxy* proxy : _proxies) _broadphase->destroyProxy(proxy, &_dispatcher);
      _proxies.clear();
    };
    const double seconds = timeOnce(run);
    empty = _broadphase->getOverlappingPairCache()->getNumOverlappingPairs() == 0;
    return seconds;
  }

 protected:
  virtual std::unique_ptr<btBroadphaseInterface> make(const Level& level) = 0;

 private:
  btDefaultCollisionConfiguration _configuration;
  btCollisionDispatcher _dispatcher;
  std::unique_ptr<btBroadphaseInterface> _broadphase;
  std::vector<btBroadphaseProxy*> _proxies;
  std::vector<Bounds> _now;
};

class Dbvt : public Peer {
 protected:
  std::unique_ptr<btBroadphaseInterface> make(const Level&) override { return std::make_unique<btDbvtBroadphase>(); }
};

class SweepAndPrune : public Peer {
 protected:
  std::unique_ptr<btBroadphaseInterface> make(const Level& level) override {
    const Bounds& e = level.extent;
    return std::make_unique<bt32BitAxisSweep3>(btVector3(e[0] - 1, e[1] - 1, e[2] - 1),
                                               btVector3(e[3] + 1, e[4] + 1, e[5] + 1),
                                               unsigned(level.boxes.size() + 2), nullptr, true);
  }
};

// One line of the table: engine and peer times, and whether the pairs agreed.
void row(BenchReport& report, const char* what, int n, const char* peer, const char* unit, double engine, double other,
         bool agreed) {
  char name[80];
  std::snprintf(name, sizeof name, "%i %s, %s", n, what, peer);
  report.time(name, unit, engine, other, agreed);
}

void run(BenchReport& report, int n) {
  const Level level = makeLevel(n);
  Engine engine;
  Dbvt dbvt;
  SweepAndPrune sap;
  const double loadEngine = engine.load(level), loadDbvt = dbvt.load(level), loadSap = sap.load(level);
  const Pairs loaded = engine.pairs();
  std::printf("%i boxes, %zu moving: %zu pairs in full overlap after the load, pair records %.1f MB\n", n,
              level.movers.size(), loaded.size(), double(engine.pairRecordBytes()) / (1 << 20));
  row(report, "boxes load", n, "btDbvtBroadphase", "ms", loadEngine * 1e3, loadDbvt * 1e3, dbvt.pairs() == loaded);
  row(report, "boxes load", n, "bt32BitAxisSweep3", "ms", loadEngine * 1e3, loadSap * 1e3, sap.pairs() == loaded);
  const int32_t swaps = eAABBCoord::swapCount;
  const double stepEngine = engine.subSteps(level) / kSubSteps, stepDbvt = dbvt.subSteps(level) / kSubSteps,
               stepSap = sap.subSteps(level) / kSubSteps;
  const Pairs moved = engine.pairs();
  row(report, "boxes sub-step", n, "btDbvtBroadphase", "us", stepEngine * 1e6, stepDbvt * 1e6, dbvt.pairs() == moved);
  row(report, "boxes sub-step", n, "bt32BitAxisSweep3", "us", stepEngine * 1e6, stepSap * 1e6, sap.pairs() == moved);
  std::printf("  %zu pairs in full overlap after %i sub-steps, %.0f swaps per sub-step\n", moved.size(), kSubSteps,
              double(eAABBCoord::swapCount - swaps) / kSubSteps);
}

// The growth table: per box, in microseconds, so flat rows mean linear cost.
void growth(BenchReport& report, int n) {
  const Level level = makeLevel(n);
  Engine engine;
  Dbvt dbvt;
  engine.load(level);
  const double built = dbvt.load(level);
  const Pairs loaded = engine.pairs();
  const ArchiveBytes bytes = Engine::saved(level);
  bool empty = false, peerEmpty = false, gone = false;
  LoadedScene scene;
  const double load = scene.load(bytes);
  row(report, "boxes saved-scene load/box", n, "btDbvtBroadphase", "us", load / n * 1e6, built / n * 1e6,
      scene.pairs() == loaded && dbvt.pairs() == loaded);
  const double destroy = scene.destroy(gone);
  const double peerLeave = dbvt.leave(peerEmpty);
  row(report, "boxes scene destruction/box", n, "btDbvtBroadphase", "us", destroy / n * 1e6, peerLeave / n * 1e6,
      gone && peerEmpty);
  Engine level2;
  Dbvt dbvt2;
  level2.load(level);
  dbvt2.load(level);
  const double leave = level2.leave(empty), peerLeave2 = dbvt2.leave(peerEmpty);
  row(report, "boxes teardown/box", n, "btDbvtBroadphase", "us", leave / n * 1e6, peerLeave2 / n * 1e6,
      empty && peerEmpty);
}

}  // namespace

// broadphase_bench [N...]: box counts, 1000 2000 4000 8000 20000 by default.
int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  coreStartup();
  std::printf("%i sub-steps, moving boxes step up to %i units per axis\n", kSubSteps, kMaxStep);
  BenchReport report(BenchReport::kPeer, "Bullet's btDbvtBroadphase and bt32BitAxisSweep3 on the same boxes and moves");
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 2000, 4000, 8000, 20000};
  for (int n : sizes) {
    if (n < 2 || n > eCollisionMgr::kMaxBoxes) {
      std::fprintf(stderr, "usage: %s [box count from 2 to %i]...\n", argv[0], eCollisionMgr::kMaxBoxes);
      return 2;
    }
    run(report, n);
  }
  std::printf("growth: per box, from 1k to 16k boxes\n");
  for (int n : {1000, 4000, 16000}) growth(report, n);
  return report.exitCode();
}
