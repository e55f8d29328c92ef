#pragma once
// A debug node that records the frame of its last frustum test and never
// culls: its bound covers the whole world and its test always answers inside.
#include "scene/Node.h"

class eGLInfo : public eNode {
  E_DECLARE_CLASS(eGLInfo);

 public:
  // The draw context's frame number at the last frustum test (-1: never).
  int32_t _lastFrame = -1;

  explicit eGLInfo(bool pass1 = true, bool pass2 = true);

  int32_t frustumTest(eDrawContext& ctx) override;
  // Draws nothing.
  void innerDraw(eDrawContext& ctx) override;
};
