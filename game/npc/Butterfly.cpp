/*
 * Moves one butterfly over the NPC map that is its actor's parent. applyProperties must run first,
 * since it fetches the map and restarts the cycle; update does nothing until a map, a hero and an
 * owner all exist. Each update measures the hero and blends the map's flow and border forces and a
 * push off the hero into _direction. It then moves the phase on (flying, landing, resting, taking
 * off, flying again) and lets fly, land or takeOff change the position and time window before
 * writing position and heading. _bob is the only value carried inside the position from one tick
 * to the next.
 */
#include "game/npc/Butterfly.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "app/GameServices.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "game/npc/HeadingTurn.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eButterfly, "eButterfly", 0x3BF56DDF, &Gadget::typeInfo, plain, eButterfly::dispatcher)

namespace {

constexpr float kPi = 3.14159f;
// Within this distance the hero hurries the butterfly and holds off its
// landing; within the wider one a resting butterfly takes off.
constexpr float kHurryDistance = 256;
constexpr float kScareDistance = 512;
// Nearer than this the push away from the hero has no direction.
constexpr float kMinHeroDistanceSquared = 1e-3f;
// Map forces are multiplied by this before the blend in update; as _direction is normalized
// afterwards, it sets how much the forces weigh against the 95% of the old direction that is kept.
constexpr float kForceScale = 512;
constexpr int32_t kTrackFlying = 1;
constexpr int32_t kTrackResting = 2;
constexpr float kTrackTransition = 3;

}  // namespace

int32_t eButterfly::dispatcher(eObject* object, eMsg* message) { return noHandler(object, message); }

void eButterfly::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _bob = 0;
  // Three draws in this fixed order; r3 goes to x and r2 to y.
  const float r1 = nextRandom(), r2 = nextRandom(), r3 = nextRandom();
  _phaseOffset = r1 * 1000;
  _direction = ePoint3(r3, r2, 0);
  _direction.normalize();
  turnCollisionOff(actor, false, true);
}

void eButterfly::applyProperties(State*) {
  if (!_owner) return;
  // Five draws follow in this order: rate, scale, flight time, rest time, cruise height.
  _owner->setRate(1 + 0.4f * nextRandom(), 0);
  _owner->_local.scale = 0.8f + 0.4f * nextRandom();
  _owner->markBoundDirty();
  _timeBase = _owner->_time;
  _flightTime = 256 + 200 * nextRandom();
  _restTime = 64 + 64 * nextRandom();
  _landHeightChosen = false;
  // The map is looked up once and held as a weak link, so later entries reuse it.
  if (!_map.get()) {
    _map = eKindCast<eNPCMap>(_owner->getParent());
    if (!_map.get()) error("no npc map uin butterfly !!! [%s]", _owner->_name.c_str());
  }
  _owner->play(kTrackFlying, kTrackTransition, 0);
  _phase = Phase::flying;
  _speed = 1;
  _cruiseRange = 600;
  _cruiseHeight = 64 + 600 * nextRandom();
}

// Opens a new flight window from clock; the cruise height is 64 plus a draw times _cruiseRange, so
// a draw of 0.5 gives 364.
void eButterfly::takeOff(float clock) {
  _phase = Phase::flying;
  _timeBase = clock;
  _flightTime = 256 + 256 * nextRandom();
  _restTime = 128 + 128 * nextRandom();
  _landHeightChosen = false;
  _cruiseHeight = 64 + nextRandom() * _cruiseRange;
}

// _landHeight was set to the cell's ground + 16 on the first landing tick; raising it by 64 to 96
// here makes it the height the take-off climb stops at.
void eButterfly::land(float clock) {
  _phase = Phase::resting;
  _owner->play(kTrackResting, kTrackTransition, 0);
  _timeBase = clock;
  _landHeight += 64 + 32 * nextRandom();
}

void eButterfly::fly(ePoint3& p, float ground, float clock, float dt) {
  // The flutter's angle runs up with the clock without bound: taken as a
  // binary angle of any size.
  const float t = _phaseOffset + clock;
  // Flutter angle t·π/20 radians, a period of 40 clock units; the bob is 48·sin(a)·cos²(2a),
  // between -48 and 48.
  const int32_t a = truncateAngle(double(t * kPi / 20) * double(kRadiansToBinary));
  const float c2 = sinCos16(2 * a).cos;
  _bob = 48 * sinCos16(a).sin * c2 * c2;
  // A slow rise and fall with a period of 480 clock units, scaled by dt.
  const int32_t b = truncateAngle(double(t * kPi / 240) * double(kRadiansToBinary));
  p.z += 0.75f * sinCos16(b).sin * dt;
  // Both checks run, so the height hovers instead of settling: from 3 below the cruise level, +7
  // then -6 leaves it 2 below.
  if (p.z < ground + _cruiseHeight) p.z += 7;
  if (p.z > ground + _cruiseHeight) p.z -= 6;
  // A step per tick, whatever the frame step.
  p.x += _speed * 5.5f * _direction.x;
  p.y += _speed * 5.5f * _direction.y;
  p.z += _bob;
  // In the last 80 clock units of a flight the cruise height sinks 5 a tick while above 128, so
  // the landing starts lower.
  if (clock > _timeBase + _flightTime - 80 && _cruiseHeight > 128) _cruiseHeight -= 5;
}

void eButterfly::update(eAnimate& animate) {
  eNPCMap* map = _map.get();
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!hero || !map || !_owner) return;
  const float dt = animate._lastStep;
  const float clock = _owner->_time;
  const ePoint3 h = hero->getWorld().position;
  ePoint3 p = _owner->getLocal().position;
  // Distance and forces are measured with last tick's bob still in the position.
  const float d = (h - p).length();
  const ePoint3 flow = map->getFF(p, 2, false) * kForceScale;
  const ePoint3 bounds = map->getBoundForce(p) * kForceScale;

  p.z -= _bob;
  // Off the map nothing is written: the actor keeps its bobbed position and _bob is unchanged, so
  // the next tick removes the same bob.
  if (!map->containsXY(p)) return;
  int32_t column = 0, row = 0;
  map->worldToCell(p, column, row);
  const float ground = map->cellToWorld(column, row).z;

  ePoint3 away;
  if (d < kHurryDistance) {
    // Pushing the time base on delays the landing, or the end of a rest, by as long as the hero
    // stays near.
    _timeBase += dt;
    const float d2 = d * d;
    // A push of length 128/d away from the hero, e.g. 2 at d = 64.
    if (d2 >= kMinHeroDistanceSquared) away = (p - h) * (128 / d2);
    // Speed rises by 4·dt/d held to 0.01..0.5, e.g. 0.04 for dt 1 at d 100, or by 0.5 at d = 0;
    // the total is then held to 1..2.
    _speed += d > 0 ? std::clamp(dt * 4 / d, 0.01f, 0.5f) : 0.5f;
  } else {
    _speed -= dt * 0.01f;
  }
  _speed = std::clamp(_speed, 1.0f, 2.0f);
  _direction = _direction * 0.95f + (flow + bounds + away) * 0.05f;
  _direction.normalize();

  if (_phase == Phase::flying && clock > _timeBase + _flightTime) {
    _phase = Phase::landing;
  } else if (_phase == Phase::resting && (clock > _timeBase + _restTime || d < kScareDistance)) {
    _phase = Phase::takingOff;
    _owner->play(kTrackFlying, kTrackTransition, 0);
  }

  // Climbs 10·dt toward the height land raised, drifting 3.5 a tick sideways, then snaps to it and
  // starts a flight.
  if (_phase == Phase::takingOff) {
    p.z += 10 * dt;
    if (p.z > _landHeight) {
      p.z = _landHeight;
      takeOff(clock);
    } else {
      p.x += 3.5f * _direction.x;
      p.y += 3.5f * _direction.y;
    }
    _bob = 0;
  } else if (_phase == Phase::landing) {
    if (!_landHeightChosen) {
      // Taken once per landing, from the cell under the butterfly on its first landing tick.
      _landHeight = ground + 16;
      _landHeightChosen = true;
    }
    p.z -= 7 * dt;
    if (p.z < _landHeight) {
      p.z = _landHeight;
      land(clock);
    }
    // Zero bob in these phases, so the next tick subtracts nothing.
    _bob = 0;
  } else if (_phase == Phase::flying) {
    fly(p, ground, clock, dt);
  }

  _owner->_local.position = p;
  // The heading is the direction's angle from +Y toward +X plus a half turn, converted to binary
  // units.
  const double facing = double(std::atan2(_direction.x, _direction.y)) + double(kPi);
  _owner->_local.rotation = headingRotation(truncateAngle(facing * double(kRadiansToBinary)));
  _owner->markBoundDirty();
}
