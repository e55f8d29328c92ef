#pragma once
// The hero benchmark's swimming row: the swim mode's collision part, its
// sphere query (radius 60, water left out, pushed out of everything it
// touches), at the centres of the sub-steps a swimmer takes along the path
// over the level's ground, beside Bullet's contactTest of a sphere of the
// same radius against the same triangles (a btBvhTriangleMeshShape in a
// collision world) at the same centres. The answers agree when both find a
// contact (a penetration of more than 0.01) at the same centres, all but a
// few in a thousand: the two tell a grazing touch apart differently.
#include <btBulletCollisionCommon.h>

#include <cstdio>
#include <vector>

#include "bench/bench_bullet.h"
#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "collision/ALBox.h"
#include "collision/SphereResponse.h"
#include "render/SurfaceInfo.h"
#include "scene/TriMesh.h"

namespace heroBenchSwim {

constexpr float kRadius = 60;
constexpr float kGraze = 0.01f;
constexpr int kRuns = 3;

// Bullet's contacts deeper than the graze, counted.
struct Touch : btCollisionWorld::ContactResultCallback {
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    touched = touched || point.getDistance() < -kGraze;
    return 0;
  }
  bool touched = false;
};

inline void swimRow(eTriMesh* level, const std::vector<ePoint3>& centres, BenchReport& report) {
  const size_t n = centres.size();
  std::vector<char> ours(n), theirs(n);

  eRef<eALBox> colliders = new eALBox;
  colliders->_overlaps.append(level);
  eSphereResponseIA sphere;
  sphere.setSecondPass(PP_KILL_WATER, false);
  const double engine = bestOf(kRuns, [&] {
    for (size_t i = 0; i < n; ++i) {
      const ePoint3& c = centres[i];
      sphere.begin(kRadius, c.x, c.y, c.z);
      sphere.iterateColliders(colliders);
      sphere.resolve();
      ours[i] = sphere.getPushOut().length() > 0;
    }
  });
  colliders->_overlaps.clear();

  BulletLevel triangles(*level->getGeoSet());
  btBvhTriangleMeshShape mesh(triangles.array(), true);
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  btCollisionObject ground;
  ground.setCollisionShape(&mesh);
  world.addCollisionObject(&ground);
  btSphereShape ball(kRadius);
  btCollisionObject probe;
  probe.setCollisionShape(&ball);
  const double peer = bestOf(kRuns, [&] {
    for (size_t i = 0; i < n; ++i) {
      const ePoint3& c = centres[i];
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(c.x, c.y, c.z));
      probe.setWorldTransform(t);
      Touch touch;
      world.contactTest(&probe, touch);
      theirs[i] = touch.touched;
    }
  });
  world.removeCollisionObject(&ground);

  size_t touching = 0, differing = 0;
  for (size_t i = 0; i < n; ++i) {
    touching += ours[i] != 0;
    differing += ours[i] != theirs[i];
  }
  const double us = 1e6 / double(n);
  report.time("swim sphere query", "us/sub-step", engine * us, peer * us, differing * 1000 <= 5 * n);
  std::printf("  swim: the peer is Bullet's contactTest of a sphere of radius 60 on the same triangles\n");
  std::printf("  swim: %zu sub-steps, %zu touching; the answers differ at %zu\n", n, touching, differing);
  std::printf("  the engine's sphere query over the peer's contact test: %.2f (goal: at most 2)\n", engine / peer);
}

}  // namespace heroBenchSwim
