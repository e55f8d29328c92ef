/*
 * Runs a flock of boid actors inside a box. begin reads the tuning values from the state and
 * creates the boids once by cloning a template. The template is either a child actor of the owner,
 * whose loose meshes also give the box, or one loaded by boidName, with the box taken from the min
 * and max fields. Every child actor is then scattered near the box centre. update steers each boid
 * in turn by separation, cohesion, alignment, face forces, flight from the hero and the owner's
 * drift, clamps it inside the box and sets its animation rate and rotation. The Boid records
 * follow the order of the owner's actor children.
 */
#include "game/npc/Boids.h"

#include <cctype>
#include <cmath>

#include "app/GameServices.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "game/npc/Flock.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/Cache.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eBoids, "eBoids", 0x3B061261, &Gadget::typeInfo, plain, eBoids::dispatcher)

namespace {

// The prop-section keys in declaration order, spelled as scripts write them.
constexpr const char* kBoidKeys[] = {
    "neighbourhood",         "separation",           "coehesion",         "aligement",
    "dirInterpolation",      "boundInfluence",       "heroRadius",        "heroInfluence",
    "heroVelocityInfluence", "hardTurnSpeedIncrease", "easyTurnSpeedDecrease", "maxVelocityFactor",
    "minVelocityFactor",     "velocity",             "animRateFactor",    "zDirectionDumper",
    "animUp",                "animDown",             "directionUpAlignFactor", "directionDownAlignFactor",
    "zDirectionSpeedChange"};
// Indices of "animUp" and "animDown" in kBoidKeys; readValues skips them.
constexpr int32_t kAnimUp = 16, kAnimDown = 17;
// Margins of the placement clamp: a boid this near a face moves in.
constexpr float kSideMargin = 32, kHeightMargin = 16;
// Below this distance from the hero the flight has no direction.
constexpr float kHeroContact = 1e-3f;
// Scales a pitch in radians into the integer angle given to eAxisAngle in steer.
constexpr float kRadiansToUnits = 10430.378f;
constexpr float kBoidsQuarterTurn = 1.570795f;
// A direction whose horizontal length is at most this gets yaw only, no pitch.
constexpr float kLevel = 0.0001f;
constexpr float kMinThickness = 2;

// The inline actor around a mesh named by "boidName".
const char* const kProxyHead = "?actor rybeczka { prop misc.mesh = ";
const char* const kProxyTail = " prop misc.xref = true }";

eTransform* boidsHero() {
  return eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
}

float boidClamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// A zero distance to a face takes the map's floor instead of a division by 0.
float faceForce(float v, float low, float high) {
  const float a = v - low, b = v - high;
  return 1 / (a == 0 ? 0.1f : a) + 1 / (b == 0 ? 0.1f : b);
}

// The name goes into script source: only what a file name needs.
bool isMeshName(const eString& name) {
  // Four characters at least, since namedTemplate drops the last three.
  if (name.length() < 4) return false;
  for (const char* c = name.c_str(); *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (!std::isalnum(u) && u != '_' && u != '.' && u != '/' && u != '\\' && u != '-') return false;
  }
  return true;
}

}  // namespace

int32_t eBoids::dispatcher(eObject* object, eMsg* message) {
  using T = eBoids;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // Each tuning key is declared as a float string property read from the state; the box, count,
    // template name, scale and proxy flag are gadget fields with their defaults.
    for (const char* key : kBoidKeys) e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumFloatField("minX", eField<&T::_minX>(), 0);
    e->enumFloatField("minY", eField<&T::_minY>(), 0);
    e->enumFloatField("minZ", eField<&T::_minZ>(), 0);
    e->enumFloatField("maxX", eField<&T::_maxX>(), 0);
    e->enumFloatField("maxY", eField<&T::_maxY>(), 0);
    e->enumFloatField("maxZ", eField<&T::_maxZ>(), 0);
    e->enumIntField("numBoids", eField<&T::_numBoids>(), 8);
    e->enumStringField("boidName", eField<&T::_boidName>(), "");
    e->enumFloatField("boidsScale", eField<&T::_boidsScale>(), 1);
    e->enumBoolField("useXrefProxy", eField<&T::_useXrefProxy>(), true);
  }
  return noHandler(object, message);
}

void eBoids::readValues(State* state) {
  // fields and defaults run parallel to kBoidKeys, one entry per key.
  float* const fields[] = {&_neighbourhood,
                           &_separationWeight,
                           &_cohesion,
                           &_alignment,
                           &_dirInterpolation,
                           &_boundInfluence,
                           &_heroRadius,
                           &_heroInfluence,
                           &_heroVelocityInfluence,
                           &_hardTurnSpeedIncrease,
                           &_easyTurnSpeedDecrease,
                           &_maxVelocityFactor,
                           &_minVelocityFactor,
                           &_velocity,
                           &_animRateFactor,
                           &_zDirectionDumper,
                           nullptr,
                           nullptr,
                           &_directionUpAlignFactor,
                           &_directionDownAlignFactor,
                           &_zDirectionSpeedChange};
  constexpr float defaults[] = {512, 200, 0.9f, 0.39f, 0.1f, 1024, 256, 512, 32, 0.04f, 0.3f,
                                2,   0.5f, 20, 1,     0.9f, 0,    0,   1,   1,  0};
  for (int32_t i = 0; i < int32_t(sizeof(kBoidKeys) / sizeof(kBoidKeys[0])); ++i) {
    // "animUp" and "animDown" are declared for scripts; nothing reads them.
    if (i == kAnimUp || i == kAnimDown) continue;
    // Keys carry the gadget's name as a prefix: for a gadget named swarm, velocity is read from
    // "swarm.velocity" with default 20.
    const eString key = _name + "." + kBoidKeys[i];
    *fields[i] = state->getFloat(key.c_str(), defaults[i]);
  }
}

void eBoids::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Records are rebuilt on each begin; boids are cloned only until a create succeeds, but every
  // begin places them again.
  _boids.clear();
  if (state) readValues(state);
  if (!_created) create(actor);
  place(actor);
}

eRef<eNode> eBoids::meshTemplate(Actor* actor) {
  eRef<eNode> found;
  eBox3 merged = eBox3::emptyBox();
  // The last Actor child found becomes the template and every trimesh child is detached; i stays
  // put after a detach because the next child now holds that index.
  for (int32_t i = 0; i < actor->childCount();) {
    eNode* child = actor->childAt(i);
    if (eKindCast<Actor>(child)) {
      found = child;
    } else if (eTriMesh* mesh = eKindCast<eTriMesh>(child)) {
      merged.merge(mesh->getBox());
      // The reference keeps the mesh alive across the detach.
      const eRef<eNode> keep = mesh;
      mesh->detachFromParent();
      continue;
    }
    ++i;
  }
  const ePoint3 at = actor->getLocal().position;
  // The merged mesh box moves by the actor's local position.
  _box = eBox3{merged.min + at, merged.max + at};
  return found;
}

void eBoids::namedBox(const ePoint3& at) {
  _box = eBox3{ePoint3(_minX, _minY, _minZ) + at, ePoint3(_maxX, _maxY, _maxZ) + at};
}

eRef<eNode> eBoids::namedTemplate() {
  eRef<eRefCounter> loaded;
  if (_useXrefProxy) {
    // The script system builds actors from source text only, so the name is
    // held to what a file name needs before it becomes part of the text.
    if (!isMeshName(_boidName))
      error("boidName \"%s\" is not a mesh file name (4 or more letters, digits, '_', '.', '/', '\\' or '-')",
            _boidName.c_str());
    // The name loses its last three characters before it enters the text.
    const eString text = eString(kProxyHead) + _boidName.left(_boidName.length() - 3) + kProxyTail;
    loaded = Cache::getPrivate(text, Actor::load);
  } else {
    loaded = Cache::getPrivate(_boidName, loadSceneArchive);
  }
  eRef<eNode> node(eKindCast<eNode>(loaded.get()));
  if (!node) error("boid template %s not found", _boidName.c_str());
  // A group template has its collision turned off before cloning.
  if (eGroup* group = eKindCast<eGroup>(node.get())) turnCollisionOff(group, false, true);
  return node;
}

void eBoids::create(Actor* actor) {
  // Checked before any child is attached.
  if (_numBoids > kMaxBoids) error("numBoids %d is above %d", _numBoids, kMaxBoids);
  turnCollisionOff(actor, false, true);
  eRef<eNode> model;
  if (_boidName.isEmpty()) {
    model = meshTemplate(actor);
    // Without an Actor child nothing is cloned and _created stays false, so the next begin tries
    // again.
    if (!model) return;
  } else {
    namedBox(actor->getWorld().position);
  }
  // Example: named mode with the min and max fields at their default 0 gives a size of 0, which is
  // fatal.
  const ePoint3 size = _box.max - _box.min;
  // A thinner box has no room between its clamp limits and makes the face
  // forces infinite: the named mode's default box is a point.
  if (size.x < kMinThickness || size.y < kMinThickness || size.z < kMinThickness)
    error("boid box (%g %g %g)-(%g %g %g) is thinner than %g", double(_box.min.x), double(_box.min.y),
          double(_box.min.z), double(_box.max.x), double(_box.max.y), double(_box.max.z), double(kMinThickness));
  if (!model) model = namedTemplate();
  // Each clone is attached at the end of the child list.
  for (int32_t i = 0; i < _numBoids; ++i) {
    eCloner cloner(1);
    actor->attachChild(cloner.cloneAs(model.get()), -1);
  }
  _created = true;
}

void eBoids::place(Actor* actor) {
  const ePoint3 c = (_box.min + _box.max) * 0.5f;
  const float s = _separationWeight;
  for (int32_t k = 0; k < actor->childCount(); ++k) {
    Actor* boid = eKindCast<Actor>(actor->childAt(k));
    if (!boid) continue;
    const float r1 = nextRandom(), r2 = nextRandom(), r3 = nextRandom();
    // Offsets grow with the separation weight: with 200 and r3 0.5, x lies 200 from the centre,
    // and z gets half the spread of x and y.
    ePoint3 p = c + ePoint3(2 * s * r3, 2 * s * r2, s * r1);
    // A boid within 32 of a side face is set the separation weight inside it; one within 16 of the
    // floor or ceiling goes to the centre height.
    if (p.x < _box.min.x + kSideMargin)
      p.x = _box.min.x + s;
    else if (p.x > _box.max.x - kSideMargin)
      p.x = _box.max.x - s;
    if (p.y < _box.min.y + kSideMargin)
      p.y = _box.min.y + s;
    else if (p.y > _box.max.y - kSideMargin)
      p.y = _box.max.y - s;
    if (p.z < _box.min.z + kHeightMargin || p.z > _box.max.z - kHeightMargin) p.z = c.z;
    // The boid loses its own controller and inherited transform, so steer's positions hold.
    boid->setSRPCtrl(nullptr);
    boid->clearFlag(NF_SRP_INHERITANCE);
    boid->_local.position = p;
    const float r4 = nextRandom();
    // Scale is boidsScale x (1 + r4 / 2).
    boid->_local.scale = _boidsScale + r4 * _boidsScale * 0.5f;
    boid->setInitialSRP(boid->_local);
    boid->markBoundDirty();
    // Records follow child order, so findNeighbours and steer index both with the same i.
    Boid record;
    record.node = boid;
    _boids.push_back(record);
  }
}

void eBoids::applyProperties(State*) {
  // Drift in update is measured from the owner's position at state entry.
  if (_owner) _previous = _owner->getWorld().position;
}

void eBoids::findNeighbours(int32_t i) {
  _neighbourCount = 0;
  const ePoint3 p = _boids[size_t(i)].node->getLocal().position;
  // Takes the first kMaxNeighbours in record order within the radius, not the nearest ones.
  for (int32_t j = 0; j < int32_t(_boids.size()) && _neighbourCount < kMaxNeighbours; ++j)
    if (j != i && (_boids[size_t(j)].node->getLocal().position - p).length() < _neighbourhood)
      _neighbours[_neighbourCount++] = j;
}

void eBoids::update(eAnimate& animate) {
  if (!_owner) return;
  // The step is capped at kMaxStep, which limits how far one frame moves a boid.
  const float k = animate._lastStep > kMaxStep ? kMaxStep : animate._lastStep;
  ePoint3 drift;
  // In named mode the box follows the owner, and the owner's movement since the last update is
  // added to every boid's acceleration; in mesh mode drift stays zero.
  if (!_boidName.isEmpty()) {
    const ePoint3 at = _owner->getWorld().position;
    namedBox(at);
    drift = at - _previous;
    _previous = at;
  }
  const eTransform* hero = boidsHero();
  // With no hero or fewer than two boids, nothing moves this frame.
  if (!hero || _boids.size() < 2) return;
  const ePoint3 h = hero->getWorld().position;
  for (int32_t i = 0; i < int32_t(_boids.size()); ++i) steer(i, h, drift, k);
}

void eBoids::steer(int32_t i, const ePoint3& hero, const ePoint3& drift, float k) {
  Boid& boid = _boids[size_t(i)];
  Actor* node = boid.node.get();
  ePoint3 p = node->getLocal().position;
  findNeighbours(i);
  ePoint3 separation, cohesion, alignment;
  for (int32_t n = 0; n < _neighbourCount; ++n) {
    const Boid& other = _boids[size_t(_neighbours[n])];
    const ePoint3 d = p - other.node->getLocal().position;
    const float square = d.lengthSquared();
    // Separation weighs d by 1/|d|², so a neighbour at distance 2 pushes with length 0.5 and one
    // at 10 with 0.1; below a squared distance of 1, d is taken as is.
    separation += square < 1 ? d : d / square;
    // Sums the vectors toward each neighbour; averaged and normalised below, it points at their
    // centre.
    cohesion -= d;
    alignment += other.direction;
  }
  if (_neighbourCount > 0) {
    cohesion = (cohesion / float(_neighbourCount)).normalized();
    alignment = (alignment / float(_neighbourCount)).normalized();
  }
  // Outside the box both terms share a sign and push further out; the
  // position clamp below keeps boids in anyway.
  const ePoint3 bound(faceForce(p.x, _box.min.x, _box.max.x), faceForce(p.y, _box.min.y, _box.max.y),
                      faceForce(p.z, _box.min.z, _box.max.z));
  float speed = boid.speed;
  // Pressing against a face slows the boid by 0.01; otherwise a slow boid gains 0.01 back toward
  // 1.
  if (bound.length() > 0.5f)
    speed -= 0.01f;
  else if (speed < 1)
    speed += 0.01f;
  ePoint3 flight;
  const float e = (hero - p).length();
  if (e < _heroRadius) {
    // flight has length 1/e, growing as the hero nears; inside the contact distance it stays zero.
    if (e >= kHeroContact) flight = (p - hero) / (e * e);
    // Example: the default heroVelocityInfluence of 32 at e 64 adds 0.5; the gain stays within
    // 0.01..1.
    speed += boidClamp(e > 0 ? _heroVelocityInfluence / e : 1, 0.01f, 1);
  } else if (speed > 1) {
    speed -= 0.01f;
  }
  const ePoint3 a = (bound * _boundInfluence + separation * _separationWeight + cohesion * _cohesion +
                     alignment * _alignment + flight * _heroInfluence + drift) *
                    k;
  // Acceleration against the current direction makes t positive and speeds the boid by
  // hardTurnSpeedIncrease: a dot of -0.5 at k 1 gives 0.5 x 0.04 = 0.02. Acceleration along it
  // slows the boid by easyTurnSpeedDecrease.
  float t = -k * dot(a.normalized(), boid.direction);
  t *= t > 0 ? _hardTurnSpeedIncrease : _easyTurnSpeedDecrease;
  // Climbing costs speed and diving gains it when zDirectionSpeedChange is positive.
  t -= boid.direction.z * _zDirectionSpeedChange * k;
  // With the defaults, speed stays in 0.5..2.
  speed = boidClamp(speed + t, _minVelocityFactor, _maxVelocityFactor);
  boid.speed = speed;
  // Offset by index so that the swarm does not beat its wings in step.
  node->setRate(speed * _animRateFactor + float(i) / 100, 0);
  // With dirInterpolation 0.1 the new direction is a tenth of the acceleration plus nine tenths of
  // the old direction; z is then damped (0.9 by default) and the result normalised.
  ePoint3 d = a * _dirInterpolation + boid.direction * (1 - _dirInterpolation);
  d.z *= _zDirectionDumper;
  d.normalize();
  p += d * (speed * _velocity * k);
  // Positions stay one unit inside each face, which the minimum thickness of 2 leaves room for.
  p.x = boidClamp(p.x, _box.min.x + 1, _box.max.x - 1);
  p.y = boidClamp(p.y, _box.min.y + 1, _box.max.y - 1);
  p.z = boidClamp(p.z, _box.min.z + 1, _box.max.z - 1);
  node->_local.position = p;
  boid.direction = d;
  // Yaw about z, computed by flockYaw from d.
  eQuat q = eAxisAngle{ePoint3(0, 0, 1), flockYaw(d, eFlock::kHalfTurn)}.toQuat();
  // The up and down factors scale how much of z shows as pitch.
  const float z = d.z * (d.z > 0 ? _directionUpAlignFactor : _directionDownAlignFactor);
  const float g = std::sqrt(d.x * d.x + d.y * d.y);
  if (g > kLevel) {
    // Level flight, z 0, gives atan2(-g, 0) = minus a quarter turn, and adding kBoidsQuarterTurn
    // leaves about 0: no pitch.
    const float pitch = std::atan2(-g, z) + kBoidsQuarterTurn;
    // The pitch turns about the yawed x axis and is applied after the yaw.
    const eQuat r = eAxisAngle{q.rotate(ePoint3(1, 0, 0)), int32_t(pitch * kRadiansToUnits)}.toQuat();
    q.setProduct(eQuat(q), r);
  }
  node->_local.rotation = q;
  node->markBoundDirty();
}
