#pragma once
// The motor boat's companion gadget on the hero actor (eWhaleManager; fatal
// "'eWhaleManager' needs ePadGadget!", "no bone : '%s'"): it leans a bone of
// the boat model with the stick through attachExtraRotCtrl, holds the boat's
// collision radius, its two splash emitters and its propeller (setRate 5 x
// throttle), and remembers the ramp being jumped. It drives the emitters
// through the effects seam (taken only of particleEmitterClass():
// eParticleEmiter once registered, a plain group until then). The boat's
// movement mode (eWhalePhysics) reads and drives it every frame. Restart puts
// the boat at the hero's initial transform (world included). Main thread only.
#include <cstdint>

#include "anim/LookAtCtrl.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"

class eExtraRotMultiCtrl;
class eGroup;
class eNode;
class ePadGadget;
class ePivot;

class eWhaleManager : public Gadget {
  E_DECLARE_CLASS(eWhaleManager);

 public:
  // The properties, "setEmiter01"/"setEmiter02", "setPropeller" and the
  // bone-rotation switches.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eWhaleManager();
  ~eWhaleManager() override;

  // Finds the pad gadget (required) and the leaning bone (required when
  // named), whose controller becomes an extra-rotation one.
  void begin(Actor* actor, State* state) override;
  // Leans the bone toward the stick.
  void update(eAnimate& player) override;
  // The boat back at the hero's initial transform, the bone upright.
  void restart() override;

  // k clamped to 0..1: the emitters' alpha factor and a fifth of the
  // propeller's playback rate.
  void setThrottle(float k);
  // On starts both emitters, off lets their particles run out.
  void setSplashActive(bool on);

  float _timeStep = 0;
  float pitchSign = 1;
  float rollSign = 1;
  float yawSign = 1;
  // The lean about each axis: angle (degrees), its limit and its rate
  // (degrees per frame), and the rotation last built from it.
  float _pitch = 0;
  float maxPitch = 0;
  float maxPitchStep = 0;
  eQuat _pitchRotation = eQuat::identity();
  float _yaw = 0;
  float maxYaw = 30;
  float maxYawStep = 3;
  eQuat _yawRotation = eQuat::identity();
  float _roll = 0;
  float maxRoll = 10;
  float maxRollStep = 2;
  eQuat _rollRotation = eQuat::identity();
  eRef<eExtraRotMultiCtrl> _boneCtrl;
  eString yawName;
  eBoneLink _bone;
  float _stickX = 0;
  float _stickY = 0;
  eRef<ePadGadget> _padGadget;
  float collisionRadius = 200;
  // The ramp being jumped, the splash emitters and the propeller are nodes
  // of the level: one that dies is forgotten.
  eWeakLink<eNode> _jumper;
  eWeakLink<eGroup> _emitters[2];
  eWeakLink<ePivot> _propeller;
  bool _boneRotation = true;
};
