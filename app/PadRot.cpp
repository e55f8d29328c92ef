/*
 * Turns a look-at controller's bone by a yaw and a pitch in degrees. The owner's pad gadget stick
 * moves them at set rates within limits. The gadget can also show a crosshair on the scene's 2D
 * overlay. begin finds the pad gadget and then finds or builds the crosshair node, which gadgets
 * in one scene share through sightUsers; end detaches the node only when no other user still holds
 * it. Messages switch double speed, show or hide the crosshair, and zero the angles.
 */
#include "app/PadRot.h"

#include <algorithm>
#include <vector>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "app/GameServices.h"
#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "scene/Cache.h"
#include "scene/DebugKeys.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/actions.h"
#include "scene/prepare.h"

E_DEFINE_CLASS(ePadRot, "ePadRot", 0x3C1A9105, &eLookAtCtrl::typeInfo, plain, ePadRot::dispatcher)

namespace {

const char* const kSightName = "ortho sight root";
const char* const kSightBitmap = "menu/interfejs3/celownik.tga";

// The begun gadgets that hold a crosshair: the last one of a crosshair to
// end takes it out of the overlay.
std::vector<ePadRot*>& sightUsers() {
  static std::vector<ePadRot*> users;
  return users;
}

// The 64 x 64 crosshair at the centre of the 640 x 480 overlay, hidden, as
// the last child of overlay.
eNode* buildSight(eGroup* overlay) {
  eRef<eBitmap> bitmap = eKindCast<eBitmap>(Cache::getShared(eString(kSightBitmap), eBitmap::loadShared).get());
  eRef<eMaterial> material = new eMaterial(new eTexture(bitmap));
  material->_flags |= eMaterial::TWO_SIDED | eMaterial::TM_BLEND << 1;
  material->_state = new eMaterialState;
  material->_state->_emissive = ePoint4(1, 1, 1, 1);
  eTransform* root = new eTransform(eString(kSightName), nullptr);
  egeo::Plane* plane = new egeo::Plane(eString("celownik"), root, material, 32, 32, false, 1, 2);
  plane->setALBox(nullptr);
  root->_local.position = ePoint3(320, 240, 0);
  root->markBoundDirty();
  root->attachTo(overlay, -1);
  root->_flags &= ~NF_VISIBLE;
  stripify(root);
  deindexGeometry(root);
  prepareForDrawing(root);
  return root;
}

}  // namespace

int32_t ePadRot::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("minYaw", eField<&ePadRot::minYaw>(), -45);
    e->enumFloatField("maxYaw", eField<&ePadRot::maxYaw>(), 45);
    e->enumFloatField("minPitch", eField<&ePadRot::minPitch>(), -15);
    e->enumFloatField("maxPitch", eField<&ePadRot::maxPitch>(), 15);
    e->enumIntField("secondAxis", eField<&ePadRot::secondAxis>(), 0);
    e->enumFloatField("yawStep", eField<&ePadRot::yawStep>(), 10);
    e->enumFloatField("pitchStep", eField<&ePadRot::pitchStep>(), 10);
    e->enumBoolField("allowPadManipulation", eField<&ePadRot::allowPadManipulation>(), false);
    e->enumBoolField("showSight", eField<&ePadRot::showSight>(), false);
    for (const char* name : {"setAnglesToZero", "showSight", "hideSight", "enableSpeed", "disableSpeed"})
      e->enumMessage(name, nullptr);
    return eLookAtCtrl::dispatcher(object, message);
  }
  // Any other message goes to the instance; without one, it goes to the base.
  ePadRot* rot = static_cast<ePadRot*>(object);
  if (!rot) return eLookAtCtrl::dispatcher(object, message);
  if (message->is("enableSpeed") || message->is("disableSpeed")) {
    rot->_speed = message->is("enableSpeed");
  } else if (message->is("showSight") || message->is("hideSight")) {
    rot->setSightVisible(message->is("showSight"));
  } else if (message->is("setAnglesToZero")) {
    rot->_yaw = rot->_pitch = 0;
  } else {
    return eLookAtCtrl::dispatcher(object, message);
  }
  // Returning 1 marks the message as handled here.
  return 1;
}

// Leaves the user list but, unlike end, never detaches the node.
ePadRot::~ePadRot() { releaseSight(); }

void ePadRot::begin(Actor* actor, State* state) {
  eLookAtCtrl::begin(actor, state);
  _pad = eKindCast<ePadGadget>(actor->findGadget(&ePadGadget::typeInfo));
  if (!_pad) error(" ePadGadget is nedeed.");
  _yaw = _pitch = 0;
  _speed = false;
  // Dropped first, so a gadget begun again is listed only once and does not keep a crosshair from
  // an earlier scene.
  releaseSight();
  eScene* scene = eScene::getCurrent();
  if (!scene) return;
  // A crosshair already in the scene, found by its name, is reused, so gadgets in one scene share
  // a single node.
  _sight = findNode(scene, eString(kSightName));
  if (!_sight) {
    eGroup* overlay = thePresentationHooks.findFirstOrtho2D ? thePresentationHooks.findFirstOrtho2D(scene) : nullptr;
    if (overlay) _sight = buildSight(overlay);
  }
  // Only a gadget that got a crosshair is listed.
  if (_sight) sightUsers().push_back(this);
}

void ePadRot::end(Actor* actor, State* state) {
  // Kept here because releaseSight clears _sight; the check that follows looks for another user of
  // the same node.
  const eRef<eNode> sight = _sight;
  releaseSight();
  const auto sharing = [&](const ePadRot* user) { return user->_sight == sight.get(); };
  if (sight && std::none_of(sightUsers().begin(), sightUsers().end(), sharing)) sight->detachFromParent();
  // The extra rotation stays on the bone.
  Gadget::end(actor, state);
}

void ePadRot::releaseSight() {
  std::erase(sightUsers(), this);
  _sight = nullptr;
}

void ePadRot::update(eAnimate& player) {
  if (!_enabled) return;
  const float dt = player._lastStep;
  // Speed doubles both rates.
  const float ys = _speed ? 2 * yawStep : yawStep;
  const float ps = _speed ? 2 * pitchStep : pitchStep;
  if (allowPadManipulation) {
    const ePoint3 s = _pad->getStick();
    // Example: yawStep 10, stick x 1 and a step of 1 add 10 degrees each update; with maxYaw 45,
    // the fifth such update stops at 45.
    _yaw += s.x * ys * dt;
    _pitch -= s.y * ps * dt;  // the stick pushed forward raises the aim
    if (_yaw < minYaw) {
      _yaw = minYaw;
    } else if (_yaw > maxYaw) {
      _yaw = maxYaw;
    }
    if (_pitch < minPitch) {
      _pitch = minPitch;
    } else if (_pitch > maxPitch) {
      _pitch = maxPitch;
    }
  }
  // Only at one value of the backslash debug key's count do profiler series 4 and 1 plot yaw and
  // pitch.
  if (getDebugKeyCount('\\') % 13 == 2) {
    profilerProbes[4] = _yaw;
    profilerSeries[4].name = "_yaw";
    profilerProbes[1] = _pitch;
    profilerSeries[1].name = "_pitch";
  }
  // The rotation is rebuilt each update from the totals in degrees, turned into binary angles,
  // with secondAxis passed as given. It is applied even with pad manipulation off, so
  // setAnglesToZero still takes effect.
  if (_ctrl) {
    _ctrl->setRotation(twoAxisTurn(truncateAngle(double(_yaw) * kDegreesToBinary), secondAxis,
                                   truncateAngle(double(_pitch) * kDegreesToBinary)));
  }
}

void ePadRot::restart() {
  eLookAtCtrl::restart();
  _yaw = _pitch = 0;
  // The crosshair node may be shared, so hiding it here hides it for every gadget using it.
  setSightVisible(false);
}

void ePadRot::setSightVisible(bool visible) {
  if (!_sight) return;
  if (visible) {
    _sight->_flags |= NF_VISIBLE;
  } else {
    _sight->_flags &= ~NF_VISIBLE;
  }
}
