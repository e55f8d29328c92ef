#include "tools/ForestCourse.h"

#include <string>

#include "collision/IsectAction.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

// Higher than the hero jumps: the way round is the only way on.
constexpr float kHedgeHeight = 240;
// The floor's half width.
constexpr float kSide = 600;

// A hedge drawn that high: a wall for the hero, not for the creatures (their
// maps and steps see through it, so that they roam and flee as they did
// before the course). A hedge drawn lower than the hero jumps is walled up
// to kHedgeHeight unseen, so that the camera behind the hero looks over it.
void hedge(eGroup* parent, const char* name, float x0, float x1, float y, float drawn = kHedgeHeight) {
  eMaterial* leaves = checkerMaterial(name, rgb(40, 90, 35), rgb(30, 70, 30), 8);
  solidBlock(name, parent, leaves, ePoint3(x0, y, kForestFloor),
             ePoint3(x1, y + kHedgeThickness, kForestFloor + drawn))
      ->setNoCollideFlags(eIsectAction::NO_COLLIDE);
  if (drawn >= kHedgeHeight) return;
  eTriMesh* wall = solidBlock((std::string(name) + "Wall").c_str(), parent, leaves, ePoint3(x0, y, kForestFloor + drawn),
                              ePoint3(x1, y + kHedgeThickness, kForestFloor + kHedgeHeight));
  wall->setNoCollideFlags(eIsectAction::NO_COLLIDE);
  wall->_flags &= ~NF_VISIBLE;
}

}  // namespace

void addCourse(eGroup* parent) {
  // The lock's hedge, low before the start: the herd, the pylon and the
  // fountain beyond it stay in view.
  hedge(parent, "lockHedgeLeft", -kSide, -kLockGateHalf, kLockHedgeY, kLowHedge);
  hedge(parent, "lockHedgeRight", kLockGateHalf, kSide, kLockHedgeY, kLowHedge);
  hedge(parent, "leftHedge", kLeftGap, kSide, kLeftHedgeY);
  hedge(parent, "endHedgeLeft", -kSide, kEndGap[0], kEndHedgeY);
  hedge(parent, "endHedgeRight", kEndGap[1], kSide, kEndHedgeY);
  // The frame's floor ends at y 1300: the finish lies on a stretch beyond it.
  solidBlock("forestStretch", parent, checkerMaterial("forestStretch", rgb(70, 110, 50), rgb(50, 85, 40), 16),
             ePoint3(-kSide, 1300, kForestFloor - 20), ePoint3(kSide, kStretchEnd, kForestFloor));
}

}  // namespace demo
