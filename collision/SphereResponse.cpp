#include "collision/SphereResponse.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "collision/BoxTree.h"
#include "collision/CollisionStats.h"
#include "core/math/Matrix4.h"
#include "jix/Actor.h"
#include "render/Material.h"
#include "scene/DebugKeys.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"

namespace {

constexpr float kSphereTiny = 1e-6f;
// A push smaller than this beyond the contact is left undone.
constexpr float kPushSlack = 0.01f;
// How far the centre may project beyond an edge's ends and still count as on it.
constexpr float kOnSegment = 0.0001f;

void setPlane(float (&plane)[4], const ePoint3& normal, const ePoint3& through) {
  plane[0] = normal.x;
  plane[1] = normal.y;
  plane[2] = normal.z;
  plane[3] = -dot(normal, through);
}

float planeDistance(const float (&plane)[4], const ePoint3& p) {
  return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// The sort key: a distance that is not a number counts as the smallest.
float sortKey(float distance) { return std::isnan(distance) ? -std::numeric_limits<float>::infinity() : distance; }

}  // namespace

// ---- triangle records

bool eSphereResponseIA::Contact::classify(const ePoint3& c, float radius) {
  distance = planeDistance(c);
  const ePoint3 q = c - normal() * distance;
  // Positive: on the inner side of that edge.
  float inside[3];
  int32_t positive = 0, zero = 0;
  for (int32_t i = 0; i < 3; ++i) {
    inside[i] = -::planeDistance(edgePlanes[i], q);
    positive += inside[i] > 0;
    zero += inside[i] == 0;
  }
  if (positive == 3) {
    kind = CUT_TRI;
    optimalDistance = radius;
    return true;
  }
  // The corners at the ends of edge planes 0, 1 and 2.
  static constexpr int32_t kEnds[3][2] = {{0, 1}, {0, 2}, {2, 1}};
  if (positive == 2 || (positive == 1 && zero == 1)) {
    const int32_t e = inside[0] <= 0 ? 0 : inside[1] <= 0 ? 1 : 2;
    if (edgeTest(c, radius, std::fabs(inside[e]), corners[kEnds[e][0]], corners[kEnds[e][1]])) return true;
  }
  for (const ePoint3& corner : corners) {
    if (!((c - corner).length() < radius)) continue;
    const float s = (q - corner).length();
    kind = V_INSIDE;
    optimalDistance = std::sqrt(radius * radius - s * s);
    return true;
  }
  return false;
}

// The sphere meets the edge a-b where it is ρ (in the plane) from the
// projected centre.
bool eSphereResponseIA::Contact::edgeTest(const ePoint3& c, float radius, float rho, const ePoint3& a,
                                          const ePoint3& b) {
  kind = CUT_EDGE;
  if (!(rho < radius)) return false;
  const ePoint3 d = b - a, fromCentre = a - c;
  const float qa = dot(d, d), qb = 2 * dot(d, fromCentre), qc = dot(fromCentre, fromCentre) - radius * radius;
  const float disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return false;
  const float root = std::sqrt(disc);
  const float t1 = (-qb - root) / (2 * qa), t2 = (-qb + root) / (2 * qa);
  const bool in1 = t1 >= 0 && t1 <= 1, in2 = t2 >= 0 && t2 <= 1;
  // No crossing on the segment: it misses the sphere or lies wholly inside.
  if (!in1 && !in2) return false;
  if (in1 != in2) {
    // One end inside: the centre must project onto the segment.
    const float length = std::sqrt(qa);
    const ePoint3 along = d / length;
    if (std::fabs(std::fabs(dot(c - a, along)) + std::fabs(dot(c - b, along)) - length) > kOnSegment) return false;
  }
  optimalDistance = std::sqrt(radius * radius - rho * rho);
  return true;
}

// ---- the query

void eSphereResponseIA::begin(float radius, float x, float y, float z) {
  clearTouched();
  _radius = radius;
  _centre = ePoint3(x, y, z);
  _pushOut = ePoint3();
  _contactCount = 0;
  _pushProjected = false;
  _solid = true;
  _findAll = 1;
}

void eSphereResponseIA::keep() {
  if (_solid && _contactCount < kMaxContacts) ++_contactCount;
}

bool eSphereResponseIA::enterSurfaceOf(eNode* node) {
  const eGeometry* geometry = eKindCast<eGeometry>(node);
  setCurrentSurface(geometry ? geometry->getMaterial() : nullptr);
  if (currentFlags() & NO_HULL) return false;
  if (getCurrentSurface()->pp & PP_HURTS) _solid = false;
  return true;
}

void eSphereResponseIA::leaveNode(eNode* node) {
  _solid = true;
  if (_hitNow) markTouched(TOUCHED);
  if (node) reportTouch(node);
}

int32_t eSphereResponseIA::visitTriMesh(eTriMesh* mesh) {
  if (!enterSurfaceOf(mesh)) return 0;
  // The base visit reports the touch itself.
  const int32_t r = eSphereIsectAction::visitTriMesh(mesh);
  leaveNode(nullptr);
  return r;
}

int32_t eSphereResponseIA::visitItemNode(eQueryGadget* gadget) {
  _solid = gadget->getHeroResponse();
  const int32_t r = visitTriMesh(gadget->getMesh());
  if (_hitNow) gadget->markHit(1);
  _solid = true;
  return r;
}

int32_t eSphereResponseIA::visitSphNode(eSphNode* node) {
  if (const int32_t r = skipSphNode(node)) return r;
  if (!enterSurfaceOf(node)) return 0;
  ++collisionCounters.sphNodeTests;
  const bool contact = sphereTest(_nodeSRP.position, node->_radius * std::fabs(_nodeSRP.scale));
  leaveNode(node);
  return volumeAnswer(*this, contact);
}

int32_t eSphereResponseIA::visitCylNode(eCylNode* node) {
  if (const int32_t r = skipCylNode(node)) return r;
  if (!enterSurfaceOf(node)) return 0;
  const bool contact = cylinderTest(node->_radius, node->_height);
  leaveNode(node);
  return volumeAnswer(*this, contact);
}

int32_t eSphereResponseIA::visitCollisionSphere(eQueryGadget* gadget) {
  _solid = gadget->getHeroResponse();
  ++collisionCounters.sphNodeTests;
  ePoint3 at;
  gadget->getPosition(at);
  const bool contact = sphereTest(at, gadget->getRadius());
  if (contact) gadget->markHit(1);
  leaveNode(nullptr);
  return volumeAnswer(*this, contact);
}

// A collision cylinder is upright and centred on its position, as every
// query reads it; its sizes already carry its bone's scale.
int32_t eSphereResponseIA::visitCollisionCylinder(eQueryGadget* gadget) {
  if (_currentActor && !(_currentActor->getFlags() & NF_ENABLED)) std::cout << "isecting disabled actor" << std::endl;
  ePoint3 at;
  gadget->getPosition(at);
  const float height = gadget->getHeight();
  const eSRP saved = _nodeSRP;
  _nodeSRP = eSRP{eQuat::identity(), at - ePoint3(0, 0, height / 2), 1};
  _solid = gadget->getHeroResponse();
  const bool contact = cylinderTest(gadget->getRadius(), height);
  _nodeSRP = saved;
  if (contact) gadget->markHit(1);
  leaveNode(nullptr);
  return volumeAnswer(*this, contact);
}

bool eSphereResponseIA::sphereTest(const ePoint3& centre, float radius) {
  ePoint3 away = _centre - centre;
  const float length = away.normalizeLen();
  if (_radius < length - radius) return false;
  // Coincident centres give no direction to push along.
  if (length != 0) {
    Contact& contact = workSlot();
    setPlane(contact.plane, away, centre + away * radius);
    contact.optimalDistance = _radius;
    contact.distance = length - radius;
    contact.kind = SPHERE;
    keep();
  }
  _hitNow = true;
  return true;
}

bool eSphereResponseIA::cylinderTest(float radius, float height) {
  const float scale = std::fabs(_nodeSRP.scale);
  const ePoint3 c = _nodeSRP.getInverseMatrix().transformPoint(_centre);
  const float r = _radius / scale;
  const float across = std::sqrt(c.x * c.x + c.y * c.y);
  ePoint3 normal, on;
  float optimal, distance;
  if (c.z > height || c.z < 0) {
    const bool above = c.z > height;
    const float gap = above ? c.z - height : -c.z;
    if (r < gap || across > radius + r) return false;
    normal = ePoint3(0, 0, above ? 1 : -1);
    on = ePoint3(0, 0, above ? height : 0);
    // Beyond the rim the sphere meets the face's plane where its section
    // reaches the rim, in world units.
    const float beyond = (across - radius) * scale;
    optimal = across < radius ? _radius : std::sqrt(std::fmax(0.0f, _radius * _radius - beyond * beyond));
    distance = gap;
  } else {
    if (r < across - radius) return false;
    // On the axis there is no side to push away from.
    if (across == 0) {
      _hitNow = true;
      return true;
    }
    normal = ePoint3(c.x / across, c.y / across, 0);
    on = normal * radius;
    optimal = _radius;
    distance = across - radius;
  }
  Contact& contact = workSlot();
  // A mirroring transform turns the outward normal around.
  const ePoint3 worldNormal = (_nodeSRP.rotation.rotate(normal) * (_nodeSRP.scale < 0 ? -1.0f : 1.0f)).normalized();
  setPlane(contact.plane, worldNormal, _nodeSRP.transformPoint(on));
  contact.optimalDistance = optimal;
  contact.distance = distance;
  contact.kind = CYLINDER;
  keep();
  _hitNow = true;
  return true;
}

int32_t eSphereResponseIA::processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) {
  Contact& contact = workSlot();
  contact.kind = NONE;
  ePoint3 local[3];
  fetchTriangle(*mesh->getGeoSet(), uint32_t(a), local);
  ePoint3 localNormal = cross(local[1] - local[0], local[2] - local[0]);
  if (localNormal.normalizeLen() <= kSphereTiny) return 0;
  if (std::fabs(dot(localNormal, _localCentre - local[0])) > _localRadius) return 0;
  ePoint3* const c = contact.corners;
  for (int32_t i = 0; i < 3; ++i) c[i] = _nodeSRP.transformPoint(local[i]);
  ePoint3 normal = cross(c[1] - c[0], c[2] - c[0]).normalized();
  // The edge planes face out of the triangle as its corners wind, so they
  // are made before a mirroring transform turns the face's normal around.
  setPlane(contact.edgePlanes[0], cross(normal, (c[0] - c[1]).normalized()), c[0]);
  setPlane(contact.edgePlanes[1], cross(normal, (c[2] - c[0]).normalized()), c[0]);
  setPlane(contact.edgePlanes[2], cross(normal, (c[1] - c[2]).normalized()), c[1]);
  if (_nodeSRP.scale < 0) normal = normal * -1.0f;
  setPlane(contact.plane, normal, c[0]);
  if (!contact.classify(_centre, _radius)) return 0;
  keep();
  _hitNow = true;
  return 0;
}

void eSphereResponseIA::computeLocalBox() {
  eSphereIsectAction::computeLocalBox();
  // A mirroring transform mirrors the centre too.
  _localCentre = _nodeSRP.rotation.inverse().rotate(_centre - _nodeSRP.position) / _nodeSRP.scale;
  _localRadius = _radius / std::fabs(_nodeSRP.scale);
}

// ---- resolution

void eSphereResponseIA::resolve() {
  if (_contactCount == 0) return;
  std::stable_sort(_contacts, _contacts + _contactCount,
                   [](const Contact& a, const Contact& b) { return sortKey(a.distance) > sortKey(b.distance); });
  _pushOut = ePoint3();
  _pushProjected = false;
  for (int32_t i = 0; i < _contactCount; ++i) {
    Contact& contact = _contacts[i];
    const ePoint3 p = _centre + _pushOut;
    // A triangle already left behind, or met differently now, is looked at
    // again where the sphere stands.
    if (contact.kind <= V_INSIDE && !(contact.planeDistance(p) <= _radius && contact.classify(p, _radius))) continue;
    const float g = contact.planeDistance(p);
    ePoint3 push;
    if (contact.optimalDistance - kPushSlack > std::fabs(g)) push = contact.normal() * (contact.optimalDistance - g);
    if (_pushOut.lengthSquared() != 0 && dot(push.normalized(), _pushOut.normalized()) < 0) {
      _pushProjected = true;
      const ePoint3 along = _pushOut.normalized();
      push = push - along * dot(push, along);
    }
    _pushOut = _pushOut + push;
  }
  if (!_pushProjected) return;
  ePoint3 sum;
  for (int32_t i = 0; i < _contactCount; ++i) sum = sum + _contacts[i].normal();
  _meanNormal = sum.normalized();
}

ePoint3 eSphereResponseIA::getPushOut() const { return isDebugKeyOn(']') ? ePoint3() : _pushOut; }
