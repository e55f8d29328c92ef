/*
 * Tracks the point the follow camera aims at and aims the observer at it. Each frame, beginFrame
 * traces the ground under the actor. update then runs once per sub-step with the fraction of the
 * frame reached: it interpolates between the previous and new trace points and derives targetPos
 * with slope following, a gravity fall and an eased offset that hides sudden height steps.
 * endFrame clears the carrier lift that addLift gathered and update spread out. orientCamera turns
 * the target into an eye and a direction through a moving average of the latest samples; reset
 * re-seeds the trace, and hardReset also clears the blend and the filter.
 */
#include "game/camera/CameraTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "collision/ALBox.h"
#include "collision/FreeDirTrace.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/math/Helpers.h"
#include "game/camera/GameCamera.h"
#include "game/hero/ExtraAlbox.h"
#include "jix/Actor.h"
#include "render/Observer.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eCameraTarget, "eCameraTarget", 0xCA3E7A10, &Gadget::typeInfo, plain, eCameraTarget::dispatcher)

namespace {

// The trace runs from far below the actor to a little above its head; both
// reference heights sit just above its feet.
constexpr float kTraceDepth = 5000;
constexpr float kTraceHeight = 600;
constexpr float kTraceReference = 50;
// Compared whole, not as bits: on this ground type the target never counts as standing and gets no
// height cap.
constexpr uint32_t kHurtLava = 0x2000000D;
// The sine of 20 degrees: steeper ground keeps the target's height.
const float kSteepGround = std::sin(0.3490658f);

// The debug graph's pages of the camera target (the backslash key's count modulo 13).
constexpr int32_t kGraphPages = 13;

// A backslash count of 14 gives page 1, so the probes are written; a count of 15 gives 2, and they
// are not.
bool isGraphPage() {
  const int32_t page = getDebugKeyCount('\\') % kGraphPages;
  return page == 1 || page == 4 || page == 7;
}

// The on-screen lines of the debug key ')': the trace at the top, then the
// target's smoothing, then the camera's aim, one 20-pixel row each.
constexpr int32_t kDebugKey = ')';
constexpr int32_t kDebugX = 10;
constexpr int32_t kTraceRow = 560;
constexpr int32_t kUpdateRow = 480;
constexpr int32_t kOrientRow = 400;
constexpr int32_t kRowHeight = 20;
constexpr float kDegrees = 57.2958f;
constexpr float kNoHit = -999;

void debugText(int32_t row, int32_t line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void debugText(int32_t row, int32_t line, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  overlayText(kDebugX, row - line * kRowHeight, text);
}

// The raw bits, printed beside the angle in the debug overlay.
uint32_t floatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// -1 stands for no surface; any water bit marks water.
bool isWater(int32_t type) { return type != -1 && (static_cast<uint32_t>(type) & PP_WATER) != 0; }

}  // namespace

// The two float values answer first; enumeration lists the fields and messages and then still
// falls to the default handler.
int32_t eCameraTarget::dispatcher(eObject* object, eMsg* message) {
  int32_t handled = FloatValue::dispatch<&eCameraTarget::offsetH>(object, "offsetH", message, 0);
  if (handled != -1) return handled;
  handled = FloatValue::dispatch<&eCameraTarget::offsetZ>(object, "offsetZ", message, 0);
  if (handled != -1) return handled;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("useTracePoint", eField<&eCameraTarget::useTracePoint>(), true);
    e->enumFloatField("sphBoundOffset", eField<&eCameraTarget::sphBoundOffset>(), 70);
    e->enumFloatField("sphBoundRadius", eField<&eCameraTarget::sphBoundRadius>(), 80);
    e->enumFloatField("lookAtH", eField<&eCameraTarget::_lookAtH>(), 120);
    e->enumFloatField("offsetInterpMult", eField<&eCameraTarget::offsetInterpMult>(), 1);
    e->enumFloatField("offsetEaseFrom", eField<&eCameraTarget::offsetEaseFrom>(), 10);
    e->enumFloatField("offsetEaseTo", eField<&eCameraTarget::offsetEaseTo>(), 40);
    e->enumFloatField("slopeEpsilon", eField<&eCameraTarget::slopeEpsilon>(), 1);
    e->enumFloatField("maxZVelocity", eField<&eCameraTarget::maxZVelocity>(), 3);
    e->enumFloatField("gravityAccel", eField<&eCameraTarget::gravityAccel>(), 2);
    e->enumFloatField("gravityZDist", eField<&eCameraTarget::gravityZDist>(), 20);
    e->enumIntField("numFilterSamples", eField<&eCameraTarget::numFilterSamples>(), kMaxFilterSamples);
    e->enumBoolField("keepTracePointMode", eField<&eCameraTarget::keepTracePointMode>(), false);
    e->enumMessage("disableSphBound", nullptr);
    e->enumMessage("enableSphBound", nullptr);
    e->enumMessage("setActorPosAsTracePoint", nullptr);
    return noHandler(object, message);
  }
  eCameraTarget* t = static_cast<eCameraTarget*>(object);
  if (!t) return noHandler(object, message);
  if (message->is("disableSphBound")) {
    t->_sphereBoundEnabled = false;
    return 1;
  }
  if (message->is("enableSphBound")) {
    t->_sphereBoundEnabled = true;
    return 1;
  }
  if (message->is("setActorPosAsTracePoint")) {
    // Puts both the smoothed target and the trace point on the actor at once, without a blend.
    t->targetPos = t->tracePoint = t->actorWorldPosition();
    return 1;
  }
  return noHandler(object, message);
}

eCameraTarget::~eCameraTarget() { eGameCamera::withdrawEverywhere(this); }

ePoint3 eCameraTarget::actorWorldPosition() const { return _owner ? _owner->getWorld().position : ePoint3(); }

void eCameraTarget::restart() {
  eScene* scene = eScene::getCurrent();
  offsetH.setClock(scene);
  offsetZ.setClock(scene);
  // Trace-point mode starts from the property at each restart, so update sees no switch to blend.
  _tracePointActive = useTracePoint;
  _groundNormal = ePoint3(0, 0, 1);
  _groundType = -1;
  _sphereBoundEnabled = true;
  _pendingLift = 0;
  _box = nullptr;
  if (_owner) {
    if (eExtraAlbox* extra = static_cast<eExtraAlbox*>(_owner->findGadget(&eExtraAlbox::typeInfo)))
      _box = extra->_node ? extra->_node->getALBox() : nullptr;
    // A box from an eExtraAlbox gadget wins over the owner's own.
    if (!_box) _box = _owner->getALBox();
  }
  // The run goes on: traces without a box find nothing.
  if (!_box) warning("no ALBox. use /prop misc.sphere.radius = 1/ to create it...");
  _fallTime = 0;
}

// True when tracePoint got a height this call: under water, or over ground of any type, water
// included; _groundValid alone excludes water ground.
bool eCameraTarget::traceGround() {
  const ePoint3 p = actorWorldPosition();
  eVerticalTrace trace;
  trace._from = ePoint3(p.x, p.y, p.z - kTraceDepth);
  trace._to = ePoint3(p.x, p.y, p.z + kTraceHeight);
  trace._groundLimit = trace._ceilingLimit = p.z + kTraceReference;
  if (_box) trace.iterateColliders(_box);

  _groundType = trace._groundType;
  _groundValid = trace.hasGround() && !isWater(trace._groundType);
  const bool underWater = trace.hasCeiling() && isWater(trace._ceilingType);
  const bool debug = isDebugKeyOn(kDebugKey);
  if (debug) {
    debugText(kTraceRow, 0, "isCeil:    %i, cpt.z: %6.2f", trace.hasCeiling(),
              double(trace.hasCeiling() ? trace._ceilingPoint.z : kNoHit));
    debugText(kTraceRow, 1, "isGround: %i, fpt.z: %6.2f", trace.hasGround(),
              double(trace.hasGround() ? trace._groundPoint.z : kNoHit));
  }
  if (trace.hasCeiling() && !underWater) {
    _ceilingFound = true;
    _ceilingPoint = trace._ceilingPoint;
  } else {
    // With no ceiling, or with water overhead, the ceiling is put 600 above the actor.
    _ceilingFound = true;
    _ceilingPoint = ePoint3(p.x, p.y, p.z + kTraceHeight);
  }
  if (underWater) {
    // The water surface, unless the floor reaches above it.
    tracePoint = trace._ceilingPoint;
    _groundNormal = ePoint3(0, 0, 1);
    if (trace.hasGround() && trace._groundPoint.z > tracePoint.z) tracePoint.z = trace._groundPoint.z;
    if (debug) debugText(kTraceRow, 2, "UNDERWATER: isGround: %i", trace.hasGround());
    debugTracePoint();
    return true;
  }
  // No ground: x and y follow the actor, and z keeps its last value.
  if (!trace.hasGround()) {
    tracePoint.x = p.x;
    tracePoint.y = p.y;
    debugTracePoint();
    return false;
  }
  _groundNormal = trace._groundNormal;
  tracePoint = trace._groundPoint;
  debugTracePoint();
  return true;
}

void eCameraTarget::debugTracePoint() const {
  if (isDebugKeyOn(kDebugKey))
    debugText(kTraceRow, 3, "tracePoint/floor: %6.2f, %6.2f, %10.6f", double(tracePoint.x), double(tracePoint.y),
              double(tracePoint.z));
}

// Both interpolation ends start equal, so the next sub-steps hold still until beginFrame traces
// again.
void eCameraTarget::reset(eObserver*) {
  _actorPos = _prevActorPos = actorWorldPosition();
  if (!traceGround()) {
    std::printf("eCameraTarget::reset( eObserver* _ ): no ground: %i\n", _groundType);
    tracePoint = actorWorldPosition();
  }
  _prevTracePoint = _nextTracePoint = tracePoint;
}

// Clearing _sampleCount makes the next orientCamera average only its own sample; _offsetDuration
// -1 cancels any blend.
void eCameraTarget::hardReset() {
  if (!_owner || !_owner->getALBox()) error("ALBox required.");
  _offsetDuration = -1;
  _offsetValue = 0;
  _fallTime = 0;
  _pendingLift = 0;
  _groundValid = false;
  _fixedPoint = false;
  // The target's own reset: a follow controller's reset runs a cut, which
  // comes back here.
  eCameraTarget::reset(nullptr);
  snapTargetPos();
  _ceilingFound = false;
  _sampleCount = 0;
}

// Adds the running offset blend and offsetH to the smoothed height; x and y pass as they are.
ePoint3 eCameraTarget::getTargetPos() {
  return ePoint3(targetPos.x, targetPos.y, targetPos.z + _offsetValue + offsetH.value());
}

eQuat eCameraTarget::getTargetRotation() { return _owner ? _owner->getWorld().rotation : eQuat::identity(); }

eString eCameraTarget::describe() {
  eString text(getTypeInfo()->name);
  text += ": ";
  if (_owner) text += _owner->getName();
  return text;
}

void eCameraTarget::beginFrame() {
  // The world position is recomputed first, so the trace uses this frame's actor position; a fixed
  // point keeps its height.
  if (_owner) _owner->computeWorld();
  _appliedLift = 0;
  _prevTracePoint = tracePoint;
  const float keptZ = tracePoint.z;
  traceGround();
  if (_fixedPoint) tracePoint.z = keptZ;
  _nextTracePoint = tracePoint;
}

void eCameraTarget::endFrame() {
  _appliedLift = 0;
  _pendingLift = 0;
  // The actor's position now becomes the start that the next frame's sub-steps interpolate from.
  _prevActorPos = actorWorldPosition();
}

void eCameraTarget::startOffsetBlend(float h) {
  // Keeps getTargetPos continuous: when the caller moves the target by h, the offset drops by h
  // and then eases back to 0. Duration is offsetInterpMult * min(2|x|, 5 ln(|x| + 1)): a step of
  // 40 from a zero offset blends over 18.6, a step of 1 over 2.
  const float x = h - _offsetValue;
  const float ax = std::fabs(x);
  _offsetDuration = offsetInterpMult * std::min(2 * ax, 5 * std::log(ax + 1));
  _offsetElapsed = 0;
  _offsetDelta = x;
  _offsetValue = -x;
}

void eCameraTarget::update(float dt, float fraction) {
  // A carrier's lift, spread over the sub-steps.
  const float lift = _pendingLift * fraction;
  const float delta = lift - _appliedLift;
  _appliedLift = lift;
  if (delta != 0) {
    tracePoint.z += delta;
    targetPos.z += delta;
  }
  const float liftedZ = tracePoint.z;
  // The interpolation overwrites the lifted trace point, and only a fixed point keeps its lifted
  // height; targetPos carries its lift into the smoothing below.
  tracePoint = fraction >= 1 ? _nextTracePoint : lerp(_prevTracePoint, _nextTracePoint, fraction);
  if (_fixedPoint) tracePoint.z = liftedZ;
  _actorPos = lerp(_prevActorPos, actorWorldPosition(), fraction);

  if (_offsetDuration > 0) {
    _offsetElapsed += dt;
    const float t = _offsetElapsed / _offsetDuration;
    if (t >= 1) {
      _offsetDuration = -1;
      _offsetValue = 0;
    } else {
      _offsetValue = _offsetDelta * easeInOut(t, offsetEaseFrom, offsetEaseTo) - _offsetDelta;
    }
  }

  // A change of useTracePoint switches the mode through a blend, unless keepTracePointMode freezes
  // it.
  if (!keepTracePointMode && useTracePoint != _tracePointActive) {
    if (useTracePoint)
      enableTracePoint();
    else
      disableTracePoint();
  }
  if (!_tracePointActive) {
    targetPos = _actorPos;
    return;
  }

  const ePoint3 c(_actorPos.x, _actorPos.y, tracePoint.z);
  ePoint3 p = targetPos;
  const ePoint3& n = _groundNormal;
  if (std::fabs(n.z) >= 0.766f && _groundType >= 0) {
    // Slope: the height follows the ground's incline along the move.
    const ePoint3 d = c - p;
    const float l = std::sqrt(n.x * n.x + n.y * n.y);
    if (l > 0.0001f) {
      // u is the unit uphill direction within the ground plane; the move toward c, projected on
      // it, raises or lowers the height by the slope's rise, on ground of a known type whose |n.z|
      // is at least 0.766.
      const ePoint3 u(-n.z * n.x / l, -n.z * n.y / l, l);
      ePoint3 dn = d;
      dn.normalize();
      const float k = (dn.x * u.x + dn.y * u.y) * length2D(d) / length2D(u);
      p.z += k * u.z;
    }
  }
  // The actor counts as standing when it lies between 50 below and 1 above the trace point.
  const bool onGround = _groundType != -1 && static_cast<uint32_t>(_groundType) != kHurtLava &&
                        _actorPos.z >= tracePoint.z - 50 && _actorPos.z <= tracePoint.z + 1;
  // Defaults at dt 1: a jump of 2 exceeds slopeEpsilon but not maxZVelocity, so it blends only
  // when no blend runs; a jump of 5 always starts one.
  if (p.z < c.z || onGround) {
    const float jump = c.z - p.z;
    p.z = c.z;
    _fallTime = 0;
    // Smaller steps are taken at once.
    if (std::fabs(jump) > dt * slopeEpsilon && (std::fabs(jump) > dt * maxZVelocity || _offsetDuration <= 0))
      startOffsetBlend(jump);
  } else if (!_fixedPoint && _groundValid && p.z - _actorPos.z > gravityZDist) {
    const float t0 = _fallTime;
    const float t1 = t0 + dt;
    _fallTime = t1;
    const float fall = 0.5f * gravityAccel * (t1 * t1 - t0 * t0);
    p.z = std::max(c.z, p.z - fall);
  } else {
    _fallTime = 0;
  }
  // The cap applies only while |n.z| exceeds kSteepGround and the ground is neither absent nor
  // kHurtLava.
  if (p.z - _actorPos.z > kMaxHeightAboveActor && _groundType >= 0 &&
      static_cast<uint32_t>(_groundType) != kHurtLava && std::fabs(n.z) > kSteepGround)
    p.z = _actorPos.z + kMaxHeightAboveActor;
  if (isGraphPage()) {
    // The third probe reads targetPos before it is replaced below, so it shows the previous
    // sub-step's target.
    const float values[] = {_lookAtH / 5.f + 15.f, 50.0f + _offsetValue * 0.1f, std::fabs(targetPos.z - tracePoint.z),
                            10.0f * dt, _offsetValue / 5.f + 50.f};
    const char* names[] = {"float(_lookAtH) / 5.f + 15.f", "50.0f + _offsetValue * 0.1f",
                           "fabsf(prevTargetPos.z - tracePoint.z)", "10.0f * dt", "_offsetValue / 5.f + 50.f"};
    for (int32_t i = 0; i < 5; ++i) {
      profilerProbes[i] = values[i];
      profilerSeries[i].name = names[i];
    }
  }
  // Only z is smoothed: x and y always take the actor's interpolated position.
  targetPos = ePoint3(c.x, c.y, p.z);
  if (isDebugKeyOn(kDebugKey)) {
    const ePoint3 diff = tracePoint - targetPos;
    debugText(kUpdateRow, 0, "tracePoint/floor to target diff: %6.2f, %6.2f, %10.6f", double(diff.x), double(diff.y),
              double(diff.z));
    debugText(kUpdateRow, 1, " tracePos: %6.2f, %6.2f, %16.12f", double(tracePoint.x), double(tracePoint.y),
              double(tracePoint.z));
    debugText(kUpdateRow, 2, "    targetPos: %6.2f, %6.2f, %16.12f", double(targetPos.x), double(targetPos.y),
              double(targetPos.z));
  }
}

void eCameraTarget::aimAtOffset(eObserver* camera, float dz) {
  ePoint3 l = getLookAtPoint();
  l.z += dz;
  orientCamera(camera, l);
}

ePoint3 eCameraTarget::getLookAtPoint() { return getTargetPos() + ePoint3(0, 0, _lookAtH); }

// Moves within a frame add up; update spreads them over the sub-steps, and endFrame drops them.
void eCameraTarget::addLift(const ePoint3& oldPosition, const ePoint3& newPosition) {
  _pendingLift += newPosition.z - oldPosition.z;
}

void eCameraTarget::snapTargetPos() { targetPos = _tracePointActive ? tracePoint : _actorPos; }

void eCameraTarget::setFixedPoint(const ePoint3& point) {
  tracePoint = point;
  // Stays fixed until hardReset clears it; beginFrame and update keep this height.
  _fixedPoint = true;
}

void eCameraTarget::enableTracePoint() {
  if (_tracePointActive) {
    warning("tracePoint already enabled");
    return;
  }
  const float above = tracePoint.z - _actorPos.z;
  // Blends only when the trace point lies above the actor.
  if (above > 0) startOffsetBlend(-shapeOffset(above));
  _tracePointActive = true;
}

void eCameraTarget::disableTracePoint() {
  if (!_tracePointActive) {
    warning("tracePoint already disabled");
    return;
  }
  // The target is then put on the actor at once, with the blend hiding the jump.
  startOffsetBlend(-shapeOffset(targetPos.z - _actorPos.z));
  targetPos = _actorPos;
  _tracePointActive = false;
}

void eCameraTarget::orientCamera(eObserver* camera, const ePoint3& lookAtPoint) {
  ePoint3 l = lookAtPoint;
  // offsetZ raises the aim only here; getLookAtPoint leaves it out.
  l.z += offsetZ.value();
  const ePoint3 eye = camera->getLocal().position;
  const ePoint3 d = l - eye;
  const float h = length2D(d);
  float pitch = elevationAngle(d);
  const bool debug = isDebugKeyOn(kDebugKey);
  if (debug) debugText(kOrientRow, 0, "cma pitch = %6.2f", double(pitch * kDegrees));

  if (sphBoundRadius >= 0 && _sphereBoundEnabled) {
    // Keep the sphere around the actor within the vertical field of view.
    const ePoint3 v = _actorPos + ePoint3(0, 0, sphBoundOffset) - eye;
    const float sphPitch = elevationAngle(v);
    const float sphFov2 = std::atan2(sphBoundRadius, v.length());
    const float perspFov2 = camera->_fov * 0.0174533f * 0.5f;
    const float rel = sphPitch - pitch;
    if (debug) {
      debugText(kOrientRow, 1, "sph pitch = %6.2f", double(sphPitch * kDegrees));
      debugText(kOrientRow, 2, "sphFOV_2 = %6.2f / %6.2f / %08X", double(sphFov2 * kDegrees), double(sphBoundRadius),
                floatBits(sphFov2));
      debugText(kOrientRow, 3, "perspFOV_2 = %6.2f", double(perspFov2 * kDegrees));
      debugText(kOrientRow, 4, "sphPitchInCameraSpace = %6.2f", double(rel * kDegrees));
    }
    // Defaults: a 75-degree field of view gives a half angle of 37.5. A sphere 30 degrees above
    // the aim direction with a half size of 10 tops out at 40, so pitch rises by 2.5 degrees. A
    // negative sphBoundRadius turns the bound off.
    if (rel > 0) {
      const float top = rel + sphFov2;
      if (top > perspFov2) {
        pitch += top - perspFov2;
        if (debug)
          debugText(kOrientRow, 5, "TOP: OUTSIDE - sphTopPitchInCS: %6.2f / corrected dirPitch: %6.2f",
                    double(top * kDegrees), double(pitch * kDegrees));
      } else if (debug) {
        debugText(kOrientRow, 5, "TOP: INSIDE  - sphTopPitchInCS: %6.2f", double(top * kDegrees));
      }
    } else {
      const float bottom = sphFov2 - rel;
      if (bottom > perspFov2) {
        pitch -= bottom - perspFov2;
        if (debug)
          debugText(kOrientRow, 5, "BTM: OUTSIDE - sphBtmPitchInCS: %6.2f / corrected dirPitch: %6.2f",
                    double(bottom * kDegrees), double(pitch * kDegrees));
      } else if (debug) {
        debugText(kOrientRow, 5, "BTM: INSIDE  - %6.2f", double(bottom * kDegrees));
      }
    }
  }

  // Newest sample first; each holds the aim point, pitch, horizontal distance and eye.
  for (int32_t i = kMaxFilterSamples - 1; i > 0; --i) _samples[i] = _samples[i - 1];
  _samples[0] = {l, pitch, h, eye};
  _sampleCount = std::min(_sampleCount + 1, kMaxFilterSamples);

  int32_t n = std::min(getNumFilterSamples(), _sampleCount);
  // Without the filter or sub-steps, only the newest sample counts.
  if (!(filterEnabled() && wantsSubSteps())) n = 1;
  n = std::max(n, 1);
  float meanPitch = 0, meanDistance = 0, meanEyeZ = 0;
  ePoint3 dir;
  for (int32_t i = 0; i < n; ++i) {
    meanPitch += _samples[i].pitch;
    meanDistance += _samples[i].distance;
    meanEyeZ += _samples[i].eye.z;
    dir = dir + (_samples[i].lookAt - _samples[i].eye);
  }
  meanPitch /= n;
  meanDistance /= n;
  meanEyeZ /= n;
  dir.z = 0;
  dir.normalize();
  // Directions that cancel out fall back to +x with a printed warning.
  if (dir.lengthSquared() < 0.5f) {
    std::printf("WARNING: assert fail cmaDir2D.isNormalized()\n");
    dir = ePoint3(1, 0, 0);
  }
  camera->lookAt(ePoint3(dir.x * std::cos(meanPitch), dir.y * std::cos(meanPitch), std::sin(meanPitch)));
  eSRP local = camera->getLocal();
  // The eye sits meanDistance back from the current aim point along the mean direction, at the
  // mean eye height.
  local.position = ePoint3(l.x - dir.x * meanDistance, l.y - dir.y * meanDistance, meanEyeZ);
  camera->setLocal(local);
  // Slots past n repeat the oldest sample just averaged, so a larger n later starts from it.
  for (int32_t i = n; i < kMaxFilterSamples; ++i) _samples[i] = _samples[n - 1];
}
