// Registration of the collision classes, in class-table order (the box
// request's row stands with the hero movement's classes); the box tree
// builder and its tight copy fill the geometry sets' hooks and the vertical
// trace the level preparation's, the zones those of level preparation, the
// proxy walk and the scene dump; the collision gadgets the queries' actor
// visit and the actors' no-collide question; the hero query's hooks wait for
// the hero's gadgets.
#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "collision/CollisionFlags.h"
#include "collision/CollisionGadget.h"
#include "collision/CollisionMesh.h"
#include "collision/CollisionMgr.h"
#include "collision/CollisionPrimitive.h"
#include "collision/FreeDirTrace.h"
#include "collision/GroundTest.h"
#include "collision/HeroServices.h"
#include "collision/HullShapes.h"
#include "collision/IsectAction.h"
#include "collision/Shapes.h"
#include "collision/TightTree.h"
#include "collision/TouchSensor.h"
#include "collision/Zone.h"
#include "core/lang/Hooks.h"
#include "scene/GeoSet.h"
#include "scene/LevelPrep.h"

namespace {

const eHookInfo kCollisionHooks[] = {
    E_HOOK(eIsectAction::acceptCollisionsHook, "eActorCollision"),
    E_HOOK(theHeroQueryHooks.findHullSettings, "eHistory"),
    E_HOOK(theHeroQueryHooks.findAttackState, "eEnemyKiller"),
};

}  // namespace

void registerCollisionClasses() {
  const eTypeInfo* const classes[] = {
      &eActorCollision::typeInfo,
      &eALBox::typeInfo,
      &eALZoneSensor::typeInfo,
      &eBoxZone::typeInfo,
      &eCollision::typeInfo,
      &eCollisionCylinder::typeInfo,
      &eCollisionMesh::typeInfo,
      &eCollisionMgr::typeInfo,
      &eCollisionPrimitive::typeInfo,
      &eCollisionSphere::typeInfo,
      &eCylinderShape::typeInfo,
      &eCylinderZone::typeInfo,
      &eGroundTest::typeInfo,
      &eHShape::typeInfo,
      &eOBoxShape::typeInfo,
      &eSCylinder::typeInfo,
      &eSetCollisionFlags::typeInfo,
      &eSphereShape::typeInfo,
      &eSphereZone::typeInfo,
      &eTouchSensor::typeInfo,
      &eTurnCollisionOff::typeInfo,
      &eZone::typeInfo,
      &AxisListEntryRequest::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
  eGeoSet::buildABBTreeHook = buildABBTree;
  eGeoSet::boxTreeSetHook = deriveTightTree;
  theLevelPrepHooks.traceVertical = traceVerticalNoCollision;
  installZoneHooks();
  installCollisionGadgetHooks();
  registerHooks(kCollisionHooks);
}
