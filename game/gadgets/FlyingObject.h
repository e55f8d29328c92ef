#pragma once
// A thing the hero can pick up, carry and throw (a stone, a pot). It lies in
// the level with SRP inheritance (its initial transform is relative to its
// parent) until the hero touches it: a touch by an actor whose script is or
// extends "Hero" offers it to the hero's eObjectThrower ("catch_me",
// "forceTakeObjectNow"). "start_carrying" takes it out (world placement) and
// "caught"; while carried it follows the hand (the thrower moves it; the
// thrower actor is held weakly). "start_fly" launches it on a ballistic path:
// without "target_pos" along the thrower's (0, -1, 0.5) times the cap _speed x
// "power"; with one on a continuous arc from the thrower plus 60, straight up
// or down at sqrt(2 g |dz|) below 0.001 sideways; a cap of 0 or less drops it
// (no launch speed and no cap). It bounces or stops on contact with the world,
// and comes back (reincarnate) 500 above its initial place when the flight runs
// more than "respawnTime" frames or falls 5000 below its start. A script may
// also let it fall back to its place: "beginFallingDown" drops it by 2 t dt +
// dt² a frame to its initial height, then "ground" (every frame until
// "endFallingDown") with an offer to a hero within 60.
//
// Cost: a flight frame applies gravity, the cap and the damping once per frame
// (not scaled by dt), then tests the step every 30 units, one to five contact
// tests, with eContactIsectAction (game/gadgets/ContactIsect): each a sphere of
// 32 over the actor's overlap list up to the first contact. Water meshes only
// note water, cylinder nodes never stop it and a destroyable one is told
// "destroy". A new contact (the test before had none) bounces ("bouncing":
// reflected, "bounceDump", pushed out to 32; under 0.5 x dt sideways it ends)
// or ends the flight where it struck (reincarnate, whose raise the update
// overwrites). Positions are world units, speeds units per frame of 1/30 s.
// nodeWorld: the world transform a node stands in. Main thread only.
#include <cstdint>

#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"

class eNode;

// Where a node stands in the world: a transform's own world transform, any
// other node's nearest ancestor transform's (the identity without one).
eSRP nodeWorld(eNode* node);

class eFlyingObjectCtrl : public Gadget {
  E_DECLARE_CLASS(eFlyingObjectCtrl);

 public:
  // The events, "beginFallingDown", "endFallingDown", "forceDie", the state
  // properties, and the undeclared messages of the thrower ("hero_pos_rot",
  // "power", "target_pos", "start_fly", "start_carrying") and of the
  // collision system ("touch", answered -1).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The actor places itself relative to its parent from now on; its world
  // position is the place it comes back to.
  void begin(Actor* actor, State* state) override;
  // The state's properties; the actor collides with everything.
  void applyProperties(State* state) override;
  void update(eAnimate& player) override;
  void restart() override;

  // The contact test at a sample point of the step (updates _hadContact,
  // _newContact, the contact and _inWater; "intoWaterFall" on entering water).
  virtual void contactTest(const ePoint3& at);
  // A new contact bounces the object (moving `at` out of the wall) or ends
  // the flight; true when the rest of the frame's step is dropped.
  virtual bool contactResponse(ePoint3& at);
  // Gravity, the speed cap and the damping of one frame; the frame's move.
  virtual ePoint3 velocityStep();
  // Ends the flight: visible, colliding, 500 above the initial place (the
  // caller may still put it elsewhere), "reincarnate".
  virtual void reincarnate();

  // The launch velocity of "start_fly".
  void launch();
  // One frame of the fall back to the initial place.
  void fallStep();
  // "catch_me" with this object, then "forceTakeObjectNow", to the hero.
  void offerToHero(Actor* hero);

  bool _flying = false;
  bool _fallingDown = false;
  float _time = 0;  // frames since the flight or the fall began
  float _dt = 0;    // this frame's step
  float _respawnTime = 150;  // longest flight
  ePoint3 _velocity;
  float _maxSpeed = 0;  // this throw's speed cap: _speed times the power
  float _speed = 100;
  float _gravity = 1;  // units per frame per frame
  float _velocityDump = 0.999f;  // per frame, whatever its length
  float _bounceDump = 0.7f;      // speed kept by a bounce
  bool _bouncing = false;
  bool _newContact = false;  // the latest test touched and the one before did not
  bool _hadContact = false;  // the latest test touched
  ePoint3 _contactNormal;
  ePoint3 _contactPoint;
  bool _inWater = false;
  // The throwing actor, weak: the hero may go while the object flies.
  eWeakLink<Actor> _throwerActor;
  ePoint3 _targetPoint;
  bool _hasTarget = false;
  static constexpr float kContactRadius = 32;
  float _contactRadius = kContactRadius;
  ePoint3 _startPosition;  // world, at begin
};
