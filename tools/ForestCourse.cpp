#include "tools/ForestCourse.h"

#include "scene/Scene.h"
#include "tools/DemoMedia.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

// Higher than the hero jumps: the way round is the only way on.
constexpr float kHedgeHeight = 240;
// The floor's half width.
constexpr float kSide = 600;

void hedge(eGroup* parent, const char* name, float x0, float x1, float y) {
  eMaterial* leaves = checkerMaterial(name, rgb(40, 90, 35), rgb(30, 70, 30), 8);
  solidBlock(name, parent, leaves, ePoint3(x0, y, kForestFloor),
             ePoint3(x1, y + kHedgeThickness, kForestFloor + kHedgeHeight));
}

}  // namespace

void addCourse(eGroup* parent) {
  hedge(parent, "lockHedgeLeft", -kSide, -kLockGateHalf, kLockHedgeY);
  hedge(parent, "lockHedgeRight", kLockGateHalf, kSide, kLockHedgeY);
  hedge(parent, "leftHedge", kLeftGap, kSide, kLeftHedgeY);
  hedge(parent, "endHedgeLeft", -kSide, kEndGap[0], kEndHedgeY);
  hedge(parent, "endHedgeRight", kEndGap[1], kSide, kEndHedgeY);
  // The frame's floor ends at y 1300: the finish lies on a stretch beyond it.
  solidBlock("forestStretch", parent, checkerMaterial("forestStretch", rgb(70, 110, 50), rgb(50, 85, 40), 16),
             ePoint3(-kSide, 1300, kForestFloor - 20), ePoint3(kSide, kStretchEnd, kForestFloor));
}

}  // namespace demo
