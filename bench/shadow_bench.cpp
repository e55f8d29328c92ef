// shadow_bench: the edge data of a 600-triangle shadow mesh (a closed
// cylinder of 24 corners whose 44 triangles repeat, every corner its own
// vertex: 1800 vertices welded to 24) and the per-frame silhouette volume of
// it, drawn in immediate mode into the stencil buffer. Beside them, in the
// same run, plain loops doing the same work: a weld and edge match through
// hash maps, and the same silhouette (eye-space triangles, facing flags,
// edges between lit and unlit triangles, light rays clipped by the same
// function, caps) drawn with the same strips. No library builds these
// volumes, so the baselines are floors. The answers compared: welded
// vertices and matched edges, and the side quads and stencil counts of one
// volume drawn by each. Needs a display: run it under Xvfb
// (xvfb-run -a build/.../shadow_bench). Argument: draws (default 2000).
#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "app/WindowServices.h"
#include "bench_report.h"
#include "bench_window.h"
#include "bench_timing.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "render/ShadowPass.h"
#include "render/ShadowVolume.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int32_t kTriangles = 600;
constexpr int kBuilds = 20;
constexpr int kRuns = 5;

void openWindow() {
  openBenchWindow("shadow_bench", kWidth, kHeight, GLUT_STENCIL);
  glEnable(GL_DEPTH_TEST);
}

// The 44 outward triangles of a cylinder of two rings of 12 corners.
std::vector<ePoint3> cylinderTriangles() {
  auto corner = [](int i, bool top) {
    const float angle = float(i % 12) * 6.2831855f / 12;
    return ePoint3(50 * std::cos(angle), 50 * std::sin(angle), top ? 50.0f : -50.0f);
  };
  std::vector<ePoint3> corners;
  auto add = [&](const ePoint3& a, const ePoint3& b, const ePoint3& c) { corners.insert(corners.end(), {a, b, c}); };
  for (int i = 0; i < 12; ++i) {
    add(corner(i, false), corner(i + 1, false), corner(i + 1, true));
    add(corner(i, false), corner(i + 1, true), corner(i, true));
  }
  for (int i = 1; i < 11; ++i) {
    add(corner(0, true), corner(i, true), corner(i + 1, true));
    add(corner(0, false), corner(i + 1, false), corner(i, false));
  }
  return corners;
}

// 600 triangles, every corner a vertex of its own.
eRef<eGeoSet> shadowMesh(const std::vector<ePoint3>& shape) {
  const int32_t shapeTriangles = int32_t(shape.size() / 3);
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
  set->setVertexCount(3 * kTriangles);
  set->_indices = new eGeoArray<uint16_t>(3 * kTriangles);
  for (int32_t v = 0; v < 3 * kTriangles; ++v) {
    const ePoint3& p = shape[size_t(3 * ((v / 3) % shapeTriangles) + v % 3)];
    set->_positions[0]->data[v] = ePoint4(p, 1);
    set->_normals[0]->data[v] = ePoint4(0, 0, 1, 0);
    set->_indices->data[v] = uint16_t(v);
  }
  return set;
}

// The floor of the edge data: corners welded by position through a map,
// then each edge looked up reversed in a map of all edges. Returns the
// welded vertices; `matched` counts the edges that have a neighbour.
int32_t weldAndMatch(const eGeoSet& set, int32_t& matched) {
  std::map<std::vector<uint32_t>, int32_t> welded;
  std::vector<int32_t> vertexOf(size_t(set._vertexCount));
  for (int32_t v = 0; v < set._vertexCount; ++v) {
    const ePoint4& p = set._positions[0]->data[v];
    std::vector<uint32_t> key(3);
    std::memcpy(key.data(), &p, 12);
    vertexOf[size_t(v)] = welded.emplace(key, int32_t(welded.size())).first->second;
  }
  std::map<std::pair<int32_t, int32_t>, int32_t> edges;  // each directed edge, with its uses
  const int32_t triangles = set._indices->count / 3;
  auto edge = [&](int32_t t, int k) {
    return std::make_pair(vertexOf[set._indices->data[3 * t + k]], vertexOf[set._indices->data[3 * t + (k + 1) % 3]]);
  };
  for (int32_t t = 0; t < triangles; ++t)
    for (int k = 0; k < 3; ++k) ++edges[edge(t, k)];
  matched = 0;
  for (int32_t t = 0; t < triangles; ++t)
    for (int k = 0; k < 3; ++k) {
      const auto e = edge(t, k);
      matched += edges.count({e.second, e.first}) != 0;
    }
  return int32_t(welded.size());
}

void vertex(const ePoint3& p) { glVertex3f(p.x, p.y, p.z); }

// The floor of the volume: the same silhouette and caps from the same edge
// records, as one plain loop. Returns the side quads drawn.
int32_t drawPlainVolume(const eShadowVolume& volume, std::vector<uint8_t>& lit, std::vector<ePoint3>& near,
                        std::vector<ePoint3>& far, std::vector<uint8_t>& clipped) {
  const eGeoArray<ePoint4>& positions = *volume._set->positions();
  const eMatrix4& modelview = volume._modelview;
  const eObserver* observer = theDrawContext->_observer;
  const size_t n = volume._edges.size();
  for (size_t i = 0; i < n; ++i) {
    const eShadowEdge& r = volume._edges[i];
    ePoint3 eye[3];
    for (int k = 0; k < 3; ++k) eye[k] = modelview.transformPoint(positions[r.vertex[k]].xyz());
    lit[i] = dot(shadowLightEye - (eye[0] + eye[1] + eye[2]) * (1.0f / 3), cross(eye[1] - eye[0], eye[2] - eye[0])) > 0;
    clipped[i] = 1;
    for (int k = 0; k < 3; ++k)
      clipped[i] = clipped[i] && clipLightRay(near[3 * i + size_t(k)], far[3 * i + size_t(k)], eye[k], shadowLightEye, observer);
  }
  int32_t quads = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!clipped[i]) continue;
    const ePoint3* a = &near[3 * i];
    const ePoint3* b = &far[3 * i];
    if (lit[i]) {
      glBegin(GL_TRIANGLE_STRIP);
      vertex(a[2]), vertex(a[1]), vertex(a[0]);
      glEnd();
    }
    for (int k = 0; k < 3; ++k) {
      const size_t other = size_t(volume._edges[i].neighbour[k]);
      if (!(other == i && lit[i]) && !(other < i && lit[other] != lit[i])) continue;
      // Lit: from this vertex to the next; unlit: the other way round.
      const int from = lit[i] ? k : (k + 1) % 3, to = lit[i] ? (k + 1) % 3 : k;
      glBegin(GL_TRIANGLE_STRIP);
      vertex(b[from]), vertex(a[from]), vertex(b[to]), vertex(a[to]);
      glEnd();
      ++quads;
    }
    if (lit[i]) {
      glBegin(GL_TRIANGLE_STRIP);
      vertex(b[0]), vertex(b[1]), vertex(b[2]);
      glEnd();
    }
  }
  return quads;
}

// The stencil after one volume drawn by `draw`, every fragment of both
// faces counted.
template <class Draw>
std::vector<uint8_t> stencilOf(Draw draw) {
  glClear(GL_STENCIL_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  draw();
  std::vector<uint8_t> stencil(size_t(kWidth) * kHeight);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  return stencil;
}

}  // namespace

int main(int argc, char** argv) {
  const int draws = sizeArgument(argc, argv, 1, 2000, "[draws]");
  openWindow();
  const std::vector<ePoint3> shape = cylinderTriangles();
  std::printf("%i triangles (%i vertices), best of %i runs\n", kTriangles, 3 * kTriangles, kRuns);
  BenchReport report(BenchReport::kFloor, "plain loops doing the same work (hash-map weld, the same silhouette)");

  // The edge data: the strip-free set is welded and searched for neighbours.
  double build = 1e9;
  int32_t weldedVertices = 0, engineMatched = 0;
  for (int r = 0; r < kRuns; ++r) {
    std::vector<eRef<eGeoSet>> sets;
    for (int b = 0; b < kBuilds; ++b) sets.push_back(shadowMesh(shape));
    std::vector<eShadowEdge> edges;
    auto work = [&] {
      for (eRef<eGeoSet>& set : sets) edges = buildVolumeData(set);
    };
    build = std::min(build, timeOnce(work));
    weldedVertices = sets.back()->_vertexCount;
    engineMatched = 0;
    for (size_t i = 0; i < edges.size(); ++i)
      for (int16_t other : edges[i].neighbour) engineMatched += size_t(other) != i;
  }
  const eRef<eGeoSet> plainSet = shadowMesh(shape);
  int32_t plainWelded = 0, plainMatched = 0;
  const double plainBuild = bestOf(kRuns, [&] {
    for (int b = 0; b < kBuilds; ++b) plainWelded = weldAndMatch(*plainSet, plainMatched);
  });
  report.time("edge data (weld, neighbours)", "ms", build / kBuilds * 1e3, plainBuild / kBuilds * 1e3,
              weldedVertices == plainWelded && engineMatched == plainMatched);
  std::printf("  %i vertices welded, %i of %i edges matched\n", weldedVertices, engineMatched, 3 * kTriangles);

  // The volume of a tilted cylinder 300 in front of a camera looking down.
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eObserver> observer = new eObserver(ePoint3(0, 0, 400), 90);
  observer->setNearFar(10, 2000);
  eRef<eTransform> place = new eTransform(eString("place"), nullptr);
  place->_world.position = ePoint3(0, 0, 100);
  place->_world.rotation = eQuat(0.2f, 0.1f, 0, std::sqrt(1 - 0.05f));
  eTriMesh* mesh = new eTriMesh(eString("caster"), place, nullptr, eBox3{{-50, -50, -50}, {50, 50, 50}});
  mesh->setGeoSet(shadowMesh(shape));
  eRef<eShadowVolume> volume = new eShadowVolume(mesh);
  eRef<eShadowCtrl> begin = new eShadowCtrl(true), end = new eShadowCtrl(false);
  context->beginFrame(observer);
  begin->innerDraw(*context);
  glLoadIdentity();  // the volume's vertices are in eye space
  const double extrude = bestOf(kRuns, [&] {
    for (int d = 0; d < draws; ++d) volume->drawVolume(*context);
    glFinish();
  });
  const size_t n = volume->_edges.size();
  std::vector<uint8_t> lit(n), clipped(n);
  std::vector<ePoint3> near(3 * n), far(3 * n);
  int32_t plainQuads = 0;
  const double plain = bestOf(kRuns, [&] {
    for (int d = 0; d < draws; ++d) plainQuads = drawPlainVolume(*volume, lit, near, far, clipped);
    glFinish();
  });
  int32_t sideQuads = 0;
  const std::vector<uint8_t> engineStencil = stencilOf([&] {
    volume->drawVolume(*context);
    sideQuads = shadowEdgeCount;
  });
  const std::vector<uint8_t> plainStencil = stencilOf([&] { drawPlainVolume(*volume, lit, near, far, clipped); });
  int32_t covered = 0;
  for (uint8_t s : engineStencil) covered += s != 0;
  end->innerDraw(*context);
  context->endFrame();

  report.time("silhouette volume, built and drawn", "us", extrude / draws * 1e6, plain / draws * 1e6,
              sideQuads == plainQuads && engineStencil == plainStencil);
  int32_t away = 0;
  for (uint8_t l : lit) away += !l;
  std::printf("  %i side quads, %i of %i triangles facing away, %i pixels covered\n", sideQuads, away, int32_t(n),
              covered);
  return report.exitCode();
}

