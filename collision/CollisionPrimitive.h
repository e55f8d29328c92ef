#pragma once
// Collision shapes that follow a bone of their actor: a sphere and an
// upright cylinder, placed at the bone with an offset (turned with the bone
// and scaled by it on request). Either can also ask the world on its own
// whether it touches anything ("isect").
#include "collision/CollisionGadget.h"
#include "core/lang/WeakLink.h"
#include "scene/Node.h"

class eCollisionPrimitive : public eCollision {
  E_DECLARE_CLASS(eCollisionPrimitive);

 public:
  // "bone", "offsetInLocal", the offsets, "useScaling", "isect" and
  // "anyWorldCollision", then eCollision's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Entering the declaring state also finds the bone, once: the node named
  // by the instance's "bone" (default "Kolizja"), or the actor itself when
  // the default name is missing; any other missing name is fatal.
  void applyProperties(State* state) override;
  bool status(const eString& name, eObject* argument) override;

  // The bone's world position plus the offset.
  void getPosition(ePoint3& out) override;
  // r, times the bone's world scale (as a size) when useScaling.
  float getRadius() override { return scaled(_r); }
  // Asks the world through the actor's box: sets _anyWorldCollision and
  // reports touches between the actor and what it met.
  virtual void isect() = 0;

  eWeakLink<eNode> _bone;  // null until found
  float _offsetX = 0, _offsetY = 0, _offsetZ = 0;  // stored properties
  bool _offsetInLocal = false;                     // stored property
  bool _useScaling = false;                        // stored property
  uint8_t _anyWorldCollision = 0;
  float _r = 10;  // stored property of the concrete shapes

 protected:
  float scaled(float size);
  // Runs the query over the actor's box with the actor as owner.
  void runOwnQuery(eIsectAction& query);
};

class eCollisionSphere : public eCollisionPrimitive {
  E_DECLARE_CLASS(eCollisionSphere);

 public:
  // "r" and the messages "setR", "increase", "decrease" (an eFloat each).
  static int32_t dispatcher(eObject* object, eMsg* message);

  int32_t acceptQuery(eIsectAction* query) override { return query->visitCollisionSphere(this); }
  // A sphere query that also counts gadgets that do not answer the hero.
  void isect() override;
};

class eCollisionCylinder : public eCollisionPrimitive {
  E_DECLARE_CLASS(eCollisionCylinder);

 public:
  // "r" and "h".
  static int32_t dispatcher(eObject* object, eMsg* message);

  float getHeight() override { return scaled(_h); }
  int32_t acceptQuery(eIsectAction* query) override { return query->visitCollisionCylinder(this); }
  void isect() override;

  float _h = 10;  // stored property
};
