// The box zone's debug drawing (debug key '&').
#include <GL/gl.h>

#include "collision/Zone.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

void eBoxZone::innerDraw(eDrawContext& ctx) {
  if (!isDebugKeyOn('&')) return;
  ctx.beginDebugDraw();
  ctx.loadTransform();
  glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  // The colour word's three low bytes are red, green and blue; all ones
  // is the default, drawn green.
  if ((_color & 0x00FFFFFF) == 0x00FFFFFF)
    glColor3f(0, 1, 0);
  else
    glColor3ub(GLubyte(_color), GLubyte(_color >> 8), GLubyte(_color >> 16));
  drawBox(_box, false);
  drawAxes(60);
  glColor3f(1, 1, 1);
  drawText((_box.min + _box.max) * 0.5f, _name.c_str());
  glPopAttrib();
  ctx.endDebugDraw();
}
