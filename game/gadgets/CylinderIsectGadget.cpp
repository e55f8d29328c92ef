/*
 * Tests a cylinder in the level against everything overlapping the owner's collision box each time
 * a script sends "isectAll". begin finds the cylinder by name prefix, and "setCylinder" can
 * replace it. Each test builds a new destroying query from the cylinder's world placement.
 */
#include "game/gadgets/CylinderIsectGadget.h"

#include <cmath>

#include "collision/VolumeQueries.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "game/gadgets/DestroyingQuery.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eCylinderIsectGadget, "eCylinderIsectGadget", 0x2DC4FFFF, &Gadget::typeInfo, plain,
               eCylinderIsectGadget::dispatcher)

int32_t eCylinderIsectGadget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("cylinderName", eField<&eCylinderIsectGadget::cylinderName>(), "<none>");
    e->enumMessage("isectAll", nullptr);
    e->enumMessage("setCylinder", &eCylNode::typeInfo);
    return noHandler(object, message);
  }
  eCylinderIsectGadget* sensor = static_cast<eCylinderIsectGadget*>(object);
  if (!sensor) return noHandler(object, message);
  if (message->is("isectAll")) {
    sensor->isectAll();
    return 1;
  }
  if (message->is("setCylinder")) {
    const eRefMsg* carrier = eKindCast<eRefMsg>(message);
    // Only a reference message carrying an eCylNode is taken; anything else is left unhandled.
    eCylNode* cylinder = carrier ? eKindCast<eCylNode>(carrier->_arg.get()) : nullptr;
    if (!cylinder) return noHandler(object, message);
    sensor->_cylinder = cylinder;
    return 1;
  }
  return noHandler(object, message);
}

void eCylinderIsectGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _cylinder = static_cast<eCylNode*>(findNodeByNameStartsWith(actor, cylinderName, &eCylNode::typeInfo));
  if (!_cylinder && !cylinderName.equalsText("<none>")) error(" cant find eCylNode : %s ", cylinderName.c_str());
  if (!actor->getALBox()) error(" I need interactive albox.");
}

void eCylinderIsectGadget::isectAll() {
  eCylNode* cylinder = _cylinder;
  if (!cylinder) {
    warning(" Node was not set. Use '%s.setCylinder( Ref<eCylNode> )' or 'prop %s.cylinderName'", _name.c_str(),
            _name.c_str());
    return;
  }
  if (!_owner || !_owner->getALBox()) return;
  eTransform* parent = cylinder->getParentTransform();
  // A cylinder without a parent transform uses the identity placement.
  const eSRP world = parent ? parent->getWorld() : eSRP::identity();
  // A mirrored parent still gives a cylinder of positive size.
  const float scale = std::fabs(world.scale);
  const float radius = cylinder->_radius * scale, height = cylinder->_height * scale;
  // The query takes the middle, so the world position counts as the cylinder's base: radius 1 and
  // height 3 under scale -2 become radius 2 and height 6, with the centre 3 above the position.
  const ePoint3 centre = world.position + ePoint3(0, 0, height / 2);
  eDestroyingQuery<eCylinderIsectAction> query(_owner, radius, height, centre.x, centre.y, centre.z);
  query.iterateColliders(_owner->getALBox());
}
