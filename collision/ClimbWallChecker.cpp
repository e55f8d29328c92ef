/*
 * Keeps the nearest hit on a surfaced node in world space and turns its normal, flipped toward the
 * tracer, into a facing about +z from the normal's heading.
 */
#include "collision/ClimbWallChecker.h"

#include <cmath>

#include "core/math/AxisAngle.h"
#include "render/SurfaceInfo.h"

int32_t eClimbWallChecker::onTriHit(const ePoint3& point, eNode* node, int32_t, const float* normal) {
  const eSurfaceInfo* surface = surfaceOf(node);
  if (!surface || (_climbOnly && surface->pp != PP_CLIMB)) return 0;
  const ePoint3 world = toWorld(point);
  if (_found && (_point - _from).length() <= (world - _from).length()) return 0;
  _point = world;
  _found = true;
  ePoint3 n = normalToWorld(normal);
  // Face the tracer.
  if (dot(n, (world - _from).normalized()) > 0) n = n * -1;
  // Below 0.001 horizontal length the heading is undefined: the new point stays, but not its
  // facing.
  if (std::sqrt(n.x * n.x + n.y * n.y) <= 0.001f) return 0;
  const double degrees = std::atan2(double(n.x), double(n.y)) * (180 / M_PI);
  _facing = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(float(degrees))}.toQuat();
  return 0;
}
