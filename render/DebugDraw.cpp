/*
 * Wraps GLUT, GLU and immediate-mode OpenGL calls into small debug drawing helpers. Shapes are
 * drawn in the current colour under the current modelview matrix, and each one pushes and pops
 * what it changes, so the caller's matrix survives. drawScreenText alone swaps in its own pixel
 * projection and then restores it. glMultSRP multiplies a scale-rotate-position transform into the
 * current matrix and counts each call in loadXforms.
 */
#include "render/DebugDraw.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "core/math/SRP.h"
#include "render/DrawContext.h"
#include "render/WindowSize.h"

// Incremented only by glMultSRP here, zeroed by eDrawContext::resetStatistics and printed by
// printStatistics.
int32_t loadXforms = 0;

namespace {
void bitmapText(const char* text) {
  // Each byte is cast to unsigned char so that characters above 127 reach GLUT as codes 128 to 255
  // rather than as negative values.
  for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, static_cast<unsigned char>(*c));
}

ePoint3 rotateBy(const ePoint3& v, const ePoint3& axis, int32_t angle) {
  return eAxisAngle{axis, angle}.toQuat().rotate(v);
}
}  // namespace

void drawText(int x, int y, const char* text) {
  glRasterPos2i(x, y);
  bitmapText(text);
}

void drawText(const ePoint3& at, const char* text) {
  glRasterPos3f(at.x, at.y, at.z);
  bitmapText(text);
}

void drawScreenText(int x, int y, const char* text) {
  // Called before the push, so the untextured, opaque state it sets survives the pop and still
  // matches what the draw context's cache remembers.
  theDrawContext->setMaterial(nullptr, 0);
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_LIGHTING_BIT);
  const int w = getWindowWidth(), h = getWindowHeight();
  // Pixel centres on whole numbers, y growing downwards.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Left is -0.5, right w-0.5, bottom h-0.5 and top -0.5, so row 0 is at the top and the caller's
  // y, counted from the bottom, is flipped below.
  glOrtho(-0.5, w - 0.5, h - 0.5, -0.5, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glColor3f(1, 1, 1);
  // With h = 600 and y = 40 the raster row is 559, which is forty rows above the bottom row 599.
  drawText(x, h - 1 - y, text);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

void drawScreenTextf(int x, int y, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // vsnprintf writes at most 1023 characters and still terminates the buffer, so longer output is
  // cut rather than overrunning.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  drawScreenText(x, y, text);
}

void drawBox(const eBox3& box, bool solid) {
  // The unit cube is centred on the origin, so scaling by the size and moving to the centre maps
  // it onto the box: min (0,0,0) and max (2,4,6) give centre (1,2,3) and scale (2,4,6).
  const ePoint3 centre = (box.min + box.max) * 0.5f;
  const ePoint3 size = box.max - box.min;
  glPushMatrix();
  glTranslatef(centre.x, centre.y, centre.z);
  glScalef(size.x, size.y, size.z);
  if (solid)
    glutSolidCube(1);
  else
    glutWireCube(1);
  glPopMatrix();
}

void drawSphere(const ePoint3& centre, float radius, bool solid) {
  glPushMatrix();
  glTranslatef(centre.x, centre.y, centre.z);
  if (solid)
    glutSolidSphere(radius, 12, 12);
  else
    glutWireSphere(radius, 12, 12);
  glPopMatrix();
}

void drawCylinder(const eWireCylinder& c) {
  glPushMatrix();
  GLUquadric* quadric = gluNewQuadric();
  // gluCylinder grows along +z from the origin, so starting half the height lower centres it on z;
  // the quadric is made and deleted within this call.
  glTranslatef(c.x, c.y, c.z - c.height / 2);
  gluQuadricDrawStyle(quadric, GLU_LINE);
  gluCylinder(quadric, c.radius, c.radius, c.height, 18, 2);
  gluDeleteQuadric(quadric);
  glPopMatrix();
}

void drawLine(const ePoint3& a, const ePoint3& b) {
  glBegin(GL_LINES);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
}

void drawArrow(const ePoint3& from, const ePoint3& to) {
  const ePoint3 d = to - from;
  const float length = d.length();
  // The head is a tenth of the shaft, so a 50-unit arrow gets 5-unit head lines.
  const float head = length * 0.1f;
  // Written as a negation so that both a zero length and a NaN length take this path, rather than
  // dividing by length below.
  if (!(head > 0)) {
    drawSphere(from, 1, true);
    return;
  }
  drawLine(from, to);
  const ePoint3 n = d / length;
  // The head's spread starts from n turned about the axis after n's largest one.
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const ePoint3 side = ax >= ay && ax >= az ? ePoint3(0, 1, 0) : ay >= az ? ePoint3(0, 0, 1) : ePoint3(1, 0, 0);
  const ePoint3 s = rotateBy(n, side, 16384);
  // Angles 0, 16384, 32768 and 49152 place four head lines at quarter steps around the shaft; each
  // line runs back from the tip along n + v, scaled by the head length.
  for (int32_t angle = 0; angle < 65536; angle += 16384) {
    const ePoint3 v = rotateBy(s, n, angle);
    drawLine(to, to - (n + v) * head);
  }
}

void drawAxes(float length) {
  static const ePoint3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Saved and restored so that the caller's texturing and lighting switches come back afterwards.
  glPushAttrib(GL_TEXTURE_BIT | GL_LIGHTING_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  for (const ePoint3& axis : axes) {
    // The axis vector doubles as its colour.
    glColor3f(axis.x, axis.y, axis.z);
    drawArrow(ePoint3(0, 0, 0), axis * length);
  }
  glPopAttrib();
}

void glMultSRP(const eSRP& t) {
  ++loadXforms;
  // Translate, then rotate, then scale: under OpenGL's post-multiplication a point is scaled
  // first, rotated next and moved last.
  glTranslatef(t.position.x, t.position.y, t.position.z);
  eAxisAngle rotation;
  rotation.fromQuat(t.rotation);
  // The factor is 360/65536, which turns the integer angle into degrees, so 16384 becomes 90.
  glRotatef(-(float(rotation.angle) * 0.0054931640625f), rotation.axis.x, rotation.axis.y, rotation.axis.z);
  glScalef(t.scale, t.scale, t.scale);
}
