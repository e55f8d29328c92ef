#include "game/camera/ActorSight.h"

#include <algorithm>
#include <cmath>

#include "collision/IsectAction.h"
#include "scene/Geometry.h"
#include "scene/Group.h"
#include "scene/Transform.h"

namespace actorsight {

namespace {

void addGeometry(eNode* node, eBox3& box) {
  if (!(node->getFlags() & NF_ENABLED)) return;
  if (eGeometry* geometry = eKindCast<eGeometry>(node)) {
    const eBox3& local = geometry->computeBox();
    if (!local.isEmpty()) {
      eTransform* parent = node->getParentTransform();
      const eSRP world = parent ? parent->getWorld() : eSRP::identity();
      for (int i = 0; i < 8; ++i) {
        const ePoint3 corner = world.transformPoint(local.getCorner(i));
        box.merge(eBox3{corner, corner});
      }
    }
  }
  if (eGroup* group = eKindCast<eGroup>(node))
    for (int32_t i = 0; i < group->childCount(); ++i) addGeometry(group->childAt(i), box);
}

}  // namespace

eBox3 geometryBox(eNode* node) {
  eBox3 box = eBox3::emptyBox();
  if (node) addGeometry(node, box);
  return box;
}

float clearingElevation(const ePoint3& look, const ePoint3& eye, const eBox3& box) {
  if (box.isEmpty() || box.contains(look)) return kNone;
  ePoint3 entry;
  if (!clipSegmentToBox(look, eye, box, entry)) return kNone;
  // Where the line first reaches the box's footprint, seen from above.
  const float reach = std::hypot(entry.x - look.x, entry.y - look.y);
  return std::atan2(box.max.z + kClearance - look.z, reach);
}

ePoint3 liftTo(const ePoint3& look, const ePoint3& eye, float elevation) {
  const ePoint3 v = eye - look;
  const float flat = std::hypot(v.x, v.y);
  const float wanted = std::min(elevation, kMaxElevation);
  if (flat == 0 || std::atan2(v.z, flat) >= wanted) return eye;
  const float distance = v.length();
  const float c = std::cos(wanted) * distance / flat;
  return look + ePoint3(v.x * c, v.y * c, std::sin(wanted) * distance);
}

}  // namespace actorsight
