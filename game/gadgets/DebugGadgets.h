#pragma once
// Gadgets for finding faults while a level is built: a watch on one transform's
// local placement (eBugFinder), a check for transforms whose animation jumps in
// rotation between frames (eXformsContinuityChecker), and a checkerboard
// painted on every surface of one physics property (eMtlConverter, names
// through physicsPropertyByName of collision/SurfaceInfo). The two watches are
// post-update callbacks from begin to end and write after every scene update to
// the console and std::clog (the log). Main thread only.
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eTransform;

// Watches the first transform below its owner whose name starts with
// xformName (fatal without one): a line on the console for every frame in
// which its local transform changed, one at restart and one at "check".
class eBugFinder : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eBugFinder);

 public:
  // The property xformName and the message "check".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the transform and dumps its controller to the log.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // Takes the current placement without reporting a change.
  void restart() override;
  void postUpdate() override;

  // "P: " position ", R: " axis and angle ", S: " scale, and the line's end.
  static void writeTransform(std::ostream& os, const eSRP& t);

  eWeakLink<eTransform> _watched;
  eString _xformName;
  eSRP _stored = eSRP::identity();
};

// Reports every animated transform of its owner's subtree whose rotation
// turned (1, 1, 1) by more than 0.3 (as unit vectors) within one frame, to
// the console and the log.
class eXformsContinuityChecker : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eXformsContinuityChecker);

 public:
  static constexpr float kMaxTurn = 0.3f;

  struct Record {
    eWeakLink<eTransform> node;
    eSRP last;
  };

  // The class's own entry in the message chain; it declares and takes nothing.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Records the transforms that have a controller, the owner included.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // Counts frames from the state entered, which the log names.
  void applyProperties(State* state) override;
  void postUpdate() override;

  std::vector<Record> _records;
  int32_t _frame = 0;
};

// At begin, gives every geometry of the current scene whose material has the
// physics property named by type (EARWALK when empty or unknown) a black and
// white checkerboard as its first map. Shared materials change for all
// their meshes, for the rest of the level.
class eMtlConverter : public Gadget {
  E_DECLARE_CLASS(eMtlConverter);

 public:
  static constexpr int32_t kBoardSide = 64, kCell = 8;

  // The property type.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;

  eString _type;
};
