/*
 * Draws a group's children with depth testing and depth writes off, under a projection whose far
 * plane is the group's own far distance. It then puts back the depth state and the observer's
 * near, far and projection, in the reverse order of setting them.
 */
#include "particle/Depthless.h"

#include <GL/gl.h>

#include "render/DrawContext.h"
#include "render/Observer.h"

E_DEFINE_CLASS(eDepthless, "eDepthless", 0x443322EE, &eGroup::typeInfo, plain, eGroup::dispatcher)

namespace {

void loadProjectionOf(eObserver* observer) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  observer->loadProjection();
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void eDepthless::innerDraw(eDrawContext& ctx) {
  eObserver* observer = ctx._observer;
  // Saved before setNearFar so that both can be put back afterwards; without an observer both stay
  // 0 and are never used.
  const float nearPlane = observer ? observer->_near : 0, farPlane = observer ? observer->_far : 0;
  if (observer) {
    observer->setNearFar(nearPlane, _farDistance);
    loadProjectionOf(observer);
  }
  // Opaque materials bound below would turn depth writes back on.
  ctx.setMaterial(nullptr, 0);
  opaqueDepthWrite = false;
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  ctx._depthTest = false;
  glDepthFunc(GL_ALWAYS);

  eGroup::innerDraw(ctx);

  ctx.setMaterial(nullptr, 0);
  opaqueDepthWrite = true;
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  ctx._depthTest = true;
  glDepthFunc(GL_LEQUAL);
  if (observer) {
    observer->setNearFar(nearPlane, farPlane);
    loadProjectionOf(observer);
  }
}
