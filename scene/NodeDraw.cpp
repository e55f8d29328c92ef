// Drawing of plain nodes, groups, transforms and pivots: the alpha, the
// per-child culling and the matrix-stack placement that every node class
// shares; geometry classes draw their content in their own innerDraw.
#include <GL/gl.h>
#include <GL/glut.h>

#include "collision/ALBox.h"
#include "core/io/IndentStream.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/MatrixStack.h"
#include "scene/DebugKeys.h"
#include "scene/LateKind.h"
#include "scene/Pivot.h"

void eNode::outerDraw(eDrawContext& ctx) {
  // Full alpha draws with no material change. Alpha 0, a negative alpha or NaN draws nothing.
  if (_alpha == 1) {
    innerDraw(ctx);
    return;
  }
  if (!(_alpha > 0)) return;
  // Nested nodes multiply their alphas; the diffuse alpha carries it to OpenGL.
  const float saved = currentAlpha;
  // Nested alphas multiply: a 0.5 node inside a 0.5 node draws at 0.25. The previous value is
  // restored after the subtree is drawn.
  currentAlpha = currentDiffuse[3] = saved * _alpha;
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, currentDiffuse);
  innerDraw(ctx);
  currentAlpha = currentDiffuse[3] = saved;
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, currentDiffuse);
}

// Debug only: the bound sphere while ':' is on.
void eNode::innerDraw(eDrawContext& ctx) {
  if (isDebugKeyOn('J') && _albox) _albox->drawDebug(ctx);
  if (!isDebugKeyOn(':')) return;
  const eSphere sphere = getBoundSphere();
  if (sphere.isEmpty()) return;
  float r = 1, g = 1, b = 1;
  // The first matching case picks the colour. With 'D' on, only environments are drawn, in yellow.
  // Otherwise: static bounds grey, actors red, pivots magenta, transforms green, environments
  // yellow, groups blue, any other node white.
  if (isDebugKeyOn('D')) {
    if (!kEnvironmentKind.test(this)) return;
    b = 0;
  } else if (_flags & NF_STATIC_BOUND) {
    r = g = b = 0.5f;
  } else if (kActorKind.test(this)) {
    g = b = 0;
  } else if (eKindCast<ePivot>(this)) {
    g = 0;
  } else if (eKindCast<eTransform>(this)) {
    r = b = 0;
  } else if (kEnvironmentKind.test(this)) {
    b = 0;
  } else if (eKindCast<eGroup>(this)) {
    r = g = 0;
  }
  ctx.setMaterial(nullptr, 0);
  glPushMatrix();
  glLoadMatrixf(ctx._stack.baseEntry().matrix.m);
  // The bound sphere lies in the frame of the nearest ancestor transform, so that transform's
  // world placement is applied over the base matrix.
  if (eTransform* t = getParentTransform()) {
    const eSRP& w = t->getWorld();
    glTranslatef(w.position.x, w.position.y, w.position.z);
    eMatrix4 rotation;
    rotation.setRotation(w.rotation);
    glMultMatrixf(rotation.m);
    glScalef(w.scale, w.scale, w.scale);
  }
  glColor3f(r, g, b);
  glTranslatef(sphere.centre.x, sphere.centre.y, sphere.centre.z);
  glutWireSphere(sphere.radius, 12, 12);
  glTranslatef(sphere.radius, 0, 0);
  if (getDebugKeyCount(':') & 2) {
    glColor3f(1, 1, 1);
    drawText(0, 0, _name.c_str());
  }
  glPopMatrix();
}

int32_t eNode::frustumTest(eDrawContext& ctx) { return ctx.classifySphere(getBoundSphere()); }

void eGroup::innerDraw(eDrawContext& ctx) {
  eNode::innerDraw(ctx);
  const uint32_t pass = ctx._passMask;
  for (int32_t i = 0; i < _children.count; ++i) {
    eNode* child = _children[i];
    // A child is drawn only if it has every pass bit the context asks for.
    if ((child->_flags & pass) != pass) continue;
    // A child that opts out of culling, or any child whose parent was found wholly inside, is
    // drawn with no test.
    if ((child->_flags & NF_NO_VFC) || (ctx._frustumClass & 0xC0) == VF_INSIDE) {
      child->outerDraw(ctx);
      continue;
    }
    const int32_t c = child->frustumTest(ctx);
    // A class with neither of the bits 0xC0 culls the child. Otherwise the child's class governs
    // its subtree and is restored afterwards.
    if (!(c & 0xC0)) continue;
    const int32_t saved = ctx._frustumClass;
    ctx._frustumClass = c;
    child->outerDraw(ctx);
    ctx._frustumClass = saved;
  }
}

void eTransform::applyTransform(eMatrixStack& stack) { stack.multiply(_local); }

void eTransform::outerDraw(eDrawContext& ctx) {
  // A zero scale skips the transform and its whole subtree.
  if (_local.scale == 0) return;
  const bool trace = isDebugKeyOn('^');
  if (trace) {
    theFrameDump << "eTransform::outerDraw(): \"" << _name.c_str() << "\"" << eIndentStream::endl;
    theFrameDump.indent(2);
  }
  // The context's current transform and the matrix stack are both restored after the subtree, so
  // siblings see the parent's state.
  eTransform* saved = ctx.getTransform();
  ctx.setTransform(this);
  ctx._stack.push();
  applyTransform(ctx._stack);
  if (isDebugKeyOn('g')) {
    glLoadMatrixf(ctx._stack.top());
    ctx.setMaterial(nullptr, 0);
    drawAxes(250);
    if (getDebugKeyCount('g') & 2) {
      glColor3f(1, 1, 1);
      drawText(0, 0, _name.c_str());
    }
  }
  eNode::outerDraw(ctx);
  ctx._stack.pop();
  ctx.setTransform(saved);
  if (trace) theFrameDump.indent(-2);
}

void ePivot::applyTransform(eMatrixStack& stack) {
  // Without SRP inheritance, the local placement is applied over the stack's base and not over the
  // parent's matrix.
  if (!(_flags & NF_SRP_INHERITANCE)) stack.loadBase();
  eTransform::applyTransform(stack);
}
