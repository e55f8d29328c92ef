/*
 * Builds navigation points flagged for the third pass and draws their marker while "?" is on. The
 * marker is drawn after the transform's own draw, from the draw stack's base matrix, with lighting
 * off; the GL matrix and the lighting and colour state are saved and restored around it.
 */
#include "game/npc/NaviPoint.h"

#include <GL/gl.h>

#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eNaviPoint, "eNaviPoint", 0xFACEFACE, &eTransform::typeInfo, plain, eGroup::dispatcher)

eNaviPoint::eNaviPoint() { _flags |= NF_PASS3; }

eNaviPoint::eNaviPoint(const eString& name, eGroup* parent) : eTransform(name, nullptr) {
  _flags |= NF_PASS3;
  if (parent) parent->attachChild(this, -1);
}

eObject* eNaviPoint::clone(eCloner& cloner) { return new eNaviPoint(*this, cloner); }

void eNaviPoint::innerDraw(eDrawContext& ctx) {
  eTransform::innerDraw(ctx);
  if (!isDebugKeyOn('?')) return;
  ctx.beginDebugDraw();
  glPushMatrix();
  glLoadMatrixf(ctx._stack.baseEntry().matrix.m);
  glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  const ePoint3 at = getLocal().position;
  glColor4f(1, 0, 0, 1);
  drawLine(at, at + ePoint3(0, 0, 64));
  const ePoint3 from = at + ePoint3(0, 0, 32);
  glColor4f(1, 0, 1, 1);
  drawArrow(from, from + getWorld().rotation.rotate(ePoint3(0, -1, 0)) * 32);
  glPopAttrib();
  glPopMatrix();
  ctx.endDebugDraw();
}
