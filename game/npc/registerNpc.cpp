// Registration of the non-player creatures' classes, in class-table order.
#include "core/lang/TypeInfo.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/SplineBase.h"

void registerNpcClasses() {
  Object::registerTypeInfo(&eNaviPoint::typeInfo);
  Object::registerTypeInfo(&eSplineBase::typeInfo);
}
