/*
 * Runs the hero's slide for eIcePhysics. computeMotion builds a push from the stick, the slope, an
 * optional spline, a wall rebound and a bounce, moves the limit _maxVelocity, and caps the
 * horizontal step to that limit. collisionResponse then moves the hull along _motion in sub-steps.
 * Along the way it gathers hazard flags and arms the wall and bounce pushes that later
 * computeMotion calls use up. A "bounceNow" message sets _bounceRequested, which stays set through
 * the response and is cleared by notifyEvents when it sends "bounce".
 */
#include "game/hero/Ice.h"

#include <algorithm>
#include <cmath>

#include "anim/BezierSplineNode.h"
#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "collision/ALBox.h"
#include "collision/FreeDirTrace.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/HeroParams.h"
#include "game/hero/Hazards.h"
#include "game/hero/History.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eIcePhysics, "eIcePhysics", 0x0002DF04, &ePhysics::typeInfo, plain, eIcePhysics::dispatcher)

namespace {

// Upper bound of the frame step. computeMotion writes the clamped value back to _deltaTime, so
// collisionResponse uses the same step.
constexpr float kMaxStep = 3;  // frames
constexpr float kSlopeLimit = 70;
constexpr float kTurningStick = 0.1f;
constexpr float kSteadySlope = 0.01f;
constexpr float kStandingSpeed = 0.00001f;
constexpr float kIceSubStepLength = 10;
constexpr int32_t kIceMaxSubSteps = 5;
constexpr int32_t kGraphPages = 13;
constexpr int32_t kIcePage = 2;

}  // namespace

// Field defaults here mirror the header's initialisers. "bounceNow" only raises a flag; the bounce
// itself is built during the next collisionResponse.
int32_t eIcePhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    using I = eIcePhysics;
    e->enumName("ctrl");
    e->enumFloatField("inertia", eField<&I::inertia>(), 1.1f);
    e->enumFloatField("maxVelocity", eField<&I::maxVelocity>(), 30);
    e->enumFloatField("minVelocity", eField<&I::minVelocity>(), 20);
    e->enumFloatField("mediumVelocity", eField<&I::mediumVelocity>(), 10);
    e->enumFloatField("velocityIncrese", eField<&I::velocityIncrease>(), 0.5f);
    e->enumFloatField("slopeForce", eField<&I::slopeForce>(), 0.5f);
    e->enumFloatField("maxSpeedIceJump", eField<&I::maxSpeedIceJump>(), 60);
    e->enumFloatField("bounceCoef", eField<&I::bounceCoef>(), 0);
    e->enumFloatField("maxBounceTime", eField<&I::maxBounceTime>(), 15);
    e->enumFloatField("splineCoeff", eField<&I::splineCoeff>(), 15);
    e->enumBoolField("useSpline", eField<&I::useSpline>(), false);
    e->enumFloatField("velocityIncreseIceJump", eField<&I::velocityIncreaseIceJump>(), 1.5f);
    e->enumBoolField("wallBouncingEnabled", eField<&I::wallBouncingEnabled>(), false);
    e->enumFloatField("wallCoef", eField<&I::wallCoef>(), 5);
    e->enumFloatField("maxWallTime", eField<&I::maxWallTime>(), 60);
    e->enumIntField("iceBaseGround", eField<&I::iceBaseGround>(), 1);
    e->enumIntConst("ICE", 1);
    e->enumIntConst("KILLOBJECT", int32_t(kKillObject));
    e->enumIntConst("KILL_WATER", int32_t(PP_KILL_WATER));
    e->enumEvent("bounce", nullptr);
    e->enumMessage("bounceNow", nullptr);
    return eBasePhysics::dispatcher(object, message);
  }
  eIcePhysics* ice = static_cast<eIcePhysics*>(object);
  if (ice && message->is("bounceNow")) {
    ice->_bounceRequested = true;
    return 1;
  }
  return eBasePhysics::dispatcher(object, message);
}

// The query settings apply to this mode's query only. The bounce state is cleared so a bounce from
// an earlier use of the mode does not carry over.
void eIcePhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  _tia.setSlopeLimit(kSlopeLimit);
  _tia.setSecondPass(uint32_t(kIceJump), false);
  _paramBlock = static_cast<ePhysicsParamBlock*>(actor->findGadget(&ePhysicsParamBlock::typeInfo));
  _bounceVector = ePoint3();
  _bounceTime = 0;
  _spline = nullptr;
  if (!useSpline) return;
  // Walks up from the actor's parent and stops before the scene itself. The first group holding a
  // spline node wins.
  for (eGroup* g = actor->getParent(); g && !_spline; g = g->getParent()) {
    if (eKindCast<eScene>(g)) break;
    _spline = static_cast<eBezierSplineNode*>(g->findNodeByType(&eBezierSplineNode::typeInfo));
  }
  // The slide runs on without guidance; the warning count ends the level.
  if (!_spline) warning("Link me to spline, pleeeeaze. [ or change script property ]");
}

void eIcePhysics::applyProperties(State* state) {
  ePhysics::applyProperties(state);
  // Starts the mode as if standing on the base ground, so the first computeMotion already takes
  // the ice branch.
  _history->setGroundType(iceBaseGround);
  applyParamBlock();
}

void eIcePhysics::update(eAnimate& player) {
  applyParamBlock();
  ePhysics::update(player);
}

void eIcePhysics::applyParamBlock() {
  // While the block holds no-up-going, its value replaces the scripted slopeForce each frame, and
  // the scripted value is not restored later.
  if (_paramBlock && _paramBlock->isNoUpGoing()) slopeForce = _paramBlock->getNoUpGoingValue();
}

void eIcePhysics::restart() {
  ePhysics::restart();
  _bounceRequested = false;
  _bounceTime = 0;
  _wallTime = 0;
  _bounceVector = ePoint3();
  // The speed limit restarts at its lower bound.
  _maxVelocity = minVelocity;
}

ePoint3 eIcePhysics::computeMotion() {
  const float dt = clamp(_deltaTime, 0, kMaxStep);
  _deltaTime = dt;
  // A frame without time moves nothing (the step divides by it).
  if (!(dt > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  const float s = _padGadget->getStickLength();
  eQuat heading;
  if (!wallBouncingEnabled) {
    heading = _padGadget->getTargetRotation();
  } else {
    heading = _oldSRP.rotation;
    // With wall bouncing, the hero keeps its last facing unless the stick leaves the 0.1 dead
    // zone.
    if (s > kTurningStick) heading = _padGadget->getStickHeading(_padGadget->getStick());
  }
  // Forward is -Y, so the push is never zero: with the default inertia, a released stick gives 1.1
  // and a full stick gives 2.2.
  ePoint3 force = heading.rotate(ePoint3(0, -(s + 1) * inertia, 0));
  ePoint3 velocity = _history->getVelocity();

  const int32_t ground = _history->getGroundType();
  if (ground == iceBaseGround) {
    ePoint3 n = _tia.getGroundNormal();
    // The ground normal is turned upward and flattened, leaving a horizontal vector that points
    // downhill. It is zero on flat ground.
    if (n.z < 0) n = -n;
    n.z = 0;
    // d > 0 means the hero is moving downhill. For example, d = 2 with dt = 1 raises the limit by
    // 1; uphill, d < 0 lowers it. With the defaults (medium 10, min 20), the drift toward
    // mediumVelocity is stopped by the clamp at 20.
    const float d = dot(velocity, n);
    if (_bounceTime > 0)
      _maxVelocity += velocityIncrease * dt;
    else if (std::fabs(d) > kSteadySlope)
      _maxVelocity += d * velocityIncrease * dt;
    else if (_maxVelocity > mediumVelocity)
      _maxVelocity -= velocityIncrease * dt;
    else if (_maxVelocity < mediumVelocity)
      _maxVelocity += velocityIncrease * dt;
    force += n * slopeForce;
    if (_spline) {
      // The tangent at the spline point whose plane passes through the old position pulls along
      // the guide by splineCoeff.
      const float t = _spline->findParamAtPlane(_oldSRP.position, 1, true);
      force += _spline->getWorldTangent(t).normalized() * splineCoeff;
    }
    _maxVelocity = clamp(_maxVelocity, minVelocity, maxVelocity);
  } else if (ground == kIceJump) {
    // On ICE_JUMP ground the limit only grows, 1.5 per frame up to 60, with no lower clamp.
    _maxVelocity = std::fmin(_maxVelocity + velocityIncreaseIceJump * dt, maxSpeedIceJump);
  }

  if (!wallBouncingEnabled) {
    force += _tia.getCorrection().normalized() * bounceCoef;
  } else if (_wallTime > 0) {
    _wallTime -= dt;
    // The wall push fades linearly: 30 frames into a 60-frame window it is half of _wallVector.
    force += _wallVector * (_wallTime / maxWallTime);
  }
  if (_bounceTime > 0) {
    _bounceTime -= dt;
    // The bounce push shrinks with the remaining time: it starts at 15 × the vector and reaches
    // zero after kBounceFrames.
    force -= _bounceVector * _bounceTime;
  }

  velocity += force * dt;
  const ePoint3 m(dt * velocity.x, dt * velocity.y, 0);
  // The horizontal step is capped by the limit. For example, velocity (40,0) with a limit of 30
  // and dt 1 moves 30. The stored velocity is the capped step over dt, so the cap feeds into the
  // next frame.
  const float wanted = std::fmin(m.length() / dt, _maxVelocity);
  ePoint3 pos = _oldSRP.position + m.normalized() * (wanted * dt);
  // Height is left to collisionResponse's ground snap.
  pos.z = _oldSRP.position.z;
  heading.normalize();
  const ePoint3 motion = pos - _oldSRP.position;
  _history->setVelocity(ePoint3(motion.x / dt, motion.y / dt, velocity.z));

  eQuat rotation = heading;
  const ePoint3& v = _history->getVelocity();
  if (wallBouncingEnabled && std::sqrt(v.x * v.x + v.y * v.y) > kStandingSpeed) {
    // Faces along the horizontal velocity, converted to degrees; the +180 matches the -Y forward
    // used for the push.
    const float yaw = std::atan2(v.x, v.y) * 57.29578f + 180;
    rotation = eAxisAngle{ePoint3(0, 0, 1), int32_t(yaw * kDegreesToBinary)}.toQuat();
  }
  _newSRP = eSRP{rotation, pos, _oldSRP.scale};
  debugGraphs(force);
  return motion;
}

void eIcePhysics::debugGraphs(const ePoint3& force) const {
  // Presses of the backslash debug key cycle through 13 graph pages, and only page 2 shows these.
  if (getDebugKeyCount('\\') % kGraphPages != kIcePage) return;
  const ePoint3& v = _history->getVelocity();
  const struct {
    float value;
    const char* name;
  } channels[] = {
      {minVelocity, "_minSpeed"},
      {_maxVelocity, "_maxVelocity"},
      {maxVelocity, "_maxSpeed"},
      {force.length() * 5, "force.length()*5"},
      {std::sqrt(v.x * v.x + v.y * v.y), "xyMotion.length()"},
  };
  for (int32_t i = 0; i < 5; ++i) {
    profilerProbes[i] = channels[i].value;
    profilerSeries[i].name = channels[i].name;
  }
}

void eIcePhysics::collisionResponse() {
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  const float dt = _deltaTime;
  // Per the header, about one sub-step per 10 units, 1 to 5: for example, 23 units gives 2 steps
  // of 11.5.
  _motion = finiteMotion(_motion);
  const int32_t n = subStepCount(_motion.length() / kIceSubStepLength, kIceMaxSubSteps);
  h._wallBlocked = false;
  ePoint3 pos = _oldSRP.position;
  eHeroVerticalTrace vertical;
  h.traceVertical(pos, nullptr, vertical);
  // With KILL_WATER as the base ground, the slide starts on the water surface that the trace
  // found.
  if (vertical._groundType == int32_t(PP_KILL_WATER) && iceBaseGround == int32_t(PP_KILL_WATER))
    pos = vertical._groundPoint;
  const ePoint3 step = _motion / float(n);
  for (int32_t i = 0; i < n; ++i) {
    const ePoint3 prev = pos;
    pos += step;
    _tia.queryAt(pos, box);
    _tia.solve(pos, 0, 0, 0);
    // Only one hazard flag is set per sub-step, with kill objects first, but the flags add up
    // across sub-steps.
    if (_tia.isTouched(kKillObject))
      h.setFlags(HF_KILL_OBJECT_TOUCHED);
    else if (_tia.isTouched(kHurtLava))
      h.setFlags(HF_LAVA_TOUCHED);
    else if (_tia.isHurtTouched())
      h.setFlags(HF_HURT_TOUCHED);
    if (_tia.isTouched(PP_KILL_WATER) || _tia.isTouched(PP_GIRAFFE_WATER)) h.setFlags(HF_IN_WATER);
    if (_bounceRequested) {
      ePoint3 normal;
      _tia.averageContactNormal(normal);
      // The vector is turned to the side the hero moves toward, and computeMotion subtracts it, so
      // the bounce pushes back against the motion. It is taken again on each sub-step while the
      // request stands.
      _bounceVector = dot(h.getVelocity(), normal) < 0 ? -normal : normal;
      _bounceTime = kBounceFrames;
    }
    if (_tia.isBlocked()) {
      // A blocked sub-step is undone and the remaining sub-steps are still tried.
      pos -= step;
      continue;
    }
    const ePoint3 corr = _tia.getCorrection();
    pos += corr;
    // Any push-out re-arms the wall push for maxWallTime frames.
    if (!(corr == ePoint3())) {
      h._wallBlocked = true;
      _wallTime = maxWallTime;
      _wallVector = corr * wallCoef;
    }
    _tia.computeGroundSnap(pos, 0, 0, 0.1f);
    h.setGroundType(_tia.getGroundType());
    pos += _tia.getGroundSnap();
    // The snap was measured where the step put the axis, before the push,
    // and may take the feet below a box's top onto ground beside it: where
    // the sub-step carried the axis over something too high to stand on the
    // hull would end inside it and the sub-step is refused; over something
    // low enough the feet go onto it.
    const float rise = pos == prev ? 0 : heroAxisRise(pos, box);
    if (rise > kHeroAxisClimb) {
      pos = prev;
      continue;
    }
    // Between the two limits the feet are lifted onto the lower obstacle.
    if (rise > kHeroAxisAboveFeet) pos.z += rise;
  }
  _newSRP.position = pos;
  // The vertical speed comes from the height change only while on ground (types -1 and -5 are
  // negative).
  if (h.getGroundType() >= 0 && dt > 0) {
    ePoint3 v = h.getVelocity();
    v.z = (pos.z - _oldSRP.position.z) / dt;
    h.setVelocity(v);
  }
  // The result becomes the trace point for putMeOnTracePoint and the other modes.
  h.setPosition(pos);
}

void eIcePhysics::notifyEvents() {
  ePhysics::notifyEvents();
  // Clearing the flag here gives one "bounce" per request.
  if (!_bounceRequested) return;
  _bounceRequested = false;
  const eRef<eMsg> m = new eMsg(eString("bounce"));
  if (_owner) send(_owner, m);
}
