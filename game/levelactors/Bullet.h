#pragma once
// A projectile actor that another actor throws or shoots at the hero (eBullet,
// family "eHunterBullet", rate 30). Its thrower names the node to ignore
// ("eagle") and the launch node ("orientation"), then "enableThrow" launches
// it: on a falling arc aimed at the hero, or as a homing shot that keeps
// turning toward him. Each tick it moves its actor, sphere-tests the way
// travelled against the level and, while that way is blocked, stays and tells
// its actor "worldCollision"; the script decides what follows. Flying never
// ends by itself. Speeds are units per tick of 1/30 s. The archive record is
// the gadget's alone. Main thread only.
//
// "eagle" and "orientation" are weak links: a node destroyed in flight leaves
// the shot flying, and "enableThrow" with no launch node does not launch),
// begin sets the actor's no-collide to NO_OTHERS. The thrown arc: gravity 2|C|
// / T from the launch height and distance (T = s / initSpeed without
// acceleration, or when even 3000 cannot be covered; 1 with no speed or no
// way), the vertical step is the direction's z, bent harder by (launch distance
// / distance now)^2 in [0.5, 3] (3 when the hero stands right above the launch
// point, 1 if he did at launch too). The homing shot: the axsis vector in the
// launch node's rotation, bent at the start toward the aim point. Each tick a
// sphere of sphereSize (none when it is 0 or less) samples the way every 1.9
// radii over the actor box's overlap list (skip 192, the ignored node): a hit
// is the blocked way above. "hitHero" sends the hero "death_type" 9,
// "decrease_energy_position" (an eFloatTriple of the shot's place, from the
// gadget) and "decrease_energy" 20.
#include <cstdint>

#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNode;
class eTransform;

class eBullet : public Gadget {
  E_DECLARE_CLASS(eBullet);

 public:
  // The properties, the commands, "hitHero", "isCollideWithHero",
  // "worldCollision" and the thrower's undeclared "eagle", "orientation" and
  // "albox".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The actor's node becomes invisible to the queries of others (NO_OTHERS);
  // idle with no direction.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  void restart() override { _flying = false; }
  virtual float updateRate() const { return 30; }
  virtual const char* familyName() const { return "eHunterBullet"; }

  // From the launch node; nothing before "orientation" has named one.
  void launch();
  // The hero's energy messages, from the actor and the gadget.
  void hitHero(eNode* hero);
  // Ticks to cover s from the launch speed with the acceleration: finite and
  // above 0 for any value.
  float flightTicks(float s) const;
  // How much harder the arc bends down now that the hero stands nearer the
  // launch point than at launch: (launch / now)^2 within [0.5, 3].
  float arcFactor(const eTransform* hero) const;
  // Whether the sphere meets the level somewhere on the way from a to b.
  bool wayBlocked(const ePoint3& a, const ePoint3& b);
  // Halfway from the actor's world rotation toward its flight direction.
  void alignToDirection();
  ePoint3 initOffset() const { return ePoint3(_initOffsetX, _initOffsetY, _initOffsetZ); }

  // The launch axis of a homing shot, truncated to an integer: 0 +X, 1 -X,
  // 2 +Y, 3 -Y, 4 +Z, 5 -Z; any other value none.
  static ePoint3 launchAxis(float axsis);

  ePoint3 _direction;
  float _speed = 0;
  float _initSpeed = 32;
  float _acceleration = 0.1f;
  bool _autotargeting = false;
  bool _flying = false;
  // Named by the thrower, held by nothing here.
  eWeakLink<eNode> _ignored;
  eWeakLink<eNode> _launchNode;
  float _gravity = 0;
  float _launchDistance = 0;
  ePoint3 _launchPoint;
  float _targetingFactor = 0.03f;
  float _axsis = 3;
  bool _align = true;
  float _zOffset = 10;
  float _sphereSize = 32;
  float _initOffsetX = 0, _initOffsetY = 0, _initOffsetZ = 0;
  bool _enableInterpolationToTargetAtStart = true;
  float _interpolationFactorAtStart = 0.5f;
};
