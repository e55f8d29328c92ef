/*
 * Keeps a node's ordered children and the aggregates derived from them: the pass mask is the OR of
 * the children's masks, the low byte of the no-collide flags is the AND of theirs, and the
 * bounding sphere covers all the children's spheres. Attaching and detaching keep each child's
 * parent pointer, its scene membership and these aggregates in step, and pass changes upwards only
 * while a value changes. Update, commit, reset, traversal and dumps recurse over the children in
 * order. Loading checks that every child names this group as its parent without forming a circle.
 * The dispatcher adds messages that detach children by name, object or position.
 */
#include "scene/Group.h"

#include <string>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/NodeVisitor.h"
#include "scene/Scene.h"
#include "scene/SceneMembership.h"
#include "scene/TraverseAction.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eGroup, "eGroup", 0x00008111, &eNode::typeInfo, plain, eGroup::dispatcher)

int32_t eGroup::IC = 0;

eGroup::eGroup(const eGroup& source, eCloner& cloner) : eNode(source, cloner) {
  ++IC;
  // Each child is cloned through the same cloner and attached at the end, which keeps the source's
  // order.
  for (int32_t i = 0; i < source._children.count; ++i)
    attachChild(static_cast<eNode*>(cloner.clone(source._children[i])), -1);
}

eGroup::~eGroup() {
  // Parent pointers are cleared before the references are released, so a child kept alive
  // elsewhere does not point at a destroyed group.
  for (eRef<eNode>& child : _children) child->_parent = nullptr;
  _children.clear();
  --IC;
}

eObject* eGroup::clone(eCloner& cloner) { return new eGroup(*this, cloner); }

int32_t eGroup::indexOfChild(const eNode* node) const {
  for (int32_t i = 0; i < _children.count; ++i)
    if (_children[i].get() == node) return i;
  return -1;
}

eNode* eGroup::findChild(const eString& name) const {
  for (const eRef<eNode>& child : _children)
    if (child->_name == name) return child;
  return nullptr;
}

eNode* eGroup::findNodeByName(const eString& name) { return findNode(this, name); }

eNode* eGroup::findNodeByType(const eTypeInfo* type) { return findNode(this, type); }

bool eGroup::isInScene() const {
  for (const eGroup* g = this; g; g = g->_parent)
    if (g->isKindOf(&eScene::typeInfo)) return true;
  return false;
}

void eGroup::attachChild(eNode* node, int32_t index) {
  // Attaching to the current parent returns at once, and the child keeps its position.
  if (node->_parent == this) return;
  eRef<eNode> keep(node);  // detaching from the old parent must not delete it
  node->detachFromParent();
  // An index that is negative or past the end appends the child. Otherwise insertSlot opens an
  // unconstructed slot, and the placement new builds the reference in it.
  if (index < 0 || index >= _children.count) {
    _children.append(node);
  } else {
    _children.insertSlot(index);
    new (&_children[index]) eRef<eNode>(node);
  }
  node->_parent = this;
  // Scene attachment runs only while a scene is current and this group lies below an eScene.
  if (eScene::getCurrent() && isInScene()) attachToScene(node);
  markBoundDirty();
  updatePassMask();
  updateNoCollideFlags();
}

void eGroup::detachChild(eNode* node) {
  const int32_t index = indexOfChild(node);
  if (index < 0) return;
  // Outside a scene, the child's cached parent transforms are cleared here instead of by the scene
  // detach.
  if (eScene::getCurrent() && isInScene())
    detachFromScene(node);
  else
    forgetParentTransforms(node);
  node->_parent = nullptr;
  _children.remove(index);
  markBoundDirty();
  updatePassMask();
  updateNoCollideFlags();
}

// After each change the aggregate is recomputed, and the walk up stops at the first ancestor whose
// mask stays the same.
void eGroup::updatePassMask() {
  uint32_t bits = 0;
  for (const eRef<eNode>& child : _children) bits |= child->_flags & NF_PASS_MASK;
  const uint32_t old = _flags & NF_PASS_MASK;
  _flags = (_flags & ~NF_PASS_MASK) | bits;
  if (bits != old && _parent) _parent->updatePassMask();
}

uint8_t eGroup::collectNoCollideFlags() {
  // The AND starts from all bits set, so a group without children reports 255.
  uint8_t low = 255;
  for (const eRef<eNode>& child : _children) low &= uint8_t(child->_noCollide);
  return low;
}

void eGroup::updateNoCollideFlags() {
  const uint8_t low = collectNoCollideFlags();
  const uint8_t old = uint8_t(_noCollide);
  // Only the low byte is derived from the children. The high byte is this group's own.
  _noCollide = uint16_t((_noCollide & 0xFF00) | low);
  if (low != old && _parent) _parent->updateNoCollideFlags();
}

void eGroup::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  eNode::update(ctx, dt, time, parentWorld, parentChanged);
  // With the v key on, disabled children are updated too. Children not marked NF_UPDATED never
  // are.
  const bool all = isDebugKeyOn('v');
  for (int32_t i = 0; i < _children.count; ++i) {
    eNode* child = _children[i];
    if ((child->_flags & NF_UPDATED) && ((child->_flags & NF_ENABLED) || all))
      child->update(ctx, dt, time, parentWorld, parentChanged);
  }
}

int32_t eGroup::traverse(eTraverseAction* action) {
  const int32_t r = eNode::traverse(action);
  // A node may ask to be detached, to skip its children (which still continues the walk above it),
  // or to stop the walk. Any other result ends the walk.
  if (r == TR_DETACH) return TR_DETACH;
  if (r == TR_SKIP_CHILDREN) return TR_CONTINUE;
  if (r != TR_CONTINUE) return TR_STOP;
  for (int32_t i = 0; i < _children.count;) {
    eNode* child = _children[i];
    const int32_t c = child->traverse(action);
    // Detaching shifts the next child into index i, so i is only advanced when the child stays.
    if (c == TR_DETACH)
      detachChild(child);  // the next child moves into this index
    else if (c != TR_CONTINUE)
      return TR_STOP;
    else
      ++i;
  }
  return TR_CONTINUE;
}

int32_t eGroup::accept(eNodeVisitor* visitor) { return visitor->visitGroup(this); }

void eGroup::computeBound() {
  // Radius minus 1 marks an unset bound. It stays when there are no children or all their spheres
  // are empty.
  _sphere.radius = -1;
  if (_children.count == 1) {
    _sphere = _children[0]->getBoundSphere();
    return;
  }
  if (_children.count == 0) return;
  eBox3 box;
  box = eBox3::emptyBox();
  // The centre is taken as the midpoint of the box around all child spheres. Starting from radius
  // 0, merging each sphere then grows the radius to cover them.
  for (eRef<eNode>& child : _children) box.mergeSphere(child->getBoundSphere());
  if (box.isEmpty()) return;
  _sphere.centre = (box.min + box.max) * 0.5f;
  _sphere.radius = 0;
  for (eRef<eNode>& child : _children) _sphere.merge(child->getBoundSphere());
}

void eGroup::commit() {
  eNode::commit();
  // Children marked NF_NO_COMMIT are skipped, together with their subtrees.
  for (int32_t i = 0; i < _children.count; ++i)
    if (!(_children[i]->_flags & NF_NO_COMMIT)) _children[i]->commit();
}

void eGroup::reset(eAnimate* ctx) {
  eNode::reset(ctx);
  for (int32_t i = 0; i < _children.count; ++i) _children[i]->reset(ctx);
}

void eGroup::propagateHook() {
  for (int32_t i = 0; i < _children.count; ++i) _children[i]->propagateHook();
}

void eGroup::dump(std::ostream& os, int32_t indent) {
  os << std::string(size_t(indent), ' ') << "+ Group" << describe() << "\n";
  const bool collidingOnly = isDebugKeyOn('J');
  const bool all = isDebugKeyOn('v');
  for (int32_t i = 0; i < _children.count; ++i) {
    eNode* child = _children[i];
    if (collidingOnly && !child->hasCollision()) continue;
    if (all || (child->_flags & NF_ENABLED)) child->dump(os, indent + 4);
  }
}

namespace {

// True when node is the group itself or one of its ancestors. A parent chain
// that runs in a circle counts too: only a damaged archive makes one.
bool closesACircle(const eNode* node, const eGroup* group) {
  // Uses two pointers up the parent chain, one moving twice as fast. They meet only when the chain
  // loops, so a circular chain ends the search instead of looping forever.
  const eGroup* slow = group;
  const eGroup* fast = group;
  while (fast) {
    if (fast == node) return true;
    fast = fast->_parent;
    if (!fast) return false;
    if (fast == node) return true;
    fast = fast->_parent;
    slow = slow->_parent;
    if (fast == slow) return true;
  }
  return false;
}

}  // namespace

void eGroup::serialize(eArchive& ar) {
  eNode::serialize(ar);
  // Loaded children carry their parent in their own records and the stored
  // aggregates; no attach logic runs. The rule for damaged files: a node
  // belongs to at most one group, so a child whose record names another
  // group as its parent is refused (fatal), as is one that is this group or
  // above it (the tree would be a circle), or an empty slot (every walk takes
  // its children as present).
  ar.serializeRefArray(_children);
  if (!ar.isLoading()) return;
  // Each check is fatal, so a group that loads always holds only non-null children that point back
  // at it.
  for (eNode* child : _children) {
    if (!child) E_ARCHIVE_FATAL("%s: group \"%s\" holds an empty child slot.", ar.displayName(), _name.c_str());
    if (child->_parent != this || closesACircle(child, this))
      E_ARCHIVE_FATAL("%s: node \"%s\" is no proper child of group \"%s\".", ar.displayName(), child->_name.c_str(),
                      _name.c_str());
  }
}

int32_t eGroup::dispatcher(eObject* object, eMsg* m) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(m)) {
    // Lists this group's messages and their argument types, then adds those of eNode.
    e->enumMessage("detachChild", &eString2::typeInfo);
    e->enumMessage("detachChild", &eNode::typeInfo);
    e->enumMessage("detachIthChild", &eFloat::typeInfo);
    e->enumMessage("findAndDetachChild", &eString2::typeInfo);
    return eNode::dispatcher(object, m);
  }
  eGroup* group = static_cast<eGroup*>(object);
  if (group) {
    // Searches the whole subtree by name and detaches the match from whichever parent holds it. A
    // missing name is ignored.
    if (m->is("findAndDetachChild")) {
      if (const eString* name = refMsgString(m))
        if (eNode* found = group->findNodeByName(*name)) found->detachFromParent();
      return 1;
    }
    if (m->is("detachChild")) {
      eNode* selected = nullptr;
      // A string names a direct child only, and otherwise the argument must be a node. Both forms
      // detach only direct children.
      if (const eString* name = refMsgString(m))
        selected = group->findChild(*name);
      else
        selected = eKindCast<eNode>(refMsgObject(m));
      if (selected) group->detachChild(selected);
      return 1;
    }
    if (m->is("detachIthChild")) {
      // The number truncated toward zero must index a child; NaN indexes none.
      const float* number = refMsgFloat(m);
      // With 3 children, 2.7 selects child 2 and minus 0.5 selects child 0, while 3 and minus 1
      // select none.
      if (number && *number > -1 && *number < float(group->_children.count))
        group->detachChild(group->_children[int32_t(*number)]);
      return 1;
    }
  }
  // Messages not handled here, and any call without an object, go on to eNode's dispatcher.
  return eNode::dispatcher(object, m);
}
