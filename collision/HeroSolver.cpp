// The hero query's contact solver: the gathered contacts turned into a
// horizontal correction, the snap onto the ground and the push down from a
// ceiling.
#include <algorithm>
#include <cmath>

#include "collision/HullShapes.h"
#include "collision/TovikIA.h"

using namespace eHeroContactTable;

namespace {

// A push opposing the corner correction by more than 150 degrees blocks.
const float kBlockingCosine = -std::cos(0.5235988f);
// Directions this far below zero oppose each other.
constexpr float kOpposite = -0.01f;
// Along the blocking contact's push, other contacts this little ahead of its
// first end point count as behind it.
constexpr float kBehind = 0.0001f;
// Squared distances within this of the radius's square leave an end point outside.
constexpr float kEndSlack = 0.01f;
// Flat ground and steep slopes within this below snap (mode -1: steep only).
constexpr float kSnapReach = 15;
constexpr float kSteepReach = 10;
// The fastest slide down a slope, in either direction.
constexpr float kMaxSlide = 15;

float squaredXY(const ePoint3& v) { return v.x * v.x + v.y * v.y; }
ePoint3 flatOf(const ePoint3& v) { return ePoint3(v.x, v.y, 0); }

}  // namespace

ePoint3 eTovikIA::contactPush(const eHeroContact& contact) const {
  const ePoint3 p = _position + _correction;
  const ePoint3 away = -contact.wallDirection(_position);
  // A correction that carried the hull across the edge's line meets nothing.
  if (dot(away, -contact.wallDirection(p)) < 0) return ePoint3();
  const float r = contact.radius;
  if (contact.onSegment) return away * std::max(r - std::fabs(contact.lineDistance(p)), 0.0f);
  const float to0 = squaredXY(p - contact.p0), to1 = squaredXY(p - contact.p1);
  if (to0 + kEndSlack >= r * r && to1 + kEndSlack >= r * r) return ePoint3();
  // Beyond the edge's ends the nearer end is put on the hull's circle.
  const ePoint3 end = flatOf(to0 < to1 ? contact.p0 : contact.p1);
  const float h = std::fabs(dot(flatOf(p) - end, away));
  const float sideSquared = squaredXY(p - end) - h * h;
  if (r * r <= sideSquared) return ePoint3();
  return away * (std::sqrt(r * r - sideSquared) - h);
}

ePoint3 eTovikIA::cornerPush(eHeroContact& first, eHeroContact& second) const {
  const ePoint3 p = _position + _correction;
  const ePoint3 away1 = flatOf(-first.wallDirection(p)).normalized();
  const ePoint3 away2 = flatOf(-second.wallDirection(p)).normalized();
  ePoint3 along1 = first.p1 - first.p0, along2 = second.p1 - second.p0;
  // Each wall's direction is turned to lead away from the other wall; the
  // turn is kept in the table.
  if (dot(away2, along1) < 0) {
    along1 = -along1;
    std::swap(first.p0, first.p1);
  }
  if (dot(away1, along2) < 0) {
    along2 = -along2;
    std::swap(second.p0, second.p1);
  }
  return (along1 + along2).normalized();
}

void eTovikIA::solvePass() {
  _blockingContact = -1;
  for (int32_t k = 0; k < _contactCount; ++k) {
    eHeroContact& contact = heroContacts[k];
    if (!contact.isActive()) continue;
    const ePoint3 p = _position + _correction;
    contact.project(p);
    const ePoint3 push = contactPush(contact);
    const ePoint3 direction = push.normalized();
    _contactDirections[k] = direction;
    const float pushLength = push.length(), correctionLength = _correction.length();
    if (_cornerResolved && pushLength > 0 && correctionLength > 0 &&
        dot(_correction.normalized(), direction) < kBlockingCosine) {
      if (dot(direction, p - contact.p0) > 0 && _blockingAllowed) {
        // Start over from this contact, without the walls behind it.
        _correction = ePoint3();
        _cornerResolved = false;
        _blockingContact = k;
        for (int32_t i = 0; i < _contactCount; ++i) {
          eHeroContact& other = heroContacts[i];
          other.flags |= eHeroContact::ACTIVE;
          if (i == k) continue;
          const bool behind0 = dot(flatOf(other.p0 - contact.p0).normalized(), direction) <= kBehind;
          const bool behind1 = dot(flatOf(other.p1 - contact.p0).normalized(), direction) <= kBehind;
          if (behind0 && behind1) other.flags &= ~eHeroContact::ACTIVE;
        }
        return;
      }
      _correction = ePoint3();
      _blocked = true;
      _blockedLower |= (contact.flags & eHeroContact::LOWER) != 0;
      _blockedUpper |= (contact.flags & eHeroContact::UPPER) != 0;
      return;
    }
    int32_t opposite = -1;
    for (int32_t j = 0; j < k; ++j) {
      if (!(dot(_contactDirections[j], direction) < kOpposite)) continue;
      opposite = j;
      const uint32_t both = contact.flags | heroContacts[j].flags;
      _cornerLower |= (both & eHeroContact::LOWER) != 0;
      _cornerUpper |= (both & eHeroContact::UPPER) != 0;
    }
    if (opposite >= 0) {
      _correction = cornerPush(contact, heroContacts[opposite]);
      _cornerResolved = true;
      continue;
    }
    if (_cornerResolved) continue;
    _correction += push;
    if (pushLength > 0) contact.flags &= ~eHeroContact::ACTIVE;
  }
}

void eTovikIA::solve(const ePoint3&, float x, float y, float) {
  _correction = ePoint3(x, y, 0);
  _blockingAllowed = true;
  solvePass();
  const bool startedOver = _blockingContact >= 0;
  _blockingAllowed = false;
  if (_cornerResolved) return;
  solvePass();
  if (startedOver && !_cornerResolved) solvePass();
}

void eTovikIA::computeGroundSnap(const ePoint3& position, float verticalSpeed, int32_t mode, float snapDistance) {
  _groundSnap = ePoint3();
  const float slide = std::clamp(-verticalSpeed, -kMaxSlide, kMaxSlide);
  if (_stepKind != NONE && _stepPoint.z - position.z < kGroundTop) {
    if (_stepKind == FLAT)
      _groundSnap = ePoint3(0, 0, _stepPoint.z - position.z);
    else
      _groundType = TOO_STEEP;
    return;
  }
  const float below = position.z - _groundPoint.z;
  switch (_groundKind) {
    case FLAT:
      // Rising: flat ground is left behind, also ground the feet had sunk
      // into; a snap would cancel the rise (steps still lift the hull).
      if (mode != 1 && below <= (mode == -1 ? snapDistance : kSnapReach))
        _groundSnap = ePoint3(0, 0, -below);
      else
        _groundType = NO_SURFACE;
      return;
    case STEEP:
      if (mode == -1) {
        if (below > kSteepReach) {
          _groundType = NO_SURFACE;
          return;
        }
        _groundType = TOO_STEEP;
        const ePoint3& n = _groundNormal;
        const float l = std::sqrt(n.x * n.x + n.y * n.y);
        if (l > 0.001f) _groundSnap = ePoint3(n.x * n.z / l, n.y * n.z / l, -l) * slide;
      } else if (mode == 1) {
        _groundType = below <= 0 ? TOO_STEEP : NO_SURFACE;
      } else if (below <= kSnapReach) {
        _groundSnap = ePoint3(0, 0, -below);
        _groundType = TOO_STEEP;
      } else {
        _groundType = NO_SURFACE;
      }
      return;
    default:
      // A hurting step keeps its surface.
      if (!(uint32_t(_groundType) & PP_HURTS)) _groundType = NO_SURFACE;
  }
}

void eTovikIA::computeCeilingPush(const ePoint3& position) { computeCeilingPush(position, _hull->getTotalHeight()); }

void eTovikIA::computeCeilingPush(const ePoint3& position, float height) {
  _ceilingPush = ePoint3();
  if (_stepKind == FLAT && _stepPoint.z - position.z > kCeilingBottom)
    _ceilingPush = ePoint3(0, 0, _stepPoint.z - (position.z + height));
  else if (_ceilingFound && height >= _ceilingPoint.z - position.z)
    _ceilingPush = ePoint3(0, 0, _ceilingPoint.z - (position.z + height));
  else
    _ceilingType = NO_SURFACE;
}

ePoint3 eTovikIA::averageContactNormal(ePoint3& out) const {
  ePoint3 sum;
  for (int32_t i = 0; i < _contactCount; ++i) {
    const eHeroContact& contact = heroContacts[i];
    const ePoint3 fromClosest(_position.x - contact.closestX, _position.y - contact.closestY, 0);
    sum += dot(fromClosest, contact.normal) > 0 ? -contact.normal : contact.normal;
  }
  out = sum.normalized();
  return out;
}
