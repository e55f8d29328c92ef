#pragma once
// The engine's modelview stack (eMatrixStack, 64 entries of eMatrix4):
// column-major 4x4 matrices ready for glLoadMatrixf, each entry carrying the
// accumulated uniform scale, so that bounding-sphere radii can be scaled
// without decomposing the matrix, and a serial that every change of the entry
// renews (push and pop carry it); push and pop check their bounds (fatal).
#include <cstdint>

#include "core/math/Matrix4.h"

struct eQuat;
struct eSRP;

struct eMatrixStackEntry {
  eMatrix4 matrix = eMatrix4::identityMatrix();
  float scale = 1;
  // Renewed by every change of this entry, kept by push and pop: what was
  // derived from a top with the same serial still holds.
  uint64_t serial = 0;
};

class eMatrixStack {
 public:
  static constexpr int32_t kDepth = 64;

  eMatrixStack();

  // Top = identity with scale 1; the top does not move.
  void reset();
  void begin() {}
  // Fatal unless the top is back at the bottom entry.
  void end();
  void push();
  void pop();

  const float* top() const { return _top->matrix.m; }
  const eMatrix4& topMatrix() const { return _top->matrix; }
  float getScale() const { return _top->scale; }
  const eMatrixStackEntry& topEntry() const { return *_top; }
  const eMatrixStackEntry& baseEntry() const { return _entries[0]; }
  bool atBase() const { return _top == _entries; }
  int32_t depth() const { return int32_t(_top - _entries); }
  uint64_t serial() const { return _top->serial; }

  void load(const eMatrix4& matrix, float scale);
  void copyEntry(const eMatrixStackEntry& entry);
  // Back to the frame's view matrix.
  void loadBase() { *_top = _entries[0]; }

  // top = top x M (M acts first on a point), scale *= s.
  void multiply(const eMatrix4& matrix, float s);
  void multiply(const eSRP& transform);
  void rotate(const eQuat& q);
  void translate(const ePoint3& v);
  // The first three columns and the accumulated scale.
  void scale(float s);
  // The view matrix of gluLookAt.
  void lookAt(const ePoint3& eye, const ePoint3& centre, const ePoint3& up);
  void ortho(float l, float r, float b, float t, float n, float f);
  void ortho2D(float l, float r, float b, float t) { ortho(l, r, b, t, -1000, 1000); }

 private:
  void changed() { _top->serial = ++_serials; }

  eMatrixStackEntry _entries[kDepth];
  eMatrixStackEntry* _top = _entries;
  uint64_t _serials = 0;
};
