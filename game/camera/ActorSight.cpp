/*
 * Works out how far the follow camera's eye must rise to see over actors' meshes. The box test
 * moves the sight segment into each mesh's own frame, clips it there and turns the first hit back
 * into world space to get an elevation. The node walk keeps the largest elevation over a subtree,
 * and liftTo rotates the eye up to it.
 */
#include "game/camera/ActorSight.h"

#include <algorithm>
#include <cmath>

#include "collision/IsectAction.h"
#include "scene/Geometry.h"
#include "scene/Group.h"
#include "scene/Transform.h"

namespace actorsight {

float clearingElevation(const ePoint3& look, const ePoint3& eye, const eBox3& box, const eSRP& world) {
  // A mesh scaled to nothing shows nothing.
  if (box.isEmpty() || world.scale == 0) return kNone;
  // In the box's own frame the box stays axis-aligned, so clipping needs no rotation; only the
  // entry point goes back to world.
  const eSRP inverse = world.inverse();
  const ePoint3 a = inverse.transformPoint(look), b = inverse.transformPoint(eye);
  if (box.contains(a)) return kNone;
  ePoint3 entry;
  if (!clipSegmentToBox(a, b, box, entry)) return kNone;
  // Where the line first reaches the box, seen from above, and the box's top.
  const ePoint3 at = world.transformPoint(entry);
  float top = -3.37e38f;
  // Rotation can tip the box, so its top is the highest of all eight world corners; the start
  // value lies below any real height.
  for (int i = 0; i < 8; ++i) top = std::max(top, world.transformPoint(box.getCorner(i)).z);
  // Example: top 50, look.z 40, horizontal distance 20 gives atan2(50 + 10 - 40, 20) = atan2(20,
  // 20), about 0.785 rad (45 degrees).
  return std::atan2(top + kClearance - look.z, std::hypot(at.x - look.x, at.y - look.y));
}

float clearingElevation(const ePoint3& look, const ePoint3& eye, eNode* node) {
  if (!node || !(node->getFlags() & NF_ENABLED)) return kNone;
  float elevation = kNone;
  if (eGeometry* geometry = eKindCast<eGeometry>(node)) {
    eTransform* parent = node->getParentTransform();
    elevation = clearingElevation(look, eye, geometry->computeBox(), parent ? parent->getWorld() : eSRP::identity());
  }
  // A node that is both geometry and group counts its own box and its children's; max against
  // kNone lifts only when some box is met.
  if (eGroup* group = eKindCast<eGroup>(node))
    for (int32_t i = 0; i < group->childCount(); ++i)
      elevation = std::max(elevation, clearingElevation(look, eye, group->childAt(i)));
  return elevation;
}

ePoint3 liftTo(const ePoint3& look, const ePoint3& eye, float elevation) {
  const ePoint3 v = eye - look;
  const float flat = std::hypot(v.x, v.y);
  const float wanted = std::min(elevation, kMaxElevation);
  // An eye straight above or below look has no heading to keep, and an eye already high enough is
  // never lowered.
  if (flat == 0 || std::atan2(v.z, flat) >= wanted) return eye;
  const float distance = v.length();
  // Example: distance 100, flat 100, wanted 60 degrees gives c = 0.5, so horizontal 50 and height
  // about 86.6; the distance stays 100.
  const float c = std::cos(wanted) * distance / flat;
  return look + ePoint3(v.x * c, v.y * c, std::sin(wanted) * distance);
}

}  // namespace actorsight
