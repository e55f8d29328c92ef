#pragma once
// A spline follower in the air (eSplineFly, "fly"): it flies its actor round
// the bound spline at a fixed speed (the state's "<name>.speed"), always
// looping and without events, and drifts up, down and sideways toward the hero
// within its bounds (height and side offsets; more slowly when the hero is
// beyond 12000). Scripts switch the aiming off, wholly or for one axis (the aim
// messages are passed on after acting); the flyer then glides back onto its
// spline along a cosine fade. The actor pitches to its climb and turns smoothly
// toward its heading. The archive record is the gadget's alone. Main thread
// only.
#include <cstdint>

#include "game/npc/SplineBase.h"

class eSplineFly : public eSplineBase {
  E_DECLARE_CLASS(eSplineFly);

 public:
  // The state properties "<name>.speed", ".maxZOffset", ".minZOffset",
  // ".minSideOffset", ".maxSideOffset", ".heightSpeedFactor"; "disableAim",
  // "enableAim", "disableAimX", "disableAimZ", which act and still answer
  // unhandled (the state's other gadgets see them too); "flyingDown".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Aiming on both axes at full weight, on the spline, level.
  void begin(Actor* actor, State* state) override;
  // "flyingDown": climbing below -0.001; false while no spline is bound.
  bool status(const eString& name, eObject* argument) override;
  // Reads the six state properties.
  void applyProperties(State* state) override;
  // One tick of flight; none while no spline is bound.
  void update(eAnimate& player) override;
  // As begin; the release angle stays.
  void restart() override;
  const char* familyName() const override { return "eSplineFly"; }

  // Aiming on again; the faded offsets become the real ones, so the actor
  // does not jump.
  void enableAim();
  // Aiming off: both offsets fade (x and z false), or only the side (x) or
  // the height (z) one while the other keeps following the hero.
  void disableAim(bool keepSide, bool keepHeight);

  float _heightOffset = 0;  // above the spline point
  float _sideOffset = 0;    // right of the spline
  float _climb = 0;         // in [-0.5, 0.5], pitches the actor
  float _minZOffset = -2000;
  float _maxZOffset = 2000;
  float _minSideOffset = 0;  // side steering needs both side bounds off 0
  float _maxSideOffset = 0;
  float _speed = 32;  // units a tick
  bool _aiming = true;
  float _releaseAngle = 0;  // degrees since the aiming went off
  float _aimWeight = 1;     // the share of the offsets that do not follow
  bool _heightAim = true;   // the height offset follows the hero, unweighted
  bool _sideAim = true;     // the side offset counts unweighted
  float _heightSpeedFactor = 1;

 private:
  void resetFlight();
};
