/*
 * Holds the behaviour every scene node shares. Constructors and the destructor keep the static
 * count IC of live nodes. The dispatcher flips the visible and enabled flag bits, and it passes
 * collision and destroy events up to the parent. The bounding sphere is computed lazily:
 * markBoundDirty sets NF_BOUND_DIRTY up the ancestor chain, and getBoundSphere recomputes when
 * that bit is set. commit, begin and reset save NF_ENABLED into NF_INIT_ENABLED and restore it
 * from there. Collision uses the nearest box found up the tree.
 */
#include "scene/Node.h"

#include "anim/Ctrl.h"
#include "collision/ALBox.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "scene/Group.h"
#include "scene/NodeVisitor.h"
#include "scene/TraverseAction.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(ePrimitive, "ePrimitive", 0x00123456, &eRefCounter::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(eNode, "eNode", 0x00008000, &ePrimitive::typeInfo, plain, eNode::dispatcher)

int32_t eNode::IC = 0;

ePoint3* ePrimitive::getBoxCentre(ePoint3* result) const {
  eBox3 box;
  getBox(&box);
  *result = (box.min + box.max) * 0.5f;
  return result;
}

eNode::eNode() { ++IC; }

eNode::eNode(const eString& name, eGroup* parent) : _name(name) {
  ++IC;
  if (parent) parent->attachChild(this, -1);
}

// The copy keeps no parent and no cached parent transform; it is unattached until placed in a
// group. The box is cloned through the cloner, and the alpha controller is shared or cloned as the
// cloner chooses.
eNode::eNode(const eNode& source, eCloner& cloner)
    : ePrimitive(source, cloner),
      _color(source._color),
      _name(source._name),
      _flags(source._flags),
      _sphere(source._sphere),
      _noCollide(source._noCollide),
      _alpha(source._alpha) {
  ++IC;
  _albox = static_cast<eALBox*>(cloner.clone(source._albox));
  if (cloner.sharesControllers())
    _alphaCtrl = source._alphaCtrl;
  else
    _alphaCtrl = static_cast<eCtrl<float>*>(cloner.clone(source._alphaCtrl));
}

eNode::~eNode() {
  // Both references are released before the live-node count drops.
  _alphaCtrl = nullptr;
  _albox = nullptr;
  --IC;
}

bool eNode::isBubbledMessage(const eMsg* m) {
  return m->is("tovik_stepped_onto") || m->is("tovik_stepped_out") || m->is("destroy") || m->is("touch") ||
         m->is("untouch");
}

int32_t eNode::dispatcher(eObject* object, eMsg* m) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(m)) {
    // An enumeration query lists the five flag messages and is then answered as unhandled, so
    // other handlers can list their own messages.
    for (const char* name : {"show", "hide", "enable", "disable", "disableForever"}) e->enumMessage(name, nullptr);
    return noHandler(object, m);
  }
  eNode* node = static_cast<eNode*>(object);
  if (node) {
    if (m->is("show")) {
      node->_flags |= NF_VISIBLE;
      return 1;
    }
    if (m->is("hide")) {
      node->_flags &= ~NF_VISIBLE;
      return 1;
    }
    if (m->is("enable")) {
      node->_flags |= NF_ENABLED;
      return 1;
    }
    if (m->is("disable")) {
      node->_flags &= ~NF_ENABLED;
      return 1;
    }
    if (m->is("disableForever")) {
      // The restart copy is also cleared, so a later reset does not enable the node again.
      node->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED);
      return 1;
    }
    // Bubbled events climb one parent at a time. At the root, or for other messages, the message
    // is unhandled.
    if (isBubbledMessage(m) && node->_parent) return node->_parent->handleMessage(m);
  }
  return noHandler(object, m);
}

const char* eNode::nodeName(const eObject* object) {
  const eNode* node = object && object->isKindOf(&eNode::typeInfo) ? static_cast<const eNode*>(object) : nullptr;
  return node ? node->_name.c_str() : "<unknown>";
}

void eNode::attachTo(eGroup* group, int32_t index) { group->attachChild(this, index); }

eNode* eNode::detachFromParent() {
  if (_parent) _parent->detachChild(this);
  return this;
}

const eSphere& eNode::getBoundSphere() {
  // The sphere is recomputed only while the dirty bit is set. A static node is never marked dirty
  // by markBoundDirty, so it keeps what setBoundSphere stored.
  if (_flags & NF_BOUND_DIRTY) {
    computeBound();
    _flags &= ~NF_BOUND_DIRTY;
  }
  return _sphere;
}

void eNode::setBoundSphere(const eSphere& sphere) {
  _sphere = sphere;
  _flags &= ~NF_BOUND_DIRTY;
}

void eNode::setStaticBound(bool on) {
  if (on)
    _flags |= NF_STATIC_BOUND;
  else
    _flags &= ~NF_STATIC_BOUND;
}

void eNode::markBoundDirty() {
  // A static node ends the walk unmarked, and so do all nodes above it. An already-dirty node ends
  // the walk because its ancestors were marked when it was.
  for (eNode* n = this; n && !(n->_flags & (NF_STATIC_BOUND | NF_BOUND_DIRTY)); n = n->_parent)
    n->_flags |= NF_BOUND_DIRTY;
}

void eNode::setALBox(eALBox* box) { _albox = box; }

void eNode::replaceALBox(const eBox3& bounds) {
  // The old box is released before a new one is made for this node.
  setALBox(nullptr);
  new eALBox(this, bounds);
}

void eNode::setAlphaCtrl(eCtrl<float>* ctrl) { _alphaCtrl = ctrl; }

void eNode::setNoCollideFlags(uint16_t flags) {
  _noCollide = flags;
  // The parent is told so that it can update its own no-collide word.
  if (_parent) _parent->updateNoCollideFlags();
}

void eNode::setPassMask(uint32_t bits) {
  const uint32_t old = _flags & NF_PASS_MASK;
  // Only the pass bits are replaced. The parent is told only on a change: a mask of NF_PASS1 set
  // again to NF_PASS1 sends no update.
  _flags = bits | (_flags & ~NF_PASS_MASK);
  if (_parent && old != bits) _parent->updatePassMask();
}

eTransform* eNode::getParentTransform() {
  // The first ancestor transform found is cached. A null result is searched again on each call.
  if (!_parentTransform) {
    for (eGroup* g = _parent; g; g = g->_parent)
      if (eTransform* t = eKindCast<eTransform>(g)) {
        _parentTransform = t;
        break;
      }
  }
  return _parentTransform;
}

eString eNode::getPath() const {
  eString path = _name;
  // Names are prefixed as the walk climbs. Example: a root "A", a group "B" and this node "C" give
  // "A::B::C".
  for (const eGroup* g = _parent; g; g = g->_parent) path = g->_name + "::" + path;
  return path;
}

eNode* eNode::findALBoxOwner(eNode* node) {
  for (eNode* n = node; n; n = n->_parent)
    if (n->_albox) return n;
  return nullptr;
}

bool eNode::isTouching(eNode* other) {
  // The walk climbs from this node. At the first level where either side has a box, that box is
  // paired with the nearest box-owner on the other side, and the answer is final. A missing
  // partner box answers false.
  for (eNode* n = this; n; n = n->_parent) {
    eALBox* a = nullptr;
    eALBox* b = nullptr;
    if (n->_albox) {
      a = n->_albox;
      eNode* owner = findALBoxOwner(other);
      b = owner ? owner->_albox.get() : nullptr;
    } else if (other->_albox) {
      a = other->_albox;
      eNode* owner = findALBoxOwner(n);
      b = owner ? owner->_albox.get() : nullptr;
    } else {
      continue;
    }
    return b && eALBox::isTouching(a, b);
  }
  return false;
}

void eNode::update(eAnimate* ctx, float, float, const eSRP*, bool) {
  if (!_alphaCtrl) return;
  _alpha = _alphaCtrl->evaluate(ctx);
  // 0.00390625 is 1/256. Example: an alpha of 0.003 hides the node, and 0.004 shows it.
  if (_alpha >= 0.00390625f)
    _flags |= NF_VISIBLE;
  else
    _flags &= ~NF_VISIBLE;
}

int32_t eNode::traverse(eTraverseAction* action) { return action->action(this); }

int32_t eNode::accept(eNodeVisitor* visitor) { return visitor->visitNode(this); }

// A plain node has no content, so its bound is empty (negative radius).
void eNode::computeBound() { _sphere.radius = -1; }

void eNode::commit() {
  // Saves the current enabled state as the one reset restores.
  if (_flags & NF_ENABLED)
    _flags |= NF_INIT_ENABLED;
  else
    _flags &= ~NF_INIT_ENABLED;
}

void eNode::begin() { _flags |= NF_INIT_ENABLED; }

void eNode::reset(eAnimate*) {
  // Restores NF_ENABLED from the copy saved by commit, begin or loading.
  if (_flags & NF_INIT_ENABLED)
    _flags |= NF_ENABLED;
  else
    _flags &= ~NF_ENABLED;
}
