#pragma once
// Picks a walkable point ahead of the running hero on an NPC map and can move
// its actor there (an enemy that lands in front of the hero). "generateTarget"
// carries the map, read only through theNpcMapHooks. The point is 32 (under 5 a
// frame) or 300 ahead along the hero's last 3D step, else the hero's own cell;
// walkable is cost at most 14 and no mark. The answer is the event "generated"
// or "cantGenerate" to the actor; no hooks, no map node or no hero from
// theGameFlowHooks.getHero answer "cantGenerate". Main thread only.
#include <cstdint>

#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNode;

class eTargetGenerator : public Gadget {
  E_DECLARE_CLASS(eTargetGenerator);

 public:
  // A hero slower than this a frame gets a target kNearAhead before it,
  // a faster one kFarAhead.
  static constexpr float kRunningSpeed = 5;
  static constexpr float kNearAhead = 32;
  static constexpr float kFarAhead = 300;
  // A cell costlier than this is no place to land.
  static constexpr int32_t kMaxWalkableCost = 14;

  // "generateTarget" (the map node), "setPosFromTarget" and the declarations.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The point ahead of the hero (theGameFlowHooks.getHero), or the hero's
  // own place, on a walkable cell of map; false when neither is one, or
  // without a hero.
  bool generate(eNode* map);
  // The actor's local position = the target point.
  void setPosFromTarget();

  ePoint3 _targetPoint;
};
