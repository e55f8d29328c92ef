// The snowboard jump. The collision response runs one full hull query per
// sub-step (at most six), one box query for ramps while falling and one
// snow probe: no more than the riding mode.
#include "game/hero/SnowboardJump.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/Application.h"
#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/MathText.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/Gravity.h"
#include "game/hero/History.h"
#include "game/hero/SnowboardPhysics.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(eSnowboardJumpPhysics, "eSnowboardJumpPhysics", 0x3B950C42, &eJumpPhysics::typeInfo, plain,
               eSnowboardJumpPhysics::dispatcher)

namespace {

// The sub-step count asked for is the ceiling of the motion's length over 10, capped by
// kMaxSubSteps through subStepCount. For example, a motion of 45 asks for 5.
constexpr float kSubStepLength = 10;
constexpr int32_t kMaxSubSteps = 6;
constexpr float kTurn = 0.1f;        // of the way to the board's orientation a frame
constexpr float kCameraPull = 4;     // per frame, with relative steering
constexpr float kSnowNormalReach = 50;  // snow this close below gives the landing normal
constexpr float kProbeAbove = 100;
constexpr float kProbeBelow = 250;
constexpr float kSlopeLaunch = 20;  // speed off NORMAL ground
constexpr float kFlat = 0.001f;
constexpr uint32_t kNormal = 0;
constexpr int32_t kGraphPages = 13;
constexpr int32_t kBoardPage = 2;

// True when the count of '\\' presses, taken modulo 13, equals 2. For example, 2 or 15 presses.
bool graphPage() { return getDebugKeyCount('\\') % kGraphPages == kBoardPage; }

}  // namespace

eSwampBoxIsectAction::eSwampBoxIsectAction(const ePoint3& lo, const ePoint3& hi, const ePoint3& centre,
                                           const eQuat& rotation)
    : eBoxIsectAction(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, centre.x, centre.y, centre.z, rotation.x, rotation.y,
                      rotation.z, rotation.w) {
  _findAll = 1;
}

int32_t eSwampBoxIsectAction::skipMesh(eTriMesh* mesh) {
  const eMaterial* material = mesh->getMaterial();
  // Only meshes whose material surface is the swamp ramp are tested. Meshes without a material, or
  // with any other surface, are skipped.
  if (!material || material->_surface.pp != eSnowboardPhysics::kSwampRamp) return 1;
  return eBoxIsectAction::skipMesh(mesh);
}

int32_t eSwampBoxIsectAction::onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) {
  eBoxIsectAction::onTriHit(point, node, tri, normal);
  // The hit point is relative to the box's centre in the box's frame, so its length is the
  // distance from that centre. The nearest hit is kept, and its world point is rebuilt by rotating
  // it and adding the box position.
  const float distance = point.length();
  if (_hitDistance == kNoHit || distance < _hitDistance) {
    _hitDistance = distance;
    _hitNode = node;
    _hitPoint = _position + _rotation.rotate(point);
  }
  return 0;
}

int32_t eSnowboardJumpPhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    using J = eSnowboardJumpPhysics;
    // These fields are declared under "ctrl", and both default to false.
    e->enumName("ctrl");
    e->enumBoolField("rotate90", eField<&J::rotate90>(), false);
    e->enumBoolField("useZinDir", eField<&J::useZinDir>(), false);
  }
  return eJumpPhysics::dispatcher(object, message);
}

void eSnowboardJumpPhysics::begin(Actor* actor, State* state) {
  eJumpPhysics::begin(actor, state);
  _orientation = static_cast<eSnowboardOrientation*>(actor->findGadget(&eSnowboardOrientation::typeInfo));
  // computeMotion and findGround dereference _orientation without a check, so a missing
  // orientation gadget is fatal here.
  if (!_orientation)
    scriptFatal("SnowboardPhysics", 60, "eSnowboardOrientation is needed in actor '%s'", actor->getName().c_str());
}

void eSnowboardJumpPhysics::restart() {
  eJumpPhysics::restart();
  // The landing normal starts pointing straight up.
  _landingNormal = ePoint3(0, 0, 1);
}

void eSnowboardJumpPhysics::update(eAnimate& player) {
  eJumpPhysics::update(player);
  if (!graphPage()) return;
  const ePoint3& v = _history->getVelocity();
  // This gives horizontal speed as a percentage of setMaxVelocity, or 0 when that maximum is 0.
  // For example, a velocity of (30, 40) against a maximum of 100 gives 50.
  profilerProbes[0] = setMaxVelocity != 0 ? 100 * std::sqrt(v.x * v.x + v.y * v.y) / setMaxVelocity : 0;
  profilerSeries[0].name = "100*xyMotion.length() /_maxVelocity";
}

ePoint3 eSnowboardJumpPhysics::naviFlight() {
  eSnowboardOrientation& board = *_orientation;
  const ePoint3 saved = _oldSRP.position;
  // On the first navi frame the direction and rate are fixed. For example, a target 300 away with
  // naviFlyTime 2 gives a rate of 150. Without useZinDir the way is flattened, so the rate counts
  // horizontal distance only.
  if (!board._naviStarted) {
    ePoint3 way = board._naviPoint - saved;
    if (!useZinDir) way.z = 0;
    board._naviRate = board.naviFlyTime > 0 ? way.length() / board.naviFlyTime : 0;
    board._naviDirection = way.normalized();
    board._naviStarted = true;
  }
  ePoint3 p = saved + board._naviDirection * (board._naviRate * _deltaTime);
  // With gravity off, height comes from the animation's control z times the scale. Otherwise it
  // comes from the gravity controller's delta.
  if (_gravityCtrl->isOff())
    p.z += _deltaScale * _ctrlSRP.position.z * _oldSRP.scale;
  else
    p.z += _gravityCtrl->getActDelta();
  _newSRP = eSRP{_oldSRP.rotation, p, _oldSRP.scale};
  const ePoint3 d = p - saved;
  // Velocity is the frame's displacement over _deltaTime divided by _animScale.
  _history->setVelocity(d / (_deltaTime / _animScale));
  return d;
}

ePoint3 eSnowboardJumpPhysics::computeMotion() {
  // A frame without time moves nothing (the velocity divides by it).
  if (!(_deltaTime > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  eSnowboardOrientation& board = *_orientation;
  const float dt = _deltaTime;
  ePoint3 motion = board._naviAcquired ? naviFlight() : eJumpPhysics::computeMotion();

  if (board._relativeSteering) {
    eObserver* observer = theApplication ? theApplication->getObserver() : nullptr;
    ePoint3 c = observer ? observer->_forward : ePoint3();
    c.z = 0;
    // Motion is pulled back along the camera's horizontal forward by 4 per unit of time, and the
    // velocity is rewritten to match.
    motion -= c.normalized() * (kCameraPull * dt);
    _history->setVelocity(motion / dt);
  }
  // With the gravity off the animation lifts the board: a longer crouch, a higher jump.
  if (_gravityCtrl->isOff()) motion.z *= board.getJumpScale();

  if (rotate90) {
    // This branch does not touch the rotation here, so it stays as the base motion set it.
    board.setBodyLean(eQuat::identity(), eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(90)}.toQuat());
  } else {
    const eQuat target = board.computeOrientation(_history->getVelocity(), _landingNormal, true);
    // The rotation moves 10% of the way to the board's target orientation each frame.
    _newSRP.rotation = eQuat::slerp(_oldSRP.rotation, target, kTurn);
    board.setBodyLean(eQuat::identity(), eQuat::identity());
  }

  // The direction spline lets the board go forward along it only.
  const ePoint3 d = board.getSplineDirection();
  // Example: with d = (1, 0, 0) and motion = (-5, 3, 0), along is -5, and the motion becomes (0,
  // 3, 0).
  const float along = dot(motion, d);
  if (along < 0) motion -= d * along;
  _newSRP.position = _oldSRP.position + motion;
  board.trackSpline();
  return motion;
}

void eSnowboardJumpPhysics::collisionResponse() {
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  const ePoint3 saved = _oldSRP.position;
  ePoint3 motion = finiteMotion(_motion);

  eHeroVerticalTrace vertical;
  // The trace runs at the motion's horizontal destination, from the old height.
  h.traceVertical(ePoint3(saved.x + motion.x, saved.y + motion.y, saved.z), nullptr, vertical);
  const bool ground = vertical.hasGround();
  h.setPosition(ground ? vertical._groundPoint : ePoint3(saved.x, saved.y, h.getTracePoint().z));

  const float s = motion.z > 0 ? 1.0f : motion.z < 0 ? -1.0f : 0.0f;
  int32_t landingType = kNoGround;
  bool snowNormal = false;
  if (ground) {
    const uint32_t type = uint32_t(vertical._groundType);
    // Ground that is not water and lies above where the fall would end lifts the motion onto it.
    // For example, with z at 100, a motion z of -30 and ground at 80, motion z becomes -20 and the
    // ground's type is recorded as the landing type.
    if (!(type & PP_WATER) && vertical._groundPoint.z > saved.z + motion.z) {
      landingType = vertical._groundType;
      motion.z = vertical._groundPoint.z - saved.z;
    }
    // Swamp ground within 50 below while falling gives the landing normal, flipped to point
    // upward. Any other case resets the normal to straight up.
    if ((type & PP_SWAMP) && s < 0 && saved.z - vertical._groundPoint.z <= kSnowNormalReach) {
      _landingNormal = vertical._groundNormal.z < 0 ? -vertical._groundNormal : vertical._groundNormal;
      snowNormal = true;
    }
  }
  if (!snowNormal) _landingNormal = ePoint3(0, 0, 1);

  // The precipice check only applies while falling with no ground under the destination.
  followPrecipice(!ground && s < 0 && allowPrecipiceCheck);

  const int32_t n = subStepCount(std::ceil(motion.length() / kSubStepLength), kMaxSubSteps);
  const ePoint3 step = motion / float(n);
  ePoint3 pos = saved;
  // Each sub-step moves, queries the hull and applies the push-out correction.
  for (int32_t i = 0; i < n; ++i) {
    pos += step;
    _tia.queryAt(pos, box);
    if (_tia.isHurtTouched()) h.setFlags(HF_HURT_TOUCHED);
    _tia.solve(pos, 0, 0, 0);
    const ePoint3 c = _tia.getCorrection();
    pos += c;
    const bool kill = _tia.getCeilingType() == int32_t(PP_KILL_WATER);
    if (_tia.getContactCount() > 0) {
      const bool normal = _tia.isTouched(kNormal);
      const bool ramp = _tia.isTouched(eSnowboardPhysics::kSwampRamp);
      std::cout << "eSnowboardJumpPhysics::collisionResponse() oooopss!" << std::endl;
      std::cout << "_tia.ifTouchMaterial(PP_NORMAL)    : " << normal << std::endl;
      std::cout << "_tia.ifTouchMaterial(PP_SWAMP_RAMP): " << ramp << std::endl;
      std::cout << "position : " << saved << std::endl;
      // Contact with anything other than the swamp ramp alone throws the board back. The step and
      // its correction are undone and the velocity is reversed at half. For example, (10, 0, -4)
      // becomes (-5, 0, 2).
      if (!ramp || normal) {
        // Thrown back: the rest of the frame's steps stay where the board is.
        h.setFlags(HF_KILL_OBJECT_TOUCHED);
        pos -= step + c;
        h.setVelocity(h.getVelocity() * -0.5f);
        if (kill) h.setFlags(HF_UNDER_KILL_WATER);
        break;
      }
    } else if (c.length() > 0) {
      // A push-out with no contact removes the part of the velocity that points along the push-out
      // direction.
      const ePoint3 out = c.normalized();
      h.setVelocity(h.getVelocity() - out * dot(h.getVelocity(), out));
    }
    if (kill) h.setFlags(HF_UNDER_KILL_WATER);
  }

  // A board still rising has no ground. Otherwise findGround decides the ground and may snap pos.
  if (s > 0) {
    h.setGroundType(kNoGround);
  } else {
    findGround(pos, landingType);
  }
  _newSRP.position = pos;
  // Any ground ends navi flight.
  if (h.getGroundType() != kNoGround) _orientation->clearNavi();
  if (graphPage()) {
    profilerProbes[1] = _gravityCtrl->getActDelta() / _deltaTime;
    profilerSeries[1].name = "_gravityCtrl->getActDelta()/_deltaTime";
  }
}

void eSnowboardJumpPhysics::findGround(ePoint3& pos, int32_t landingType) {
  eHistory& h = *_history;
  eSnowboardOrientation& board = *_orientation;
  const eQuat& rotation = _newSRP.rotation;
  // While the ramp pause is over, a box below pos that hits a swamp-ramp mesh sets the ground type
  // and parent, and pos is not snapped.
  if (board._rampCheckPause <= 0) {
    eSwampBoxIsectAction ramp(kRampBoxLo, kRampBoxHi, pos - ePoint3(0, 0, kRampBoxDrop), rotation);
    if (eALBox* box = _owner->getALBox()) ramp.iterateColliders(box);
    if (ramp._hitNode) {
      h.setGroundType(int32_t(eSnowboardPhysics::kSwampRamp));
      h.setGeoParent(ramp._hitNode);
      return;
    }
  }
  board.traceGround(pos, rotation, kProbeAbove, kProbeBelow);
  h.setGroundType(board._groundType);
  // A negative ground type means the probe found nothing, and pos is kept.
  if (board._groundType < 0) return;
  // The ground point is taken into the board's frame. Ground lower than kLandingReach keeps the
  // landing type from collisionResponse, and pos is not snapped.
  const ePoint3 e = rotation.conjugate().rotate(board._groundPoint - pos);
  if (e.z < -kLandingReach) {
    h.setGroundType(landingType);
    return;
  }
  pos = board._groundPoint;
  // On ground that is not NORMAL, the board snaps to the ground point, loses its vertical speed
  // and takes the ground's node as parent.
  if (board._groundType != int32_t(kNormal)) {
    ePoint3 v = h.getVelocity();
    v.z = 0;
    h.setVelocity(v);
    h.setGeoParent(board._groundNode);
    return;
  }
  // NORMAL ground sends the board down its slope.
  const ePoint3 g = board._groundNormal.z < 0 ? -board._groundNormal : board._groundNormal;
  const float across = std::sqrt(g.x * g.x + g.y * g.y);
  // Example: g = (0.6, 0, 0.8) gives across = 0.6 and a velocity of (0.8, 0, 0.6) × 20 = (16, 0,
  // 12). When across is 0.001 or less the velocity is zero.
  h.setVelocity(across > kFlat ? ePoint3(g.x * g.z / across, g.y * g.z / across, across) * kSlopeLaunch : ePoint3());
}
