#pragma once
// A segment probe on script request: "trace" with a length runs a
// free-direction trace from the actor, or a bone of it named by the state
// property "<name>.startPoint", along the world's up axis or one of the
// start node's axes, optionally aimed at the hero and stopped at the hero's
// distance. Only nodes whose boxes overlap the actor's box are traced. The
// statuses read the last trace's ground and ceiling records.
//
// eTraceGadget, an eFreeDirTrace from the actor or the bone of
// "<name>.startPoint" (found at the first state entry; the gadget error "Cannot
// find bone %s in actor %s") on "trace" (a length): "traceAxsis" -1 straight up
// by the length, else the start node's axis of the truncated code (0, 1 +X, 2
// +Y, 3 -Y, 4 +Z, 5 -Z, any other none), aimed at the hero
// ("interpolationFactorAtStart" above 0; without a hero nothing is traced), its
// height only ("autotargetingZ") or raised by "targetZOffset", clamped to the
// hero's distance ("clampTraceToTargetDistant"); both limits at the end's
// height, over the actor's overlap list; "excludeHero" leaves the hero out from
// then on. Statuses: "isAnyPoint"/"isWaterPoint" the ground record (hits below
// the end's height), "isCollision" either record. Object chains:
// game/gadgets/ObjectChain: eObjectChain (an eCommitable of the scene it began
// in) builds its pool once (1..256 links, else the gadget error before any
// copy; "actorName" through Cache::getPrivate with Actor::load, fatal "cannot
// load actor : %s"), copies named "%s%2d" with objectChainBuilding set, hung in
// "chain_object_group" below "global_env" (or the scene) and begun there (the
// level's begin pass may already have passed that place); its end ends them and
// takes them out. Head, tail and the shown links wrap over the pool.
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
