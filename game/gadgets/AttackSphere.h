#pragma once
// The hit volume of one of the hero's attacks: a sphere on a bone (a fist, the
// tail, a foot), set by "bone", "sphere.R", "scale" and "allowBreakMsg" (fatal
// "Gadget eAttackSphere without bone in state : %s" without a bone, the gadget
// error "no bone named : '%s'." for a missing one). While the hero's
// eEnemyKiller has an attack running inside its hit window, the sphere is swept
// along the bone's motion of the last frame: eZibAttackIsectAction (find-all,
// NO_HERO, the hero as owner) tests the hero's overlap list at sweepSteps + 1
// samples from the bone back to its last-frame place (sweepSteps the ceil of
// the distance in radii, 1..3; a radius of 0 or less, or no finite count: 1),
// so at most four, stopping at the first sample that hits.
//
// Level geometry is examined only while "allowBreakMsg" holds (and then makes
// no touch report). Collision gadgets get their attack mark
// (eCollision::ATTACK_HIT) and count as primitive hits when they answer the
// hero; a hit enemy actor with the flag hears "attacked_by_tovik" and cancels
// the sample's wall break; destroyable scenery hears "destroy". The hero's
// script hears "enemyContact" once per entered state (an accepted primitive hit
// or something destroyed) and "breakAttack" every frame a level wall is met
// head on: its normal meets the hero's forward below -0.6 (strictly).
#include <cstdint>

#include "collision/VolumeQueries.h"
#include "core/lang/String.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eEnemyKiller;
class eTransform;

// One sweep sample's query; built on the stack for each sweep.
class eZibAttackIsectAction : public eSphereIsectAction {
 public:
  // Walls break an attack only when met at least this head on (strictly).
  static constexpr float kBreakDot = -0.6f;

  eZibAttackIsectAction(float radius, const ePoint3& centre) : eSphereIsectAction(radius, centre.x, centre.y, centre.z) {}

  // Notes the triangle and its normal.
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;
  // Level geometry counts only while walls may break the attack, and then
  // makes no touch report for the hero; an actor's always counts.
  int32_t visitTriMesh(eTriMesh* mesh) override;
  int32_t visitCylNode(eCylNode* node) override;
  int32_t visitSphNode(eSphNode* node) override;
  // Every collision gadget is tested and marked; those answering the hero
  // count as a primitive hit.
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override;
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
  // A hit actor with an active killer hears the attack; any actor hit
  // cancels a wall break of this sample.
  int32_t visitActor(ePivot* actor) override;
  int32_t skipNode(eNode* node) override;
  // After a hit on the node: a destroyable node is told so; otherwise, while
  // walls may break the attack, a level wall met head on breaks it.
  void checkTriangleNode(eNode* node);

  int32_t _attackType = 0;
  bool _breakHit = false;
  bool _allowBreak = false;
  bool _triangleHit = false;
  bool _actorHit = false;
  bool _primitiveHit = false;
  bool _destroyed = false;
  ePoint3 _hitNormal;
  ePoint3 _heroForward;

 private:
  // Whether the mesh gate lets the visit through.
  bool examines() const { return _currentActor || _allowBreak; }
  int32_t primitiveContact(eQueryGadget* gadget, bool contact);
};

class eAttackSphere : public Gadget {
  E_DECLARE_CLASS(eAttackSphere);

 public:
  // Sweeps at most this many steps (n + 1 samples).
  static constexpr int32_t kMaxSteps = 3;

  // "bone", "sphere.R", "scale", "allowBreakMsg" and the three events.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The hero's killer and the bone: fatal without a bone name, an error when
  // it names none.
  void begin(Actor* actor, State* state) override;
  void applyProperties(State* state) override;
  // Sweeps while the hero's attack runs in its window; without an
  // eEnemyKiller in the actor it never sweeps.
  void update(eAnimate& player) override;
  void sweep();

  // Steps of a sweep over the distance d with radius r: ceil(d / r) within
  // 1 to kMaxSteps, and 1 when r is not positive.
  static int32_t sweepSteps(float distance, float radius);

  eEnemyKiller* _heroKiller = nullptr;  // a gadget of the same actor
  eTransform* _bone = nullptr;          // in the actor's subtree
  float _radius = -1;
  bool _contactSent = false;
  bool _scale = false;
  bool _allowBreakMsg = false;
  eString _boneName;

 private:
  void raise(const char* event);
};
