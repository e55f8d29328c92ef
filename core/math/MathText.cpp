/*
 * Writes each math type as its components in parentheses, separated by commas; boxes, transforms
 * and matrices are written through the point and quaternion forms.
 */
#include "core/math/MathText.h"

#include <ostream>

#include "core/math/AxisAngle.h"
#include "core/math/Box3.h"
#include "core/math/Matrix4.h"
#include "core/math/SRP.h"

std::ostream& operator<<(std::ostream& os, const ePoint2& p) { return os << "(" << p.x << ", " << p.y << ")"; }

std::ostream& operator<<(std::ostream& os, const ePoint3& p) {
  return os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

std::ostream& operator<<(std::ostream& os, const ePoint4& p) {
  return os << "(" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ")";
}

std::ostream& operator<<(std::ostream& os, const eQuat& q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

std::ostream& operator<<(std::ostream& os, const eAxisAngle& a) {
  // 65536 binary units make 360 degrees: an angle of 16384 prints as 90.
  const float degrees = float(a.angle) * 360.0f / 65536.0f;
  return os << "(" << a.axis.x << ", " << a.axis.y << ", " << a.axis.z << ", " << degrees << ")";
}

std::ostream& operator<<(std::ostream& os, const eBox3& b) { return os << b.min << b.max; }

std::ostream& operator<<(std::ostream& os, const eSRP& t) {
  eAxisAngle aa;
  // The rotation is written twice: as the raw quaternion, then through fromQuat as an axis with
  // degrees.
  aa.fromQuat(t.rotation);
  return os << "[ " << t.scale << ", " << t.rotation << ", " << aa << ", " << t.position << " ]";
}

std::ostream& operator<<(std::ostream& os, const eMatrix4& m) {
  // column(c) holds elements 4c to 4c + 3, so each line printed is a column, not a row.
  for (int c = 0; c < 4; ++c) os << m.column(c) << "\n";
  return os;
}
