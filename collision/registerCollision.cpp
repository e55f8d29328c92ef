// Registration of the collision classes, in class-table order (the box
// request's row stands with the hero movement's classes).
#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"

void registerCollisionClasses() {
  const eTypeInfo* const classes[] = {
      &eALBox::typeInfo,
      &eCollisionMgr::typeInfo,
      &AxisListEntryRequest::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}
