#include "render/MatrixStack.h"

#include "core/error.h"
#include "core/math/Quat.h"
#include "core/math/SRP.h"

eMatrixStack::eMatrixStack() { reset(); }

void eMatrixStack::reset() {
  *_top = eMatrixStackEntry();
  changed();
}

void eMatrixStack::end() {
  if (!atBase()) E_FATAL("eMatrixStack::end(): stack is not empty.");
}

// The bounds are checked: a scene nested deeper than the stack would
// otherwise write past it.
void eMatrixStack::push() {
  if (_top == _entries + kDepth - 1) E_FATAL("eMatrixStack::push(): stack is full.");
  _top[1] = _top[0];
  ++_top;
}

void eMatrixStack::pop() {
  if (atBase()) E_FATAL("eMatrixStack::pop(): stack is empty.");
  --_top;
}

void eMatrixStack::load(const eMatrix4& matrix, float scale) {
  _top->matrix = matrix;
  _top->scale = scale;
  changed();
}

// The entry may come from another stack, whose serials mean nothing here.
void eMatrixStack::copyEntry(const eMatrixStackEntry& entry) {
  *_top = entry;
  changed();
}

void eMatrixStack::multiply(const eMatrix4& matrix, float s) {
  _top->matrix = _top->matrix * matrix;
  _top->scale *= s;
  changed();
}

void eMatrixStack::multiply(const eSRP& transform) {
  eMatrix4 m;
  transform.fillMatrix(m);
  multiply(m, transform.scale);
}

void eMatrixStack::rotate(const eQuat& q) {
  eMatrix4 r;
  r.setRotation(q);
  multiply(r, 1);
}

void eMatrixStack::translate(const ePoint3& v) {
  eMatrix4 t = eMatrix4::identityMatrix();
  t[12] += v.x;
  t[13] += v.y;
  t[14] += v.z;
  multiply(t, 1);
}

void eMatrixStack::scale(float s) {
  for (int i = 0; i < 12; ++i) _top->matrix[i] *= s;
  _top->scale *= s;
  changed();
}

void eMatrixStack::lookAt(const ePoint3& eye, const ePoint3& centre, const ePoint3& up) {
  // normalize leaves a zero vector unchanged: up along the view gives zero axes.
  ePoint3 z = (eye - centre).normalize();
  ePoint3 x = cross(up, z);
  ePoint3 y = cross(z, x);
  x.normalize();
  y.normalize();
  // Rows x, y and z.
  const eMatrix4 m(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1);
  multiply(m, 1);
  translate(-eye);
}

void eMatrixStack::ortho(float l, float r, float b, float t, float n, float f) {
  const eMatrix4 m(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0, -(r + l) / (r - l),
                   -(t + b) / (t - b), -(f + n) / (f - n), 1);
  multiply(m, 1);
}
