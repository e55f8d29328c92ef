#pragma once
// A balloon bomb sent at the hero (eBombaExplodujaca): on the script's command
// it flies its actor on one sine arc to a target (one of four kinds, below),
// spins once on the way, and tells its actor "targetReached" on arrival; the
// explosion is the script's business. An aim marker shrinks and fades on the
// target meanwhile; the markers of all bombs live in the scene group
// "celownikGroup". The thrower ("eagle") and the map are only named here: a
// node destroyed meanwhile reads as none. Ticks of 1/30 s. Main thread only.
//
// The arc is maxHeight high, else D/4 in [128, 512]; the target is a node
// ("flyTo"), the navigation point of the thrower's (eagle's parent) eNPCMap
// nearest the hero's predicted place that the application's observer sees (more
// than 128 in front of the plane through its position along _forward; point 0
// bounds the distance even unseen; the nearest when none is seen), a named
// point, or a walkable cell ahead of or under the hero ("flyToMap", else
// "cantFly"); the hero stands when his world and previous world lie under 5
// apart (prediction -32). Pace: D/20 in [60, 150] a tick, D/flyTime, or D; a
// flight arrives within 1e-4 of progress 1 (float rounding of T/D would add a
// tick), one shorter than 1 arrives at once; "targetReached" is told after the
// bomb is placed on the target. Every fly message needs a thrower (a warning,
// no flight and, for "flyToMap", "cantFly" without one); "isNearBomb" (within
// 512 of the target) is false before any flight. The aim marker "celownik" (the
// cached "bomba_celownik.ar", cloned, without its mesh's alpha track) sits
// under the scene's eEnvironment "celownikGroup", run-time (NF_NO_COMMIT) and
// hidden between flights and by a restart; a begin again and the destructor
// take the old marker out of the group.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"

class eNPCMap;
class eNode;
class eTransform;

class eBombaExplodujaca : public Gadget {
  E_DECLARE_CLASS(eBombaExplodujaca);

 public:
  // Arcs are at least and at most this high unless "maxHeight" is given.
  static constexpr float kMinArc = 128, kMaxArc = 512;
  // The default pace in units per tick, and the distance it is taken over.
  static constexpr float kMinPace = 60, kMaxPace = 150, kPaceDivisor = 20;
  // A hero moving less than this per tick is predicted only kStandingAhead
  // along his frame.
  static constexpr float kStandingStep = 5, kStandingAhead = -32, kMapAhead = -300;
  // A navigation point counts as seen this far in front of the camera.
  static constexpr float kSeenDepth = 128;
  static constexpr float kNearBomb = 512;

  // The properties, the fly commands, "isNearBomb", "targetReached",
  // "cantFly" and the thrower's undeclared "eagle" and "orientation".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The aim marker leaves its group.
  ~eBombaExplodujaca() override;
  // The actor is passed by the camera; the aim marker joins the scene's
  // marker group, hidden, in place of the one of an earlier begin.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  // At rest in the initial rotation, no map, the marker hidden (a flight
  // the restart cut short leaves none).
  void restart() override;

  // From where the actor is to _target; a flight shorter than 1 arrives at
  // once.
  void startFlight();
  // The nearest navigation point to the hero's predicted place that the
  // camera sees (the nearest of all when it sees none); the world origin
  // without a hero. Fatal with text when the thrower stands in no map or
  // it has no points (or none of the name).
  void pickNaviNearHero();
  void pickNamedNavi();
  // A walkable cell ahead of the hero, else the one under him; false when
  // neither is (or there is no hero or map).
  bool pickMapCell();
  // The resting rotation laid on the ground below the actor.
  void alignToGround();
  // The NPC map the thrower stands in: fatal with text when there is none.
  eNPCMap* throwerMap(const char* missing);
  // Where the hero will be: his frame's -y ahead by the prediction (less for
  // a standing hero).
  ePoint3 predictHero(const eTransform* hero, float ahead) const;
  // Hides the marker and tells the actor.
  void arrive();
  // The aim marker out of its group and released.
  void dropMarker();

  eQuat _requiredRotation = eQuat::identity();
  ePoint3 _target;
  ePoint3 _start;
  float _flyTime = -1;
  eWeakLink<eNode> _thrower;
  float _distance = 0;
  float _pace = 0;
  float _arcHeight = 0;
  float _progress = 0;
  float _predictionDist = -450;
  bool _flying = false;
  eRef<eTransform> _marker;
  eQuat _targetRotation = eQuat::identity();
  eWeakLink<eNode> _map;
  bool _enableRotation = true;
  bool _enableCelownik = true;
  float _maxHeight = -1;
  eString _targetNaviName;
  bool _allowRequiredRot = true;
  bool _enableFollow = false;
  eQuat _launchRotation = eQuat::identity();
  // A flight has set _target: before that no node is near the bomb.
  bool _aimed = false;
};
