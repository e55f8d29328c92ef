/*
 * Runs a trace from a start node on "trace" and answers statuses from its result. applyProperties
 * resolves the start node once: the owner by default, or the node named by the state's
 * "<name>.startPoint". trace builds the end point from the length, the axis code and the options
 * that refer to the hero. It then runs _tracer over the colliders of the owner's collision box.
 * status reads the ground type and hits left by the last trace.
 */
#include "game/gadgets/TraceGadget.h"

#include "app/GameServices.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eTraceGadget, "eTraceGadget", 0x3BD8476A, &Gadget::typeInfo, plain, eTraceGadget::dispatcher)

namespace {

constexpr uint32_t kWaterBit = 0x10000000;

// A node's world frame: its own, or its nearest transform ancestor's.
const eSRP& worldOf(eNode* node) {
  if (eTransform* t = eKindCast<eTransform>(node)) return t->getWorld();
  static const eSRP identity = eSRP::identity();
  eTransform* parent = node->getParentTransform();
  return parent ? parent->getWorld() : identity;
}

}  // namespace

int32_t eTraceGadget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("startPoint", &eString2::typeInfo, true);
    e->enumMessage("trace", &eFloat::typeInfo);
    e->enumStatus("isWaterPoint", nullptr);
    e->enumStatus("isAnyPoint", nullptr);
    e->enumStatus("isCollision", nullptr);
    e->enumFloatField("traceAxsis", eField<&eTraceGadget::_traceAxis>(), -1);
    e->enumBoolField("clampTraceToTargetDistant", eField<&eTraceGadget::_clampToTarget>(), false);
    e->enumBoolField("excludeHero", eField<&eTraceGadget::_excludeHero>(), false);
    e->enumFloatField("targetZOffset", eField<&eTraceGadget::_targetZOffset>(), 0);
    e->enumFloatField("interpolationFactorAtStart", eField<&eTraceGadget::_interpolationFactorAtStart>(), 0);
    e->enumBoolField("autotargetingZ", eField<&eTraceGadget::_autotargetingZ>(), false);
    return noHandler(object, message);
  }
  eTraceGadget* self = static_cast<eTraceGadget*>(object);
  if (!self || !message->is("trace")) return noHandler(object, message);
  const float* length = refMsgFloat(message);
  if (!length) return noHandler(object, message);
  self->trace(*length);
  return 1;
}

bool eTraceGadget::status(const eString& name, eObject* argument) {
  const int32_t ground = _tracer._groundType;
  // A negative ground type means nothing was found; water needs kWaterBit set in a non-negative
  // type.
  if (name.equalsText("isWaterPoint")) return ground >= 0 && (uint32_t(ground) & kWaterBit);
  if (name.equalsText("isAnyPoint")) return ground >= 0;
  if (name.equalsText("isCollision")) return _tracer.hasGround() || _tracer.hasCeiling();
  return Gadget::status(name, argument);
}

void eTraceGadget::applyProperties(State* state) {
  // Resolved only once; a later state cannot change the start node.
  if (_startNode || !_owner) return;
  const eString key = _name + ".startPoint";
  const char* name = state ? state->getString(key.c_str(), "") : "";
  if (!*name) {
    _startNode = _owner;
    return;
  }
  _startNode = _owner->findNodeByName(eString(name));
  if (!_startNode) error("Cannot find bone %s in actor %s", name, _owner->getName().c_str());
}

ePoint3 eTraceGadget::localAxis(float code) {
  // Codes outside -1..6 give a zero axis, so the end equals the start. Fractional codes truncate:
  // 2.7 gives +y and -0.5 gives 0, which is +x. Codes 0 and 1 both give +x.
  if (!(code > -1 && code < 6)) return ePoint3();
  switch (int32_t(code)) {
    case 0:
    case 1:
      return ePoint3(1, 0, 0);
    case 2:
      return ePoint3(0, 1, 0);
    case 3:
      return ePoint3(0, -1, 0);
    case 4:
      return ePoint3(0, 0, 1);
    default:
      return ePoint3(0, 0, -1);
  }
}

void eTraceGadget::trace(float length) {
  _tracer.clearResults();
  // Results are cleared first, so any early return leaves no stale hit for status.
  if (!_startNode || !_owner) return;
  eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  const eSRP& start = worldOf(_startNode);
  const ePoint3 s = start.position;
  ePoint3 e;
  if (_traceAxis == -1) {
    // Axis -1 traces straight up by length; a negative length traces down.
    e = s + ePoint3(0, 0, length);
  } else {
    e = s + start.rotation.rotate(localAxis(_traceAxis)) * length;
    const ePoint3 target = hero ? hero->getWorld().position + ePoint3(0, 0, _targetZOffset) : ePoint3();
    if (_interpolationFactorAtStart > 0) {
      if (!hero) return;
      // The hero point itself becomes the end; without a hero the trace is dropped and the results
      // stay cleared.
      e = target;
    } else if (!_autotargetingZ) {
      e.z += _targetZOffset;
    } else if (hero) {
      // Example: s.z 0, length 100 and a unit direction to the target with z 0.5 give an end z of
      // 50.
      e.z = s.z + length * (target - s).normalized().z;
    }
    if (_clampToTarget && hero) {
      const float reach = (target - s).length();
      // Example: length 500 with the hero 200 away pulls the end in to 200 along the same
      // direction.
      if (length > reach) e = s + (e - s).normalized() * reach;
    }
  }
  _tracer._from = s;
  _tracer._to = e;
  // Both limits sit at the end's height.
  _tracer._ceilingLimit = _tracer._groundLimit = e.z;
  _tracer._skipWater = _tracer._skipHurt = false;
  // Once set the hero stays left out of later traces.
  if (_excludeHero && hero) _tracer._ignored = hero;
  // Without a collision box nothing is traced, and the results stay cleared.
  if (eALBox* box = _owner->getALBox()) _tracer.iterateColliders(box);
}
