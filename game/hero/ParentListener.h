#pragma once
// The hero's side of riding a carrier (eParentListener): while linked, the hero
// sits on one of the carrier's bones, its history follows, and it plays the
// track its carrier hands it. The carrier's gadget links it (optionally
// blending onto the bone, eased over 15 frames; the blend starts one frame
// ahead: the hero's position plus the history's velocity times the step) and
// unlinks it, and gives it a navigation point to jump to, which it hands to the
// jump mode ("acquireNavi" reads _naviPoint and _naviNode); the hero's script
// hears all this as events. The linked frame also runs the pickup queries
// (eTovikIA, actors only, blind to the carrier; one per 10 units of the way, 1
// to 5). Carrier and bone are held weakly. "enableSteering"/"disableSteering"
// are noted and left unhandled for the pad gadget. Main thread only.
#include <cstdint>

#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "collision/TovikIA.h"
#include "jix/Gadget.h"

class Anim;
class eHistory;
class eTransform;

class eParentListener : public Gadget {
  E_DECLARE_CLASS(eParentListener);

 public:
  // "pressOtoUseEnabled", "attach", "detach", "playParentAnim", status
  // "jumpToNavi"; "enableSteering"/"disableSteering" are noted and reported
  // as not handled, so that the pad gadget hears them too.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The hero's Anim (fatal without) and its history from the begin state.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Only while linked: the pending animation, then the hero on the bone and
  // the history following it.
  void update(eAnimate& player) override;
  void restart() override;

  // Glues the hero to the bone set in _linkBoneNode: "linkToParent", and the
  // blend starts from where the hero would be one frame later.
  void link();
  // "unlink" after the link is dropped.
  void unlink();
  // The jump to a navigation point: "jumpToParentNavi" on the hero.
  void jumpToParentNavi(const ePoint3& point, Actor* node);
  // A hero track to play on the next linked frame (ignored while unlinked),
  // remembered for "playParentAnim".
  void setPendingAnim(int32_t track, const float play[4]);
  void raise(const char* event);

  // Held weakly: a carrier or bone destroyed while ridden drops the link.
  eWeakLink<eTransform> _linkBoneNode;
  eWeakLink<Actor> _parent;
  bool _linked = false;
  Anim* _anim = nullptr;  // a gadget of the same actor
  int32_t _pendingTrack = -1;
  float _pendingPlay[4] = {};
  bool _checkPowerUps = false;
  eHistory* _history = nullptr;  // a gadget of the same actor, may be null
  int32_t _savedTrack = -1;
  float _savedPlay[4] = {};
  bool _jumpToNavi = false;
  ePoint3 _naviPoint;
  eWeakLink<Actor> _naviNode;
  bool _pressOtoUseEnabled = false;
  bool _steeringEnabled = true;
  bool _linkInterp = false;
  ePoint3 _linkOffset;
  eQuat _linkRotation = eQuat::identity();
  float _linkTime = 0;
  float _linkDuration = 15;
  // Pickups along the ride: the hero's query, actors only, bound to the hero
  // on the first linked frame and blind to the carrier.
  eTovikIA _query;
  bool _attachQuery = true;

  static constexpr float kLinkFrames = 15;
  // The pickup queries of a frame's ride: one per 10 units, 1 to 5.
  static int32_t pickupQueries(float distance);
  // "attach" reports its deprecation once a run; tests put it back.
  static bool attachWarned;
};
