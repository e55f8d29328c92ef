// Registration of the scene graph's classes, in class-table order.
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TraverseAction2.h"

void registerSceneClasses() {
  const eTypeInfo* const classes[] = {
      &eGroup::typeInfo,      &eNode::typeInfo,      &ePivot::typeInfo,      &ePrimitive::typeInfo, &eProxy::typeInfo,
      &eScene::typeInfo,      &eTransform::typeInfo, &eTraverseMsg::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}
