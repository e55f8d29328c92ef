// The hero query against collision primitives: cylinder and sphere nodes
// and the collision cylinders and spheres of actors. Each becomes synthetic
// wall edges for the contact solver (100 long, across the push direction)
// and, under the hero's feet, probe points.
#include <cmath>
#include <iostream>

#include "collision/CollisionStats.h"
#include "collision/CylinderTraces.h"
#include "collision/HeroServices.h"
#include "collision/HullShapes.h"
#include "collision/ShapeTests.h"
#include "collision/TovikIA.h"
#include "core/lang/Msg.h"
#include "core/math/MathText.h"
#include "core/math/Matrix4.h"
#include "scene/ShapeNodes.h"

namespace {

// Default flags of a primitive contact; kLower is used for hits on the hull's lower cone.
constexpr uint32_t kMiddle = eHeroContact::ACTIVE | eHeroContact::MIDDLE;
constexpr uint32_t kLower = eHeroContact::ACTIVE | eHeroContact::LOWER;
// Half the length of a primitive's wall edge.
constexpr float kHalfEdge = 50;
// Directions and axis parts shorter than this count as none.
constexpr float kNoDirection = 0.0001f;
// The probe through a cylinder node, from below to above the position.
constexpr float kProbeBelow = 100, kProbeAbove = 200;

// Cleared by the first destroyable sphere node met in the run.
bool destroyableSphereWarning = true;

// The wall edge of a primitive pushing along d: across d through the point
// offset back from X against d.
eHeroContact primitiveContact(const ePoint3& d, const ePoint3& x, float offset, float radius,
                              uint32_t flags = kMiddle) {
  // With d = (1,0,0), x at the origin and offset 5, q = (-5,0,0) and across = (0,-1,0), so p0 =
  // (-5,-50,0) and p1 = (-5,50,0).
  eHeroContact contact;
  const ePoint3 n = d.normalized();
  const ePoint3 q = x - n * offset;
  const ePoint3 across(n.y, -n.x, 0);
  contact.p0 = q + across * kHalfEdge;
  contact.p1 = q - across * kHalfEdge;
  contact.radius = radius;
  contact.normal = n;
  contact.flags = flags;
  return contact;
}

ePoint3 flat(const ePoint3& v) { return ePoint3(v.x, v.y, 0); }
float horizontalDistance(const ePoint3& a, const ePoint3& b) { return flat(a - b).length(); }

void sendDestroy(eNode* owner, eNode* node) {
  eRef<eMsg> destroy = new eMsg(eString("destroy"));
  owner->send(node, destroy);
}

}  // namespace

ePoint3 eTovikIA::middleCentre() const {
  // The centre of hull section 1: its base raised by half its height.
  return _hull->getSectionBase(_position, 1) + ePoint3(0, 0, _hull->getSectionHeight(1) / 2);
}

void eTovikIA::offerPrimitiveContact(const eHeroContact& contact) {
  eHeroContact offered = contact;
  // Copied, since acceptContact takes the contact by non-const reference; only accepted contacts
  // reach the primitive slice.
  if (acceptContact(offered)) appendPrimitiveContact(offered);
}

// ---- collision gadgets

int32_t eTovikIA::visitCollisionCylinder(eQueryGadget* gadget) {
  // Gadgets have no surface, so the current surface is cleared for this test.
  setCurrentSurface(nullptr);
  ePoint3 centre;
  gadget->getPosition(centre);
  const float radius = gadget->getRadius(), height = gadget->getHeight();
  const ePoint3 middle = middleCentre();
  if (cylinderVsCylinder(*this, _hull->getSectionLowerRadius(1), _hull->getSectionHeight(1), middle, radius, height,
                         centre)) {
    if (gadget->getHeroResponse()) {
      // Pushes horizontally from the gadget's axis to the middle, with the edge offset back by the
      // gap. With the middle 30 from the axis and radius 20, the edge lies 10 back, on the
      // gadget's surface.
      const ePoint3 d = flat(middle - centre);
      appendPrimitiveContact(
          primitiveContact(d, middle, std::fabs(d.length() - radius), _hull->getSectionUpperRadius(0)));
    }
    // Marked on any overlap, even when the gadget does not answer the hero.
    gadget->markHit(1);
  }
  // When the position lies within the radius in x and y, the gadget's top and bottom faces become
  // probe points relative to the position.
  if (gadget->getHeroResponse() && gadget->canStandOn() && horizontalDistance(_position, centre) < radius) {
    classifyProbePoint(ePoint3(0, 0, centre.z + height / 2 - _position.z), ePoint3(0, 0, 1), nullptr);
    classifyProbePoint(ePoint3(0, 0, centre.z - height / 2 - _position.z), ePoint3(0, 0, -1), nullptr);
  }
  return 0;
}

int32_t eTovikIA::visitCollisionSphere(eQueryGadget* gadget) {
  setCurrentSurface(nullptr);
  ePoint3 centre;
  gadget->getPosition(centre);
  const float radius = gadget->getRadius();
  const ePoint3 middle = middleCentre();
  if (cylinderVsSphere(*this, _hull->getSectionLowerRadius(1), _hull->getSectionHeight(1), middle, radius,
                       centre)) {
    if (gadget->getHeroResponse()) {
      ePoint3 d = flat(middle - centre);
      const float length = d.length();
      // Unlike the cylinder case, the push direction is turned into the frame of _orientation
      // before it becomes the edge.
      if (length != 0) d = _orientation.inverse().rotate(d);
      appendPrimitiveContact(
          primitiveContact(d, middle, std::fabs(length - radius), _hull->getSectionUpperRadius(0)));
    }
    gadget->markHit(1);
  }
  const float across = horizontalDistance(_position, centre);
  if (gadget->getHeroResponse() && gadget->canStandOn() && across < radius) {
    // The sphere's top straight above the position: radius 10 at 6 across puts it 8 above the
    // centre.
    const ePoint3 top(_position.x, _position.y, centre.z + std::sqrt(radius * radius - across * across));
    classifyProbePoint(top - _position, (top - centre).normalized(), nullptr);
  }
  return 0;
}

// ---- cylinder nodes

int32_t eTovikIA::visitCylNode(eCylNode* node) {
  setCurrentSurface(node->getMaterial());
  // A non-zero answer from skipCylNode is passed on unchanged.
  if (const int32_t r = skipCylNode(node)) return r;
  // In an actors-only query, a node outside an actor answers 1.
  if (_actorsOnly && !_inActor) return 1;
  // Nothing is tested when both probe and hull are switched off.
  if ((currentFlags() & (NO_PROBE | NO_HULL)) == (NO_PROBE | NO_HULL)) return 0;
  ++collisionCounters.cylNodeTests;
  // "destroy" may make the node's owners let go of it.
  eRef<eNode> keep = node;
  // Destroyable needs an enemy killer and a destroyable surface; destroy also needs an attack in
  // progress.
  const bool destroyable = _enemyKiller && (getCurrentSurface()->pp & PP_DESTROYABLE);
  const bool destroy = destroyable && _enemyKiller->isAnyAttack();
  // While _meshSolid is false, the sweeps still detect hits but offer no wall contacts.
  if (destroy) _meshSolid = false;
  hullAgainstCylinder(node);
  // For the probe, the node counts as solid again unless a jump attack is on.
  if (destroyable) _meshSolid = !_enemyKiller->isJumpAttacking();
  // From 100 below to 200 above the position. During a jump attack on a destroyable node,
  // crossings at the feet send destroy instead.
  eTIACyilinderTrace probe(_position - ePoint3(0, 0, kProbeBelow), _position + ePoint3(0, 0, kProbeAbove), this,
                           _position.x, _position.y, _position.z, destroyable && _enemyKiller->isJumpAttacking());
  probe.setOwner(_owner);
  probe.visitCylNode(node);
  // A hit from the sweeps marks the touch and, when destroying, sends destroy.
  if (_hitNow) {
    markTouched(TOUCHED);
    if (destroy) sendDestroy(_owner, node);
  }
  _meshSolid = true;
  reportTouch(node);
  return 0;
}

// The hull swept towards the cylinder (in the space of its transform, which
// skipCylNode set) from the hull's axis.
void eTovikIA::hullAgainstCylinder(eCylNode* node) {
  const eSRP world = _nodeSRP;
  const float scale = std::fabs(world.scale);
  const ePoint3 c1 = middleCentre();
  // The centre of the node's axis in world space; the cylinder stands on its base.
  const ePoint3 middle = world.position + world.rotation.rotate(ePoint3(0, 0, world.scale * node->_height / 2));
  const ePoint3 axis = world.rotation.rotate(ePoint3(0, 0, 1));
  const ePoint3 towards = (c1 - middle).normalized();
  // The direction towards the hull with the axis part removed, so both rim points lie on the side
  // facing the hull.
  const ePoint3 radial = (towards - axis * dot(towards, axis)).normalized();
  const float halfHeight = node->_height * scale / 2;
  const ePoint3 topRim = middle + axis * halfHeight + radial * (scale * node->_radius);
  const ePoint3 bottomRim = middle - axis * halfHeight + radial * (scale * node->_radius);
  const ePoint3 w = flat(middle - c1).normalized();
  const ePoint3 axisFlat = flat(axis);
  // Sweeps along minus the axis when it tilts, then horizontally towards the cylinder, then across
  // the axis's horizontal direction.
  if (axisFlat.length() > kNoDirection) sweepCylinder(-axis, node, topRim, bottomRim);
  sweepCylinder(w, node, topRim, bottomRim);
  const ePoint3 axisDirection = axisFlat.normalized();
  const ePoint3 across = flat(w - axisDirection * dot(w, axisDirection));
  if (across.length() > kNoDirection) sweepCylinder(across.normalized(), node, topRim, bottomRim);
}

void eTovikIA::sweepCylinder(const ePoint3& v, eCylNode* node, const ePoint3& topRim, const ePoint3& bottomRim) {
  const float rho = node->_radius, height = node->_height;
  const ePoint3 c1 = middleCentre();
  eTraceCylinderAndGetClosest trace(c1);
  trace.setTransform(_nodeSRP);
  // The straight section: segments from its axis at its top and bottom and
  // at the heights of the rim points nearest the hull.
  const float r1 = _hull->getSectionLowerRadius(1), h1 = _hull->getSectionHeight(1);
  // Reaches from the hull's axis to section 1's radius along v.
  const ePoint3 out1 = v * r1;
  for (const float dz : {h1 / 2, -h1 / 2}) {
    const ePoint3 from = c1 + ePoint3(0, 0, dz);
    trace.trace(from, from + out1, rho, height);
  }
  for (const ePoint3* rim : {&topRim, &bottomRim}) {
    // A rim point outside section 1's height range gets no segment.
    if (std::fabs(rim->z - c1.z) > h1 / 2) continue;
    const ePoint3 from(c1.x, c1.y, rim->z);
    trace.trace(from, from + flat(out1), rho, height);
  }
  if (trace._found) {
    // The edge passes through the closest hit itself (offset 0), across the surface normal there.
    const eHeroContact contact =
        primitiveContact(flat(trace._closestNormal).normalized(), trace._closestPoint, 0, r1);
    if (_meshSolid) offerPrimitiveContact(contact);
    // Set even when no contact is offered.
    _hitNow = true;
  }
  // The lower cone: from its top on the axis, and at the rim points'
  // heights within it, out to its radius there. Only hits nearer than the
  // straight section's best are kept.
  const float r0 = _hull->getSectionUpperRadius(0), h0 = _hull->getSectionHeight(0);
  const ePoint3 b0 = _hull->getSectionBase(_position, 0);
  // Only _found is cleared; _bestDistance carries over, while distances are now measured from b0.
  trace._found = false;
  trace._reference = b0;
  const ePoint3 top = b0 + ePoint3(0, 0, h0);
  trace.trace(top, top + v * r0, rho, height);
  for (const ePoint3* rim : {&topRim, &bottomRim}) {
    if (std::fabs(rim->z - (b0.z + h0 / 2)) > h0 / 2) continue;
    const ePoint3 from(b0.x, b0.y, rim->z);
    // The length is the cone's radius at the rim's height: cone height 40, radius 20 and a rim 10
    // above b0 give 5.
    trace.trace(from, from + v * ((rim->z - b0.z) * r0 / h0), rho, height);
  }
  if (!trace._found) return;
  // A hit at or below the cone's bottom point gives no contact but still sets _hitNow.
  if (trace._closestPoint.z > b0.z) {
    // The cone's radius at the hit's height.
    const float radius = (trace._closestPoint.z - b0.z) * r0 / h0;
    const eHeroContact contact =
        primitiveContact(flat(trace._closestNormal).normalized(), trace._closestPoint, 0, radius, kLower);
    if (_meshSolid) offerPrimitiveContact(contact);
  }
  _hitNow = true;
}

// ---- sphere nodes

int32_t eTovikIA::visitSphNode(eSphNode* node) {
  setCurrentSurface(node->getMaterial());
  if (const int32_t r = skipSphNode(node)) return r;
  if (_actorsOnly && !_inActor) return 1;
  if ((currentFlags() & (NO_PROBE | NO_HULL)) == (NO_PROBE | NO_HULL)) return 0;
  ++collisionCounters.sphNodeTests;
  eRef<eNode> keep = node;
  const uint32_t pp = getCurrentSurface()->pp;
  if ((pp & PP_DESTROYABLE) && destroyableSphereWarning) {
    destroyableSphereWarning = false;
    std::cout << "WARNING : destroyable material on eSphNode[" << node->getName().c_str() << "]" << std::endl
              << "          some artifacts may ocurre..." << std::endl;
  }
  // When destroying, _meshSolid is false, which here only stops the probe point on the sphere's
  // top.
  const bool destroy = _enemyKiller && _enemyKiller->isAnyAttack() && (pp & PP_DESTROYABLE);
  if (destroy) _meshSolid = false;
  const ePoint3 centre = _nodeSRP.position;
  // The node's radius times the absolute scale of its transform.
  const float radius = std::fabs(_nodeSRP.scale) * node->_radius;
  // The lower cone opens upwards from the hull's bottom point, the upper
  // one downwards from its top.
  const ePoint3 b0 = _hull->getSectionBase(_position, 0), b1 = _hull->getSectionBase(_position, 1);
  const ePoint3 b2 = _hull->getSectionBase(_position, 2);
  const float top = b2.z + _hull->getSectionHeight(2);
  // The lower cone runs from the hull's bottom to section 0's top; the upper cone runs from the
  // hull's top down to section 2's base.
  sphereCone(centre, radius, b0.z, b0.z + _hull->getSectionHeight(0), _hull->getSectionUpperRadius(0));
  sphereCone(centre, radius, top, b2.z, _hull->getSectionLowerRadius(2));
  // The middle section counts only when the sphere lies wholly within its height range.
  if (centre.z - radius > b1.z && centre.z + radius < b1.z + _hull->getSectionHeight(1)) {
    ePoint3 d = b1 - centre;
    const float length = d.length();
    if (length != 0) {
      d = _orientation.inverse().rotate(d);
      _hitNow = true;
      // The push direction is b1 - centre, not flattened, turned into the frame of _orientation.
      offerPrimitiveContact(primitiveContact(d, b1, std::fabs(length - radius), _hull->getSectionUpperRadius(0)));
    }
  }
  if (_hitNow) {
    markTouched(TOUCHED);
    if (destroy) sendDestroy(_owner, node);
  }
  reportTouch(node);
  const float across = horizontalDistance(_position, centre);
  // The stand-on point on the sphere's top, only while solid.
  if (_meshSolid && across < radius) {
    const ePoint3 surface(_position.x, _position.y, centre.z + std::sqrt(radius * radius - across * across));
    classifyProbePoint(surface - _position, (surface - centre).normalized(), node);
  }
  _meshSolid = true;
  return 0;
}

bool eTovikIA::sphereCone(const ePoint3& centre, float radius, float apex, float wide, float wideRadius) {
  // There are three cases: the sphere straddles the wide end's height; it lies between apex and
  // wide end or straddles the apex; or it is only reported.
  const float top = centre.z + radius, bottom = centre.z - radius;
  const ePoint3 toCentre = flat(centre - _position);
  const float e = toCentre.length();
  const ePoint3 r = toCentre.normalized();
  // e is the horizontal distance from the hull axis to the centre; the sphere must reach within
  // the wide radius.
  if (top > wide && bottom < wide && e <= radius + wideRadius) {
    // The sphere's cross-section at the wide end, where nearest the axis.
    const float dz = wide - centre.z;
    _hitNow = true;
    // The offset places the edge at the near side of the sphere's slice: e = 30, radius 10 and dz
    // = 6 give a slice radius of 8, so the edge lies 22 from the axis.
    offerPrimitiveContact(primitiveContact(-r, ePoint3(_position.x, _position.y, wide),
                                           e - std::sqrt(radius * radius - dz * dz), wideRadius));
    return true;
  }
  if ((bottom > apex && top < wide) || (bottom < apex && top > apex)) {
    // The plane touching the cone along its slanted line on the sphere's side.
    const ePoint3 apexPoint(_position.x, _position.y, apex);
    const ePoint3 slant = ePoint3(_position.x, _position.y, wide) + r * wideRadius - apexPoint;
    const ePoint3 normal = cross(slant, ePoint3(-r.y, r.x, 0)).normalized();
    // The projection of the centre onto the cone's tangent plane; the sphere hits when it lies
    // nearer than the radius.
    const ePoint3 foot = centre - normal * dot(normal, centre - apexPoint);
    if (!((centre - foot).length() < radius)) return false;
    const float dz = foot.z - centre.z;
    _hitNow = true;
    // The radius grows linearly with height, from 0 at the apex to wideRadius at the wide end.
    offerPrimitiveContact(primitiveContact(r, ePoint3(centre.x, centre.y, foot.z),
                                           std::sqrt(radius * radius - dz * dz),
                                           wideRadius * (foot.z - apex) / (wide - apex)));
    return true;
  }
  // Any other overlap of the height ranges is only printed.
  if (bottom < wide && top > apex + 0.001f) {
    std::cout << " --- unknown sphere cone case ---" << std::endl
              << " top Sphere : " << top << std::endl
              << " bot Sphere : " << bottom << std::endl
              << " center.z   : " << centre.z << std::endl
              << " H          : " << wide << std::endl
              << " sph center : " << centre << std::endl
              << " sph R      : " << radius << std::endl;
  }
  return false;
}
