#pragma once
// Footprints and the dust of footsteps (eFootPrints). The actor's script
// sends "addFoot1" or "addFoot2" as a foot comes down: the gadget plays the
// dust effect of the ground's sound tag on that foot and, on snow or sand,
// moves the next print of a fixed ring onto the ground under the foot,
// tilted to the slope and hung under the ground's transform so that it rides
// along with moving ground. Every print is cloned and prepared at begin;
// a step only moves and re-parents one. Main thread only.
//
// Its record is the plain Gadget record. Begin reads "meshName" (default
// "zibFootPrint.ar") through Cache::getPrivate from the build path, deep-clones
// it and builds a ring of "numPrints" + 1 "footprintXform" transforms around
// its first mesh (collision box removed, NF_NO_COMMIT, prepared for drawing;
// more than 256 is the gadget error "numPrints %i: a ring holds at most 256
// footprints"), finds "boneName1"/"2" (fatal "eFootPrints: actor %s: node
// \"%s\" not found. !"), hangs a private "particle/<name>" copy per foot for
// each dust name (sand has none) and takes the state's eHistory.
// "addFoot1"/"addFoot2" (answered 1): with the history, the dust of its ground
// record's sound tag restarts and only sand (1) and snow (0x8000) go on; a
// vertical trace (16 above to 32 below the foot, water and hurting ground
// skipped) over the history's ground node, or else the actor box's overlap
// list, puts the next ring entry 4 above the ground, tilted to its normal and
// under the ground's nearest transform (or its group) with NF_UPDATED cleared,
// its world set there once (so it is drawn where it lies). Within 16 of the
// last print only three more prints are placed; restart takes the prints off
// the ground and moves the last place away.
#include <cstdint>

#include "collision/FreeDirTrace.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eHistory;
class eNode;
class eTransform;

class eFootPrints : public Gadget {
  E_DECLARE_CLASS(eFootPrints);

 public:
  // Every print is a copy of the mesh: rings beyond this are refused.
  static constexpr int32_t kMaxPrints = 256;
  // The ground sound tags footprints are left on: sand (1) and snow (0x8000).
  static constexpr int32_t kPrintedGround = 0x8001;
  // Surfaces with a dust effect each: sand, grass, wood, stone, snow, metal.
  static constexpr int32_t kSurfaces = 6;

  // The properties and "addFoot1", "addFoot2".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Builds the ring of prints and the dust effects of both feet.
  void begin(Actor* actor, State* state) override;
  // Removes the prints and the dust effects.
  void end(Actor* actor, State* state) override;
  // Takes every print off the ground; the next step prints wherever it is.
  void restart() override;

  // Foot 0 or 1 came down.
  void addFoot(int32_t foot);
  // Restarts the foot's dust effect of the surface tag; other tags play none.
  void playDust(int32_t soundTag, int32_t foot);
  // Detaches every print that lies on some ground.
  void removePrints();

  TArray<eRef<eTransform>> _prints;  // _numPrints copies, then the template
  eString _boneName1;
  eString _boneName2;
  eString _meshName = eString("zibFootPrint.ar");
  int32_t _numPrints = 20;
  eWeakLink<eNode> _foot1;
  eWeakLink<eNode> _foot2;
  float _offsetX = 0;
  float _offsetY = 0;
  int32_t _nextPrint = 0;
  eVerticalTrace _trace;
  eRef<eNode> _dust[kSurfaces][2];  // the loaded effect under each foot
  eString _grassParticleName;
  eString _woodParticleName;
  eString _stoneParticleName;
  eString _snowParticleName;
  eString _metalParticleName;
  eString _sandParticleName;  // no property: sand raises no dust
  eHistory* _history = nullptr;  // the actor's ground memory; not counted
  ePoint3 _lastPos;              // the actor's position at the last print
  int32_t _closeCount = 0;       // prints since the actor last left _lastPos

 private:
  // The effect "particle/<name>" under the foot; null without a foot.
  eRef<eNode> loadDust(const eString& name, eNode* foot);
};
