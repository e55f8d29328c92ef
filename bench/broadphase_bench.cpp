// The collision broad phase under load: boxes in a level-sized volume, some of
// them INTERACTIVE and moving every sub-step. Prints registration time, pair
// record memory and the cost of a sub-step beside a brute-force all-pairs
// overlap pass over the same boxes, and one box crossing the whole level.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "core/lang/Startup.h"
#include "scene/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr int kSubSteps = 1000;
constexpr float kMaxStep = 5;  // units per sub-step on each axis

struct Mover {
  eALBox* box;
  float v[3];
};

// All pairs in full overlap, by interval tests.
int64_t bruteForcePairs(const std::vector<eALBox*>& boxes) {
  const size_t n = boxes.size();
  std::vector<float> lo(3 * n), hi(3 * n);
  for (size_t i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      lo[3 * i + a] = boxes[i]->_intervals[a].min.value;
      hi[3 * i + a] = boxes[i]->_intervals[a].max.value;
    }
  int64_t pairs = 0;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      pairs += lo[3 * i] < hi[3 * j] && lo[3 * j] < hi[3 * i] && lo[3 * i + 1] < hi[3 * j + 1] &&
               lo[3 * j + 1] < hi[3 * i + 1] && lo[3 * i + 2] < hi[3 * j + 2] && lo[3 * j + 2] < hi[3 * i + 2];
  return pairs;
}

// All pairs in full overlap, by the pair records the broad phase keeps.
int64_t recordedPairs(const std::vector<eALBox*>& boxes) {
  int64_t pairs = 0;
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      pairs += (eALBox::getPairBits(boxes[i], boxes[j]) & eALBox::OVERLAP_ALL) == eALBox::OVERLAP_ALL;
  return pairs;
}

void run(int n) {
  eRef<eScene> scene = new eScene;
  std::mt19937 rng{uint32_t(n)};
  // The same density at every size: the level grows with the box count.
  const float scale = std::cbrt(float(n) / 1000), side = 1500 * scale, height = 400 * scale;
  std::uniform_real_distribution<float> size(20, 200), step(-kMaxStep, kMaxStep), unit(0, 1);
  std::vector<eALBox*> boxes;
  std::vector<Mover> movers;

  const Clock::time_point t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    eNode* node = new eNode(eString("box"), scene);
    eALBox* box = new eALBox;
    const bool moving = unit(rng) < 0.15f;
    if (moving) box->_kind = eALBox::INTERACTIVE;  // as the actors' boxes are
    node->setALBox(box);
    box->_node = node;
    const float extent[3] = {side, side, height};
    for (uint8_t a = 0; a < 3; ++a) {
      const float w = size(rng), lo = unit(rng) * (extent[a] - w);
      box->_intervals[a].set(lo, lo + w, a);
    }
    box->addToManager();
    boxes.push_back(box);
    if (moving) movers.push_back({box, {step(rng), step(rng), step(rng)}});
  }
  const double registration = secondsSince(t0);
  int64_t pairBytes = 0;
  for (const eALBox* box : boxes) pairBytes += box->_pairBits.count;

  const int32_t moves0 = eAABBCoord::moveCount, swaps0 = eAABBCoord::swapCount;
  const Clock::time_point t1 = Clock::now();
  for (int s = 0; s < kSubSteps; ++s)
    for (Mover& m : movers) {
      const float extent[3] = {side, side, height};
      float lo[3], hi[3];
      for (int a = 0; a < 3; ++a) {
        lo[a] = m.box->_intervals[a].min.value + m.v[a];
        hi[a] = m.box->_intervals[a].max.value + m.v[a];
        if (lo[a] < 0 || hi[a] > extent[a]) {
          m.v[a] = -m.v[a];  // bounce off the level's walls
          lo[a] += 2 * m.v[a];
          hi[a] += 2 * m.v[a];
        }
      }
      m.box->setBounds(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    }
  const double moving = secondsSince(t1);
  const double swaps = double(eAABBCoord::swapCount - swaps0) / kSubSteps;
  const double moves = double(eAABBCoord::moveCount - moves0) / kSubSteps;
  int64_t listed = 0;
  for (const eALBox* box : boxes) listed += box->_overlaps.count;

  const int passes = n > 10000 ? 3 : 10;
  int64_t pairs = 0;
  const Clock::time_point t2 = Clock::now();
  for (int p = 0; p < passes; ++p) pairs = bruteForcePairs(boxes);
  const double brute = secondsSince(t2) / passes;
  const bool agree = recordedPairs(boxes) == pairs;

  // One box crossing the whole level and back.
  eALBox* far = boxes.front();
  eBox3 home;
  far->getBox(&home);
  const int32_t swaps1 = eAABBCoord::swapCount;
  const Clock::time_point t3 = Clock::now();
  far->setBox(ePoint3(side - 1 - (home.max.x - home.min.x), home.min.y, home.min.z), ePoint3(side - 1, home.max.y, home.max.z));
  far->setBox(home.min, home.max);
  const double teleport = secondsSince(t3) / 2;
  const double teleportSwaps = double(eAABBCoord::swapCount - swaps1) / 2;

  std::printf("%6i boxes, %5zu moving, %lld pairs in full overlap (records %s brute force)\n", n, movers.size(),
              static_cast<long long>(pairs), agree ? "agree with" : "DIFFER FROM");
  std::printf("  registration : %9.3f ms for all boxes, pair records %.1f MB\n", registration * 1e3,
              double(pairBytes) / (1 << 20));
  std::printf("  sub-step     : %9.0f ns  %9.0f swaps  %7.0f moves  (overlap lists hold %lld nodes)\n",
              moving / kSubSteps * 1e9, swaps, moves, static_cast<long long>(listed));
  std::printf("  brute force  : %9.0f ns  (baseline: one all-pairs overlap pass, %.1fx the sub-step)\n", brute * 1e9,
              brute / (moving / kSubSteps));
  std::printf("  teleport     : %9.0f ns  %9.0f swaps  (one box across the level)\n", teleport * 1e9, teleportSwaps);
}

}  // namespace

// broadphase_bench [N...]: box counts, 1000 5000 20000 by default.
int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  coreStartup();
  std::printf("broad phase: %i sub-steps, moving boxes step up to %.0f units per axis\n", kSubSteps, double(kMaxStep));
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 5000, 20000};
  for (int n : sizes)
    if (n > 1 && n <= eCollisionMgr::kMaxBoxes) run(n);
  return 0;
}
