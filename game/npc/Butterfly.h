#pragma once
// One butterfly over its parent NPC map (eButterfly), in an endless cycle of
// flying, landing (16 above its cell at 7 x dt), resting and taking off (10 x
// dt): it wanders at a random cruise height with a fluttering bob, is pushed
// away from blocked cells and the map's borders, flies faster and lands later
// while the hero is close (within 256), and takes off when the hero comes near
// (within 512). It stops off the map or without a hero. Every random draw comes
// from the shared generator in a fixed order (3 at begin, 5 at entry, 3 at
// take-off, 1 at landing), so equally seeded runs see the same butterflies.
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNPCMap;

class eButterfly : public Gadget {
  E_DECLARE_CLASS(eButterfly);

 public:
  enum class Phase { none, flying, landing, takingOff, resting };

  // Handles nothing and declares nothing.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Phase of the flutter, first direction (three draws); no collision below
  // the actor.
  void begin(Actor* actor, State* state) override;
  // Restarts the cycle in flight with new rates and times; the map is the
  // actor's parent, fatal when that is no NPC map.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;

  Phase getPhase() const { return _phase; }
  float getSpeed() const { return _speed; }
  float getFlightTime() const { return _flightTime; }
  float getRestTime() const { return _restTime; }
  float getTimeBase() const { return _timeBase; }
  float getLandHeight() const { return _landHeight; }
  float getCruiseHeight() const { return _cruiseHeight; }
  const ePoint3& getDirection() const { return _direction; }

 private:
  void takeOff(float clock);
  void land(float clock);
  void fly(ePoint3& p, float ground, float clock, float dt);

  eWeakLink<eNPCMap> _map;
  float _bob = 0;  // added last tick, taken off again first
  float _phaseOffset = 0;
  ePoint3 _direction;
  float _timeBase = 0;
  float _flightTime = 0;
  float _restTime = 0;
  float _landHeight = 0;
  Phase _phase = Phase::none;
  float _speed = 1;
  bool _landHeightChosen = false;
  float _cruiseRange = 600;
  float _cruiseHeight = 0;
};
