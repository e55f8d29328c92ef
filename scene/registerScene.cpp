// Registration of the scene graph's classes, in class-table order.
#include "scene/AmbientLight.h"
#include "scene/Billboard.h"
#include "scene/MultiTransform.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/SceneHooks.h"
#include "scene/ShapeNodes.h"
#include "scene/TraverseAction2.h"
#include "scene/TriMesh.h"
#include "scene/WSGroup.h"
#include "scene/XRef.h"

// Registers each type record with Object in array order, then installs the reapplyMaterial hook
// that validatePassMasks calls for geometry-kind nodes, and finally calls registerSceneHooks.
void registerSceneClasses() {
  const eTypeInfo* const classes[] = {
      &eAmbientLight::typeInfo, &eBillboard::typeInfo, &eCylNode::typeInfo,   &eGeoEdge::typeInfo,     &eGeometry::typeInfo,
      &eGeoSet::typeInfo,    &eGroup::typeInfo,     &eModifier::typeInfo,    &eMultiTransform::typeInfo,
      &eNode::typeInfo,      &ePivot::typeInfo,     &ePrimitive::typeInfo,   &eProxy::typeInfo,
      &eScene::typeInfo,     &eSphNode::typeInfo,   &eTransform::typeInfo,   &eTraverseMsg::typeInfo,
      &eTriMesh::typeInfo,   &eWSGroup::typeInfo,   &eWSGroupCtrl::typeInfo, &eXRefManager::typeInfo,
      &eXRefProxy::typeInfo, &eXRefTarget::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
  theSceneHooks.reapplyMaterial = [](eNode* node) {
    // The cast relies on callers passing only geometries; setting the current material again
    // reapplies it.
    eGeometry* geometry = static_cast<eGeometry*>(node);
    geometry->setMaterial(geometry->getMaterial());
  };
  registerSceneHooks();
}
