/*
 * Defines the shared query counters and the trigger-zone count, and clears the counters between
 * samples.
 */
#include "collision/CollisionStats.h"

#include "collision/ABStat.h"
#include "collision/AxisList.h"

eCollisionCounters collisionCounters;
int32_t zoneIC = 0;

void resetCollisionCounters() {
  collisionCounters = eCollisionCounters();
  iterateCollidersCalls = 0;
  eAABBCoord::swapCount = 0;
}
