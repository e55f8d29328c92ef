/*
 * Flies a gadget's actor along one sine arc from where it stands to a chosen target, with a
 * shrinking, fading aim marker shown there. The dispatcher picks the target: a node, a walkable
 * map cell, a navigation point near the hero or a named one, all but the plain node through the
 * thrower's eNPCMap. startFlight then fixes start, distance, pace and arc height. Each update
 * moves the actor by _progress, spins or steers it, updates the marker and calls arrive at the
 * end. Between flights update only eases the actor toward _requiredRotation, which restart and
 * "align" set.
 */
#include "game/levelactors/BombaExplodujaca.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "collision/FreeDirTrace.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/FlyingObject.h"
#include "game/levelactors/ActorCalls.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eBombaExplodujaca, "eBombaExplodujaca", 0x3DEC4BC6, &Gadget::typeInfo, plain,
               eBombaExplodujaca::dispatcher)

namespace {

// The marker's mesh, and where it floats above the target.
const char* const kMarkerArchive = "bomba_celownik.ar";
constexpr float kMarkerLift = 16;
constexpr float kMarkerStartScale = 4, kMarkerEndScale = 1.5f;
// The ground trace of "align".
constexpr float kAlignAbove = 16, kAlignBelow = 256;
// Float rounding of the pace may leave the progress this short of 1 on the
// tick that ends the flight.
constexpr float kArrivalSlack = 1e-4f;
constexpr float kNoHeading = 0.001f;
// Per-update slerp shares, not scaled by the step. A resting bomb closes 10% of its remaining turn
// each update; a following one sits 70% of the way from its launch rotation to its heading.
constexpr float kFollowShare = 0.7f, kRestShare = 0.1f;

// A null marker, left when begin made none, is ignored.
void hideMarker(eTransform* marker) {
  if (marker) marker->clearFlag(NF_VISIBLE | NF_UPDATED);
}

}  // namespace

int32_t eBombaExplodujaca::dispatcher(eObject* object, eMsg* message) {
  using T = eBombaExplodujaca;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("flyTime", eField<&T::_flyTime>(), -1);
    e->enumFloatField("predictionDist", eField<&T::_predictionDist>(), -450);
    e->enumBoolField("enableRotation", eField<&T::_enableRotation>(), true);
    e->enumBoolField("enableCelownik", eField<&T::_enableCelownik>(), true);
    e->enumFloatField("maxHeight", eField<&T::_maxHeight>(), -1);
    e->enumBoolField("allowRequiredRot", eField<&T::_allowRequiredRot>(), true);
    e->enumBoolField("enableFollow", eField<&T::_enableFollow>(), false);
    e->enumMessage("flyTo", &eTransform::typeInfo);
    e->enumMessage("flyToMap", &eNPCMap::typeInfo);
    e->enumMessage("flyToMap", nullptr);
    e->enumMessage("flyToNavi", nullptr);
    e->enumMessage("setNaviTargetName", &eString2::typeInfo);
    e->enumMessage("flyToNamedNavi", nullptr);
    e->enumMessage("align", nullptr);
    e->enumStatus("isNearBomb", &eTransform::typeInfo);
    e->enumEvent("targetReached", nullptr);
    e->enumEvent("cantFly", nullptr);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  // Every handled message works on the owning actor, so without one everything falls through to
  // noHandler.
  if (!self || !self->_owner) return noHandler(object, message);
  Actor* actor = self->_owner;
  const bool flies = message->is("flyTo") || message->is("flyToMap") || message->is("flyToNavi") ||
                     message->is("flyToNamedNavi");
  if (flies && !self->_thrower) {
    // Every target but a plain node comes from the thrower's map: a script
    // that names none has a mistake, and nothing flies.
    self->warning("no \"eagle\" given: the bomb does not fly");
    if (message->is("flyToMap")) tellNamed(self, actor, "cantFly");
    return 1;
  }
  if (message->is("flyTo")) {
    eNode* node = eKindCast<eNode>(refMsgObject(message));
    if (!node) return noHandler(object, message);
    // A plain node gives only a position, so the marker lies in the identity rotation.
    self->_target = nodeWorld(node).position;
    self->_targetRotation = eQuat::identity();
    self->startFlight();
  } else if (message->is("flyToMap")) {
    // A null or non-map argument stores no map, and pickMapCell then uses the thrower's.
    self->_map = eKindCast<eNPCMap>(refMsgObject(message));
    if (self->pickMapCell()) {
      self->_targetRotation = eQuat::identity();
      self->startFlight();
    } else {
      tellNamed(self, actor, "cantFly");
    }
  } else if (message->is("flyToNavi")) {
    self->pickNaviNearHero();
    self->startFlight();
  } else if (message->is("setNaviTargetName")) {
    const eString* name = refMsgString(message);
    if (!name) return noHandler(object, message);
    self->_targetNaviName = *name;
  } else if (message->is("flyToNamedNavi")) {
    self->pickNamedNavi();
    self->startFlight();
  } else if (message->is("align")) {
    self->alignToGround();
  } else if (message->is("eagle")) {
    // The thrower is held weakly: once it is destroyed, fly messages find none and warn.
    self->_thrower = eKindCast<eNode>(refMsgObject(message));
  } else if (message->is("orientation")) {
    eNode* node = eKindCast<eNode>(refMsgObject(message));
    if (!node) return noHandler(object, message);
    const eSRP world = nodeWorld(node);
    actor->_local.position = world.position;
    actor->markBoundDirty();
    // Places the actor on the node and stops any flight. The node's rotation becomes the base that
    // "enableFollow" steers from.
    self->_flying = false;
    self->_launchRotation = world.rotation;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

eBombaExplodujaca::~eBombaExplodujaca() { dropMarker(); }

void eBombaExplodujaca::dropMarker() {
  if (_marker) _marker->detachFromParent();
  _marker = nullptr;
}

void eBombaExplodujaca::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->setNoCollideFlags(uint16_t(actor->_noCollide | eIsectAction::NO_CAMERA));
  _targetNaviName = eString("undefined");
  // A begin again makes a new marker: the old one leaves the group.
  dropMarker();
  eScene* scene = eScene::getCurrent();
  if (!_enableCelownik || !scene) return;
  eRef<eNode> mesh;
  {
    // The archive is shared through the cache; cloning gives each bomb its own copy of the mesh to
    // hang under its marker.
    eRef<eRefCounter> loaded = Cache::getPrivate(eString(kMarkerArchive), loadSceneArchive);
    eCloner cloner(1);
    mesh = eKindCast<eNode>(cloner.clone(eKindCast<eNode>(loaded.get())));
  }
  // The marker fades as a whole: its mesh's own track would fight that.
  if (eNode* first = mesh ? findNode(mesh, &eTriMesh::typeInfo) : nullptr) first->setAlphaCtrl(nullptr);
  // One group holds every bomb's marker. The first begin in a scene creates it and later ones
  // reuse it.
  eGroup* group = eKindCast<eGroup>(scene->findChild(eString("celownikGroup")));
  if (!group) {
    group = new eEnvironment(eString("celownikGroup"));
    scene->attachChild(group, -1);
  }
  _marker = new eTransform(eString("celownik"), nullptr);
  _marker->_local = {eQuat::identity(), ePoint3(), kMarkerStartScale};
  // A run-time node: the scene's restart snapshot leaves it out.
  _marker->setFlag(NF_NO_COMMIT);
  hideMarker(_marker);
  _marker->setAlphaCtrl(nullptr);
  group->attachChild(_marker, -1);
  if (mesh) _marker->attachChild(mesh, -1);
}

bool eBombaExplodujaca::status(const eString& name, eObject* argument) {
  if (name.equalsText("isNearBomb")) {
    eNode* node = eKindCast<eTransform>(argument);
    // Compares with the last target, so after a flight, even after a restart, this stays true near
    // where the bomb went.
    return _aimed && node && (_target - nodeWorld(node).position).length() < kNearBomb;
  }
  return Gadget::status(name, argument);
}

void eBombaExplodujaca::restart() {
  // The resting rotation goes back to the actor's initial one, undoing "align".
  if (_owner) _requiredRotation = _owner->getInitialSRP().rotation;
  _progress = 0;
  _flying = false;
  _map = nullptr;
  hideMarker(_marker);
}

void eBombaExplodujaca::startFlight() {
  Actor* actor = _owner;
  _progress = 0;
  _flying = true;
  _aimed = true;
  _start = actor->getWorld().position;
  _distance = (_target - _start).length();
  // A negative flyTime takes the default pace: 2000 away gives 100 per unit of step, and 600 away
  // gives 30, raised to 60. A positive flyTime makes the flight last flyTime units of step; 0
  // makes it last one.
  if (_flyTime < 0)
    _pace = std::clamp(_distance / kPaceDivisor, kMinPace, kMaxPace);
  else
    _pace = _flyTime > 0 ? _distance / _flyTime : _distance;
  // A maxHeight of -1 means automatic: 1000 away gives an arc of 250, and 400 away gives 100,
  // raised to 128.
  _arcHeight = _maxHeight != -1 ? _maxHeight : std::clamp(_distance * 0.25f, kMinArc, kMaxArc);
  if (_enableCelownik && _marker) {
    _marker->setFlag(NF_VISIBLE | NF_UPDATED);
    _marker->_local = {_targetRotation, _target + ePoint3(0, 0, kMarkerLift), kMarkerStartScale};
    _marker->markBoundDirty();
  }
  // No way to cover: the progress per tick would be 0 / 0.
  if (_distance < 1) {
    _flying = false;
    _progress = 1;
    actor->_local.position = _target;
    actor->markBoundDirty();
    arrive();
  }
}

void eBombaExplodujaca::arrive() {
  hideMarker(_marker);
  tellNamed(this, _owner, "targetReached");
}

void eBombaExplodujaca::update(eAnimate& player) {
  Actor* actor = _owner;
  if (!actor) return;
  if (!_flying) {
    // Only rotation eases at rest; position stays where the flight or "orientation" left it.
    if (_allowRequiredRot) actor->_local.rotation = eQuat::slerp(actor->getWorld().rotation, _requiredRotation, kRestShare);
    return;
  }
  // The actor's "targetReached" handler may let it go.
  const eRef<Actor> hold = actor;
  const float dt = player._lastStep;
  const ePoint3 previous = actor->getWorld().position;
  const float u = _progress;
  // The position comes from the progress before this update's advance, so on the arrival update
  // the actor jumps from the last point straight to the target.
  ePoint3 p = _target * u + _start * (1 - u);
  // u times a half turn: the lift is 0 at both ends and arcHeight at u = 0.5.
  p.z += std::sin(u * 180 * 0.017453292f) * _arcHeight;
  // Each update adds dt x pace / distance, so progress runs from 0 to 1 over distance / pace units
  // of step.
  _progress += dt * _pace / _distance;
  const bool arrived = _progress >= 1 - kArrivalSlack;
  if (arrived) {
    _flying = false;
    p = _target;
    _progress = 1;
  }
  actor->_local.position = p;
  if (_enableRotation)
    actor->_local.rotation = eAxisAngle{ePoint3(-1, 0, 0), binaryAngleOfDegrees(_progress * 360)}.toQuat();
  if (_enableFollow) {
    ePoint3 v = p - previous;
    // A step shorter than 1 gives no usable direction, so the launch rotation's +z is used
    // instead.
    if (v.length() < 1) v = _launchRotation.rotate(ePoint3(0, 0, 1));
    const float across = length2D(v);
    eQuat look = eQuat::identity();
    // Yaw comes from the horizontal direction, turned a half turn. With nearly vertical motion the
    // yaw stays identity.
    if (across > kNoHeading) look = turnAbout(ePoint3(0, 0, 1), std::atan2(v.x, v.y) + 3.1415927f);
    if (v.length() > kNoHeading) {
      const eQuat yaw = look;
      // Pitch from the horizontal and vertical parts of the motion, applied on top of the yaw.
      look.setProduct(turnAbout(ePoint3(1, 0, 0), std::atan2(-across, v.z)), yaw);
    }
    actor->_local.rotation = eQuat::slerp(_launchRotation, look, kFollowShare);
  }
  actor->markBoundDirty();
  if (_enableCelownik && _marker) {
    _marker->_local.position = _target + ePoint3(0, 0, kMarkerLift);
    // Scale runs linearly from 4 to 1.5 and alpha from 1 to 0. Halfway, the marker is at 2.75 and
    // half faded.
    _marker->_local.scale = (1 - _progress) * (kMarkerStartScale - kMarkerEndScale) + kMarkerEndScale;
    _marker->setAlpha(1 - _progress);
    _marker->markBoundDirty();
  }
  // Told once the bomb stands on the target.
  if (arrived) arrive();
}

ePoint3 eBombaExplodujaca::predictHero(const eTransform* hero, float ahead) const {
  const float moved = (hero->getWorld().position - hero->getPrevWorld().position).length();
  // The offset runs along the hero's own y axis, so a negative distance lies toward his -y.
  const float d = moved < kStandingStep ? kStandingAhead : ahead;
  return hero->getWorld().position + hero->getWorld().rotation.rotate(ePoint3(0, d, 0));
}

eNPCMap* eBombaExplodujaca::throwerMap(const char* missing) {
  eNode* thrower = _thrower;
  eNPCMap* map = eKindCast<eNPCMap>(thrower ? thrower->getParent() : nullptr);
  if (!map) error("%s", missing);
  return map;
}

void eBombaExplodujaca::pickNaviNearHero() {
  const eTransform* hero = levelHero();
  if (!hero) {
    _target = ePoint3();
    return;
  }
  eNPCMap* map = throwerMap("no npc map for baloon bomb!!!");
  const int32_t count = map->getNaviPointCount();
  if (count == 0) error("No navi points for baloon bomb !");
  const ePoint3 a = predictHero(hero, _predictionDist);
  const eObserver* eye = levelCamera();
  // Seen: in front of the camera's plane by more than kSeenDepth. Without a
  // camera nothing is seen and the nearest point wins.
  const auto seen = [eye](const ePoint3& p) {
    return eye && dot(p - eye->_local.position, eye->_forward) > kSeenDepth;
  };
  const ePoint3 first = nodeWorld(map->getNaviPoint(0)).position;
  // best stays -1 until a seen point beats the bound. Point 0 sets the bound whether seen or not,
  // so with point 0 unseen at 100 and point 1 seen at 150, none qualifies and the nearest, point
  // 0, is taken.
  int32_t best = seen(first) ? 0 : -1, nearest = 0;
  float bound = (first - a).length(), nearestDistance = bound;
  for (int32_t i = 1; i < count; ++i) {
    const ePoint3 p = nodeWorld(map->getNaviPoint(i)).position;
    const float w = (p - a).length();
    if (w < bound && seen(p)) {
      best = i;
      bound = w;
    }
    if (w < nearestDistance) {
      nearest = i;
      nearestDistance = w;
    }
  }
  const eSRP chosen = nodeWorld(map->getNaviPoint(best >= 0 ? best : nearest));
  _target = chosen.position;
  _targetRotation = chosen.rotation;
}

void eBombaExplodujaca::pickNamedNavi() {
  if (!levelHero()) {
    _target = ePoint3();
    _targetRotation = eQuat::identity();
    return;
  }
  eNPCMap* map = throwerMap("no npc map for baloon bomb!!!");
  if (map->getNaviPointCount() == 0) error("No navi points for baloon bomb !");
  eNaviPoint* point = map->findNaviPoint(_targetNaviName);
  if (!point) error("no navi point %s found", _targetNaviName.c_str());
  _target = point->getWorld().position;
  _targetRotation = point->getWorld().rotation;
}

bool eBombaExplodujaca::pickMapCell() {
  eNPCMap* map = eKindCast<eNPCMap>(_map.get());
  if (!map) map = throwerMap("No npc map");
  const eTransform* hero = levelHero();
  if (!hero) return false;
  const auto walkable = [map](const ePoint3& p, ePoint3& out) {
    int32_t column = 0, row = 0;
    // A point qualifies only when it maps to a cell inside the grid and that cell is passable.
    if (!map->worldToCell(p, column, row) || !map->isInGrid(column, row) || !map->getCell(column, row).isPassable())
      return false;
    // The target keeps the point's x and y but takes the cell's height.
    out = ePoint3(p.x, p.y, map->cellToWorld(column, row).z);
    return true;
  };
  // The predicted place, kMapAhead along the hero's frame, is tried first; the hero's own place
  // only when that fails.
  return walkable(predictHero(hero, kMapAhead), _target) || walkable(hero->getWorld().position, _target);
}

void eBombaExplodujaca::alignToGround() {
  Actor* actor = _owner;
  const ePoint3 at = actor->getWorld().position;
  eVerticalTrace trace;
  trace._from = at + ePoint3(0, 0, kAlignAbove);
  trace._to = at - ePoint3(0, 0, kAlignBelow);
  // Every crossing lies below the limits: the highest is the ground.
  trace._ceilingLimit = trace._groundLimit = trace._from.z;
  if (eALBox* box = actor->getALBox()) trace.iterateColliders(box);
  // No ground between 16 above and 256 below leaves the bomb resting upright.
  if (!trace.hasGround()) {
    _requiredRotation = eQuat::identity();
    return;
  }
  ePoint3 n = trace._groundNormal;
  // The normal is turned to point up, so a downward-facing hit tilts the same way.
  if (n.z < 0) n = -n;
  const eQuat a1 = turnAbout(ePoint3(0, 1, 0), -std::atan2(n.x, n.z));
  const eQuat a2 = turnAbout(ePoint3(1, 0, 0), std::atan2(n.y, std::fabs(n.z)));
  // Flat ground, with normal (0, 0, 1), gives two zero angles and the identity.
  _requiredRotation.setProduct(a1, a2);
}
