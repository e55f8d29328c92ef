#pragma once
// A segment probe on script request: "trace" with a length runs an
// eFreeDirTrace from the actor, or from the bone named by the state property
// "<name>.startPoint" (found at the first state entry; the gadget error "Cannot
// find bone %s in actor %s"). "traceAxsis" -1 traces straight up by the length,
// else along the start node's axis of the truncated code (0, 1 +X, 2 +Y, 3 -Y,
// 4 +Z, 5 -Z, any other none). The trace can be aimed at the hero
// ("interpolationFactorAtStart" above 0; without a hero nothing is traced), at
// its height only ("autotargetingZ") or raised by "targetZOffset", and clamped
// to the hero's distance ("clampTraceToTargetDistant"); both limits lie at the
// end's height. Only nodes whose boxes overlap the actor's box are traced (the
// actor's overlap list); "excludeHero" leaves the hero out from then on. The
// statuses read the last trace's records: "isAnyPoint"/"isWaterPoint" the
// ground record (hits below the end's height), "isCollision" either the ground
// or the ceiling record.
#include <cstdint>

#include "collision/FreeDirTrace.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNode;

class eTraceGadget : public Gadget {
  E_DECLARE_CLASS(eTraceGadget);

 public:
  // "trace", the three statuses, the properties and "startPoint".
  static int32_t dispatcher(eObject* object, eMsg* message);

  bool status(const eString& name, eObject* argument) override;
  // Finds the start node on the first state entry; an error when the named
  // bone is missing.
  void applyProperties(State* state) override;
  // Aimed at the hero ("interpolationFactorAtStart" above 0) without a hero,
  // nothing is traced and the records stay empty.
  void trace(float length);

  // The direction of an axis code: -1 is tested before; a code within 0 to
  // 5 after truncation is an axis of the start node, any other the zero
  // vector.
  static ePoint3 localAxis(float code);

  eFreeDirTrace _tracer;
  eNode* _startNode = nullptr;  // the actor or a node of its subtree
  float _traceAxis = -1;
  float _targetZOffset = 0;
  bool _autotargetingZ = false;
  bool _excludeHero = false;
  bool _clampToTarget = false;
  float _interpolationFactorAtStart = 0;
};
