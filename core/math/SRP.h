#pragma once
// Rigid transform with uniform scale: p -> scale · rotate(rotation, p) + position.
#include "core/math/Point.h"
#include "core/math/Quat.h"

struct eMatrix4;

struct eSRP {
  eQuat rotation;
  ePoint3 position;
  float scale = 0;

  static constexpr eSRP identity() { return {eQuat::identity(), ePoint3(), 1}; }

  ePoint3 transformPoint(const ePoint3& p) const { return rotation.rotate(p) * scale + position; }
  eSRP inverse() const;
  // a * inverse(b).
  static eSRP mulInverse(const eSRP& a, const eSRP& b);

  eMatrix4 getMatrix() const;
  void fillMatrix(eMatrix4& m) const;
  eMatrix4 getInverseMatrix() const;
  void fillInverseMatrix(eMatrix4& m) const;

  // Scale exactly 1, position and rotation within 1e-6 of the identity's.
  bool isIdentity() const;
  bool operator==(const eSRP& b) const {
    return position == b.position && rotation == b.rotation && scale == b.scale;
  }
  bool operator!=(const eSRP& b) const { return !(*this == b); }
};

// The transform that applies a first, then b (a node's world transform is
// its local one times its parent's world transform).
eSRP operator*(const eSRP& a, const eSRP& b);
