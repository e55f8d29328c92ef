#pragma once
// The 2D overlay (eOrtho2D, "OrthoNode", an eGroup with the group's record: the
// 640 x 480 size is never archived): a group whose children draw in a fixed
// screen space of 640 x 480 units whatever the window size, x from the left
// edge, y growing downward, on top of everything drawn before it. Its draw
// loads the current transform, pushes the engine stack with the top replaced by
// the y-down projection (0..640, 0..480, depth -1000..1000), loads it as the
// modelview under an identity projection, draws the children with the depth
// function GL_ALWAYS (the depth test always passes) and leaves GL_LEQUAL. Never
// culled: frustumTest is always VF_INSIDE. The HUD, power bars, counters and
// the crosshair hang under one, made by every level load. While _alone names
// one of its children (the credits, as they roll), that child is all it draws.
// findFirstOrtho2D (the first one in walk order) fills the 2D-overlay seam.
#include "core/lang/WeakLink.h"
#include "scene/Group.h"

class eScene;

class eOrtho2D : public eGroup {
  E_DECLARE_CLASS(eOrtho2D);

 public:
  eOrtho2D() = default;

  // The overlay projection around the group's draw; the depth function is
  // GL_LEQUAL afterwards, as the rest of the frame expects.
  void innerDraw(eDrawContext& ctx) override;
  // Always fully inside: overlay units mean nothing to the camera's frustum.
  int32_t frustumTest(eDrawContext& ctx) override;

  // Not archived: a loaded overlay is always 640 x 480.
  float _width = 640;
  float _height = 480;
  // The child drawn alone, the others not; none (or one moved elsewhere)
  // draws them all. Not archived.
  eWeakLink<eNode> _alone;
};

// The scene's first overlay group in walk order, or null (the 2D-overlay seam).
eGroup* findFirstOrtho2D(eScene* scene);
