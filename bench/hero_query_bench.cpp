// The hero's collision query walking a corridor with a flight of stairs up
// and one down (about 22 thousand triangles in four meshes): the hull follows
// a fixed weaving path along the floor and steps for 10 thousand sub-steps,
// each a whole query from beginQuery to endQuery followed by the contact
// solver, the ground snap and the ceiling push. Beside it, in the same
// run, a plain box query (every triangle near the hull's box, find-all)
// over the same colliders at the same positions. The box query is a floor,
// not a peer: it does only the first part of the hero's work. (The whole
// walking frame beside Bullet's kinematic character controller is
// hero_bench's.)
// Prints microseconds per query for both, the contacts gathered and the
// triangles the hull tested. The answers compared: every sub-step found
// ground, and every sub-step where the hull touched something is one where
// the box query found triangles.
// Argument: sub-steps (default 10000).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "collision/HullShapes.h"
#include "collision/TovikIA.h"
#include "collision/VolumeQueries.h"
#include "core/lang/Startup.h"
#include "jix/Actor.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"

namespace {

// Counts the triangles whose box meets the query's.
class CountingBoxQuery : public eBoxIsectAction {
 public:
  using eBoxIsectAction::eBoxIsectAction;
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t b, int32_t c) override {
    ++triangles;
    return eBoxIsectAction::processTri(mesh, a, b, c);
  }
  int64_t triangles = 0;
};

int steps = 10000;
constexpr int kRuns = 3;
constexpr float kLength = 3600, kHalfWidth = 100, kHeight = 300, kCell = 20;
constexpr float kStairsUp = 900, kStairsTop = 1800, kStairsDown = 2700;
constexpr float kTread = 20, kRise = 4;

using Quad = std::vector<ePoint3>;  // corners in order around it

// The floor's or stairs' height at x.
float groundAt(float x) {
  if (x < kStairsUp || x >= kStairsDown) return 0;
  if (x < kStairsTop) return kRise * (1 + std::floor((x - kStairsUp) / kTread));
  return kRise * ((kStairsDown - kStairsTop) / kTread - std::floor((x - kStairsTop) / kTread));
}

// A quad from a along u and v, split into cells of about kCell, two triangles each.
void addGrid(std::vector<ePoint3>& out, const ePoint3& a, const ePoint3& u, const ePoint3& v) {
  const int nu = std::max(1, int(std::lround(u.length() / kCell))), nv = std::max(1, int(std::lround(v.length() / kCell)));
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const ePoint3 p = a + u * (float(i) / float(nu)) + v * (float(j) / float(nv));
      const ePoint3 du = u * (1.0f / float(nu)), dv = v * (1.0f / float(nv));
      out.insert(out.end(), {p, p + du, p + dv, p + du, p + du + dv, p + dv});
    }
}

eTriMesh* meshOf(const std::vector<ePoint3>& corners) {
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(int32_t(corners.size()));
  for (size_t i = 0; i < corners.size(); ++i) set->_positions[0]->data[i] = ePoint4(corners[i], 1);
  buildABBTree(set);
  eTriMesh* mesh = new eTriMesh;
  mesh->setGeoSet(set);
  return mesh;
}

struct Level {
  std::vector<eRef<eTriMesh>> meshes;
  size_t triangles = 0;
};

Level buildCorridor() {
  std::vector<ePoint3> floor, walls, ceiling, stairs;
  const ePoint3 along(kLength, 0, 0), across(0, 2 * kHalfWidth, 0), up(0, 0, kHeight);
  addGrid(floor, {0, -kHalfWidth, 0}, along, across);
  addGrid(walls, {0, -kHalfWidth, 0}, up, along);
  addGrid(walls, {0, kHalfWidth, 0}, along, up);
  addGrid(ceiling, {0, -kHalfWidth, kHeight}, across, along);
  // Each step: its riser facing the walker, then its tread.
  for (float x = kStairsUp; x < kStairsDown; x += kTread) {
    const bool rising = x < kStairsTop;
    const float top = groundAt(x + 1), riserX = rising ? x : x + kTread;
    addGrid(stairs, {riserX, -kHalfWidth, top - kRise}, {0, 0, kRise}, across);
    addGrid(stairs, {x, -kHalfWidth, top}, {kTread, 0, 0}, across);
  }
  Level level;
  for (const std::vector<ePoint3>* part : {&floor, &walls, &ceiling, &stairs}) {
    level.meshes.push_back(meshOf(*part));
    level.triangles += part->size() / 3;
  }
  return level;
}

// The hero's feet along the path: forward along the corridor, weaving from
// wall to wall, on the floor or the step under it.
ePoint3 pathAt(int step) {
  const float x = 30 + (kLength - 60) * float(step) / float(steps);
  const float y = (kHalfWidth - 12) * std::sin(float(step) * 0.01f);
  return ePoint3(x, y, groundAt(x) + 0.5f);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  steps = sizeArgument(argc, argv, 1, steps, "[sub-steps]");
  coreStartup();
  eRef<eScene> scene = new eScene;
  const Level level = buildCorridor();
  eRef<eALBox> colliders = new eALBox;
  for (const eRef<eTriMesh>& mesh : level.meshes) colliders->_overlaps.append(mesh.get());
  std::printf("corridor: %zu triangles in %zu meshes, %d sub-steps\n", level.triangles, level.meshes.size(), steps);

  Actor* hero = new Actor(eString("hero"), scene);
  eHShape* hull = new eHShape;
  hero->attachChild(hull, -1);
  hull->beginEdit();
  hull->setBottom(10, 0);
  hull->setSection(0, 20, 20);
  hull->setSection(1, 20, 40);
  hull->setSection(2, 0, 20);
  hull->endEdit();
  const eBox3 hullBox = hull->getBox();

  eTovikIA query;
  query.attach(hero);
  int64_t contacts = 0, tested = 0;
  int32_t mostContacts = 0, groundless = 0;
  std::vector<uint8_t> touched(static_cast<size_t>(steps)), boxFound(touched.size());
  const double hullSeconds = bestOf(kRuns, [&] {
    contacts = tested = 0;
    mostContacts = groundless = 0;
    for (int s = 0; s < steps; ++s) {
      const ePoint3 p = pathAt(s);
      query._findAll = 1;
      query.setPosition(p.x, p.y, p.z);
      query.beginQuery();
      query.iterateColliders(colliders);
      query.endQuery();
      contacts += query.getContactCount();
      touched[size_t(s)] = query.getContactCount() > 0;
      mostContacts = std::max(mostContacts, query.getContactCount());
      tested += query._trianglesTested;
      groundless += query.getGroundType() < 0;
      query.solve(p, 0, 0, 0);
      query.computeGroundSnap(p, 0, 0, 0.1f);
      query.computeCeilingPush(p);
    }
  });

  int64_t boxTriangles = 0;
  const double boxSeconds = bestOf(kRuns, [&] {
    boxTriangles = 0;
    for (int s = 0; s < steps; ++s) {
      const ePoint3 p = pathAt(s);
      CountingBoxQuery box(hullBox.min.x, hullBox.min.y, hullBox.min.z, hullBox.max.x, hullBox.max.y,
                           hullBox.max.z, p.x, p.y, p.z, 0, 0, 0, 1);
      box._findAll = 1;
      box.iterateColliders(colliders);
      boxTriangles += box.triangles;
      boxFound[size_t(s)] = box.triangles > 0;
    }
  });
  colliders->_overlaps.clear();

  int32_t unexplained = 0;
  for (size_t s = 0; s < touched.size(); ++s) unexplained += touched[s] && !boxFound[s];
  const double us = 1e6 / steps;
  BenchReport report(BenchReport::kFloor,
                     "a plain box query (find-all) around the hull's box at the same positions; the peer, Bullet's "
                     "kinematic character controller on the same corridor, is still to come");
  report.time("hero query and solver", "us/sub-step", hullSeconds * us, boxSeconds * us,
              groundless == 0 && unexplained == 0);
  std::printf("  contacts %.2f on average, at most %d; hull triangles %.1f, box query triangles %.1f\n",
              double(contacts) / steps, mostContacts, double(tested) / steps, double(boxTriangles) / steps);
  std::printf("  sub-steps without ground: %d; touching where the box query found nothing: %d\n", groundless,
              unexplained);
  return report.exitCode();
}
