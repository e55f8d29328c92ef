/*
 * Implements the ledge test. Each segment of an edge node is moved to world space by the node's
 * transform, then into the grab frame. The first one that spans the frame's x = 0 plane close
 * enough to its origin records the grab point, the segment, its normal and the node.
 */
#include "collision/EdgeIsectAction.h"

#include <GL/gl.h>

#include <cmath>
#include <utility>

#include "core/math/Matrix4.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/ShapeNodes.h"

namespace {
// An edge must reach this far to both sides of the frame's x = 0 plane.
constexpr float kReach = 10;
constexpr float kZoneLength = 30;
}  // namespace

int32_t eEdgeIsectAction::visitGeoEdge(eGeoEdge* edge) {
  if (!edge->_points) return 0;
  enterSpaceOf(edge);
  const eGeoArray<ePoint4>& points = *edge->_points;
  for (int32_t i = 0; i + 1 < points.count; i += 2)
    if (grab(edge, points.data[i].xyz(), points.data[i + 1].xyz())) return 2;
  return 0;
}

ePoint3 eEdgeIsectAction::toFrame(const ePoint3& world) const {
  return _rotation.inverse().rotate(world - _position) - _offset;
}

bool eEdgeIsectAction::grab(eGeoEdge* edge, const ePoint3& start, const ePoint3& end) {
  const ePoint3 aw = _nodeSRP.transformPoint(start), bw = _nodeSRP.transformPoint(end);
  const ePoint3 a = toFrame(aw), b = toFrame(bw);
  // Both ends on one side of the band rejects the segment: a.x = -12 and b.x = 8 both lie below
  // 10, so there is no grab.
  if ((a.x > -kReach && b.x > -kReach) || (a.x < kReach && b.x < kReach)) return false;
  const ePoint3 dir = (b - a).normalized();
  if (std::fabs(dir.x) < 1e-6f) return false;
  // Slides along the segment to its x = 0 point; the check after it keeps that point between a and
  // b and within _radius of the frame origin.
  const ePoint3 p = a + dir * (-a.x / dir.x);
  if ((p - a).length() > (b - a).length() || p.length() > _radius) return false;

  const ePoint3 g = _position + _rotation.rotate(p + _offset);
  _edgeStart = start;
  _edgeEnd = end;
  // Perpendicular to the segment in x and y; when it faces away from _position it is flipped and
  // the ends are swapped.
  _edgeNormal = ePoint3(aw.y - bw.y, bw.x - aw.x, 0).normalized();
  const ePoint3 toQuery = _position - g;
  if (toQuery.x * _edgeNormal.x + toQuery.y * _edgeNormal.y < 0) {
    _edgeNormal = -_edgeNormal;
    std::swap(_edgeStart, _edgeEnd);
  }
  _found = true;
  _edgeNode = edge;
  // g is in world space; it is stored in the edge node's space.
  _hitPoint = _nodeSRP.getInverseMatrix().transformPoint(g);
  return true;
}

void eEdgeIsectAction::getWorldBox(eBox3& out) { out = {{-20000, -20000, -20000}, {20000, 20000, 20000}}; }

void eEdgeIsectAction::drawDebug(eDrawContext& context) {
  if (!isDebugKeyOn('w')) return;
  context.setMaterial(nullptr, 0);
  glPushMatrix();
  glMultSRP(eSRP{_rotation, _position, 1});
  glColor3f(1, 1, 1);
  drawCylinder({_offset.x, _offset.y, _offset.z, kZoneLength, _radius});
  glPopMatrix();
}
