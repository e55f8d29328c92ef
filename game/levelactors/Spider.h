#pragma once
// A spider hanging on its thread (eSpider, family "eSpider", rate 30). The
// actor's animation moves a bone (the body) down and up the thread; begin
// measures how high the actor hangs over the floor and fits the animation to
// it: the bone's vertical travel is stretched so the spider reaches the floor,
// and the animation runs faster the lower it hangs. "attack" and "hitMe" swing
// it toward the hero with a decaying wobble (only with enableRotation);
// "dropDown" sets it at a node. The archive record is the gadget's alone. Main
// thread only.
//
// Begin wraps the bone ("<gadget>.boneName", default "Dummy01") in an
// extra-position controller (attachExtraPosCtrl, any controller kind or none),
// traces the actor box's overlap list 2500 down (skip NO_COLLIDE) and with the
// floor sets w = (height - heightOverFloor) / minHeight: rate 2 - w below 1, 1
// - 0.1 w below 10, else 0.1 (0.9 at w = 1, kept), bone travel scaled (1, 1,
// w), the thread mesh "Pajak-Nic / siec" box reaching -500 max(w, 1);
// "No floor <actor>" to the log otherwise. The fitted rate is put back at
// restart (the actor's reset, run first, returns it to 1); a minHeight that is
// not positive is refused at state entry with a warning (350; begin divides by
// 350 meanwhile). The swing is 50 degrees, decaying 0.5 / 1 a tick.
#include <cstdint>

#include "core/math/Quat.h"
#include "jix/Gadget.h"

class eExtraPosMultiCtrl;
class eTransform;

class eSpider : public Gadget {
  E_DECLARE_CLASS(eSpider);

 public:
  static constexpr float kSwingAmplitude = 50;  // degrees
  static constexpr float kFloorReach = 2500;    // how far down begin looks for the floor
  static constexpr float kDefaultMinHeight = 350;

  // The properties, "attack", "hitMe", "dropDown".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The bone and its controller (fatal without the bone), then the fit to
  // the floor below.
  void begin(Actor* actor, State* state) override;
  // A minHeight that is not positive is refused with a warning: the default.
  void applyProperties(State* state) override;
  void update(eAnimate& player) override;
  // Also puts the fitted rate back, which the actor's reset (run first)
  // returned to 1.
  void restart() override;
  virtual float updateRate() const { return 30; }
  virtual const char* familyName() const { return "eSpider"; }

  // A swing of the full amplitude losing decay a tick, framed by frame.
  void swing(float decay, const eQuat& frame);
  // The animation rate and bone stretch for the floor under the actor;
  // returns the stretch w, 1 without a floor.
  float fitToFloor(Actor* actor);

  eExtraPosMultiCtrl* _ctrl = nullptr;  // held by the bone
  float _amplitude = 0;
  float _phase = 0;
  float _decay = 0;
  bool _enableRotation = false;
  eQuat _swingFrame = eQuat::identity();
  eTransform* _bone = nullptr;  // in the actor's subtree, not counted
  float _minHeight = kDefaultMinHeight;
  float _heightOverFloor = 150;
  // The rate the fit to the floor chose; 0 without a floor.
  float _fittedRate = 0;
};
