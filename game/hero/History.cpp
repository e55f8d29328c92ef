/*
 * Tracks what the hero stands on and touches from frame to frame, and turns the changes into
 * events sent to the hero. Movement modes write this frame's ground and ceiling types, flags and
 * ground node. notifyEvents compares them with the previous frame's values, sends an event for
 * each change, then shifts current into previous and clears the flags. update derives the carried
 * motion from the ground's parent transform, masks hurting ground so that its event repeats, and
 * counts the slope timer down. The dispatcher declares the script names and handles the
 * repositioning messages.
 */
#include "game/hero/History.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "audio/Emitter.h"
#include "audio/SoundDevice.h"
#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "collision/LevelGround.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "core/math/Random.h"
#include "game/camera/CameraTarget.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "render/SurfaceInfo.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eHistory, "eHistory", 0x0002DFC4, &Gadget::typeInfo, plain, eHistory::dispatcher)

namespace {

// The surface kinds of the ground and ceiling events and statuses, in the
// order their events are tried; noGround has no ceiling event.
struct SurfaceKind {
  const char* suffix;
  int32_t value;
};
constexpr SurfaceKind kSurfaceKinds[] = {
    {"normal", 0},
    {"ice", 1},
    {"climb", 2},
    {"ear", 3},
    {"swampFloor", 0x40000004},
    {"swampWall", 0x40000005},
    {"hurtGround", 0x20000006},
    {"hurtObject", 0x20000007},
    {"swampRamp", 0x40000008},
    {"killWater", 0x30000009},
    {"giraffeWater", 0x1000000A},
    {"iceJump", 0xB},
    {"swampSlow", 0x4000000C},
    {"hurtLava", 0x2000000D},
    {"killObject", 0x2000000E},
    {"destroyable", int32_t(PP_DESTROYABLE)},
    {"noGround", kNoGround},
};
constexpr int32_t kKindCount = int32_t(sizeof kSurfaceKinds / sizeof kSurfaceKinds[0]);

// Kept in step with _landingSounds[0], _landingSounds[1] and _intoWaterFallingSound in begin.
constexpr const char* kSoundKeys[3] = {"sound.landingSound0", "sound.landingSound1", "sound.intoWaterFallingSound"};

// A type that is a surface (not none, not too steep) of the hurting family.
bool isHurtingSurface(int32_t type) {
  return type != kNoGround && type != kTooSteep && (uint32_t(type) & PP_HURTS);
}

// "ground_" or "ceil_" and the suffix, in a buffer of the caller's.
const char* kindName(char (&buffer)[32], const char* prefix, const char* suffix) {
  // Every name built here is at most 19 characters, so the 32-byte buffer never truncates.
  std::snprintf(buffer, sizeof buffer, "%s%s", prefix, suffix);
  return buffer;
}

}  // namespace

// An enumeration message lists events, statuses and fields. Other messages handle
// disablePuttingOnTracePoint, axis_list_entry_created and setPos, answering 1, and pass the rest
// to noHandler.
int32_t eHistory::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    char name[32];
    e->enumName("env");
    for (const SurfaceKind& k : kSurfaceKinds) e->enumEvent(kindName(name, "ground_", k.suffix), nullptr);
    // Stops before the last entry, noGround, so no ceiling event or status is declared for it.
    for (int32_t i = 0; i < kKindCount - 1; ++i)
      e->enumEvent(kindName(name, "ceil_", kSurfaceKinds[i].suffix), nullptr);
    for (const SurfaceKind& k : kSurfaceKinds) e->enumStatus(kindName(name, "ground_", k.suffix), nullptr);
    for (int32_t i = 0; i < kKindCount - 1; ++i)
      e->enumStatus(kindName(name, "ceil_", kSurfaceKinds[i].suffix), nullptr);
    for (const char* status : {"isUnderKillWater", "isUnderGiraffeWater", "edge", "isLinked"})
      e->enumStatus(status, nullptr);
    for (const char* event : {"intoGiraffeWaterFall", "outofGiraffeWater", "intoKillingWaterFall", "intoWaterFall",
                              "outofWaterFall", "intoPrecipiceFall", "wall_hurtLava", "wall_hurtObject",
                              "wall_killObject", "forceStandbyState"})
      e->enumEvent(event, nullptr);
    e->enumMessage("disablePuttingOnTracePoint", nullptr);
    e->enumName("sound");
    // Declared as string properties, which begin reads from the state rather than from fields.
    for (const char* key : kSoundKeys) e->enumStringProperty(key, &eString2::typeInfo, false);
    // Defaults to -1; notifyEvents plays a landing sound only for 0 or 1.
    e->enumIntField("landingSoundID", eField<&eHistory::landingSoundID>(), -1);
    e->enumName("history");
    e->enumStringField("waterPointName", eField<&eHistory::waterPointName>(), "");
    e->enumFloatField("detectWaterStart", eField<&eHistory::_detectWaterStart>(), 0);
    e->enumFloatField("detectWaterEnd", eField<&eHistory::_detectWaterEnd>(), 110);
    e->enumFloatField("ceilingHeight", eField<&eHistory::ceilingHeight>(), 70);
    e->enumFloatField("heroHeight", eField<&eHistory::heroHeight>(), 115);
    e->enumFloatField("maxSlopeTime", eField<&eHistory::maxSlopeTime>(), 30);
    e->enumBoolField("skipWater", eField<&eHistory::_skipWater>(), true);
    e->enumBoolField("skipHurtObject", eField<&eHistory::_skipHurtObject>(), false);
    e->enumBoolField("putOnTracePointEnabled", eField<&eHistory::putOnTracePointEnabled>(), true);
    e->enumName("shape");
    e->enumFloatField("lowerConeH", eField<&eHistory::lowerConeH>(), 25);
    e->enumFloatField("cyliderH", eField<&eHistory::cyliderH>(), 55);
    e->enumFloatField("upperConeH", eField<&eHistory::upperConeH>(), 20);
    e->enumFloatField("traceH", eField<&eHistory::traceH>(), 15);
    e->enumFloatField("shapeR", eField<&eHistory::shapeR>(), 30);
    return noHandler(object, message);
  }
  eHistory* history = static_cast<eHistory*>(object);
  if (!history) return noHandler(object, message);
  if (message->is("disablePuttingOnTracePoint")) {
    history->putOnTracePointEnabled = false;
    return 1;
  }
  if (message->is("axis_list_entry_created")) return 1;
  if (message->is("setPos")) {
    // The node comes as the message's reference object; anything that is not a transform moves
    // nothing, yet the message is still answered 1.
    eTransform* node = eKindCast<eTransform>(refMsgObject(message));
    Actor* hero = history->_owner;
    if (node && hero) {
      const eSRP world = node->getWorld();
      // Local and world both take the node's world pose, and the bound is marked dirty so it is
      // recomputed.
      hero->_local.position = world.position;
      hero->_world.position = world.position;
      hero->_world.rotation = world.rotation;
      hero->_local.rotation = world.rotation;
      hero->markBoundDirty();
      // The hero receives put_me_on_trace_point and then forceStandbyState, each as a fresh
      // message.
      for (const char* name : {"put_me_on_trace_point", "forceStandbyState"}) {
        const eRef<eMsg> m = new eMsg(eString(name));
        history->send(hero, m);
      }
    }
    return 1;
  }
  return noHandler(object, message);
}

// The slope timer starts idle, as begin sets it again.
eHistory::eHistory() { idleSlopeTimer(); }

void eHistory::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _groundSurface = nullptr;
  _waterPoint = nullptr;
  _fallLimitScene = nullptr;
  // An empty waterPointName means no water point; a name that finds no transform is fatal.
  if (!waterPointName.isEmpty()) {
    _waterPoint = static_cast<eTransform*>(findNodeByNameAndType(actor, waterPointName, &eTransform::typeInfo));
    if (!_waterPoint) error(" no water top xform named : '%s'", waterPointName.c_str());
  }
  _cameraTarget = static_cast<eCameraTarget*>(actor->findGadget(&eCameraTarget::typeInfo));
  _soundEmitter = static_cast<eSndEmiter*>(findNode(actor, &eSndEmiter::typeInfo));
  if (_soundEmitter) {
    eString* sounds[3] = {&_landingSounds[0], &_landingSounds[1], &_intoWaterFallingSound};
    for (int32_t i = 0; i < 3; ++i) {
      // A sound set by script stays; an empty one is read from the state under the same key that
      // was enumerated. Each non-empty name is then fetched with getSample.
      if (sounds[i]->isEmpty() && state) *sounds[i] = eString(state->getString(kSoundKeys[i], ""));
      if (!sounds[i]->isEmpty()) eAudio::getSample(sounds[i]->c_str());
    }
  }
  _pushingIntoSlope = false;
  idleSlopeTimer();
  _parentMotion = ePoint3();
  // The collision manager gives the hero its ENTRY box of this extent once
  // the level has loaded.
  eRef<AxisListEntryRequest> request = new AxisListEntryRequest;
  // The request carries the hero's current AL box bounds; with no box it keeps its own defaults.
  request->_gadget = this;
  request->_node = actor;
  if (const eALBox* box = actor->getALBox()) {
    const ePoint3 low = box->getMin(), high = box->getMax();
    const float bounds[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
    for (int32_t i = 0; i < 6; ++i) request->_bounds[i] = bounds[i];
  }
  // Without a current scene no request is sent.
  if (eScene* scene = eScene::getCurrent()) {
    const eRef<eRefMsg> m = new eRefMsg(eString("create_axis_list_entry"), request);
    send(&scene->_collisionMgr, m);
  }
  // When the hook is installed, this attack state later decides whether vertical traces count the
  // hero as attacking.
  _enemyKiller = theHeroQueryHooks.findAttackState ? theHeroQueryHooks.findAttackState(actor) : nullptr;
}

bool eHistory::status(const eString& name, eObject* argument) {
  const char* text = name.c_str();
  // The prefix is tested first, then the rest is compared with each kind's suffix. For example,
  // ground_ice holds only while _groundType is 1. An unknown suffix falls through to the named
  // statuses and the base.
  const bool ground = std::strncmp(text, "ground_", 7) == 0, ceiling = std::strncmp(text, "ceil_", 5) == 0;
  if (ground || ceiling)
    for (const SurfaceKind& k : kSurfaceKinds)
      if (std::strcmp(text + (ground ? 7 : 5), k.suffix) == 0) return (ground ? _groundType : _ceilType) == k.value;
  // These read _prevFlags, because notifyEvents clears _flags after saving them there.
  if (name.equalsText("isUnderKillWater")) return (_prevFlags & HF_UNDER_KILL_WATER) != 0;
  if (name.equalsText("isUnderGiraffeWater")) return (_prevFlags & HF_UNDER_GIRAFFE_WATER) != 0;
  if (name.equalsText("edge")) return (_prevFlags & HF_EDGE) != 0;
  // Declared, but always false.
  if (name.equalsText("isLinked")) return false;
  return Gadget::status(name, argument);
}

void eHistory::update(eAnimate& player) {
  const float frameTime = eScene::currentStep();
  // On carried ground, the change in the parent transform's world position over the step gives
  // _parentMotion as a velocity: a move of 5 over a step of 0.5 gives 10.
  if (eNode* ground = _geoParent) {
    eTransform* carrier = ground->getParentTransform();
    // A scene that has not stepped yet gives no motion rather than a division by zero.
    if (carrier && frameTime > 0)
      _parentMotion = (carrier->getWorld().position - carrier->getPrevWorld().position) / frameTime;
  } else {
    // Off carried ground, the last motion decays with the animation's last step. After a step of
    // 50 it keeps exp(-1), about 37%.
    _parentMotion *= std::exp(-0.02f * player._lastStep);
  }
  // Clearing the wall hazard bits in both copies makes a hazard touched again this frame count as
  // rising, so its event is raised again.
  _prevFlags &= ~HF_WALL_HAZARDS;
  _flags &= ~HF_WALL_HAZARDS;
  // Hurting ground raises its event again every frame; killing water counts
  // as normal ground while water is skipped.
  if (isHurtingSurface(_prevGroundType) && (!(uint32_t(_prevGroundType) & PP_WATER) || _skipWater))
    _prevGroundType = 0;
  // For hurtGround (0x20000006), the current type stays but the previous is reset to 0, so
  // ground_hurtGround is sent again at the next notify. Hurting water under _skipWater turns into
  // normal ground instead.
  if (isHurtingSurface(_groundType)) {
    if (!(uint32_t(_groundType) & PP_WATER))
      _prevGroundType = 0;
    else if (_skipWater)
      _groundType = 0;
  }
  // Values above maxSlopeTime are not counted down. Otherwise the timer drops by the step and
  // bottoms at -1: at 0.5 with a step of 1 it becomes -0.5, then -1.
  if (_slopeTimer <= maxSlopeTime) {
    _slopeTimer -= frameTime;
    if (_slopeTimer < 0) _slopeTimer = -1;
  }
}

// Clearing _fallLimitScene makes fallLimit recompute on its next call.
void eHistory::restart() {
  _parentMotion = ePoint3();
  _velocity = ePoint3();
  _pushingIntoSlope = _jumpBlocked = _wallBlocked = false;
  _prevFlags = _flags = 0;
  _geoParent = nullptr;
  _prevGeoParent = nullptr;
  _standOnActor = nullptr;
  _prevStandOnActor = nullptr;
  _groundType = _prevGroundType = 0;
  _setDown = false;
  putOnTracePointEnabled = true;
  _fallLimitScene = nullptr;
}

// Walks up from the ground node, the node itself included, to the nearest Actor. If none is found,
// _standOnActor keeps its old value.
void eHistory::setGeoParent(eNode* node) {
  _geoParent = node;
  if (!node) {
    _standOnActor = nullptr;
    return;
  }
  for (eNode* n = node; n; n = n->getParent())
    if (Actor* actor = eKindCast<Actor>(n)) {
      _standOnActor = actor;
      return;
    }
}

// Snapshot for the next frame: the node given here and the actor that the last setGeoParent found.
void eHistory::rememberGround(eNode* node) {
  _prevGeoParent = node;
  _prevStandOnActor = _standOnActor.get();
}

// Destroyable ground is stored as normal ground (0), so through this setter it raises
// ground_normal rather than ground_destroyable.
void eHistory::setGroundType(int32_t type) { _groundType = type == int32_t(PP_DESTROYABLE) ? 0 : type; }

void eHistory::setTracePoint(const ePoint3& p) {
  _tracePoint = p;
  _abovePoint = p + ePoint3(0, 0, 10000);
}

// Traces from 2500 below p to 600 above it. Ground and ceiling are split at ceilingHeight above p,
// 70 with the default.
void eHistory::traceVertical(const ePoint3& p, eNode* ignored, eHeroVerticalTrace& trace) {
  trace.clearResults();
  trace._from = ePoint3(p.x, p.y, p.z - 2500);
  trace._to = ePoint3(p.x, p.y, p.z + 600);
  trace._ceilingLimit = trace._groundLimit = p.z + ceilingHeight;
  trace.setSkipFlags(eIsectAction::NO_HERO);
  trace._skipWater = _skipWater;
  trace._attacking = _enemyKiller && _enemyKiller->isAnyAttack();
  trace._ignored = ignored;
  // Without an owner or an AL box no colliders are visited, and the trace keeps its cleared
  // results.
  if (_owner)
    if (eALBox* box = _owner->getALBox()) trace.iterateColliders(box);
}

// Does nothing when disabled, whether by script or by disablePuttingOnTracePoint, and nothing when
// no ground is found.
void eHistory::putMeOnTracePoint() {
  if (!putOnTracePointEnabled || !_owner) return;
  Actor* hero = _owner;
  const ePoint3 p = hero->_local.position;
  if (eALBox* box = hero->getALBox()) {
    const ePoint3 centre = (box->getMin() + box->getMax()) * 0.5f;
    // The AL box is recentred on the hero only when it has drifted more than 1 unit, and before
    // the trace iterates its colliders.
    if ((centre - p).length() > 1) box->setCentre(p);
  }
  eHeroVerticalTrace trace;
  traceVertical(p, nullptr, trace);
  if (!trace.hasGround()) return;
  // Setting the hero on traced ground also stops it.
  _velocity = ePoint3();
  hero->_local.position = trace._groundPoint;
  hero->_world.position = trace._groundPoint;
  hero->markBoundDirty();
}

// Cached per scene as the lowest level ground minus kFallMargin, and recomputed only when the
// current scene changes. A level without ground bounds gives minus infinity, so no height counts
// as below it.
float eHistory::fallLimit() {
  eScene* scene = eScene::getCurrent();
  if (scene != _fallLimitScene) {
    _fallLimitScene = scene;
    eBox3 ground;
    _fallLimit = scene && levelGroundBounds(*scene, ground) ? ground.min.z - kFallMargin
                                                            : -std::numeric_limits<float>::infinity();
  }
  return _fallLimit;
}

void eHistory::placeWaterPoint(const ePoint3& p) {
  if (!_waterPoint || !_owner) return;
  // p is divided by the hero's world scale before it becomes the water point's local position; the
  // point is also made visible.
  _waterPoint->_local.position = p / _owner->getWorld().scale;
  _waterPoint->markBoundDirty();
  _waterPoint->setFlag(NF_VISIBLE);
}

void eHistory::playFallSound(const eString& name) {
  // Silent without an emitter, or when the vertical speed is under 0.01.
  if (!_soundEmitter || std::fabs(_velocity.z) < 0.01f) return;
  // Volume grows with the downward speed: 0.65 at 17.5 downward, and the full 1.0 from 35
  // downward.
  const float volume = 0.3f + 0.7f * clamp(-_velocity.z / 35, 0, 1);
  const float pitch = 0.9f + 0.2f * nextRandom();
  // An empty name plays nothing: the emitter's inert sound.
  _soundEmitter->play(name.isEmpty() ? nullptr : eAudio::getSample(name.c_str()), volume, pitch, 0);
}

void eHistory::notifyEvents() {
  // The emitter's material follows the ground surface only for a non-negative type that has a
  // surface record.
  if (_soundEmitter && _groundType >= 0 && _groundSurface) _soundEmitter->setMaterial(_groundSurface->soundTag);
  // The two landing sounds form a table: other IDs select none.
  if (_groundType == 0 && (_prevGroundType == kNoGround || _prevGroundType == kTooSteep) && landingSoundID >= 0 &&
      landingSoundID < 2)
    playFallSound(_landingSounds[landingSoundID]);
  // Each event is a new named message sent to the hero; with no owner nothing is sent.
  auto tell = [this](const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    if (_owner) send(_owner, m);
  };
  char name[32];
  // Taken before the events: a walk they enter sets the hero down for the
  // next frame.
  const bool setDown = std::exchange(_setDown, false);
  // A ground event is sent when the type changes, and noGround is sent again when _setDown was
  // set. For example, stepping from ice (1) onto normal (0) sends ground_normal once.
  for (const SurfaceKind& k : kSurfaceKinds)
    if (_groundType == k.value && (_prevGroundType != k.value || (setDown && k.value == kNoGround)))
      tell(kindName(name, "ground_", k.suffix));
  // Ceiling events are sent only when the ceiling type changes.
  for (const SurfaceKind& k : kSurfaceKinds)
    if (_ceilType == k.value && _prevCeilType != k.value) tell(kindName(name, "ceil_", k.suffix));
  // Each hazard flag raises its own event on its rising edge, comparing _flags with _prevFlags.
  if (isFlagRising(HF_KILL_OBJECT_TOUCHED)) tell("wall_killObject");
  if (isFlagRising(HF_LAVA_TOUCHED)) tell("wall_hurtLava");
  if (isFlagRising(HF_HURT_TOUCHED)) tell("wall_hurtObject");
  if (isFlagRising(HF_UNDER_GIRAFFE_WATER)) tell("intoGiraffeWaterFall");
  if (isFlagFalling(HF_UNDER_GIRAFFE_WATER)) tell("outofGiraffeWater");
  if (isFlagRising(HF_UNDER_KILL_WATER)) tell("intoKillingWaterFall");
  // Below the level's lowest ground every fall is one into the void, in
  // whatever mode, and whatever the modes' own sensors make of it.
  if (_owner && _owner->getWorld().position.z < fallLimit()) setFlags(HF_PRECIPICE_FALL);
  if (isFlagRising(HF_PRECIPICE_FALL)) tell("intoPrecipiceFall");
  if (isFlagRising(HF_IN_WATER)) {
    // The falling sound plays only when it is named; the event is sent either way.
    if (!_intoWaterFallingSound.isEmpty()) playFallSound(_intoWaterFallingSound);
    tell("intoWaterFall");
  }
  if (isFlagFalling(HF_IN_WATER)) tell("outofWaterFall");
  // Shifting current into previous and clearing _flags turns the next frame's comparisons into
  // edges, so the modes have to set the flags anew every frame.
  _prevGroundType = _groundType;
  _prevCeilType = _ceilType;
  _prevFlags = _flags;
  _flags = 0;
}

// The hull settings are the history gadget itself; the result is null when the hero has none.
eHullSettings* findHeroHullSettings(Actor* hero) {
  return static_cast<eHistory*>(hero->findGadget(&eHistory::typeInfo));
}

// Stores the edge direction, the grab point, the edge's two ends and its node. eEdgePhysics reads
// the node, the grab point and the direction.
void eHistory::setEdge(const ePoint3& direction, const ePoint3& grab, const ePoint3& start, const ePoint3& end,
                       eNode* node) {
  _edgeDirection = direction;
  _edgePoints[0] = grab;
  _edgePoints[1] = start;
  _edgePoints[2] = end;
  _edgeNode = node;
}
