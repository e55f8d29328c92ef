/*
 * Tests a sphere node against whatever overlaps the owner's collision box, on "isectAll". begin
 * looks the sphere up by the start of its name, and "setSphere" can replace it with the node
 * carried in a ref message. isectAll takes the sphere's centre and scaled radius from its parent
 * transform's world frame. It then runs an eDestroyingQuery of eSphereIsectAction over the
 * colliders of that box.
 */
#include "game/gadgets/SphereIsectGadget.h"

#include <cmath>

#include "collision/VolumeQueries.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "game/gadgets/DestroyingQuery.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eSphereIsectGadget, "eSphereIsectGadget", 0x2DC4FFFE, &Gadget::typeInfo, plain,
               eSphereIsectGadget::dispatcher)

int32_t eSphereIsectGadget::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("sphereName", eField<&eSphereIsectGadget::sphereName>(), "<none>");
    e->enumMessage("isectAll", nullptr);
    e->enumMessage("setSphere", &eSphNode::typeInfo);
    return noHandler(object, message);
  }
  eSphereIsectGadget* sensor = static_cast<eSphereIsectGadget*>(object);
  if (!sensor) return noHandler(object, message);
  if (message->is("isectAll")) {
    sensor->isectAll();
    return 1;
  }
  if (message->is("setSphere")) {
    const eRefMsg* carrier = eKindCast<eRefMsg>(message);
    eSphNode* sphere = carrier ? eKindCast<eSphNode>(carrier->_arg.get()) : nullptr;
    // A ref message without an eSphNode falls through, and the gadget keeps its old sphere.
    if (!sphere) return noHandler(object, message);
    sensor->_sphere = sphere;
    return 1;
  }
  return noHandler(object, message);
}

void eSphereIsectGadget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _sphere = static_cast<eSphNode*>(findNodeByNameStartsWith(actor, sphereName, &eSphNode::typeInfo));
  if (!_sphere && !sphereName.equalsText("<none>")) error(" cant find eSphNode : %s ", sphereName.c_str());
  if (!actor->getALBox()) error(" I need interactive albox.");
}

void eSphereIsectGadget::isectAll() {
  eSphNode* sphere = _sphere;
  if (!sphere) {
    warning(" Node was not set. Use '%s.setSphere( Ref<eSphNode> )' or 'prop %s.sphereName'", _name.c_str(),
            _name.c_str());
    return;
  }
  if (!_owner || !_owner->getALBox()) return;
  eTransform* parent = sphere->getParentTransform();
  // The centre is the parent transform's world position; with no transform above, the identity
  // frame puts the sphere at the origin. Example: radius 20 under scale -2 gives 40.
  const eSRP world = parent ? parent->getWorld() : eSRP::identity();
  // A mirrored parent still gives a sphere of positive size.
  const float radius = sphere->_radius * std::fabs(world.scale);
  const ePoint3& centre = world.position;
  eDestroyingQuery<eSphereIsectAction> query(_owner, radius, centre.x, centre.y, centre.z);
  query.iterateColliders(_owner->getALBox());
}
