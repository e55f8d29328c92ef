/*
 * Defines the contact table, the hero query's position, and the flat edge geometry that each
 * contact uses.
 */
#include "collision/HeroContacts.h"

#include <cmath>

eHeroContact heroContacts[eHeroContactTable::kSize];
ePoint3 heroQueryPosition;

void eHeroContact::project(const ePoint3& p) {
  const float ex = p1.x - p0.x, ey = p1.y - p0.y;
  const float lengthSquared = ex * ex + ey * ey;
  if (std::sqrt(lengthSquared) < 0.001f) {
    onSegment = false;
    t = 0;
    return;
  }
  // With edge (0,0)-(10,0) and point (4,3), t = 0.4, the closest point is (4, 0), and it lies on
  // the segment.
  t = ((p.x - p0.x) * ex + (p.y - p0.y) * ey) / lengthSquared;
  closestX = p0.x + t * ex;
  closestY = p0.y + t * ey;
  onSegment = t >= 0 && t <= 1;
}

float eHeroContact::lineDistance(const ePoint3& p) const {
  const float ex = p1.x - p0.x, ey = p1.y - p0.y;
  const float length = std::sqrt(ex * ex + ey * ey);
  return ((p0.x - p.x) * ey - (p0.y - p.y) * ex) / length;
}

ePoint3 eHeroContact::wallDirection(const ePoint3& v) const {
  const ePoint3 normal = ePoint3(p1.y - p0.y, p0.x - p1.x, 0).normalized();
  return (v.x - closestX) * normal.x + (v.y - closestY) * normal.y > 0 ? -normal : normal;
}
