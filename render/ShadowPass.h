#pragma once
// The stencil shadow pass inside draw pass 1, the light fixed at world (0, 0,
// 160000): a begin marker opens it, the shadow volumes count into the stencil
// buffer (depth-pass: +1 where the eye enters a volume in front of the scene,
// -1 where it leaves), and the end marker darkens every counted pixel once with
// a half-transparent black rectangle (darkenShadowedPixels: one black rectangle
// at alpha 0.5 where the stencil is not 0, inside a push and pop of the
// attributes it changes, so what follows the end marker keeps its lighting,
// culling and depth state; the end pass sets depth writes to opaqueDepthWrite).
// The press count of debug key 'Q' (mod 4, shadowDebugMode) switches from
// counting to showing the volumes. The pass state shadowPassOpen,
// shadowVolumeDrawn, shadowLightEye, shadowEdgeCount (resetShadowPass for
// tests); the GL state of beginStencilPass, endStencilPass, setStencilPassOp.
// The marker is eShadowCtrl ("bgnShadowPass" with an additive untextured
// material, "endShadowPass"; fatal "no endShadowPass." / "no beginShadowPass."
// out of turn; one read from a file is an end marker).
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "render/DrawContext.h"
#include "scene/Node.h"

class eMaterial;

// The one light of the shadows, straight above the scene.
constexpr ePoint3 kShadowLightWorld{0, 0, 160000};

// The pass state of the frame (main thread only).
extern bool shadowPassOpen;     // a begin marker was drawn and its end not yet
extern bool shadowVolumeDrawn;  // a volume was drawn since the last darkening
extern ePoint3 shadowLightEye;  // the light in eye space, set by the begin marker
extern int32_t shadowEdgeCount; // side quads of the last mesh volume drawn

// Back to the state at start-up (tests).
void resetShadowPass();

// The press count of 'Q' mod 4: 0 counts and darkens; 1 shows the volumes
// additively; 2 shows mesh volumes' open edges; 3 silhouette edges, no caps.
int32_t shadowDebugMode();

// The OpenGL state of counting (mode 0) or of showing the volumes.
void beginStencilPass(eDrawContext& ctx, eMaterial* material);
void endStencilPass(eDrawContext& ctx);
// The stencil operation where the depth test passes; the showing modes also
// take the colour (r, g, b) x 4, added up by the blending.
void setStencilPassOp(uint8_t r, uint8_t g, uint8_t b, GLenum op);
// Darkens the counted pixels when a volume was drawn and the mode is 0.
void darkenShadowedPixels(eDrawContext& ctx);

// A marker of the shadow pass, drawn by the shadow manager in pass 1.
class eShadowCtrl : public eNode {
  E_DECLARE_CLASS(eShadowCtrl);

 public:
  // The begin marker ("bgnShadowPass") holds an untextured additive material,
  // the end marker ("endShadowPass") none. A marker made by the class factory
  // (read from a file) is an end marker.
  explicit eShadowCtrl(bool isBegin = false);

  void computeBound() override;
  // Opens or closes the pass; fatal when the markers do not alternate.
  void innerDraw(eDrawContext& ctx) override;

  bool _isBegin = false;
  eRef<eMaterial> _material;
};
