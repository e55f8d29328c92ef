#pragma once
// Script gadgets that reach the master camera without naming it: both find it
// as the application's observer. The shaker (eCameraShaker) passes a "shake"
// (with an optional float amplitude) on to it as it came and returns its
// answer. The field of view control (eCameraFOVCtrl) drives its field of view
// from a blendable FloatValue "fov" (default 75), written as the observer's
// perspective field of view at every update and at restart, unclamped.
#include "jix/FloatValue.h"
#include "jix/Gadget.h"

class eCameraShaker : public Gadget {
  E_DECLARE_CLASS(eCameraShaker);

 public:
  // "shake" goes to the master camera as it came; its answer is returned.
  static int32_t dispatcher(eObject* object, eMsg* message);
};

class eCameraFOVCtrl : public Gadget {
  E_DECLARE_CLASS(eCameraFOVCtrl);

 public:
  eCameraFOVCtrl() { fov.set(kDefaultFov); }
  // Only the float value's interface under the name "fov".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Writes the value of this moment as the master camera's perspective field
  // of view; nothing is clamped.
  void update(eAnimate& player) override;
  // Takes the current scene's clock, then writes the field of view.
  void restart() override;

  static constexpr float kDefaultFov = 75;
  FloatValue fov;

 private:
  void apply();
};
