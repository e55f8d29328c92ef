/*
 * Sphere and cylinder collision gadgets placed on a bone of the actor. The bone is resolved at the
 * first applyProperties. From then on, getPosition puts the shape at the bone's world position
 * plus a script offset, which can be scaled and rotated by the bone. The script message "isect"
 * builds a query of the shape at that position and runs it from the owner's box. Its outcome is
 * stored and read back through the status "anyWorldCollision". Only the sphere takes messages that
 * change its radius.
 */
#include "collision/CollisionPrimitive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "collision/VolumeQueries.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eCollisionPrimitive, "eCollisionPrimitive", 0x0002FC00, &eCollision::typeInfo, abstract,
               eCollisionPrimitive::dispatcher)
E_DEFINE_CLASS(eCollisionSphere, "eCollisionSphere", 0x0002FC01, &eCollisionPrimitive::typeInfo, plain,
               eCollisionSphere::dispatcher)
E_DEFINE_CLASS(eCollisionCylinder, "eCollisionCylinder", 0x0002FC02, &eCollisionPrimitive::typeInfo, plain,
               eCollisionCylinder::dispatcher)

namespace {

// When no node has this default name, the owner is used silently; any other missing name raises an
// error.
constexpr const char* kDefaultBone = "Kolizja";

// A bone's world transform: its own when it is a transform, else its
// nearest enclosing transform's.
eSRP worldOf(eNode* node) {
  eTransform* frame = eKindCast<eTransform>(node);
  if (!frame) frame = node->getParentTransform();
  // A bone with no transform above it uses the identity, so its position is the origin plus the
  // offset.
  return frame ? frame->getWorld() : eSRP::identity();
}

}  // namespace

int32_t eCollisionPrimitive::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("bone", &eString2::typeInfo, true);
    e->enumBoolField("offsetInLocal", eField<&eCollisionPrimitive::_offsetInLocal>(), false);
    e->enumFloatField("offsetX", eField<&eCollisionPrimitive::_offsetX>(), 0);
    e->enumFloatField("offsetY", eField<&eCollisionPrimitive::_offsetY>(), 0);
    e->enumFloatField("offsetZ", eField<&eCollisionPrimitive::_offsetZ>(), 0);
    e->enumBoolField("useScaling", eField<&eCollisionPrimitive::_useScaling>(), false);
    e->enumMessage("isect", nullptr);
    e->enumStatus("anyWorldCollision", nullptr);
  } else if (object && message->is("isect")) {
    static_cast<eCollisionPrimitive*>(object)->isect();
    return 1;
  }
  return eCollision::dispatcher(object, message);
}

void eCollisionPrimitive::applyProperties(State* state) {
  eCollision::applyProperties(state);
  // The bone is looked up once; later states keep it even if they name another.
  if (_bone) return;
  const char* name = state->getString((_name + ".bone").c_str(), kDefaultBone);
  eNode* bone = findNode(_owner, eString(name));
  if (!bone && strcmp(name, kDefaultBone) != 0) error("no bone or dummy named : '%s'.", name);
  _bone = bone ? bone : _owner;
}

bool eCollisionPrimitive::status(const eString& name, eObject* argument) {
  if (name.equalsText("anyWorldCollision")) return _anyWorldCollision != 0;
  return eCollision::status(name, argument);
}

void eCollisionPrimitive::getPosition(ePoint3& out) {
  if (!_bone) {
    eCollision::getPosition(out);
    return;
  }
  const eSRP world = worldOf(_bone);
  ePoint3 offset(_offsetX, _offsetY, _offsetZ);
  // Scaling comes before rotation. For example, scale 2 turns offset (1,0,0) into (2,0,0), and
  // only then is it rotated.
  if (_useScaling) offset = offset * world.scale;
  if (_offsetInLocal) offset = world.rotation.rotate(offset);
  out = world.position + offset;
}

float eCollisionPrimitive::scaled(float size) {
  // The absolute value keeps a mirrored bone from giving a negative size: scale -2 and size 5 give
  // 10.
  return _useScaling && _bone ? size * std::fabs(worldOf(_bone).scale) : size;
}

void eCollisionPrimitive::runOwnQuery(eIsectAction& query) {
  query._findAll = 1;
  query.setOwner(_owner);
  eALBox* box = _owner ? _owner->getALBox() : nullptr;
  // An owner without a box records no world collision, with no query run.
  _anyWorldCollision = box && query.iterateColliders(box) ? 1 : 0;
}

int32_t eCollisionSphere::dispatcher(eObject* object, eMsg* message) {
  static const char* const kSizeMessages[] = {"setR", "increase", "decrease"};
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("r", eField<&eCollisionPrimitive::_r>(), 10);
    for (const char* name : kSizeMessages) e->enumMessage(name, &eFloat::typeInfo);
    return eCollisionPrimitive::dispatcher(object, message);
  }
  eCollisionSphere* self = static_cast<eCollisionSphere*>(object);
  eRefMsg* carrier = eKindCast<eRefMsg>(message);
  eFloat* value = carrier ? eKindCast<eFloat>(carrier->_arg.get()) : nullptr;
  // Size messages need a float argument; one without it goes to the base dispatcher.
  if (!self || !value) return eCollisionPrimitive::dispatcher(object, message);
  if (message->is("setR")) {
    self->_r = value->_value;
  } else if (message->is("increase")) {
    self->_r += value->_value;
  } else if (message->is("decrease")) {
    // Shrinking clamps at zero: r 3 decreased by 5 becomes 0, while "increase" has no upper limit.
    self->_r = std::max(self->_r - value->_value, 0.0f);
  } else {
    return eCollisionPrimitive::dispatcher(object, message);
  }
  return 1;
}

void eCollisionSphere::isect() {
  ePoint3 centre;
  getPosition(centre);
  eSphereIsectAction query(getRadius(), centre.x, centre.y, centre.z);
  // Only the sphere's query sets _allGadgets; the cylinder's query keeps what its constructor
  // gave.
  query._allGadgets = true;
  runOwnQuery(query);
}

int32_t eCollisionCylinder::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The cylinder's r and h default to 10 each and have no resize messages.
    e->enumFloatField("r", eField<&eCollisionPrimitive::_r>(), 10);
    e->enumFloatField("h", eField<&eCollisionCylinder::_h>(), 10);
  }
  return eCollisionPrimitive::dispatcher(object, message);
}

void eCollisionCylinder::isect() {
  ePoint3 centre;
  getPosition(centre);
  eCylinderIsectAction query(getRadius(), getHeight(), centre.x, centre.y, centre.z);
  runOwnQuery(query);
}
