#pragma once
// Aiming and first-person looking (ePadRot): turns a bone by yaw and pitch from
// the pad's stick within limits, and shows a crosshair in the 2D overlay on
// request. The crosshair "ortho sight root" (the bitmap
// "menu/interfejs3/celownik.tga" through the scene cache), in the first 2D
// overlay group (thePresentationHooks.findFirstOrtho2D; none: no crosshair), is
// one node of the scene that every such aiming gadget shares; they count its
// users, and the last to end takes it out of the overlay. It feeds the
// profiler's probes 4 and 1 while '\' mod 13 is 2.
#include <cstdint>

#include "anim/LookAtCtrl.h"

class ePadGadget;

class ePadRot : public eLookAtCtrl {
  E_DECLARE_CLASS(ePadRot);

 public:
  // "setAnglesToZero", "showSight", "hideSight", "enableSpeed",
  // "disableSpeed"; the rest as a look gadget.
  static int32_t dispatcher(eObject* object, eMsg* message);

  ~ePadRot() override;

  // Needs the actor's pad gadget (fatal otherwise); finds the scene's
  // crosshair, or builds it hidden in the first 2D overlay group. Without
  // such a group there is no crosshair.
  void begin(Actor* actor, State* state) override;
  // The last gadget using the crosshair takes it out of the overlay; the
  // extra rotation stays on the bone.
  void end(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  // Straight ahead again, the crosshair hidden.
  void restart() override;

  void setSightVisible(bool visible);

  ePadGadget* _pad = nullptr;  // the actor's, not counted
  // Stored script properties (degrees), at their declared defaults.
  float maxYaw = 45;
  float minYaw = -45;
  float maxPitch = 15;
  float minPitch = -15;
  float _yaw = 0;  // degrees
  float _pitch = 0;
  float yawStep = 10;  // degrees per frame at full stick
  float pitchStep = 10;
  int32_t secondAxis = 0;  // the pitch's axis
  bool _speed = false;     // doubles both steps
  bool allowPadManipulation = false;
  bool showSight = false;  // stored only: the message shows the crosshair
  eRef<eNode> _sight;

 private:
  void releaseSight();
};
