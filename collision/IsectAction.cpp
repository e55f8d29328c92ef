/*
 * Runs a box intersection query over the scene as a node visitor. iterateColliders visits each
 * node overlapping a box; groups, transforms, pivots and actors recurse into their children, while
 * meshes and item nodes walk their triangle box trees. Before testing, each visit applies the skip
 * rules, then moves the query's world box into the node's parent space (_localBox). onHit and
 * onTriHit set _hitNow, which is gathered into _hit. Unless _findAll is set, the first hit or a
 * result of 2 ends the walk, and reportTouch tells the owner's box what it touches.
 */
#include "collision/IsectAction.h"

#include <iostream>

#include "collision/ABStat.h"
#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "core/error.h"
#include "core/math/Matrix4.h"
#include "jix/Actor.h"
#include "scene/Group.h"
#include "scene/Pivot.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"

int32_t eIsectAction::action(eNode* node) { return node->accept(this); }

int32_t eIsectAction::onHit(const ePoint3&) {
  _hitNow = true;
  return 0;
}

int32_t eIsectAction::onTriHit(const ePoint3&, eNode*, int32_t, const float*) {
  _hitNow = true;
  return 0;
}

int32_t eIsectAction::visitTriMesh(eTriMesh* mesh) {
  if (abStatsPerMesh) selectMeshStat(mesh->getName());
  const int32_t r = walkBoxTree(mesh);
  // The touch report uses _hitNow as the walk left it, so it covers this mesh's triangles.
  reportTouch(mesh);
  return r;
}

// Children with a box of their own are found through overlap lists instead.
// Touch handlers may change the group: its children are read by index.
int32_t eIsectAction::visitGroup(eGroup* group) {
  if (const int32_t r = skipGroup(group)) return r;
  for (int32_t i = 0; i < group->childCount(); ++i) {
    eNode* child = group->childAt(i);
    if (child->getALBox()) continue;
    const int32_t r = child->accept(this);
    // A result of 2 always stops the walk; a hit stops it only when not finding all.
    if ((_hitNow && !_findAll) || r == 2) return r;
  }
  return 0;
}

int32_t eIsectAction::visitTransform(eTransform* transform) { return visitGroup(transform); }

int32_t eIsectAction::visitPivot(ePivot* pivot) { return visitTransform(pivot); }

int32_t (*eIsectAction::acceptCollisionsHook)(Gadget*, eIsectAction*) = nullptr;

int32_t eIsectAction::visitActor(ePivot* pivot) {
  Actor* actor = static_cast<Actor*>(pivot);
  if (const int32_t r = skipActor(actor)) return r;
  // The enclosing actor is saved and restored, so a nested actor reports only itself and the outer
  // one resumes afterwards.
  Actor* const enclosing = _currentActor;
  _currentActor = actor;
  // An actor with a box of its own reports only its own contact: an earlier
  // hit of the query is held back until its report is made.
  const bool earlierHit = _hitNow && actor->getALBox();
  if (earlierHit) _hitNow = false;
  // The hook sees the actor's collision gadget first; a nonzero result takes the place of visiting
  // the children.
  int32_t r = acceptCollisionsHook ? acceptCollisionsHook(actor->_collision, this) : 0;
  if (r == 0) r = visitPivot(actor);
  reportTouch(actor);
  if (earlierHit) _hitNow = true;
  _currentActor = enclosing;
  return r;
}

int32_t eIsectAction::visitItemNode(eQueryGadget* gadget) { return walkBoxTree(gadget->getMesh()); }

int32_t eIsectAction::iterateColliders(eALBox* box) {
  ++iterateCollidersCalls;
  // Each call starts a new query: the overall hit flag and the current actor are cleared.
  _hit = false;
  _currentActor = nullptr;
  if (listColliders) {
    std::clog << "--- iterate colliders ---\n";
    for (const eNode* node : box->_overlaps) std::clog << node->getName().c_str() << "\n";
  }
  // Touch handlers may end overlaps: the list is read by index.
  for (int32_t i = 0; i < box->_overlaps.count; ++i) {
    eNode* node = box->_overlaps[i];
    if (!colliderMatters(node)) continue;
    // _hitNow is reset for each collider, so each touch report reflects only that collider's own
    // hit.
    _hitNow = false;
    const int32_t r = node->accept(this);
    if (_hitNow) _hit = true;
    if ((_hitNow || r == 2) && !_findAll) break;
  }
  return _hit;
}

int32_t eIsectAction::walkBoxTree(eTriMesh* mesh) {
  if (const int32_t r = skipMesh(mesh)) return r;
  enterSpaceOf(mesh);
  const eGeoSet* set = mesh->getGeoSet();
  if (!set || !set->positions()) return 0;
  const eGeoArray<eABB>* tree = set->_boxTree;
  const bool hasTree = tree && tree->count > 0;
  // Without a tree only the first triangle is tested, when there is one.
  if (!hasTree && (set->_indices ? set->_indices->count : set->_vertexCount) < 3) return 0;
  ABStatPerMesh* meshStat = currentMeshStat();
  ABStat none;
  ABStat& perMesh = meshStat ? *meshStat : none;
  // The stack holds second children still to visit; the walk follows node.first at once, depth
  // first.
  uint32_t stack[eGeoSet::kMaxABBDepth];
  int32_t top = 0;
  uint32_t current = hasTree ? 0 : eABB::kLeaf;
  for (;;) {
    if (current & eABB::kLeaf) {
      const uint32_t t = current & ~eABB::kLeaf;
      // A leaf's index t is passed as the three consecutive indices t, t+1 and t+2.
      if (getTriangleBox(*set, t).intersects(_localBox)) {
        ++theABStat.triBoxCountS;
        ++perMesh.triBoxCountS;
        const int32_t r = processTri(mesh, int32_t(t), int32_t(t) + 1, int32_t(t) + 2);
        // A triangle result of 1 or 2 ends the walk with that value; 0 keeps walking.
        if (r == 1 || r == 2) return r;
      } else {
        ++theABStat.triBoxCountF;
        ++perMesh.triBoxCountF;
      }
    } else {
      const eABB& node = tree->data[current];
      if (testBox(node)) {
        ++theABStat.isectABBox;
        ++perMesh.isectABBox;
        // Built and loaded trees fit the stack; one set up by hand might not.
        if (top == eGeoSet::kMaxABBDepth)
          E_FATAL("box tree of mesh '%s' deeper than %d levels", mesh->getName().c_str(), eGeoSet::kMaxABBDepth);
        stack[top++] = uint32_t(node.second);
        current = uint32_t(node.first);
        continue;
      }
    }
    // A failed box test or a finished leaf pops the next pending subtree; an empty stack ends the
    // walk with 0.
    if (top == 0) return 0;
    current = stack[--top];
  }
}

bool eIsectAction::testBox(const eABB& node) { return _localBox.intersects(node.min, node.max); }

void eIsectAction::computeLocalBox() {
  eBox3 world;
  getWorldBox(world);
  // The world box goes into node space through the inverse transform, so tree boxes are compared
  // without being moved.
  _localBox = _nodeSRP.getInverseMatrix().transformBox(world);
}

int32_t eIsectAction::skipNode(eNode* node) {
  // A node is skipped (1) when disabled, ignored, marked NO_COLLISION, or sharing a bit with
  // _skipFlags.
  if (!(node->getFlags() & NF_ENABLED)) return 1;
  if (node == _ignored) return 1;
  if (node->_noCollide == NO_COLLISION) return 1;
  if (node->_noCollide & _skipFlags) return 1;
  return 0;
}

// The frozen bit of geometry turns its collision off.
int32_t eIsectAction::skipMesh(eTriMesh* mesh) { return mesh->getFlags() & NF_FROZEN ? 1 : skipNode(mesh); }

int32_t eIsectAction::skipActor(Actor* actor) { return skipNode(actor); }

int32_t eIsectAction::skipGroup(eGroup* group) { return skipNode(group); }

int32_t eIsectAction::skipCylNode(eCylNode* node) { return skipShapeNode(node); }

int32_t eIsectAction::skipSphNode(eSphNode* node) { return skipShapeNode(node); }

int32_t eIsectAction::skipShapeNode(eGeometry* node) {
  if (const int32_t r = skipNode(node)) return r;
  enterSpaceOf(node);
  // A shape whose box misses the local query box is skipped before its primitives are tested.
  return node->computeBox().intersects(_localBox) ? 0 : 1;
}

void eIsectAction::enterSpaceOf(eNode* node) {
  eTransform* parent = node->getParentTransform();
  // A node with no parent transform is taken to lie in world space.
  setNodeTransform(parent ? parent->getWorld() : eSRP::identity());
  computeLocalBox();
}

void eIsectAction::clearHits() {
  _hit = false;
  _hitNow = false;
  _currentActor = nullptr;
}

void eIsectAction::reportTouch(eNode* node) {
  // Only an owner's box receives reports, and inside an actor only the actor itself reports, not
  // its children.
  if (!_owner || (_currentActor && node != _currentActor)) return;
  if (eALBox* box = _owner->getALBox()) box->setTouching(node, _hitNow);
}

namespace {

// Bits 1, 2: x below min, above max; 4, 8: y; 16, 32: z.
int32_t outCode(const ePoint3& p, const eBox3& box) {
  return (p.x < box.min.x ? 1 : 0) | (p.x > box.max.x ? 2 : 0) | (p.y < box.min.y ? 4 : 0) |
         (p.y > box.max.y ? 8 : 0) | (p.z < box.min.z ? 16 : 0) | (p.z > box.max.z ? 32 : 0);
}

}  // namespace

bool clipSegmentToBox(const ePoint3& a, const ePoint3& b, const eBox3& box, ePoint3& out) {
  // Slides a along the segment toward b onto the box; out is where the segment first enters the
  // box. The result is false once p and b lie beyond the same plane.
  const int32_t codeB = outCode(b, box);
  ePoint3 p = a;
  // Each move puts p on a plane and towards b, so no bit it cleared returns.
  for (int32_t code = outCode(p, box); code; code = outCode(p, box)) {
    if (code & codeB) return false;
    // code & -code keeps the lowest set bit; e.g. code 6 (above x max, below y min) gives 2, so
    // the x max plane is clipped first.
    const int32_t bit = code & -code;
    const int32_t axis = bit < 4 ? 0 : bit < 16 ? 1 : 2;
    float* pc = axis == 0 ? &p.x : axis == 1 ? &p.y : &p.z;
    const float bc = axis == 0 ? b.x : axis == 1 ? b.y : b.z;
    const ePoint3& bound = bit & (1 | 4 | 16) ? box.min : box.max;
    const float plane = axis == 0 ? bound.x : axis == 1 ? bound.y : bound.z;
    // b is not beyond this plane (its bit is absent from codeB) while p is, so the denominator is
    // never zero.
    const float t = (plane - *pc) / (bc - *pc);
    // After the move the coordinate is set exactly to the plane, so rounding cannot leave p just
    // outside and set the bit again.
    p = p + (b - p) * t;
    *pc = plane;
  }
  out = p;
  return true;
}
