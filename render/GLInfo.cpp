/*
 * Builds a node whose test always answers inside and records the frame it was tested in, with pass
 * flags chosen at construction.
 */
#include "render/GLInfo.h"

#include "render/DrawContext.h"

E_DEFINE_CLASS(eGLInfo, "eGLInfo", 0x99999999, &eNode::typeInfo, plain, eNode::dispatcher)

eGLInfo::eGLInfo(bool pass1, bool pass2) {
  _name = eString(" *** eGLInfo *** ");
  if (pass1) _flags |= NF_PASS1;
  if (pass2) _flags |= NF_PASS2;
  setBoundSphere({{0, 0, 0}, 1000000});
  setStaticBound(true);
}

int32_t eGLInfo::frustumTest(eDrawContext& ctx) {
  _lastFrame = ctx._frame;
  return VF_INSIDE;
}

void eGLInfo::innerDraw(eDrawContext&) {}
