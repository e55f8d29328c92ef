/*
 * Implements the spline follower base. The dispatcher publishes its script interface and routes
 * "setSpline" and "setAtEnd". Begin finds the spline in one of two ways: through the actor's
 * path-constraint controller, or by searching beside the actor. Status reads the pair of
 * parameters that update brackets. Here placeOwner alone writes the owner's place; setSpline and
 * setAtEnd set both parameters equal before calling it. The static helpers give subclasses one
 * facing convention and the hero's position.
 */
#include "game/npc/SplineBase.h"

#include <cmath>

#include "anim/ComponentCtrl.h"
#include "anim/Ctrl.h"
#include "anim/PathConstrainCtrl.h"
#include "app/GameServices.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eSplineBase, "eSplineBase", 0x3BB4FDE7, &Gadget::typeInfo, plain, eSplineBase::dispatcher)

int32_t eSplineBase::dispatcher(eObject* object, eMsg* message) {
  // Listing the interface does not handle the message: it still ends in noHandler, as does
  // anything unmatched below.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStatus("isAtNavi", &eString2::typeInfo);
    e->enumStatus("isAtEnd", nullptr);
    e->enumStringProperty("takeSplineFromCtrl", &eString2::typeInfo, true);
    e->enumMessage("setSpline", &eBezierSplineNode::typeInfo);
    e->enumMessage("setAtEnd", nullptr);
    e->enumBoolField("useDefaultSpline", eField<&eSplineBase::_useDefaultSpline>(), true);
    return noHandler(object, message);
  }
  eSplineBase* follower = static_cast<eSplineBase*>(object);
  if (!follower) return noHandler(object, message);
  if (message->is("setSpline")) {
    follower->setSpline(eKindCast<eBezierSplineNode>(refMsgObject(message)));
    return 1;
  }
  if (message->is("setAtEnd")) {
    follower->setAtEnd();
    return 1;
  }
  return noHandler(object, message);
}

void eSplineBase::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Cleared first, so with useDefaultSpline false the gadget begins unbound and both statuses
  // answer false until "setSpline" arrives.
  _spline = nullptr;
  if (!_useDefaultSpline) return;
  const eString key = _name + ".takeSplineFromCtrl";
  // The key carries the gadget's own name: a gadget named "fly" reads "fly.takeSplineFromCtrl". A
  // missing state or key counts as false.
  if (state && state->getBool(key.c_str(), false)) {
    // The spline the actor's path-constraint animation runs along.
    eSRPCombineCtrl* combined = eKindCast<eSRPCombineCtrl>(actor->getSRPCtrl());
    ePathConstrainCtrl* path = combined ? eKindCast<ePathConstrainCtrl>(combined->getPosCtrl()) : nullptr;
    if (!path || !path->getSplineNode())
      E_FATAL("Cannot find pathConstrainCtrl attached to actor '%s'", actor->getName().c_str());
    _spline = path->getSplineNode();
    return;
  }
  // Splines are laid out beside the actor under a group named like them;
  // groups whose names begin with "#" only arrange what lies below them.
  eGroup* holder = actor->getParent();
  while (holder && holder->getName().startsWith("#")) holder = holder->getParent();
  // The holder's own name is the prefix the spline node's name must begin with.
  eNode* found = holder ? findNodeByNameStartsWith(holder, holder->getName(), &eBezierSplineNode::typeInfo) : nullptr;
  if (!found) E_FATAL("Cannot find spline attached to actor '%s'", actor->getName().c_str());
  _spline = static_cast<eBezierSplineNode*>(found);
}

bool eSplineBase::status(const eString& name, eObject* argument) {
  // Exact float equality: setAtEnd stores exactly 1, while a parameter that stops just short of it
  // reads false.
  if (name.equalsText("isAtEnd")) return _spline && _parameter == 1.0f;
  if (name.equalsText("isAtNavi")) {
    if (!_spline) return false;
    const float a = _previousParameter, b = _parameter;
    // The knot lookup takes its interval in ascending order, so a follower moving back from 0.6 to
    // 0.4 asks about the knots in [0.4, 0.6].
    const eString tag = b >= a ? _spline->getKnotTag(a, b) : _spline->getKnotTag(b, a);
    const eString2* text = eKindCast<eString2>(argument);
    return tag == (text ? text->_value : eString());
  }
  return Gadget::status(name, argument);
}

const ePoint3& eSplineBase::getPosition(ePoint3& out) const {
  if (_spline)
    out = _spline->getPoint(_parameter);
  else
    out = _owner ? _owner->getWorld().position : ePoint3();
  return out;
}

eSRP eSplineBase::getOwnerCtrlSRP() const {
  eCtrl<eSRP>* ctrl = _owner ? _owner->getSRPCtrl() : nullptr;
  // Returns the identity without a controller, or when the owner's NF_CTRL_AS_CHANGE flag is
  // clear. _owner is dereferenced only after ctrl proved it non-null.
  if (!ctrl || !(_owner->_flags & NF_CTRL_AS_CHANGE)) return eSRP::identity();
  return ctrl->evaluate(_owner->player());
}

void eSplineBase::placeOwner() {
  // Needs both an owner and a spline, so setSpline(nullptr) resets the parameters but leaves the
  // owner where it stands.
  if (!_owner || !_spline) return;
  _owner->_local.position = _spline->getPoint(_parameter);
  _owner->markBoundDirty();
  // A pure turn about +Z from the tangent, so any pitch or roll the owner had is dropped.
  _owner->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), headingAlong(_spline->getTangent(_parameter))}.toQuat();
  _owner->markBoundDirty();
}

int32_t eSplineBase::headingAlong(const ePoint3& along) {
  // 3.14159, not pi: the followers' facing is defined with this half turn.
  return binaryAngleOfRadians(std::atan2(along.x, along.y) + 3.14159f);
}

ePoint3 eSplineBase::sidewaysOf(const ePoint3& along) {
  // The length is the direction's horizontal share: (0.6, 0, 0.8) gives (0, -0.6, 0), and a
  // direction along +Y gives +X.
  ePoint3 side = cross(along.normalized(), ePoint3(0, 0, 1));
  side.z = 0;
  return side;
}

eQuat eSplineBase::pitched(const eQuat& facing, float radians) {
  eQuat turned;
  // The pitch turns about the facing's own rotated x axis, so it tilts the nose whatever the
  // heading.
  return turned.setProduct(facing, eAxisAngle{facing.rotate(ePoint3(1, 0, 0)), binaryAngleOfRadians(radians)}.toQuat());
}

bool eSplineBase::heroPosition(ePoint3& out) {
  // An unset getHero hook and a hero that is no transform both give false and leave out untouched.
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (hero) out = hero->getWorld().position;
  return hero != nullptr;
}

void eSplineBase::setSpline(eBezierSplineNode* spline) {
  _spline = spline;
  // Both parameters at 0, so the next tick's interval starts at the curve's start.
  _parameter = _previousParameter = 0;
  placeOwner();
}

void eSplineBase::setAtEnd() {
  // Both at 1, so "isAtEnd" holds at once.
  _parameter = _previousParameter = 1;
  placeOwner();
}
