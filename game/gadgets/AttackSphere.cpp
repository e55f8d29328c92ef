/*
 * Sweeps a sphere carried by a bone through the hero's overlap list while an attack is active, and
 * turns what it meets into script events and messages. eAttackSphere finds its bone and the hero's
 * eEnemyKiller in begin; each update may call sweep, which builds one eZibAttackIsectAction and
 * reruns it at sample points from the bone's current place back to its last one. The query's visit
 * overrides set hit flags and send "attacked_by_tovik" and "destroy"; sweep reads the flags after
 * the samples to raise "enemyContact" once and "breakAttack". _contactSent is cleared by begin and
 * applyProperties.
 */
#include "game/gadgets/AttackSphere.h"

#include <cmath>

#include "anim/Animate.h"
#include "collision/ALBox.h"
#include "collision/ShapeTests.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "game/gadgets/EnemyKiller.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/Geometry.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(eAttackSphere, "eAttackSphere", 0x0002F554, &Gadget::typeInfo, plain, eAttackSphere::dispatcher)

// ---- the sweep's query

int32_t eZibAttackIsectAction::onTriHit(const ePoint3&, eNode*, int32_t, const float* normal) {
  _hitNow = _triangleHit = true;
  _hitNormal = ePoint3(normal[0], normal[1], normal[2]);
  return 0;
}

int32_t eZibAttackIsectAction::visitTriMesh(eTriMesh* mesh) {
  if (!examines()) return 0;
  int32_t r;
  // For level geometry the owner is cleared only for the base visit and restored right after, so
  // checkTriangleNode below still sends from the hero.
  if (_currentActor) {
    r = eSphereIsectAction::visitTriMesh(mesh);
  } else {
    eNode* const owner = _owner;
    _owner = nullptr;
    r = eSphereIsectAction::visitTriMesh(mesh);
    _owner = owner;
  }
  // Only a triangle noted by onTriHit triggers the check.
  if (_triangleHit) checkTriangleNode(mesh);
  return r;
}

int32_t eZibAttackIsectAction::visitCylNode(eCylNode* node) {
  if (!examines()) return 0;
  const int32_t r = eSphereIsectAction::visitCylNode(node);
  // Cylinders and spheres report through _hitNow, not _triangleHit.
  if (_hitNow) checkTriangleNode(node);
  return r;
}

int32_t eZibAttackIsectAction::visitSphNode(eSphNode* node) {
  if (!examines()) return 0;
  const int32_t r = eSphereIsectAction::visitSphNode(node);
  if (_hitNow) checkTriangleNode(node);
  return r;
}

int32_t eZibAttackIsectAction::visitCollisionCylinder(eQueryGadget* gadget) {
  ePoint3 at;
  gadget->getPosition(at);
  return primitiveContact(gadget,
                          cylinderVsSphere(*this, gadget->getRadius(), gadget->getHeight(), at, _radius, _centre));
}

int32_t eZibAttackIsectAction::visitCollisionSphere(eQueryGadget* gadget) {
  ePoint3 at;
  gadget->getPosition(at);
  return primitiveContact(gadget, sphereVsSphere(*this, _radius, _centre, gadget->getRadius(), at));
}

int32_t eZibAttackIsectAction::primitiveContact(eQueryGadget* gadget, bool contact) {
  if (!contact) return 0;
  gadget->markHit(2);  // an attack's mark
  // Contact alone marks the gadget; only gadgets with a hero response count as actor and primitive
  // hits.
  if (gadget->getHeroResponse()) _actorHit = _primitiveHit = true;
  return volumeAnswer(*this, true);
}

int32_t eZibAttackIsectAction::visitActor(ePivot* pivot) {
  // _hitNow is cleared so only hits inside this actor are seen, then joined with the earlier value
  // so a hit before the actor is not lost: earlier true and no hit inside leaves it true.
  const bool earlier = _hitNow;
  _hitNow = false;
  const int32_t r = eSphereIsectAction::visitActor(pivot);
  const bool hit = _hitNow;
  if (hit) {
    _actorHit = true;
    if ((pivot->getFlags() & kActiveKillerFlag) && _owner) {
      // The enemy's script may let the actor go while it hears.
      const eRef<ePivot> keep = pivot;
      const eRef<eMsg> attack = new eIntMsg(eString("attacked_by_tovik"), _attackType);
      _owner->send(pivot, attack);
    }
    // A hit actor cancels breaks for the rest of this sample; sweep sets _allowBreak again before
    // the next one.
    _allowBreak = _breakHit = false;
  }
  _hitNow = earlier || hit;
  return r;
}

int32_t eZibAttackIsectAction::skipNode(eNode* node) {
  // Cleared per node so a triangle hit in one node is not checked against the next.
  _triangleHit = false;
  return eSphereIsectAction::skipNode(node);
}

void eZibAttackIsectAction::checkTriangleNode(eNode* node) {
  const eGeometry* geometry = eKindCast<eGeometry>(node);
  const eMaterial* material = geometry ? geometry->getMaterial() : nullptr;
  // A destroyable material wins: such a node never counts as a wall.
  if (material && (material->_surface.pp & PP_DESTROYABLE)) {
    _destroyed = true;
    if (_owner) {
      // "destroy" may let the node go while its visit is still on the stack.
      const eRef<eNode> keep = node;
      const eRef<eMsg> destroy = new eMsg(eString("destroy"));
      _owner->send(node, destroy);
    }
    return;
  }
  // Example: a wall whose normal points straight back at the hero's forward gives dot -1, below
  // -0.6, and breaks the attack; a glancing wall at -0.3 does not. Hits inside actors never break.
  if (_allowBreak && !_currentActor && dot(_hitNormal, _heroForward) < kBreakDot) _breakHit = true;
}

// ---- the gadget

int32_t eAttackSphere::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // Defaults: no bone, which begin rejects, radius 0, no scaling and no breaks.
    e->enumStringField("bone", eField<&eAttackSphere::_boneName>(), "");
    e->enumFloatField("sphere.R", eField<&eAttackSphere::_radius>(), 0);
    e->enumBoolField("scale", eField<&eAttackSphere::_scale>(), false);
    e->enumBoolField("allowBreakMsg", eField<&eAttackSphere::_allowBreakMsg>(), false);
    e->enumEvent("enemyContact", nullptr);
    e->enumEvent("wallContact", nullptr);  // declared for the scripts, never raised
    e->enumEvent("breakAttack", nullptr);
  }
  return noHandler(object, message);
}

void eAttackSphere::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _heroKiller = static_cast<eEnemyKiller*>(actor->findGadget(&eEnemyKiller::typeInfo));
  _contactSent = false;
  if (_boneName.isEmpty())
    E_FATAL("Gadget eAttackSphere without bone in state : %s", state ? state->_name.c_str() : "");
  eNode* bone = actor->findNodeByName(_boneName);
  if (!bone) error("no bone named : '%s'.", _boneName.c_str());
  _bone = eKindCast<eTransform>(bone);
  // A bone that is not a transform is followed through its parent transform.
  if (!_bone) _bone = bone->getParentTransform();
}

// Reapplying the properties allows "enemyContact" once more.
void eAttackSphere::applyProperties(State*) { _contactSent = false; }

void eAttackSphere::update(eAnimate&) {
  if (_heroKiller && _heroKiller->isAnyAttack() && _heroKiller->isInAttackWindow()) sweep();
}

int32_t eAttackSphere::sweepSteps(float distance, float radius) {
  // The negated test also sends a NaN radius to 1.
  if (!(radius > 0)) return 1;
  // Example: distance 2.5 and radius 1 give 3 steps, 4 samples; distance 10 gives 10, capped to 3;
  // distance 0 gives 0 and returns 1.
  const float steps = std::ceil(distance / radius);
  // Also the guard against a step count no int holds.
  if (!(steps >= 1)) return 1;
  return steps >= kMaxSteps ? kMaxSteps : int32_t(steps);
}

void eAttackSphere::sweep() {
  if (!_bone || !_owner) return;
  const eSRP& world = _bone->getWorld();
  // fabs keeps the radius positive under a mirrored bone.
  const float r = _scale ? _radius * std::fabs(world.scale) : _radius;
  eZibAttackIsectAction query(r, world.position);
  query._attackType = _heroKiller->_attackType;
  query._findAll = 1;
  query.setOwner(_owner);
  query.setSkipFlags(eIsectAction::NO_HERO);
  // The hero's local -Y turned into world space is taken as its forward and compared with wall
  // normals.
  query._heroForward = _owner->getWorld().rotation.rotate(ePoint3(0, -1, 0));
  // d points from the current place to the last frame's, so sample 0 is where the bone is now and
  // sample n where it was.
  const ePoint3 d = _bone->getPrevWorld().position - world.position;
  const int32_t n = sweepSteps(d.length(), r);
  // Example: a last place 3 units away with n = 3 gives 1-unit steps, samples at 0, 1, 2 and 3.
  const ePoint3 step = d / float(n);
  eALBox* box = _owner->getALBox();
  bool hit = false;
  // Without a collision box on the hero no sample runs; the loop stops at the first hit, so the
  // flags read afterwards describe that sample alone.
  for (int32_t k = 0; k <= n && !hit && box; ++k) {
    query._allowBreak = _allowBreakMsg;
    query.clearHits();
    query._actorHit = query._primitiveHit = query._destroyed = false;
    query._centre = world.position + step * float(k);
    query.iterateColliders(box);
    hit = query.hasHit();
  }
  if (!hit) return;
  // Contact needs an actor hit and a primitive hit in the same sample plus the killer's report
  // that the attack landed; something destroyed is enough alone.
  const bool landed = query._actorHit && query._primitiveHit && _heroKiller->_attackLanded;
  if (!_contactSent && (landed || query._destroyed)) {
    raise("enemyContact");
    _contactSent = true;
  }
  // Not latched like contact, so it is raised on every sweep that meets a wall head on.
  if (query._breakHit) raise("breakAttack");
}

void eAttackSphere::raise(const char* event) {
  const eRef<eMsg> message = new eMsg(eString(event));
  // Events go from the gadget to its own actor, the hero.
  send(_owner, message);
}
