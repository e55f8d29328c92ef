/*
 * Merges the scene's collision boxes into one extent, skipping null, non-STATIC, nodeless and
 * never-colliding entries. It also skips boxes with any non-finite or empty bound.
 */
#include "collision/LevelGround.h"

#include <cmath>

#include "collision/ALBox.h"
#include "collision/IsectAction.h"
#include "scene/Node.h"
#include "scene/Scene.h"

bool levelGroundBounds(eScene& scene, eBox3& bounds) {
  eBox3 all = eBox3::emptyBox();
  for (const eALBox* box : scene.getCollisionMgr()._boxes) {
    if (!box || box->_kind != eALBox::STATIC || !box->_node) continue;
    if (box->_node->_noCollide == eIsectAction::NO_COLLISION) continue;
    const eBox3 b{box->getMin(), box->getMax()};
    if (!(std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
          std::isfinite(b.max.y) && std::isfinite(b.max.z)) ||
        b.isEmpty())
      continue;
    all.merge(b);
  }
  // When every box was skipped, the empty start box remains, and the caller's bounds stay
  // untouched.
  if (all.isEmpty()) return false;
  bounds = all;
  return true;
}
