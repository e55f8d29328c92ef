/*
 * Each frame the begin marker checks the pass order, sets the counting state and stores the light
 * in eye space; the volumes set their stencil operations through setStencilPassOp; the end marker
 * restores the state, darkens and puts the context's cull-face cache back in step.
 */
#include "render/ShadowPass.h"

#include "core/error.h"
#include "render/DebugDraw.h"
#include "render/Material.h"
#include "render/ScreenRect.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eShadowCtrl, "eShadowCtrl", 0x38AD0303, &eNode::typeInfo, plain, eNode::dispatcher)

bool shadowPassOpen = false;
bool shadowVolumeDrawn = false;
ePoint3 shadowLightEye;
int32_t shadowEdgeCount = 0;

void resetShadowPass() {
  shadowPassOpen = shadowVolumeDrawn = false;
  shadowLightEye = ePoint3();
  shadowEdgeCount = 0;
}

// Five presses, for example, give 5 % 4 = 1, the first showing mode.
int32_t shadowDebugMode() { return getDebugKeyCount('Q') % 4; }

// The stencil function stays OpenGL's default (always, 0, all bits), which
// the darkening puts back.
void beginStencilPass(eDrawContext& ctx, eMaterial* material) {
  const bool counting = shadowDebugMode() == 0;
  if (ctx._wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  if (counting) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  ctx.setMaterial(material, 0);
  if (counting) {
    glDisable(GL_BLEND);
  } else {
    // Showing modes keep colour writes and add each volume's colour, so overlapping volumes grow
    // brighter.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
  }
  if (counting) glEnable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  // Volumes are depth-tested against the scene but leave its depth as it was.
  glDepthMask(GL_FALSE);
  if (counting) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glDisable(GL_ALPHA_TEST);
  glEnable(GL_CULL_FACE);
}

void endStencilPass(eDrawContext& ctx) {
  // Undoes the depth-pass operation setStencilPassOp last set.
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  ctx.setMaterial(nullptr, 0);
  glEnable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (ctx._wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Opaque drawing writes depth unless a depthless group is being drawn.
  glDepthMask(opaqueDepthWrite ? GL_TRUE : GL_FALSE);
}

void setStencilPassOp(uint8_t r, uint8_t g, uint8_t b, GLenum op) {
  glStencilOp(GL_KEEP, GL_KEEP, op);
  // Example: (1, 0, 0) becomes red 4 out of 255, added once per volume layer.
  if (shadowDebugMode() != 0) glColor3ub(uint8_t(r * 4), uint8_t(g * 4), uint8_t(b * 4));
}

void darkenShadowedPixels(eDrawContext& ctx) {
  const bool drawn = shadowVolumeDrawn;
  // The flag is cleared before the early return, so a showing mode does not carry it into the next
  // pass.
  shadowVolumeDrawn = false;
  if (!drawn || shadowDebugMode() != 0) return;
  // What follows the pass draws with the lighting, culling and depth state it
  // had: the darkening changes them only inside this bracket.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // A unit orthographic view lets the rectangle (0, 0, 1, 1) cover the whole viewport.
  ctx.beginOrtho2D(0, 1, 0, 1);
  ctx.setMaterial(nullptr, 0);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  // A nonzero count marks a pixel left inside a volume.
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glColor4f(0, 0, 0, 0.5f);
  drawShadowRect(0, 0, 1, 1);
  ctx.endOrtho2D();
  glPopAttrib();
}

eShadowCtrl::eShadowCtrl(bool isBegin) : _isBegin(isBegin) {
  _name = eString(isBegin ? "bgnShadowPass" : "endShadowPass");
  _flags |= NF_PASS1;
  if (isBegin) {
    _material = new eMaterial;
    _material->_flags = uint8_t(eMaterial::TM_ADDITIVE << 1);
  }
}

void eShadowCtrl::computeBound() { _sphere = {{0, 0, 0}, 1000000}; }

void eShadowCtrl::innerDraw(eDrawContext& ctx) {
  eNode::innerDraw(ctx);
  if (_isBegin) {
    if (shadowPassOpen) E_FATAL("no endShadowPass.");
    shadowPassOpen = true;
    beginStencilPass(ctx, _material);
    // The base entry of the matrix stack is the same matrix the mesh volumes put in front of their
    // world matrix, so the light and the triangles meet in one space.
    shadowLightEye = ctx._stack.baseEntry().matrix.transformPoint(kShadowLightWorld);
    return;
  }
  if (!shadowPassOpen) E_FATAL("no beginShadowPass.");
  shadowPassOpen = false;
  endStencilPass(ctx);
  darkenShadowedPixels(ctx);
  const int32_t mode = shadowDebugMode();
  if (mode != 0)
    drawScreenTextf(400, 400, "_EdgeCount = %i / %s / Q = %i", shadowEdgeCount,
                    isDebugKeyOn('n') ? "all edges" : "silhuette", mode);
  // The volumes set the cull face behind the context's back: bring its cache
  // back in step.
  ctx.setCullFace(GL_FRONT);
  ctx.setCullFace(GL_BACK);
}
