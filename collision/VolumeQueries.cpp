/*
 * Runs the volume queries' visits: each shape test from ShapeTests.h gets the query itself as the
 * sink for its contacts, and volumeAnswer turns its boolean result into the walk's answer. Node
 * visits first let the skip hooks answer for the node (a nonzero answer is returned unchanged),
 * then test, then call reportTouch. Triangle visits hand on only the first index; the shape
 * routine fetches the corners itself through _nodeSRP. eEnemyIA builds on the cylinder query,
 * reading _hitNow after each base visit to fill _touched, which its iterateColliders empties
 * first.
 */
#include "collision/VolumeQueries.h"

#include <cmath>

#include "collision/CollisionStats.h"
#include "collision/ShapeTests.h"
#include "core/math/Matrix4.h"
#include "scene/Pivot.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"

// ---- vertical cylinder

eSRP eCylinderIsectAction::frame() const { return {eQuat::identity(), _centre - ePoint3(0, 0, _height / 2), 1}; }

// The node stands in its transform's frame; each cylinder's axis is tested
// against the other.
int32_t eCylinderIsectAction::visitCylNode(eCylNode* node) {
  if (const int32_t r = skipCylNode(node)) return r;
  // frame() is virtual, so eOCylinderIsectAction reaches this visit with its tilted _frame, while
  // the plain cylinder gets an unrotated frame whose origin is its base, half the height below
  // _centre.
  const eSRP own = frame();
  const bool intoNode =
      orientedCylinderVsCylinder(*this, own, _radius, _height, _nodeSRP, node->_radius, node->_height, node);
  // Both directions run as separate statements, so neither is skipped when the other already found
  // contact and each reports its own contacts.
  const bool intoQuery =
      orientedCylinderVsCylinder(*this, _nodeSRP, node->_radius, node->_height, own, _radius, _height, node);
  reportTouch(node);
  return volumeAnswer(*this, intoNode || intoQuery);
}

int32_t eCylinderIsectAction::visitSphNode(eSphNode* node) {
  if (const int32_t r = skipSphNode(node)) return r;
  // The query passes its middle; the sphere's centre is the node transform's position.
  const bool contact = cylinderVsSphere(*this, _radius, _height, _centre, node->_radius, _nodeSRP.position);
  reportTouch(node);
  return volumeAnswer(*this, contact);
}

int32_t eCylinderIsectAction::visitCollisionCylinder(eQueryGadget* gadget) {
  ePoint3 at;
  gadget->getPosition(at);
  return volumeAnswer(*this,
                      cylinderVsCylinder(*this, _radius, _height, _centre, gadget->getRadius(), gadget->getHeight(), at));
}

int32_t eCylinderIsectAction::visitCollisionSphere(eQueryGadget* gadget) {
  ePoint3 at;
  gadget->getPosition(at);
  return volumeAnswer(*this, cylinderVsSphere(*this, _radius, _height, _centre, gadget->getRadius(), at));
}

void eCylinderIsectAction::getWorldBox(eBox3& out) {
  // Radius 1 and height 4 at (0,0,10) give the box (-1,-1,8)..(1,1,12).
  const ePoint3 half(_radius, _radius, _height / 2);
  out = {_centre - half, _centre + half};
}

int32_t eCylinderIsectAction::processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) {
  // The index a is the triangle's index; b and c are not read.
  return volumeAnswer(*this, cylinderVsTriangle(*this, _radius, _height, _centre, mesh, _nodeSRP, a));
}

// ---- oriented cylinder

int32_t eOCylinderIsectAction::visitSphNode(eSphNode* node) {
  if (const int32_t r = skipSphNode(node)) return r;
  const bool contact = sphereVsLocalCylinder(*this, _frame, _radius, _height, _nodeSRP.position, node->_radius);
  reportTouch(node);
  return volumeAnswer(*this, contact);
}

int32_t eOCylinderIsectAction::visitCollisionSphere(eQueryGadget* gadget) {
  ePoint3 at;
  gadget->getPosition(at);
  return volumeAnswer(*this, sphereVsLocalCylinder(*this, _frame, _radius, _height, at, gadget->getRadius()));
}

void eOCylinderIsectAction::getWorldBox(eBox3& out) {
  // The local box spans z from 0 to height, because _frame's origin is the base.
  out = _frame.getMatrix().transformBox({{-_radius, -_radius, 0}, {_radius, _radius, _height}});
}

int32_t eOCylinderIsectAction::processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) {
  return volumeAnswer(*this, orientedCylinderVsTriangle(*this, _radius, _height, _frame, mesh, _nodeSRP, a));
}

// ---- sphere

int32_t eSphereIsectAction::visitCylNode(eCylNode* node) {
  if (const int32_t r = skipCylNode(node)) return r;
  const bool contact = sphereVsLocalCylinder(*this, _nodeSRP, node->_radius, node->_height, _centre, _radius);
  reportTouch(node);
  return volumeAnswer(*this, contact);
}

int32_t eSphereIsectAction::visitSphNode(eSphNode* node) {
  if (const int32_t r = skipSphNode(node)) return r;
  // Counted only for sphere-against-sphere tests.
  ++collisionCounters.sphNodeTests;
  const bool contact = sphereVsSphere(*this, _radius, _centre, node->_radius, _nodeSRP.position);
  reportTouch(node);
  return volumeAnswer(*this, contact);
}

int32_t eSphereIsectAction::visitCollisionCylinder(eQueryGadget* gadget) {
  // Answering 0 lets the walk go on past the skipped gadget.
  if (!gadget->getHeroResponse() && !_allGadgets) return 0;
  ePoint3 at;
  gadget->getPosition(at);
  // The gadget is the cylinder here and the query the sphere, so the arguments swap roles.
  return volumeAnswer(*this, cylinderVsSphere(*this, gadget->getRadius(), gadget->getHeight(), at, _radius, _centre));
}

int32_t eSphereIsectAction::visitCollisionSphere(eQueryGadget* gadget) {
  if (!gadget->getHeroResponse() && !_allGadgets) return 0;
  ++collisionCounters.sphNodeTests;
  ePoint3 at;
  gadget->getPosition(at);
  return volumeAnswer(*this, sphereVsSphere(*this, _radius, _centre, gadget->getRadius(), at));
}

void eSphereIsectAction::getWorldBox(eBox3& out) {
  const ePoint3 half(_radius, _radius, _radius);
  out = {_centre - half, _centre + half};
}

int32_t eSphereIsectAction::processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) {
  return volumeAnswer(*this, sphereVsTriangle(*this, _radius, _centre, mesh, _nodeSRP, a));
}

void eSphereIsectAction::computeLocalBox() {
  // World to node space: subtract the position, undo the rotation, divide by the scale. With scale
  // 2, a radius of 3 becomes 1.5.
  const ePoint3 centre = _nodeSRP.rotation.inverse().rotate(_centre - _nodeSRP.position) / _nodeSRP.scale;
  const float r = _radius / std::fabs(_nodeSRP.scale);
  const ePoint3 half(r, r, r);
  _localBox = {centre - half, centre + half};
}

int32_t eSphereIsectAction::skipSphNode(eSphNode* node) {
  if (const int32_t r = skipNode(node)) return r;
  // No box test here: unless skipNode answered, the node's space is entered and the answer 0 lets
  // the sphere be tested.
  enterSpaceOf(node);
  return 0;
}

// ---- box

int32_t eBoxIsectAction::onTriHit(const ePoint3&, eNode*, int32_t, const float*) {
  _hitNow = true;
  // Find-all 1 keeps the triangle test going; any other value, 0 or 2 included, stops it at the
  // first contact.
  return _findAll == 1 ? 0 : 1;
}

void eBoxIsectAction::getWorldBox(eBox3& out) {
  out = eSRP{_rotation, _position, 1}.getMatrix().transformBox(_box);
}

int32_t eBoxIsectAction::processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) {
  // With find-all 1 the box routine answers 0 even after contacts, which then show only in
  // _hitNow.
  return volumeAnswer(*this, boxVsTriangle(*this, _box, _rotation, _position, mesh, _nodeSRP, a) != 0);
}

// ---- the enemies' body

eEnemyIA::eEnemyIA(float radius, float height, float x, float y, float z)
    : eCylinderIsectAction(radius, height, x, y, z) {
  _findAll = 1;
  // Nodes carrying NO_COLLIDE are skipped.
  setSkipFlags(NO_COLLIDE);
}

int32_t eEnemyIA::visitTriMesh(eTriMesh* mesh) {
  const int32_t r = eCylinderIsectAction::visitTriMesh(mesh);
  // Read after the base visit, so that visit's contacts have already set _hitNow.
  if (_hitNow) _touched.append(mesh);
  return r;
}

int32_t eEnemyIA::visitActor(ePivot* actor) {
  const int32_t r = eCylinderIsectAction::visitActor(actor);
  if (_hitNow) _touched.append(actor);
  return r;
}

int32_t eEnemyIA::iterateColliders(eALBox* box) {
  // Holds only what this run touched.
  _touched.clear();
  return eCylinderIsectAction::iterateColliders(box);
}
