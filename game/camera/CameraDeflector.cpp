/*
 * Implements the deflector: its properties, its place in the master camera's list, the descent
 * state and the eye step. applyZone drives that state: it calls advance while the look point is
 * within r2 and stop beyond it. advance starts a descent only from kIdle, and stop returns to
 * kIdle, clearing the faces' camera-through bit when asked. descentHeight reads the same state to
 * raise the height cap while a descent runs.
 */
#include "game/camera/CameraDeflector.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/lang/EnumMsg.h"
#include "core/math/Helpers.h"
#include "game/camera/CameraCDR.h"
#include "game/camera/GameCamera.h"
#include "jix/Actor.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eCameraDeflector, "eCameraDeflector", 0x0C3A0002, &Gadget::typeInfo, plain, eCameraDeflector::dispatcher)

namespace {

// The eye keeps at least this far from the look point when it is moved aside.
constexpr float kMinSideDistance = 150;
// A third of the camera's radius: the furthest the eye is moved aside a call.
constexpr float kSideStep = ecameraCDR::kCameraRadius / 3;
// A descent lasts min(overshoot / 10, 30) + 15: an eye 79 too high descends over 22.9, one 400 too
// high over the capped 45.
constexpr float kMaxDescentBonus = 30;
constexpr float kMinDescent = 15;

float horizontalLength(const ePoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

int32_t eCameraDeflector::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // Each third argument equals the member's initializer in the header.
    e->enumFloatField("r1", eField<&eCameraDeflector::r1>(), 470);
    e->enumFloatField("h1", eField<&eCameraDeflector::h1>(), 180);
    e->enumFloatField("h12", eField<&eCameraDeflector::h12>(), -30);
    e->enumFloatField("r2", eField<&eCameraDeflector::r2>(), 750);
    e->enumFloatField("h2", eField<&eCameraDeflector::h2>(), 500);
  }
  return noHandler(object, message);
}

eCameraDeflector::~eCameraDeflector() {
  eGameCamera::withdrawEverywhere(this);
  // Only an application this deflector registered with is asked to remove it.
  if (theApplication && _drawRegistered == theApplication) theApplication->removePostDrawCallback(this);
}

void eCameraDeflector::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eGameCamera* master = eKindCast<eGameCamera>(getApplicationObserver ? getApplicationObserver() : nullptr);
  // Begun again (a level restart): already listed.
  if (master && master->getDeflectors().indexOf(this) < 0) master->addDeflector(this);
  _woodFace = actor ? findNode(actor, eString(kWoodFace)) : nullptr;
  _face = actor ? findNode(actor, eString(kFace)) : nullptr;
}

void eCameraDeflector::restart() {
  _descentTime = 0;
  _descentAmplitude = 0;
  stop(true);
}

float eCameraDeflector::descentHeight() const {
  if (_descentTime == kIdle || _descentAmplitude <= 0) return 0;
  const float t = _descentTime / _descentDuration;
  if (t >= 1) return 0;
  return (1 - easeInOut(t, 0.5f, 0.5f)) * _descentAmplitude;
}

void eCameraDeflector::advance(float dt, float overshoot) {
  // A running descent keeps its amplitude and duration. A zero or negative overshoot still starts
  // the clock and lets the faces through, while descentHeight adds nothing for it.
  if (_descentTime == kIdle) {
    _descentAmplitude = overshoot;
    _descentDuration = std::min(overshoot / 10, kMaxDescentBonus) + kMinDescent;
    _descentTime = 0;
    setFacesThrough(true);
  }
  _descentTime += dt;
}

void eCameraDeflector::stop(bool restoreFaces) {
  _descentTime = kIdle;
  if (restoreFaces) setFacesThrough(false);
}

void eCameraDeflector::setFacesThrough(bool through) {
  for (eNode* face : {_woodFace.get(), _face.get()}) {
    if (!face) continue;
    if (through)
      face->_noCollide |= kCameraThrough;
    else
      face->_noCollide &= ~kCameraThrough;
  }
}

void eCameraDeflector::applyZone(ePoint3& eye, const ePoint3& lookAt, float dt) {
  const float radius = ecameraCDR::kCameraRadius;
  const ePoint3 o = _owner ? _owner->getWorld().position : ePoint3();
  const float low = std::min(h1, h1 + h12);
  // Faces are restored on stop only when the lower of eye and look point sits more than the radius
  // below the zone's lower height: with defaults and the owner at z 0, that means below 121.
  const bool restore = std::min(lookAt.z, eye.z) + radius < o.z + low;
  const ePoint3 toOwner(o.x - lookAt.x, o.y - lookAt.y, 0);
  const float lookDistance = horizontalLength(toOwner);
  // A look point beyond r2 plus the radius leaves the eye untouched.
  if (lookDistance > r2 + radius) {
    stop(restore);
    return;
  }
  const ePoint3 toEye = eye - lookAt;
  // Of the two horizontal perpendiculars to the owner, the one on the eye's side.
  ePoint3 side(toOwner.y, -toOwner.x, 0);
  side.normalize();
  if (dot(side, toEye) < dot(-side, toEye)) side = -side;
  ePoint3 moved = eye;
  // Only an eye on the owner's side of the look point, measured horizontally, is moved; its target
  // keeps the eye's height offset.
  if (toOwner.x * toEye.x + toOwner.y * toEye.y >= 0) {
    const ePoint3 target = lookAt + side * std::max(horizontalLength(toEye), kMinSideDistance) + ePoint3(0, 0, toEye.z);
    ePoint3 step = target - eye;
    const float length = step.length();
    // Clipped to kSideStep, about 9.67: an eye 30 from its target moves 9.67 this call.
    if (length > kSideStep) step = step * (kSideStep / length);
    moved = eye + step;
  }
  // Overshoot is measured from o.z + h1 + h12 - radius: with defaults and the owner at z 0, an eye
  // at 200 overshoots 79.
  if (lookDistance > r2)
    stop(restore);
  else
    advance(dt, moved.z - (h1 + h12 + o.z - radius));
  const float eyeDistance = horizontalLength(ePoint3(moved.x - o.x, moved.y - o.y, 0));
  bool limited = true;
  float allowed = h1 + h12;
  // Defaults: an eye 610 from the owner gets 180 - 30 * 140 / 280 = 165, so it is held at or below
  // o.z - 29 + 165 plus the descent bonus.
  if (eyeDistance <= r2) {
    // A zone with no band between r1 and r2 steps from h1 to h1 + h12.
    if (eyeDistance < r1)
      allowed = h1;
    else if (r2 > r1)
      allowed = h1 + h12 * (eyeDistance - r1) / (r2 - r1);
  } else if (lookDistance > r2) {
    // Only when both eye and look point lie beyond r2 is the height left free.
    limited = false;
  }
  if (limited) moved.z = std::min(moved.z, o.z - radius + allowed + descentHeight());
  eye = moved;
}

void eCameraDeflector::showZone() {
  if (!theApplication || _drawRegistered == theApplication) return;
  theApplication->addPostDrawCallback(this);
  _drawRegistered = theApplication;
}

void eCameraDeflector::postDraw(eDrawContext* context) {
  if (!isDebugKeyOn('w')) return;
  const ePoint3 o = _owner ? _owner->getWorld().position : ePoint3();
  const float floor = o.z - ecameraCDR::kCameraRadius;
  context->beginDebugDraw();
  glPushMatrix();
  glLoadMatrixf(context->_stack.baseEntry().matrix.m);
  glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  if (_descentTime == kIdle)
    glColor3f(0, 1, 0);
  else
    glColor3f(1, 0, 0);
  // Each cylinder is centred at half its height, so it spans the floor to the floor plus that
  // height.
  for (const auto& [radius, height] : {std::pair{r1, h1}, std::pair{r2, h1 + h12}})
    drawCylinder({o.x, o.y, floor + height / 2, height, radius});
  glPopAttrib();
  glPopMatrix();
  context->endDebugDraw();
}
