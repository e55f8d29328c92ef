#pragma once
// Pushing crates and the like. The object carries an ePushableObject (state
// values "cylinder.r"/"cylinder.h", events "startPush"/"endPush"), which asks
// for its own ENTRY box at begin and takes "touch" only from an actor named
// "Hero" or from the game's hero (theGameFlowHooks.getHero, whatever its name).
// Each frame while the hero touches it and it is not pushed, it checks that the
// hero stands squarely before one of its faces (two rays from the hero's
// shoulders meet the object twice: checkFaceAlignment with ePushObjectChecker,
// the second time along the facing of the face the right ray met) and that the
// place 10 ahead is free (isBlockedAt: an ePushableIsectAction cylinder over
// the object's box that skips the hero and the object); then it hands itself,
// the facing and the offset to the hero's push mode (found when first needed)
// and sends the hero "push_me". The hero's script answers by entering its push
// state and sending "link".
//
// The push mode, ePushPhysics, is the walking mode (an eWalkingPhysics;
// "ctrl.offset", "link", "detachFromObject") with the hero's facing held to the
// face: the animation's step along the facing moves the hero, and the object
// follows rigidly in front of it at the grant's offset plus one growing to
// "ctrl.offset" in 10 frames. The push ends in the frame ("unlink" to the
// object, then the event "pushableObjectDetached" to the hero) when the stick
// stops pushing forward (below 0.1, or 90 degrees or more off) or the object is
// blocked ahead while free where it stands; an object that went ends it too. A
// step of 0 or less moves nothing. Both sides hold each other weakly (the push
// mode holds the object through its actor, an ePowerUpLink): either actor may
// go while the other lives. Its response: up to five sub-steps of at most 10 of
// the hull query that ignores the object, push-out, ground snap. isStickForward
// answers the manager's "pushDirection" (threshold 0.9). Main thread only.
#include <cstdint>

#include "collision/Tracer.h"
#include "collision/VolumeQueries.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/gadgets/PowerUpLink.h"
#include "game/hero/Walking.h"

class ePushPhysics;

// The free-space query of a pushable: a vertical cylinder that does not see
// the hero nor the object itself.
class ePushableIsectAction : public eCylinderIsectAction {
 public:
  ePushableIsectAction(float radius, float height, const ePoint3& centre, eNode* hero, eNode* object)
      : eCylinderIsectAction(radius, height, centre.x, centre.y, centre.z), _hero(hero), _object(object) {}

  int32_t skipActor(Actor* actor) override;

  eNode* _hero;
  eNode* _object;
};

// The face test of a pushable: the nearest face a ray meets and the facing
// that looks straight into it.
class ePushObjectChecker : public eTracer {
 public:
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;

  bool _hit = false;
  eQuat _facing = eQuat::identity();  // about +z: the hero's -y into the face
  ePoint3 _nearest;                   // world
};

class ePushableObject : public Gadget {
  E_DECLARE_CLASS(ePushableObject);

 public:
  // "touch" and "untouch" from the collision system (answered -1: others
  // hear them too), "unlink" from the hero's push mode, the declarations.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Asks the collision manager for the object's own ENTRY box.
  void begin(Actor* actor, State* state) override;
  void applyProperties(State* state) override;
  // The grant: while a hero touches, free space ahead and face alignment
  // give the object to the hero's push mode with "push_me".
  void update(eAnimate& player) override;
  void restart() override;

  // Whether anything but the hero and the object stands in the object's
  // cylinder placed at p, over the object's box.
  bool isBlockedAt(const ePoint3& p);
  // The hero stands squarely before one face; on success the push mode
  // gets the facing and the object's offset from the hero.
  bool checkFaceAlignment();
  // "startPush" to the owner when pushing begins.
  void setPushing(bool pushing);

  bool _pushing = false;
  eWeakLink<Actor> _hero;  // the hero touching the object
  ePowerUpLink _heroPush;  // its push mode, found when first needed
  float _radius = 100;     // "cylinder.r"
  float _height = 100;     // "cylinder.h"

 private:
  ePushPhysics* heroPush();
};

class ePushPhysics : public eWalkingPhysics {
  E_DECLARE_CLASS(ePushPhysics);

 public:
  // "link", "detachFromObject" and the declarations, then the walking mode's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void applyProperties(State* state) override;
  void restart() override;
  // The animation's step along the facing, the object carried at the
  // growing offset; the push ends when the stick lets go or turns away, or
  // when the object is blocked ahead but free where it stands.
  ePoint3 computeMotion() override;
  // Up to five sub-steps of the hull query that ignores the pushed object,
  // with push-out and ground snap.
  void collisionResponse() override;
  // The history's events, then the detach when one is asked for.
  void notifyEvents() override;

  // The hero's forward against the stick's heading: their dot product
  // beyond threshold.
  bool isStickForward(float threshold);
  // The object the hero now pushes (null: none, or it went).
  ePushableObject* pushable() const { return _pushable.getAs<ePushableObject>(); }
  void setPushable(ePushableObject* object);

  bool _detachRequested = false;
  eQuat _pushRotation = eQuat::identity();
  ePoint3 _pushOffset;  // the object's position less the hero's at the grant
  ePoint3 _offsetTarget{0, -20, 0};
  ePoint3 _currentOffset;

 private:
  ePowerUpLink _pushable;
  // An object was handed over and not yet let go: it still gets its detach
  // when its actor went meanwhile.
  bool _holding = false;
};
