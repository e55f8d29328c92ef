/*
 * Draws the debug shapes that the trash manager queues. Each shape first calls beginShape, which
 * checks the manager's trash mode and sets the GL colour, and then draws through the debug-draw
 * helpers in the current modelview. eTrashText3D skips that check, so it sets its own colour and
 * draws even with trash mode off.
 */
#include "render/TrashShape.h"

#include <GL/gl.h>

#include "core/math/Matrix4.h"
#include "core/math/SRP.h"
#include "render/TrashManager.h"

E_DEFINE_CLASS(eTrashShape, "eTrashShape", 0x87654321, &eRefCounter::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(eTrashBox, "eTrashBox", 0x87654322, &eTrashShape::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eTrashOBox, "eTrashOBox", 0x87654323, &eTrashShape::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eTrashLine, "eTrashLine", 0x87654324, &eTrashShape::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eTrashSphere, "eTrashSphere", 0x87654325, &eTrashShape::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eTrashCylinder, "eTrashCylinder", 0x87654326, &eTrashShape::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eTrashText3D, "eTrashText3D", 0x87654327, &eTrashShape::typeInfo, zeroFilled, noHandler)

bool eTrashShape::beginShape() const {
  if (!trashManager.isEnabled()) return false;
  glColor3f(_colour.x, _colour.y, _colour.z);
  return true;
}

void eTrashBox::draw() {
  if (beginShape()) drawBox(_box, false);
}

void eTrashOBox::draw() {
  if (!beginShape()) return;
  // The width is set back to 1 after drawing because GL keeps it for whatever draws next.
  glLineWidth(2);
  glPushMatrix();
  // A scale of 1 places the box by rotation and position only, and the push and pop keep this from
  // leaking into later shapes.
  const eMatrix4 placement = eSRP{_rotation, _position, 1}.getMatrix();
  glMultMatrixf(placement.m);
  drawBox(_box, false);
  glPopMatrix();
  glLineWidth(1);
}

void eTrashLine::draw() {
  if (!beginShape()) return;
  // Half-width lines, restored to 1 afterwards.
  glLineWidth(0.5f);
  drawLine(_from, _to);
  glLineWidth(1);
}

void eTrashSphere::draw() {
  if (beginShape()) drawSphere(_centre, _radius, false);
}

void eTrashCylinder::draw() {
  if (beginShape()) drawCylinder(_cylinder);
}

void eTrashText3D::draw() {
  glColor3f(_colour.x, _colour.y, _colour.z);
  glPushMatrix();
  glTranslatef(_position.x, _position.y, _position.z);
  drawText(0, 0, _text.c_str());
  glPopMatrix();
}
