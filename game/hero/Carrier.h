#pragma once
// The carrier's side of riding (eHeroParent, an eCommitable): a creature, cart
// or swing whose script holds an eHeroParent links the hero (or another actor
// with an eParentListener) to one of its bones ("linkBone", "+zib"; the child
// is "childName", the game flow's hero for "hero"), hands it the animation
// matching its own state and passes damage, kills, throws, targets and
// navigation jumps on to it (the exit point is the carrier's first eNaviPoint).
// The track map is built at begin (MarkRequiredTracks marks the states' bound
// tracks; only those warn); the child mirrors the carrier on state entry (a
// state track outside the map hands nothing). The waiting zone is held weakly.
// The ride is kept over a checkpoint: when the scene commits one while the hero
// rides, commit notes it, and a restart puts the carrier at the hero's initial
// place (where the hero restarts) and raises "startRide" the next frame so that
// the script links it again. Main thread only.
#include <cstdint>

#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"
#include "jix/StateAction.h"
#include "scene/Scene.h"

class Anim;
class eParentListener;
class eTransform;
class eZone;

class eHeroParent : public Gadget, public eCommitable {
  E_DECLARE_CLASS(eHeroParent);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The bone, the child and its listener, the track map, the carrier's Anim
  // (each fatal when missing), the scene's commit list and the exit point.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Entering a carrier state hands the child the matching track.
  void applyProperties(State* state) override;
  void update(eAnimate& player) override;
  void restart() override;
  void commit() override;

  void linkToMe();
  void detachFromMe();
  // The zone that waits for the ride's end hears it ("emptyInsideInfo").
  void reactivateZone();

  eTransform* _linkBoneNode = nullptr;  // in the carrier's subtree
  // Held weakly: a child destroyed first takes its listener along, and the
  // carrier then acts as one without a child.
  eWeakLink<Actor> _child;
  eParentListener* _childListener = nullptr;  // read through childListener()
  eParentListener* childListener() const { return _child.get() ? _childListener : nullptr; }
  Anim* _parentAnim = nullptr;  // a gadget of the carrier
  // Carrier track -> the child's track of the same name, -1 when none.
  TArray<int32_t> _trackMap;
  bool _checkRanges = true;
  bool _warnIfNoAnims = true;
  bool _lnkInterpEnabled = false;
  eString _childName;
  eString _linkBone;
  bool _checkPowerUps = true;
  bool _playAnims = true;
  int32_t _deathType = 1;
  bool _rideAtCommit = false;
  bool _startRidePending = false;
  ePoint3 _outNaviPoint;
  bool _hasOutNavi = false;
  bool _isHeroInvisibleForEnemies = false;
  // Held weakly: a zone destroyed while it waits simply ends the wait.
  eWeakLink<eZone> _waitingZone;
  bool _enableNoCollide = false;

 private:
  void buildTrackMap(Actor* actor, State* state);
};

// Marks the carrier tracks its script's states play.
class MarkRequiredTracks : public StateAction {
 public:
  MarkRequiredTracks(TArray<uint8_t>& required, int32_t trackCount) : _required(required), _trackCount(trackCount) {}
  void visit(State* state) override;

 private:
  TArray<uint8_t>& _required;
  int32_t _trackCount;
};
