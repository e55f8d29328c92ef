#include "render/DebugDraw.h"

#include <GL/glut.h>

namespace {
// Corner i: bit 0 max.x, bit 1 max.y, bit 2 max.z.
void vertex(const eBox3& box, int i) {
  const ePoint3 p = box.getCorner(i);
  glVertex3f(p.x, p.y, p.z);
}
void bitmapText(const char* text) {
  for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, static_cast<unsigned char>(*c));
}
}  // namespace

void drawBox(const eBox3& box, bool solid) {
  if (solid) {
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    glBegin(GL_QUADS);
    for (const auto& f : faces)
      for (int i : f) vertex(box, i);
    glEnd();
    return;
  }
  glBegin(GL_LINES);
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) {
        vertex(box, i);
        vertex(box, i | bit);
      }
  glEnd();
}

void drawText(float x, float y, const char* text) {
  glRasterPos2f(x, y);
  bitmapText(text);
}

void drawText(const ePoint3& at, const char* text) {
  glRasterPos3f(at.x, at.y, at.z);
  bitmapText(text);
}

void drawAxes(float length) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  glColor3f(1, 0, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(length, 0, 0);
  glColor3f(0, 1, 0);
  glVertex3f(0, 0, 0);
  glVertex3f(0, length, 0);
  glColor3f(0, 0, 1);
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, length);
  glEnd();
  glPopAttrib();
}
