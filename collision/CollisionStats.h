#pragma once
// Query counters of the collision code (collisionCounters), which the query
// code increments and the profiler's collision mode plots and clears at every
// sample, beside iterateColliders' own count (iterateCollidersCalls):
// resetCollisionCounters clears them with iterateCollidersCalls and
// eAABBCoord::swapCount.
#include <cstdint>

struct eCollisionCounters {
  int32_t colliders = 0;     // collider walks of the hero query
  int32_t sphNodeTests = 0;  // sphere-node intersection tests
  int32_t cylNodeTests = 0;  // cylinder-node intersection tests
  int32_t meshTests = 0;     // meshes the hero query tested
};
extern eCollisionCounters collisionCounters;

// Live trigger zones: the zone class counts itself in its constructor and
// destructor (the statistics overlay prints it).
extern int32_t zoneIC;

// Clears the query counters, the collider-iteration count and the
// box-coordinate swap count.
void resetCollisionCounters();
