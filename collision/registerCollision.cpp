// Registration of the collision classes, in class-table order (the box
// request's row stands with the hero movement's classes); the box tree
// builder fills the geometry sets' hook and the vertical trace the level
// preparation's, the zones those of level preparation, the proxy walk and the
// scene dump; the queries' hook waits for the collision gadgets.
#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "collision/CollisionMgr.h"
#include "collision/FreeDirTrace.h"
#include "collision/IsectAction.h"
#include "collision/Shapes.h"
#include "collision/TouchSensor.h"
#include "collision/Zone.h"
#include "core/lang/Hooks.h"
#include "scene/GeoSet.h"
#include "scene/LevelPrep.h"

namespace {

const eHookInfo kCollisionHooks[] = {
    E_HOOK(eIsectAction::acceptCollisionsHook, "eActorCollision"),
};

}  // namespace

void registerCollisionClasses() {
  const eTypeInfo* const classes[] = {
      &eALBox::typeInfo,
      &eALZoneSensor::typeInfo,
      &eBoxZone::typeInfo,
      &eCollisionMgr::typeInfo,
      &eCylinderShape::typeInfo,
      &eCylinderZone::typeInfo,
      &eOBoxShape::typeInfo,
      &eSphereShape::typeInfo,
      &eSphereZone::typeInfo,
      &eTouchSensor::typeInfo,
      &eZone::typeInfo,
      &AxisListEntryRequest::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
  eGeoSet::buildABBTreeHook = buildABBTree;
  theLevelPrepHooks.traceVertical = traceVerticalNoCollision;
  installZoneHooks();
  registerHooks(kCollisionHooks);
}
