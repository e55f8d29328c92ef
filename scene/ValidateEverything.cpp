/*
 * Walks a scene tree once, starting from the identity. It sets each transform's world and previous
 * world, bakes static controllers into local transforms, fits collision boxes to world bounds, and
 * marks NF_UPDATED on every node whose subtree needs per-tick updates. visit picks one visitX
 * method by the node's kind, and each visitX returns whether the node must be updated.
 * visitChildren sets or clears each child's flag from that result and ORs the results upward,
 * while force passes down to make a whole subtree count as moving.
 */
#include "scene/ValidateEverything.h"

#include <iostream>

#include "anim/Ctrl.h"
#include "collision/ALBox.h"
#include "core/math/Matrix4.h"
#include "render/Light.h"
#include "scene/Billboard.h"
#include "scene/Geometry.h"
#include "scene/LateKind.h"
#include "scene/LevelPrep.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/ShapeNodes.h"
#include "scene/WSGroup.h"
#include "scene/XRef.h"
#include "scene/ZoneHooks.h"

namespace {

// Classes of later subsystems that the dispatch tells apart.
const eLateKind kMenuKind("eMenu");
// These kinds are tested by class name through eLateKind.
const eLateKind kParticleEmiterKind("eParticleEmiter");
const eLateKind kListenerKind("eListener");
const eLateKind kObserverKind("eObserver");
const eLateKind kGroundTestKind("eGroundTest");
const eLateKind kBezierSplineNodeKind("eBezierSplineNode");

void setBounds(eALBox* box, const eBox3& b) { box->setBounds(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z); }

}  // namespace

// Each call uses a fresh validator, so the XRef targets are walked as separate trees from the
// identity.
void validateEverything(eNode* root) {
  eValidateEverything validator;
  validator.validate(root);
}

void eValidateEverything::validate(eNode* root) {
  _root = root;
  const eSRP world = eSRP::identity();
  if (ePivot* pivot = eKindCast<ePivot>(root))
    visitPivot(pivot, world, false);
  else
    visit(root, world, false);
  // The root is always marked, whatever its subtree returned.
  root->setFlag(NF_UPDATED);
}

bool eValidateEverything::needsUpdate(eNode* node, const eSRP&, bool) {
  // A node with an alpha controller, or one held by more than one owner, counts as needing
  // updates.
  return node->_alphaCtrl || node->refCount() > 1;
}

bool eValidateEverything::updateBox(eGeometry* node, const eSRP& world) {
  eALBox* albox = node->getALBox();
  if (!albox) return false;
  const eBox3& box = node->getBox();
  // A box with max.x below min.x leaves the collision box unchanged and only prints a warning.
  if (box.max.x >= box.min.x)
    setBounds(albox, world.getMatrix().transformBox(box));
  else
    std::cout << "WARNING: invalid box bound for [" << node->getTypeInfo()->name << "]: " << node->getName().c_str()
              << std::endl;
  // The result is true whenever a collision box exists, even when its bound was invalid.
  return true;
}

bool eValidateEverything::visitSphNode(eGeometry* node, const eSRP& world, bool force) {
  return visitGeometry(node, world, force);
}

bool eValidateEverything::visitCylNode(eGeometry* node, const eSRP& world, bool force) {
  // Invalidating the box makes getBox recompute it before updateBox reads it.
  node->invalidateBox();
  return visitGeometry(node, world, force);
}

bool eValidateEverything::visitGeometry(eGeometry* node, const eSRP& world, bool force) {
  const bool hasBox = updateBox(node, world);
  const bool r = needsUpdate(node, world, force);
  // With a collision box, force makes the geometry count as moving; without one, force is ignored.
  return hasBox ? r || force : r;
}

bool eValidateEverything::bakeController(eTransform* node) {
  eCtrl<eSRP>* ctrl = node->getSRPCtrl();
  if (!ctrl) return false;
  // An animated controller is kept and the node needs updates. A static one is evaluated once with
  // no context, stored as the local transform and removed, so it adds no need.
  if (ctrl->isAnimated()) return true;
  node->setLocal(ctrl->evaluate(static_cast<const eAnimate*>(nullptr)));
  node->markBoundDirty();
  node->setSRPCtrl(nullptr);
  return false;
}

bool eValidateEverything::visitPivot(ePivot* node, const eSRP& world, bool force) {
  // Without NF_SRP_INHERITANCE the pivot is placed relative to the identity, not to the parent's
  // world.
  const eSRP base = node->hasFlag(NF_SRP_INHERITANCE) ? world : eSRP::identity();
  // Every pivot but the root counts as moving.
  const bool needs = node != _root || bakeController(node);
  // The local transform is reset to the pivot's initial SRP before the world is composed.
  node->setLocal(node->getInitialSRP());
  node->markBoundDirty();
  const eSRP w = node->getLocal() * base;
  node->_world = w;
  node->_prevWorld = w;
  node->markBoundDirty();
  if (eALBox* albox = node->getALBox()) albox->setCentre(w.position);
  // A moving pivot forces its whole subtree.
  const bool r = visitChildren(node, w, force || needs);
  return needs || r;
}

bool eValidateEverything::visitActor(ePivot* node, const eSRP& world, bool force) {
  // An actor with a compiled script is forced, along with its subtree.
  const bool scripted = theLevelPrepHooks.hasCompiledScript && theLevelPrepHooks.hasCompiledScript(node);
  const bool r = visitPivot(node, world, force || scripted);
  return scripted || r;
}

bool eValidateEverything::visitObserver(eTransform* node, const eSRP& world, bool) {
  // Observers, like sound emitters, always need updates and force their children.
  visitTransform(node, world, true);
  return true;
}

bool eValidateEverything::visitListener(eNode*, const eSRP&, bool) { return true; }

bool eValidateEverything::visitMenu(eGroup* node, const eSRP& world, bool) {
  visitChildren(node, world, true);
  return true;
}

bool eValidateEverything::visitWSGroup(eGroup* node, const eSRP& world, bool force) {
  return visitChildren(node, world, force);
}

bool eValidateEverything::visitSndEmiter(eTransform* node, const eSRP& world, bool) {
  visitTransform(node, world, true);
  return true;
}

bool eValidateEverything::visitGroundTest(eNode*, const eSRP&, bool) { return true; }

// A light needs updates only when it has an alpha controller.
bool eValidateEverything::visitLight(eNode* node, const eSRP&, bool) { return node->_alphaCtrl; }

bool eValidateEverything::visitParticleEmiter(eGroup* node, const eSRP& world, bool) {
  visitChildren(node, world, true);
  return true;
}

bool eValidateEverything::visitBillboard(eTransform* node, const eSRP& world, bool force) {
  // A billboard whose _full is 0 turns about Z, so it and its subtree are forced.
  const bool turnsAboutZ = static_cast<eBillboard*>(node)->_full == 0;
  const bool r = visitTransform(node, world, force || turnsAboutZ);
  return turnsAboutZ || r;
}

bool eValidateEverything::visitTransform(eTransform* node, const eSRP& world, bool force) {
  const bool needs = bakeController(node) || force;
  const eSRP w = node->getLocal() * world;
  node->_world = w;
  node->_prevWorld = w;
  node->markBoundDirty();
  const bool r = visitChildren(node, w, needs);
  return needs || r;
}

bool eValidateEverything::visitBoxZone(eNode* node, const eSRP& world, bool) {
  if (eALBox* albox = node->getALBox()) setBounds(albox, world.getMatrix().transformBox(theZoneHooks.getBox(node)));
  return true;
}

bool eValidateEverything::visitBezierSplineNode(eNode*, const eSRP&, bool) { return false; }

bool eValidateEverything::visitProxy(eTransform* node, const eSRP& world, bool force) {
  const eProxy* proxy = static_cast<eProxy*>(node);
  // A proxy counts as unresolved unless it is loaded or is in the HERO category.
  const bool unresolved = !(proxy->isLoaded() || proxy->_category == eProxy::HERO);
  const bool r = visitTransform(node, world, force || unresolved);
  return unresolved || r;
}

bool eValidateEverything::visitXRefProxy(eNode* node, const eSRP& world, bool force) {
  // The children of an XRef proxy are not visited.
  return needsUpdate(node, world, force);
}

bool eValidateEverything::visitXRefManager(eXRefManager* node, const eSRP&, bool) {
  // The manager's own result is false; each target's tree gets its own walk and marks.
  for (eXRefTarget* target : node->_targets)
    if (target->_root) validateEverything(target->_root);
  return false;
}

bool eValidateEverything::visitChildren(eGroup* group, const eSRP& world, bool force) {
  bool any = false;
  for (int32_t i = 0; i < group->childCount(); ++i) {
    eNode* child = group->childAt(i);
    if (visit(child, world, force)) {
      child->setFlag(NF_UPDATED);
      any = true;
    } else {
      child->clearFlag(NF_UPDATED);
    }
  }
  // A group needs updates when any child does or when it needs them itself.
  return any || needsUpdate(group, world, force);
}

// The order matters: actors come before pivots, XRef proxies before proxies, and proxies, pivots
// and billboards before plain transforms. WSGroups come before groups, and box zones, cylinders
// and spheres before plain geometry, since the later tests also match the earlier kinds.
bool eValidateEverything::visit(eNode* node, const eSRP& world, bool force) {
  eTransform* transform = eKindCast<eTransform>(node);
  eGroup* group = eKindCast<eGroup>(node);
  eGeometry* geometry = eKindCast<eGeometry>(node);
  if (kActorKind.test(node) && node->isKindOf(&ePivot::typeInfo))
    return visitActor(static_cast<ePivot*>(node), world, force);
  if (node->isKindOf(&eXRefProxy::typeInfo)) return visitXRefProxy(node, world, force);
  if (node->isKindOf(&eProxy::typeInfo)) return visitProxy(transform, world, force);
  if (node->isKindOf(&eXRefManager::typeInfo))
    return visitXRefManager(static_cast<eXRefManager*>(node), world, force);
  if (kMenuKind.test(node) && group) return visitMenu(group, world, force);
  if (kParticleEmiterKind.test(node) && group) return visitParticleEmiter(group, world, force);
  if (kSndEmiterKind.test(node) && transform) return visitSndEmiter(transform, world, force);
  if (kListenerKind.test(node)) return visitListener(node, world, force);
  if (kObserverKind.test(node) && transform) return visitObserver(transform, world, force);
  if (node->isKindOf(&ePivot::typeInfo)) return visitPivot(static_cast<ePivot*>(node), world, force);
  if (node->isKindOf(&eBillboard::typeInfo)) return visitBillboard(transform, world, force);
  if (transform) return visitTransform(transform, world, force);
  if (node->isKindOf(&eWSGroup::typeInfo)) return visitWSGroup(group, world, force);
  if (group) return visitChildren(group, world, force);
  if (isBoxZone(node)) return visitBoxZone(node, world, force);
  if (node->isKindOf(&eCylNode::typeInfo)) return visitCylNode(geometry, world, force);
  if (node->isKindOf(&eSphNode::typeInfo)) return visitSphNode(geometry, world, force);
  if (geometry) return visitGeometry(geometry, world, force);
  if (kGroundTestKind.test(node)) return visitGroundTest(node, world, force);
  if (node->isKindOf(&eLight::typeInfo)) return visitLight(node, world, force);
  if (kBezierSplineNodeKind.test(node)) return visitBezierSplineNode(node, world, force);
  // Unrecognised nodes are reported and counted as needing updates.
  std::cout << "unrecognized node[" << node->getTypeInfo()->name << "]: " << node->getName().c_str() << std::endl;
  return true;
}
