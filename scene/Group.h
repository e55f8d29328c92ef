#pragma once
// The node with children: the only place where nodes are attached to and
// detached from the tree. Keeps the OR of its children's pass bits and the AND
// of their no-collide categories.
//
// Also the bound merge and the detach messages.
#include "core/lang/TArray.h"
#include "scene/Node.h"

struct eTypeInfo;

class eGroup : public eNode {
  E_DECLARE_CLASS(eGroup);

 public:
  static int32_t IC;  // live groups
  static int32_t dispatcher(eObject* object, eMsg* message);

  eGroup() { ++IC; }
  eGroup(const eString& name, eGroup* parent) : eNode(name, parent) { ++IC; }
  eGroup(const eGroup& source, eCloner& cloner);
  ~eGroup() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void propagateHook() override;
  void dump(std::ostream& os, int32_t indent) override;
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  int32_t traverse(eTraverseAction* action) override;
  int32_t accept(eNodeVisitor* visitor) override;
  void computeBound() override;
  // Draws the children of the current pass, culling each by its sphere.
  void innerDraw(eDrawContext& ctx) override;
  void commit() override;
  void reset(eAnimate* ctx) override;

  // Index -1 appends; a node that already is a child stays where it is.
  virtual void attachChild(eNode* node, int32_t index);
  virtual void detachChild(eNode* node);
  virtual void updatePassMask();
  virtual void updateNoCollideFlags();
  virtual uint8_t collectNoCollideFlags();

  int32_t childCount() const { return _children.count; }
  eNode* childAt(int32_t i) const { return _children[i]; }
  int32_t indexOfChild(const eNode* node) const;
  bool isChild(const eNode* node) const { return indexOfChild(node) >= 0; }
  eNode* findChild(const eString& name) const;
  eNode* findNodeByName(const eString& name);
  eNode* findNodeByType(const eTypeInfo* type);
  // True when this group or an ancestor is a scene.
  bool isInScene() const;

  TArray<eRef<eNode>> _children;
};
