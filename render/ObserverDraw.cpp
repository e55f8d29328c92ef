// The observer's debug views: its frustum, guard band and planes seen from
// behind (key 'I'), and the grid of an orthographic observer (key 'G').
#include <GL/gl.h>
#include <GL/glut.h>

#include <cmath>

#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "render/WindowSize.h"
#include "scene/DebugKeys.h"

namespace {
void colour(int r, int g, int b) { glColor3ub(GLubyte(r), GLubyte(g), GLubyte(b)); }

// Shapes in world space: the frame's view matrix, whatever node is loaded.
void loadView(eDrawContext& ctx) {
  glPushMatrix();
  glLoadMatrixf(ctx._stack.baseEntry().matrix.m);
}
// Calls line(c) for each multiple of 10 from ceil(low / 10) * 10 up to, not
// including, floor(high / 10) * 10. Bounds read from a file may be huge: the
// count is taken in whole steps and limited, so the loop always ends.
template <class F>
void gridLines(float low, float high, F&& line) {
  constexpr double kMaxLines = 100000;
  const double first = std::ceil(double(low) / 10), end = std::floor(double(high) / 10);
  const double count = end - first;
  if (!(count > 0)) return;
  for (int32_t i = 0; i < std::fmin(count, kMaxLines); ++i) line(float((first + i) * 10));
}
}  // namespace

void eObserver::innerDraw(eDrawContext& ctx) {
  eGroup::innerDraw(ctx);
  if (ctx._observer != this) return;
  if (_ortho && isDebugKeyOn('G')) drawOrthoGrid();
  if (isDebugKeyOn('I')) drawDebugView(ctx);
}

void eObserver::drawOrthoGrid() {
  eDrawContext& ctx = *theDrawContext;
  ctx.beginDebugDraw();
  loadView(ctx);
  colour(0, 0, 0);
  glBegin(GL_LINES);
  gridLines(_leftBound, _rightBound, [&](float y) {
    glVertex3f(0, y, _bottomBound);
    glVertex3f(0, y, _topBound);
  });
  gridLines(_bottomBound, _topBound, [&](float z) {
    glVertex3f(0, _leftBound, z);
    glVertex3f(0, _rightBound, z);
  });
  glEnd();
  glPopMatrix();
  ctx.endDebugDraw();
}

void eObserver::drawDebugView(eDrawContext& ctx) {
  computePlanes();
  ctx.beginDebugDraw();
  ctx.loadTransform();
  glPushMatrix();
  if (ctx._axes) drawAxes(50);
  colour(255, 255, 255);
  glutWireCube(10);
  drawSphere(ePoint3(), 1, false);
  const float v = halfVerticalAngle(), h = halfHorizontalAngle();
  drawFrustum(h, v, {150, 200, 250});
  if (!isDebugKeyOn('N')) {
    const float gh = std::atan(std::tan(h) * kGuardRange / (float(getWindowWidth()) / 2));
    const float gv = std::atan(std::tan(v) * kGuardRange / float(getWindowHeight()));
    drawFrustum(gh, gv, {255, 255, 0});
  }
  for (int i = 0; i < 6; ++i)
    if (isDebugKeyOn('1' + i)) drawPlane(_frustum[i]);
  static const int guardKeys[4] = {'7', '8', '9', '-'};
  for (int i = 0; i < 4; ++i)
    if (isDebugKeyOn(guardKeys[i])) drawPlane(_guardBand[i]);
  glPopMatrix();
  loadView(ctx);
  const ePoint3 at = _local.position;
  colour(255, 255, 255);
  drawArrow(at, ePoint3());
  colour(0, 0, 0);
  drawArrow(at, at + 200 * _forward);
  colour(0, 255, 255);
  drawArrow(at, at + 200 * _up);
  glPopMatrix();
  ctx.endDebugDraw();
}

void eObserver::drawFrustum(float h, float v, const ePoint3& rgb) {
  if (_ortho) return;
  const float fx = _far * std::tan(h), fy = _far * std::tan(v);
  const float nx = _near * std::tan(h), ny = _near * std::tan(v);
  colour(int(rgb.x), int(rgb.y), int(rgb.z));
  static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  glBegin(GL_LINES);
  for (const auto& c : corners) {
    glVertex3f(0, 0, 0);
    glVertex3f(c[0] * fx, c[1] * fy, -_far);
  }
  glEnd();
  colour(255, 0, 0);
  const float rectangles[2][3] = {{_near, nx, ny}, {_far, fx, fy}};
  for (const auto& r : rectangles) {
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners) glVertex3f(c[0] * r[1], c[1] * r[2], -r[0]);
    glEnd();
  }
}

void eObserver::drawPlane(const ePlane& plane) {
  // The point of the plane nearest the observer, which sits at the origin here.
  const ePoint3 n = plane.xyz();
  const ePoint3 at = n * -plane.w;
  colour(255, 255, 255);
  drawArrow(at, at + 40 * n);
  const ePoint3 other = std::fabs(n.x) < 0.9f ? ePoint3(1, 0, 0) : ePoint3(0, 1, 0);
  const ePoint3 a = cross(n, other).normalized() * 50, b = cross(n, a).normalized() * 50;
  colour(0, 255, 0);
  glBegin(GL_LINE_LOOP);
  for (const ePoint3& p : {at + a + b, at - a + b, at - a - b, at + a - b}) glVertex3f(p.x, p.y, p.z);
  glEnd();
}
