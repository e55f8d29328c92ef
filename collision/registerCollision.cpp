// Registration of the collision classes, in class-table order (the box
// request's row stands with the hero movement's classes); the box tree
// builder fills the geometry sets' hook.
#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "collision/CollisionMgr.h"
#include "collision/Shapes.h"
#include "scene/GeoSet.h"

void registerCollisionClasses() {
  const eTypeInfo* const classes[] = {
      &eALBox::typeInfo,
      &eCollisionMgr::typeInfo,
      &eCylinderShape::typeInfo,
      &eOBoxShape::typeInfo,
      &eSphereShape::typeInfo,
      &AxisListEntryRequest::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
  eGeoSet::buildABBTreeHook = buildABBTree;
}
