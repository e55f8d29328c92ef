#pragma once
// The base of everything in a level's node tree (eNode): name, parent group,
// flag word (eNodeFlags), lazily recomputed bounding sphere, no-collide word,
// collision box (its eALBox) and alpha controller. It answers the script
// messages and the bubbled collision events.
//
// NodeDraw.cpp holds the drawing shared by all nodes: eNode::outerDraw (alpha),
// eNode::innerDraw (bound-sphere debug shapes), eNode::frustumTest,
// eGroup::innerDraw (pass mask and per-child culling), eTransform::outerDraw
// and applyTransform, ePivot::applyTransform. NodeArchive.cpp holds the archive
// form and its version conversions, NodeDebug.cpp describe and dump.
//
// eNode::loadOldBox — the node box of archives before 130. Filled by: eGeometry
// overrides it.
#include <cstdint>
#include <ostream>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "scene/Primitive.h"

class eAnimate;
class eALBox;
class eGroup;
class eTransform;
class eTraverseAction;
class eNodeVisitor;
class eDrawContext;
template <class T>
class eCtrl;

// Bits of eNode::_flags.
enum eNodeFlags : uint32_t {
  NF_VISIBLE = 0x1,
  NF_WORLD_CHANGED = 0x4,
  NF_ENABLED = 0x8,
  NF_BOX_DIRTY = 0x10,
  NF_BOX_FIXED = 0x20,
  NF_NO_VFC = 0x40,
  NF_BOUND_DIRTY = 0x80,
  NF_STATIC_BOUND = 0x100,
  NF_BEGUN = 0x200,  // actors: the script's components have begun
  NF_UPDATED = 0x400,
  NF_NO_COMMIT = 0x800,
  NF_SRP_INHERITANCE = 0x1000,
  NF_INIT_ENABLED = 0x2000,
  NF_ANIM_INHERITANCE = 0x4000,
  NF_CTRL_APPLIED = 0x10000,
  NF_CTRL_AS_CHANGE = 0x20000,
  NF_CTRL_BLEND = 0x40000,
  NF_FROZEN = 0x80000,  // pivots; geometry: collision off
  NF_PASS1 = 0x10000000,
  NF_PASS2 = 0x20000000,
  NF_PASS3 = 0x40000000,
  NF_PASS_MASK = 0x70000000,
  NF_MATERIAL_LOCKED = 0x80000000,
  NF_DEFAULT = 0x249D,
};

class eNode : public ePrimitive {
  E_DECLARE_CLASS(eNode);

 public:
  static int32_t IC;  // live nodes
  static int32_t dispatcher(eObject* object, eMsg* message);
  // The messages a node hands on to its parent.
  static bool isBubbledMessage(const eMsg* message);
  // The node's name when the object is a node, else "<unknown>".
  static const char* nodeName(const eObject* object);

  eNode();
  eNode(const eString& name, eGroup* parent);
  eNode(const eNode& source, eCloner& cloner);
  eNode(const eNode&) = delete;
  eNode& operator=(const eNode&) = delete;
  ~eNode() override;

  void serialize(eArchive& ar) override;

  virtual void propagateHook() {}
  virtual void dump(std::ostream& os, int32_t indent);
  // Per tick; dt and time in 1/30 s. ctx is the animation context handed down the tree.
  virtual void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged);
  // The action's answer for this node; groups walk their children.
  virtual int32_t traverse(eTraverseAction* action);
  virtual eString describe();
  virtual int32_t accept(eNodeVisitor* visitor);
  virtual void computeBound();
  // Draws the node's own content; a plain node draws only debug shapes.
  virtual void innerDraw(eDrawContext& ctx);
  // The node's alpha around innerDraw; transforms also place their subtree.
  virtual void outerDraw(eDrawContext& ctx);
  // The draw context's class of the bound sphere (VF_OUTSIDE .. VF_ISECT).
  virtual int32_t frustumTest(eDrawContext& ctx);
  // Stores the current state as the restart state.
  virtual void commit();
  virtual void begin();
  virtual void end() {}
  virtual void resume() {}
  virtual void pause() {}
  // Returns to the restart state; ctx is an animation context or null.
  virtual void reset(eAnimate* ctx);
  // The node box of archives before version 130; geometry takes it as its bounding box.
  virtual void loadOldBox(const eBox3&) {}

  void attachTo(eGroup* group, int32_t index);
  eNode* detachFromParent();
  const eSphere& getBoundSphere();
  void setBoundSphere(const eSphere& sphere);
  void setStaticBound(bool on);
  // Marks this node and its ancestors dirty up to the first one already dirty or static.
  void markBoundDirty();
  void setALBox(eALBox* box);
  // Drops the node's box for a new one of these world bounds, registered
  // with the current scene (so that callers above the scene need no box class).
  void replaceALBox(const eBox3& bounds);
  eALBox* getALBox() const { return _albox; }
  void setAlpha(float alpha) { _alpha = alpha; }
  void setAlphaCtrl(eCtrl<float>* ctrl);
  void setNoCollideFlags(uint16_t flags);
  bool hasCollision() const { return _noCollide != 255; }
  // bits holds only pass bits.
  void setPassMask(uint32_t bits);
  eTransform* getParentTransform();
  // The ancestors' names from the root down to this node, joined by "::".
  eString getPath() const;
  bool isTouching(eNode* other);
  // This node when it has a box, else the nearest ancestor with one.
  static eNode* findALBoxOwner(eNode* node);

  eGroup* getParent() const { return _parent; }
  const eString& getName() const { return _name; }
  void setName(const eString& name) { _name = name; }
  uint32_t getFlags() const { return _flags; }
  void setFlags(uint32_t flags) { _flags = flags; }
  void setFlag(uint32_t bits) { _flags |= bits; }
  void clearFlag(uint32_t bits) { _flags &= ~bits; }
  bool hasFlag(uint32_t bits) const { return (_flags & bits) == bits; }
  // The links that name this node without holding it; cleared when it dies.
  eWeakLinks& weakLinks() { return _weakLinks; }

  eTransform* _parentTransform = nullptr;  // not owned; nearest ancestor transform
  uint32_t _color = 0x00FFFFFF;            // 0x00BBGGRR
  eGroup* _parent = nullptr;               // not owned
  eString _name;
  eRef<eALBox> _albox;
  uint32_t _flags = NF_DEFAULT;
  eSphere _sphere{{0, 0, 0}, -1};
  uint16_t _noCollide = 255;  // low byte: categories that ignore the node
  eRef<eCtrl<float>> _alphaCtrl;
  float _alpha = 1;

 private:
  eWeakLinks _weakLinks;
};
