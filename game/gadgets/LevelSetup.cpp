/*
 * Four level-specific gadgets that share no state. ePlayerStart builds a hero proxy from its
 * properties and attaches it. The box-zone installer edits a named zone and its path camera once
 * at begin. The deflector clamps the hero against two boxes every frame, and eShowCMeshes only
 * registers its class. Each one asks for the hero and the scene when it runs.
 */
#include "game/gadgets/LevelSetup.h"

#include "app/GameServices.h"
#include "collision/Zone.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/camera/Camera.h"
#include "game/camera/PathCamCtrl.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(ePlayerStart, "ePlayerStart", 0xFDE33390, &Gadget::typeInfo, plain, ePlayerStart::dispatcher)
E_DEFINE_CLASS(eZib3L01BoxZoneCameraInstaller, "eZib3L01BoxZoneCameraInstaller", 0xFDE33391, &Gadget::typeInfo,
               plain, eZib3L01BoxZoneCameraInstaller::dispatcher)
E_DEFINE_CLASS(eFocMill471Deflector, "eFocMill471Deflector", 0x05072618, &Gadget::typeInfo, plain, noHandler)
E_DEFINE_CLASS(eShowCMeshes, "eShowCMeshes", 0xFDE4567A, &Gadget::typeInfo, plain, noHandler)

int32_t ePlayerStart::dispatcher(eObject* object, eMsg* message) {
  // Only the enumeration is answered; every other message goes to noHandler.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("pos.x", eField<&ePlayerStart::_x>(), 0);
    e->enumFloatField("pos.y", eField<&ePlayerStart::_y>(), 0);
    e->enumFloatField("pos.z", eField<&ePlayerStart::_z>(), 0);
    e->enumFloatField("yaw", eField<&ePlayerStart::_yaw>(), 0);
  }
  return noHandler(object, message);
}

void ePlayerStart::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (_proxy) _proxy->detachFromParent();
  _proxy = new eProxy;
  _proxy->setName(_name);
  _proxy->_category = eProxy::HERO;
  // Only position and rotation are replaced; the rest of the new proxy's local frame stays as
  // made.
  eSRP local = _proxy->getLocal();
  local.position = ePoint3(_x, _y, _z);
  local.rotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(_yaw)}.toQuat();
  _proxy->setLocal(local);
  _proxy->markBoundDirty();
  // World is written straight from local because the proxy's parent is the scene, so the start
  // search sees it placed before any update.
  _proxy->_world = local;
  if (eScene* scene = eScene::getCurrent()) scene->attachChild(_proxy, -1);
  info("creating.");
}

void ePlayerStart::end(Actor* actor, State* state) {
  if (_proxy) _proxy->detachFromParent();
  Gadget::end(actor, state);
}

int32_t eZib3L01BoxZoneCameraInstaller::dispatcher(eObject* object, eMsg* message) {
  using T = eZib3L01BoxZoneCameraInstaller;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("z", eField<&T::_z>(), 256);
    e->enumStringField("name", eField<&T::_zoneName>(), "BoxZone02");
  }
  return noHandler(object, message);
}

void eZib3L01BoxZoneCameraInstaller::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  eNode* node = scene ? scene->findNodeByName(_zoneName) : nullptr;
  eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
  // A missing zone or hero returns silently; only a wrong node type or camera is warned about.
  if (!node || !hero) return;
  eBoxZone* zone = eKindCast<eBoxZone>(node);
  if (!zone) {
    warning("'%s' is no box zone: nothing installed.", _zoneName.c_str());
    return;
  }
  // The zone was made for one camera: anything else is a level the gadget
  // does not know, better left as the level file made it.
  const TArray<eAction>& enter = zone->_enterActions._actions;
  // Only the first enter action is examined; later actions never qualify a zone.
  eCamera* camera = enter.count > 0 ? eKindCast<eCamera>(enter[0]._target.get()) : nullptr;
  ePathCamCtrl* path = camera ? eKindCast<ePathCamCtrl>(camera->getController()) : nullptr;
  if (!path) {
    warning("the first enter action of '%s' is for no level camera with a path controller: nothing installed.",
            _zoneName.c_str());
    return;
  }
  // The box is changed only after every check passed, so a rejected zone stays untouched. For
  // example, x -50..50 becomes -250..250 and max.y grows by 300. Each further begin widens it
  // again and adds another pair of actions.
  zone->_box.min.x -= kWiden;
  zone->_box.max.x += kWiden;
  zone->_box.max.y += kLengthen;
  // The sensor box is refitted at the zone's next update.
  zone->_flags |= NF_WORLD_CHANGED;
  // The path camera keeps following past its path's end while the hero is in the widened zone.
  path->_stopAtEnd = false;
  const eString blend("offsetZ.blend");
  zone->addEnterAction(eAction(hero, blend, new eFloatPair(_z, kBlendTime), 0, false));
  zone->addLeaveAction(eAction(hero, blend, new eFloatPair(0, kBlendTime), 0, false));
}

void eFocMill471Deflector::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A name not found leaves its link null, and deflect then skips it.
  _boxes[0] = eKindCast<eTransform>(findNodeByNameAndType(actor, eString("Box14"), &eTransform::typeInfo));
  _boxes[1] = eKindCast<eTransform>(findNodeByNameAndType(actor, eString("Box15"), &eTransform::typeInfo));
}

void eFocMill471Deflector::update(eAnimate&) {
  eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  // Box15 sees the hero already moved by Box14, because deflect writes the position at once.
  for (const eWeakLink<eTransform>& box : _boxes) deflect(box, hero);
}

void eFocMill471Deflector::deflect(eTransform* box, eTransform* hero) {
  if (!box || !hero) return;
  const eSRP& frame = box->getWorld();
  // The hero's world position, in the box's frame.
  ePoint3 l = frame.inverse().transformPoint(hero->getWorld().position);
  if (!kCorner.contains(l)) return;
  // Above z -90 the corner is a wall at y -230; below it the wall leans
  // from y -100 at the box's floor out to -230.
  constexpr float kWallY = -230, kFloorY = -100, kFloorZ = -200, kSlopeHeight = 110, kTopZ = -90;
  if (l.z >= kTopZ) {
    l.y = kWallY;
  } else {
    // At l.z -145 the slope is -100 + (-130) * 55 / 110 = -165, so a hero at y -120 goes to -165
    // while one at y -200 stays.
    const float slope = kFloorY + (kWallY - kFloorY) * (l.z - kFloorZ) / kSlopeHeight;
    if (slope < l.y) l.y = slope;
  }
  eSRP local = hero->getLocal();
  // The world point is written as the hero's local position and copied to _world, which treats the
  // hero's parent frame as the world.
  local.position = frame.transformPoint(l);
  hero->setLocal(local);
  hero->markBoundDirty();
  hero->_world = local;
}
