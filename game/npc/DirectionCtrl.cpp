/*
 * Answers the dirCtrl statuses the dispatcher declares. status picks the node asked about: the
 * observer for camera statuses and the last two distant ones, the hero otherwise. It answers the
 * three distance statuses directly and, for the rest, classifies the node with sides and tests the
 * bits. sides writes _frontDistance and _topDistance as it goes, and status reads them straight
 * after.
 */
#include "game/npc/DirectionCtrl.h"

#include <cmath>

#include "app/Application.h"
#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/npc/PathCtrl.h"
#include "jix/Actor.h"
#include "render/Observer.h"

E_DEFINE_CLASS(eDirectionCtrl, "eDirectionCtrl", 0x0000FEBE, &Gadget::typeInfo, plain, eDirectionCtrl::dispatcher)

namespace {

// Hero statuses without argument, then the camera ones, in side-bit order.
const char* const kDirectionSides[] = {"isLeft", "isRight", "isFront", "isBack", "isTop", "isBottom"};
const char* const kCameraSides[] = {"isCameraOnLeft",  "isCameraOnRight", "isCameraOnFront",
                                    "isCameraOnBack",  "isCameraOnTop",   "isCameraOnBottom"};
const char* const kDistantStatuses[] = {"isLeftOverDistant",  "isRightOverDistant",        "isFrontOverDistant",
                                        "isBackOverDistant",  "isTopOverDistant",          "isCameraOnLeftOverDistant",
                                        "isCameraOnRightOverDistant"};
// The side bit each distant status needs.
const int32_t kDistantBits[] = {1, 2, 4, 8, 16, 1, 2};

// Index of name in names, or -1 when it is absent.
int32_t indexIn(const char* const* names, int32_t count, const eString& name) {
  for (int32_t i = 0; i < count; ++i)
    if (name.equalsText(names[i])) return i;
  return -1;
}

}  // namespace

int32_t eDirectionCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("dirCtrl");
    e->enumBoolField("useLocalSRP", eField<&eDirectionCtrl::_useLocalSRP>(), true);
    for (const char* name : kDirectionSides) e->enumStatus(name, nullptr);
    for (const char* name : kCameraSides) e->enumStatus(name, nullptr);
    for (const char* name : kDistantStatuses) e->enumStatus(name, &eFloat::typeInfo);
    // These three, like the distant ones, take a float argument: the distance d.
    for (const char* name : {"isInDistant", "heroUnder", "heroInsight"}) e->enumStatus(name, &eFloat::typeInfo);
  }
  return noHandler(object, message);
}

int32_t eDirectionCtrl::sides(const eTransform* actor, const eTransform* node, float& leftRight) {
  const eSRP& t = _useLocalSRP ? actor->getLocal() : actor->getWorld();
  const ePoint3 p = _useLocalSRP ? node->getLocal().position : node->getWorld().position;
  ePoint4 plane;
  // Each value is the node's signed distance to a plane through the actor's position, whose normal
  // is one of the actor's axes rotated into place; with unit axes, a node 10 units along the
  // rotated +X gives s1 = 10, hence kLeft and leftRight 10.
  const float s1 = plane.setPlane(t.rotation.rotate(ePoint3(1, 0, 0)), t.position).distance(p);
  const float s2 = plane.setPlane(t.rotation.rotate(ePoint3(0, 1, 0)), t.position).distance(p);
  const float s3 = plane.setPlane(t.rotation.rotate(ePoint3(0, 0, 1)), t.position).distance(p);
  leftRight = std::fabs(s1);
  _frontDistance = s2;
  _topDistance = s3;
  // The actor faces -Y: front lies on the negative side.
  return (s1 >= 0 ? kLeft : kRight) | (s2 < 0 ? kFront : kBack) | (s3 > 0 ? kTop : kBottom);
}

bool eDirectionCtrl::status(const eString& name, eObject* argument) {
  const int32_t side = indexIn(kDirectionSides, 6, name);
  const int32_t camera = indexIn(kCameraSides, 6, name);
  const int32_t distant = indexIn(kDistantStatuses, 7, name);
  const bool other = name.equalsText("isInDistant") || name.equalsText("heroUnder") || name.equalsText("heroInsight");
  // Names outside the four groups go to the base class.
  if (side < 0 && camera < 0 && distant < 0 && !other) return Gadget::status(name, argument);
  const eTransform* actor = _owner;
  if (!actor) return false;
  // Distant indices 5 and 6 are the two camera statuses.
  const bool onCamera = camera >= 0 || distant >= 5;
  const eTransform* node = nullptr;
  if (onCamera)
    node = theApplication ? theApplication->getObserver() : nullptr;
  else
    node = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!node) return false;
  const eFloat* f = eKindCast<eFloat>(argument);
  // With no float argument d is 0: isInDistant is then false, and heroUnder is true only with the
  // node below the actor.
  const float d = f ? f->_value : 0.0f;
  if (name.equalsText("isInDistant")) return (node->getWorld().position - actor->getWorld().position).length() < d;
  // True for a node below the actor or less than d above it.
  if (name.equalsText("heroUnder")) return node->getWorld().position.z - actor->getWorld().position.z < d;
  if (name.equalsText("heroInsight")) return isNodeInsight(actor, node, d);
  float leftRight = 0;
  const int32_t bits = sides(actor, node, leftRight);
  // The lists follow the SideBits order, so index i tests bit 1 << i.
  if (side >= 0) return (bits & (1 << side)) != 0;
  if (camera >= 0) return (bits & (1 << camera)) != 0;
  const int32_t need = kDistantBits[distant];
  // The node must first be on the side asked about.
  if (!(bits & need)) return false;
  // Left and right ask for farther than d; front, back and top for nearer.
  if (need <= kRight) return leftRight > d;
  // Top uses |s3|, front and back use |s2|; isFrontOverDistant with d 100 is true for a node 40 in
  // front.
  return std::fabs(need == kTop ? _topDistance : _frontDistance) < d;
}
