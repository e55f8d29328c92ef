#include "hud/Ortho2D.h"

#include <GL/gl.h>

#include "render/DrawContext.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eOrtho2D, "eOrtho2D", 0x0000aacc, &eGroup::typeInfo, plain, eGroup::dispatcher)

void eOrtho2D::innerDraw(eDrawContext& ctx) {
  glDepthFunc(GL_ALWAYS);
  // The modelview pushed below must be the current transform's, which the
  // context believes loaded when the overlay is done.
  ctx.loadTransform();
  ctx._stack.push();
  ctx._stack.load(eMatrix4::identityMatrix(), 1);
  ctx._stack.ortho(0, _width, _height, 0, -1000, 1000);
  // The projection lives in the modelview stack's top, so the children's
  // transforms multiply onto it like onto any view.
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(ctx._stack.top());
  if (eNode* alone = _alone.get(); alone && alone->getParent() == this) {
    eNode::innerDraw(ctx);
    const uint32_t pass = ctx._passMask;
    if ((alone->_flags & pass) == pass) alone->outerDraw(ctx);
  } else {
    eGroup::innerDraw(ctx);
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  ctx._stack.pop();
  glDepthFunc(GL_LEQUAL);
}

int32_t eOrtho2D::frustumTest(eDrawContext&) { return VF_INSIDE; }

eGroup* findFirstOrtho2D(eScene* scene) {
  return scene ? eKindCast<eGroup>(findNode(scene, &eOrtho2D::typeInfo)) : nullptr;
}
