#pragma once
// The nearest wall a segment crosses, and the facing that looks into it: a
// rotation about +z whose binary angle is the wall normal's heading.
#include "collision/Tracer.h"
#include "core/math/Quat.h"

class eClimbWallChecker : public eTracer {
 public:
  // Nodes without material are no walls; with _climbOnly only CLIMB surfaces are.
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;

  bool _found = false;
  eQuat _facing;   // kept from an earlier wall when this one is horizontal
  ePoint3 _point;  // world
  bool _climbOnly = false;
};
