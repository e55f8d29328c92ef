#pragma once
// The base of the gadgets that move an actor along a spline (eSplineBase): it
// binds the actor's spline node when the actor begins, holds the actor's
// parameter on it (0 at the first knot, 1 at the last) with the parameter the
// tick started at, and answers the script's "isAtEnd" and "isAtNavi". It moves
// nothing by itself: subclasses advance the parameter after the base update. A
// plain one placed in a script answers only its conditions and messages, and a
// camera that follows a spline hint takes its getPosition as the target. The
// archive record is the gadget's alone: the spline is found again at begin.
// Main thread only.
//
// Begin binds the first spline node below the owner's nearest ancestor not
// named "#...", whose name begins with that ancestor's, fatal "Cannot find
// spline attached to actor '%s'" without one, unless "useDefaultSpline" is
// false; with the state's "<name>.takeSplineFromCtrl" the spline of the owner's
// ePathConstrainCtrl inside its eSRPCombineCtrl, fatal "Cannot find
// pathConstrainCtrl attached to actor '%s'" without one; "setSpline" and
// "setAtEnd" set both parameters and put the owner on the curve facing along
// it; "isAtEnd" exactly 1, "isAtNavi" the tag of the knot passed in the tick,
// both false unbound; update starts the tick, getPosition the curve point in
// the node's space, getOwnerCtrlSRP the root offset of an owner whose
// controller acts as a change (its current value, unlike ePathCtrl's change
// over the step).
#include <cstdint>

#include "anim/BezierSplineNode.h"
#include "core/lang/Ref.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"

class eSplineBase : public Gadget {
  E_DECLARE_CLASS(eSplineBase);

 public:
  // "isAtNavi" (a text), "isAtEnd"; the state property
  // "<name>.takeSplineFromCtrl"; "setSpline" (a spline node), "setAtEnd"; the
  // property "useDefaultSpline".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // With useDefaultSpline, binds the first spline node below the owner's
  // nearest ancestor whose name does not begin with "#" and whose name
  // begins with that ancestor's; with the state's takeSplineFromCtrl, the
  // spline of the owner's path-constraint position controller (inside its
  // combined transform controller). Fatal when there is none. Neither the
  // parameter nor the owner is touched.
  void begin(Actor* actor, State* state) override;
  // "isAtEnd": the parameter is exactly 1 (a follower that wraps past the
  // end never is). "isAtNavi": the knot passed between the previous and the
  // current parameter, taken in ascending order, carries the text as its
  // tag. Both are false while no spline is bound.
  bool status(const eString& name, eObject* argument) override;
  // The tick starts here: subclasses call it before they advance.
  void update(eAnimate&) override { _previousParameter = _parameter; }
  void restart() override { _parameter = _previousParameter = 0; }

  // The followers' update rate in frames a second, and the family they
  // belong to whatever their class.
  virtual float updateRate() const { return 30; }
  virtual const char* familyName() const { return "eSplineBase"; }

  // The curve point at the parameter in the spline node's own space; the
  // owner's place while no spline is bound.
  const ePoint3& getPosition(ePoint3& out) const;
  // The value of the owner's transform controller when it acts relative to
  // the owner's first place (the animation's root offset), evaluated with the
  // owner's player; no transform otherwise.
  eSRP getOwnerCtrlSRP() const;

  eRef<eBezierSplineNode> _spline;
  bool _useDefaultSpline = true;
  float _parameter = 0;
  float _previousParameter = 0;

 protected:
  // The facing along a direction: the binary angle about +Z of
  // atan2(x, y) plus the single-precision half turn 3.14159.
  static int32_t headingAlong(const ePoint3& along);
  // The horizontal right-hand side of a direction: its normalised form
  // crossed with +Z, z dropped, not normalised again.
  static ePoint3 sidewaysOf(const ePoint3& along);
  // The facing pitched by an angle in radians about its own x axis.
  static eQuat pitched(const eQuat& facing, float radians);
  // The hero's world position; false without a hero.
  static bool heroPosition(ePoint3& out);

 private:
  // Puts the owner on the curve at the parameter, facing along it.
  void placeOwner();
  // Binds a spline (none unbinds) at its start and places the owner there.
  void setSpline(eBezierSplineNode* spline);
  void setAtEnd();
};
