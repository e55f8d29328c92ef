#include "game/levelactors/Gravitation.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "collision/FreeDirTrace.h"
#include "collision/GroundTest.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/levelactors/ActorCalls.h"
#include "game/npc/NPCMap.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eGravitation, "eGravitation", 0x3BD892F0, &Gadget::typeInfo, plain, eGravitation::dispatcher)

namespace {

// The probe's column, and how far above the prop it starts its trace.
constexpr float kProbeSize = 1;
constexpr float kProbeLift = 32;
// The begin-time ground trace under the shadow, and the shadow's lift.
constexpr float kShadowTraceAbove = 2, kShadowTraceBelow = 1024;
constexpr float kShadowLift = 5;
// Per tick of the fade, and the growth of a faded shadow.
constexpr float kFadeRate = 0.05f;
constexpr float kShadowGrowth = 0.3f;
// On the map a prop moves this share of the way to the cell height per tick.
constexpr float kMapPull = 0.1f;
// Ground this little below the prop still holds it: the probe's long trace
// finds flat ground a few millionths higher or lower from tick to tick.
constexpr float kFloorTolerance = 0.01f;

}  // namespace

int32_t eGravitation::dispatcher(eObject* object, eMsg* message) {
  using T = eGravitation;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("useGravitation", eField<&T::_useGravitation>(), true);
    e->enumFloatField("startSpeed", eField<&T::_startSpeed>(), 0);
    e->enumFloatField("gravityFactor", eField<&T::_gravityFactor>(), 5);
    e->enumBoolField("useWorldSRP", eField<&T::_useWorldSRP>(), false);
    e->enumBoolField("castShadow", eField<&T::_castShadow>(), false);
    e->enumStringField("shadowMesh", eField<&T::_shadowMesh>(), "");
    e->enumFloatField("shadowScale", eField<&T::_shadowScale>(), 1);
    e->enumBoolField("useProps", eField<&T::_useProps>(), true);
    e->enumBoolField("useGT", eField<&T::_useGT>(), true);
    e->enumMessage("setStartSpeed", &eFloat::typeInfo);
    e->enumMessage("setGravityFactor", &eFloat::typeInfo);
    e->enumStatus("isOnTheFloor", nullptr);
    return noHandler(object, message);
  }
  eGravitation* self = static_cast<eGravitation*>(object);
  const float* value = refMsgFloat(message);
  if (!self || !value) return noHandler(object, message);
  if (message->is("setStartSpeed")) {
    self->_messageStartSpeed = *value;
    self->_fallSpeed = 0;
    self->_onTheFloor = false;
  } else if (message->is("setGravityFactor")) {
    self->_messageGravityFactor = *value;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eGravitation::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!_useGT) _pathFinder = static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo));
  // Without a path finder the prop finds its ground itself.
  if (!_pathFinder) bindProbe(actor);
  _fallSpeed = 0;
  _onTheFloor = false;
  if (_castShadow) buildShadow(actor);
}

void eGravitation::bindProbe(Actor* actor) {
  eGroundTest* probe = eKindCast<eGroundTest>(findNode(actor, &eGroundTest::typeInfo));
  const bool made = !probe;
  if (made) probe = new eGroundTest(eString("gravity ground test"), 10, 10);
  _probe = probe;
  probe->createALBox();
  probe->setSize(kProbeSize, kProbeSize);
  const ePoint3& at = actor->getWorld().position;
  probe->setPosition(at.x, at.y, at.z);
  if (made) actor->attachChild(probe, -1);
}

void eGravitation::buildShadow(Actor* actor) {
  // A begin again lays a new shadow: the old one leaves the actor.
  if (_shadowPivot) _shadowPivot->detachFromParent();
  _shadowPivot = nullptr;
  _shadow = nullptr;
  eRef<eNode> copy;
  if (!_shadowMesh.isEmpty()) {
    eRef<eRefCounter> loaded = Cache::getPrivate(_shadowMesh, loadSceneArchive);
    eCloner cloner(1);
    copy = eKindCast<eNode>(cloner.clone(eKindCast<eNode>(loaded.get())));
  }
  eTriMesh* mesh = copy ? eKindCast<eTriMesh>(findNode(copy, &eTriMesh::typeInfo)) : nullptr;
  if (!mesh) return;
  _shadow = mesh;
  _shadowPivot = new ePivot(eString("shadowPivot"), nullptr);
  _shadowPivot->setFlag(NF_SRP_INHERITANCE);
  mesh->setALBox(nullptr);
  mesh->setFlag(NF_VISIBLE | NF_NO_COMMIT);
  if (eGroup* holder = mesh->getParent()) holder->detachChild(mesh);
  _shadowPivot->attachChild(mesh, -1);
  prepareForDrawing(_shadowPivot);
  actor->attachChild(_shadowPivot, -1);

  const eSRP& world = actor->getWorld();
  eVerticalTrace trace;
  trace._from = world.position + ePoint3(0, 0, kShadowTraceAbove);
  trace._to = world.position - ePoint3(0, 0, kShadowTraceBelow);
  // Every crossing lies below the limits: the highest is the ground.
  trace._ceilingLimit = trace._groundLimit = trace._from.z;
  if (eALBox* box = actor->getALBox()) trace.iterateColliders(box);
  if (trace.hasGround()) {
    ePoint3 n = trace._groundNormal;
    if (n.z < 0) n = -n;
    const eQuat a1 = turnAbout(ePoint3(0, 1, 0), -std::atan2(n.x, n.z));
    const eQuat a2 = turnAbout(ePoint3(1, 0, 0), std::atan2(n.y, std::fabs(n.z)));
    eQuat rotation;
    rotation.setProduct(world.rotation, a1);
    rotation.setProduct(rotation, a2);
    _shadowSRP = {rotation, trace._groundPoint + ePoint3(0, 0, kShadowLift), _shadowScale};
  } else {
    // Nothing below: a shadow of no size.
    _shadowSRP = {eQuat::identity(), world.position, 0};
  }
  _shadowPivot->_local = eSRP::mulInverse(_shadowSRP, world);
  _shadowPivot->setInitialSRP(_shadowPivot->_local);
  _shadowPivot->computeWorld();
}

void eGravitation::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  _pathFinder = nullptr;
}

bool eGravitation::status(const eString& name, eObject* argument) {
  if (name.equalsText("isOnTheFloor")) return _onTheFloor;
  return Gadget::status(name, argument);
}

bool eGravitation::groundUnder(const ePoint3& q, bool& found, float& height) {
  found = false;
  if (_probe) {
    _probe->setPosition(q.x, q.y, q.z + kProbeLift);
    found = _probe->traceGround(height);
    return true;
  }
  if (!_pathFinder) return true;
  const eNPCMap* map = _pathFinder->getMap();
  int32_t column = 0, row = 0;
  if (!map || !map->worldToCell(q, column, row) || !map->isInGrid(column, row)) return false;
  const eMapCell& cell = map->getCell(column, row);
  if (cell.cost() == eMapCell::kWall || cell.isMarked()) return true;
  found = true;
  height = (1 - kMapPull) * q.z + kMapPull * map->cellToWorld(column, row).z;
  return true;
}

void eGravitation::update(eAnimate& player) {
  Actor* actor = _owner;
  if (!_useGravitation || !actor) return;
  const float t = player._lastStep;
  if (_shadowPivot) {
    // The shadow stays where it lies in the world.
    _shadowPivot->_local.position = _shadowPivot->getWorld().position;
    _shadowPivot->clearFlag(NF_SRP_INHERITANCE);
    _shadowPivot->markBoundDirty();
  }
  ePoint3 q = _useWorldSRP ? actor->getWorld().position : actor->_local.position;
  bool found = false;
  float ground = 0;
  if (!groundUnder(q, found, ground)) return;
  const float s = _useProps ? _startSpeed : _messageStartSpeed;
  const float f = _useProps ? _gravityFactor : _messageGravityFactor;
  // The property alone decides whether the prop rises, also when the
  // messages drive it.
  const bool rising = _gravityFactor < 0;
  if (!found) {
    q.z -= t * (_fallSpeed + s);
    _fallSpeed += f * t * t;
    _onTheFloor = false;
  } else {
    const bool above = q.z > ground + kFloorTolerance;
    if (above || rising) q.z -= t * (_fallSpeed + s);
    _fallSpeed += f * t * t;
    _onTheFloor = (!above || ground >= q.z) && !rising;
    if (_onTheFloor) {
      q.z = ground;
      _fallSpeed = 0;
    }
  }
  if (_useWorldSRP) {
    eSRP world = actor->getWorld();
    world.position = q;
    const eTransform* parent = actor->getParentTransform();
    actor->_local = parent ? eSRP::mulInverse(world, parent->getWorld()) : world;
  } else {
    actor->_local.position = q;
  }
  actor->markBoundDirty();
  if (_shadowPivot) {
    _shadowFade = std::max(0.0f, _shadowFade - t * kFadeRate);
    _shadow->setAlpha(_shadowFade);
    _shadowPivot->_local.scale = _shadowScale + (1 - _shadowFade) * _shadowScale * kShadowGrowth;
  }
}

void eGravitation::restart() {
  _fallSpeed = 0;
  _onTheFloor = false;
  _messageStartSpeed = 0;
  _messageGravityFactor = 0;
  if (!_shadowPivot) return;
  _shadowFade = 1;
  _shadow->setAlpha(1);
  // The actor's reset put the pivot back while it still stood in the world:
  // place it under the actor again, or the next update would take its
  // actor-relative place for a world one.
  _shadowPivot->setFlag(NF_SRP_INHERITANCE);
  _shadowPivot->_local = _shadowPivot->getInitialSRP();
  _shadowPivot->computeWorld();
  _shadowPivot->markBoundDirty();
}
