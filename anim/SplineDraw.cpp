// Debug drawing of splines: the curve in the node's colour, white tangent
// arrows, the knot tags as text.
#include <GL/gl.h>

#include "anim/BezierSplineNode.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"

void eSpline3D::draw(eDrawContext&) const {
  const int32_t n = _knots.count;
  // The parameters are whole multiples of the step, so both ends are drawn.
  const int32_t points = 7 * n + 1;
  glBegin(GL_LINE_STRIP);
  for (int32_t k = 0; k <= points; ++k) {
    const ePoint3 p = getPoint(float(k) / float(points));
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  for (int32_t k = 0; k <= 10; ++k) {
    const float t = float(k) / 10;
    const ePoint3 tangent = getTangent(t);
    if (tangent.nearlyEquals(ePoint3(), 0.000001f)) {
      glColor3f(1, 0, 0);
      continue;
    }
    glColor3f(1, 1, 1);
    const ePoint3 from = getPoint(t);
    drawArrow(from, from + tangent.normalized() * 50);
  }
  for (const eSplineKnot& knot : _knots) {
    if (knot.tag.isEmpty()) continue;
    glColor3f(1, 1, 1);
    glPushMatrix();
    glTranslatef(knot.position.x, knot.position.y, knot.position.z);
    drawText(0, 0, knot.tag.c_str());
    glPopMatrix();
  }
}

void eBezierSplineNode::innerDraw(eDrawContext& context) {
  context.setMaterial(nullptr, 0);
  glColor3ub(GLubyte(_color), GLubyte(_color >> 8), GLubyte(_color >> 16));
  context.loadTransform();
  for (const eRef<eSpline3D>& spline : _splines)
    if (spline) spline->draw(context);
}
