/*
 * Immediate-mode OpenGL rectangles, each drawn as a four-vertex triangle strip in the same corner
 * order.
 */
#include "render/ScreenRect.h"

#include <GL/gl.h>

void drawScreenQuad(float x, float y, float w, float h) { drawTexturedQuad(x, y, w, h, 0, 0, 1, 1); }

void drawTexturedQuad(float x, float y, float w, float h, float s0, float t0, float s1, float t1) {
  // The corner order (x,y), (x+w,y), (x,y+h), (x+w,y+h) makes two triangles that share the
  // diagonal.
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(s0, t0);
  glVertex3f(x, y, 0);
  glTexCoord2f(s1, t0);
  glVertex3f(x + w, y, 0);
  glTexCoord2f(s0, t1);
  glVertex3f(x, y + h, 0);
  glTexCoord2f(s1, t1);
  glVertex3f(x + w, y + h, 0);
  glEnd();
}

void drawColoredScreenQuad(float x, float y, float w, float h, float r, float g, float b, float alpha) {
  // The colour stays current after the call.
  glColor4f(r, g, b, alpha);
  drawScreenQuad(x, y, w, h);
}

void drawShadowRect(float x, float y, float w, float h) {
  glBegin(GL_TRIANGLE_STRIP);
  glVertex3f(x, y, 0.5f);
  glVertex3f(x + w, y, 0.5f);
  glVertex3f(x, y + h, 0.5f);
  glVertex3f(x + w, y + h, 0.5f);
  glEnd();
}
