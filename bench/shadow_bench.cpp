// shadow_bench: the edge data of a 600-triangle shadow mesh (a closed
// cylinder of 24 corners whose 44 triangles repeat, every corner its own
// vertex: 1800 vertices welded to 24) and the per-frame silhouette volume of
// it, drawn in immediate mode into the stencil buffer, beside a plain loop
// that computes the same triangles' facing flags in the same run. Needs a
// display: run it under Xvfb (xvfb-run -a build/.../shadow_bench).
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/WindowServices.h"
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
constexpr int kDraws = 2000;
constexpr int kRuns = 5;

void openWindow() {
  int argc = 1;
  char name[] = "shadow_bench";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH | GLUT_STENCIL | GLUT_DOUBLE);
  glutInitWindowSize(kWidth, kHeight);
  glutCreateWindow(name);
  onReshape(kWidth, kHeight);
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

}  // namespace

int main() {
  openWindow();
  const std::vector<ePoint3> shape = cylinderTriangles();

  // The edge data: the strip-free set is welded and searched for neighbours.
  double build = 1e9;
  for (int r = 0; r < kRuns; ++r) {
    std::vector<eRef<eGeoSet>> sets;
    for (int b = 0; b < kBuilds; ++b) sets.push_back(shadowMesh(shape));
    const double s = bestOf(1, [&] {
      for (eRef<eGeoSet>& set : sets) buildVolumeData(set);
    });
    if (s < build) build = s;
  }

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
  const double extrude = bestOf(kRuns, [&] {
    for (int d = 0; d < kDraws; ++d) volume->drawVolume(*context);
    glFinish();
  });
  const int32_t sideQuads = shadowEdgeCount;
  end->innerDraw(*context);
  context->endFrame();

  // The baseline: the facing flag of each of the same triangles, from the
  // same eye-space transform and light.
  const eMatrix4 modelview = volume->_modelview;
  const eGeoArray<ePoint4>& positions = *volume->_set->positions();
  std::vector<uint8_t> facing(volume->_edges.size());
  const double flags = bestOf(kRuns, [&] {
    for (int d = 0; d < kDraws; ++d)
      for (size_t i = 0; i < volume->_edges.size(); ++i) {
        const eShadowEdge& r = volume->_edges[i];
        const ePoint3 a = modelview.transformPoint(positions[r.vertex[0]].xyz());
        const ePoint3 b = modelview.transformPoint(positions[r.vertex[1]].xyz());
        const ePoint3 c = modelview.transformPoint(positions[r.vertex[2]].xyz());
        facing[i] = dot(shadowLightEye - (a + b + c) * (1.0f / 3), cross(b - a, c - a)) <= 0;
      }
  });
  int32_t away = 0;
  for (uint8_t f : facing) away += f;

  std::printf("%i triangles (%i vertices welded to %i), best of %i runs\n", kTriangles, 3 * kTriangles,
              volume->_set->_vertexCount, kRuns);
  std::printf("buildVolumeData      %8.3f ms per mesh\n", build / kBuilds * 1e3);
  std::printf("silhouette volume    %8.2f us per draw (%i side quads)   facing-flag loop %8.2f us   ratio %6.2f\n",
              extrude / kDraws * 1e6, sideQuads, flags / kDraws * 1e6, extrude / flags);
  std::printf("(%i of %i triangles face away)\n", away, int32_t(facing.size()));
  return 0;
}
