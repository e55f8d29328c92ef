#pragma once
// A firefly companion (eSwitelikZib: Gadget + eCommitable, family
// "eSwitelikZib", rate 30). Ordinarily it flies to the hero's head (or to a
// node the script names with "detachTo"), tells its actor "attached" once
// close, then circles and bobs there, keeping up with the hero and drawing its
// circle in under a low ceiling; its glow sprite grows with the distance to the
// camera. A freed firefly (runAwayAfterFreeing) spirals up from where it was
// let go and tells "finishFly" every tick once the spiral is tight; with a
// ceiling over its release point it flies off toward the camera instead. The
// scene's commit stores its flight and a restart puts it back. Every node is
// only named here: one destroyed meanwhile reads as none. Ticks of 1/30 s. Main
// thread only.
//
// It follows the hero's heroHeadName bone (else the hero 60 up, with a warning)
// or a "detachTo" node, circles there and shrinks its circle when a cylinder
// (radius 80, height 50, skipping NO_OTHERS, the hero and water surfaces) about
// the head meets something over the hero box's overlap list; freed, it spirals
// up from "orientation" (tight at 10 wide) or, with a ceiling 21 to 850 above
// the thrower, escapes toward the observer after 20 ticks. A tick with no time
// moves nothing; a freed firefly without a thrower stays disabled.
#include <cstdint>

#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eNode;
class eTransform;

class eSwitelikZib : public Gadget, public eCommitable {
  E_DECLARE_CLASS(eSwitelikZib);

 public:
  // The ordinary flight's speed, the reach that counts as attached, and the
  // circle's largest radius.
  static constexpr float kApproachSpeed = 24, kAttachReach = 80, kMaxRadius = 80;
  // Ticks a freed firefly spirals before a ceiling sends it to the camera,
  // and the spiral's tightest radius.
  static constexpr float kSpiralTicks = 20, kTightestSpiral = 10;

  // The properties, the commands, "isAttached", "attached", "finishFly" and
  // the thrower's undeclared "eagle" and "orientation".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Registers for the scene's commit; disabled, committed at the actor's
  // start; finds the glow and the hero's head.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  void restart() override;
  virtual float updateRate() const { return 30; }
  virtual const char* familyName() const { return "eSwitelikZib"; }
  void commit() override;

  // Ordinary mode: to the target, then around it.
  void follow(float dt, float time);
  // Run-away mode: the spiral and the escape toward the camera.
  void runAway(float dt);
  // Something within a cylinder of radius 80 and height 50 about the
  // hero's head (the hero and water left out).
  bool heroUnderCeiling();
  // Anything in the 21..850 above the thrower.
  bool ceilingAboveThrower();
  // Turns the actor's -y toward v by share when v is longer than 8.
  void face(const ePoint3& v, float share);
  void place(const ePoint3& p);

  bool _runAwayUp = false;
  ePoint3 _position;
  ePoint3 _escapeDirection;
  ePoint3 _flightDirection;
  float _offsetX = 0, _offsetY = 0, _offsetZ = 0;
  bool _attached = false;
  bool _ceilingAbove = false;
  float _radius = 80;
  float _bob = 0;
  eWeakLink<eNode> _detachTarget;
  eWeakLink<eTransform> _glow;
  float _glowScale = 1;
  bool _enabled = false;
  bool _runAwayAfterFreeing = false;
  float _freedTime = 0;
  bool _escaping = false;
  float _escapeSpeed = 0;
  eWeakLink<eNode> _thrower;
  eWeakLink<eTransform> _followTarget;
  eString _heroHeadName = eString("szyja_rot");
  ePoint3 _headOffset;

  // What commit stores and restart puts back.
  struct Committed {
    ePoint3 position;
    bool attached = false;
    float radius = 80;
    float bob = 0;
    eWeakLink<eNode> detachTarget;
    bool enabled = false;
    float freedTime = 0;
    bool escaping = false;
  } _committed;
};
