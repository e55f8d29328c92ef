#pragma once
// The base of every drawable leaf (eGeometry): a node with a material and a box
// in its own space, with the dirty and fixed flags of that box. It keeps the
// collision box fitted to its world bounds (refitted on update and reset),
// picks its draw pass from the material, and draws a debug box.
#include "core/lang/Ref.h"
#include "core/math/Box3.h"
#include "render/Material.h"
#include "scene/Node.h"

class eDrawContext;

class eGeometry : public eNode {
  E_DECLARE_CLASS(eGeometry);

 public:
  enum : uint32_t { NF_COLLISION_DISABLED = 0x80000 };
  static int32_t IC;  // live geometry nodes

  eGeometry();
  eGeometry(const eString& name, eGroup* parent, eMaterial* material);
  eGeometry(const eGeometry& source, eCloner& cloner);
  ~eGeometry() override;

  void serialize(eArchive& ar) override;
  void dump(std::ostream& os, int32_t indent) override;
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  void innerDraw(eDrawContext& context) override;
  eString describe() override;
  int32_t accept(eNodeVisitor* visitor) override;
  void reset(eAnimate* ctx) override;
  // Archives before version 130 keep the box in the node body.
  void loadOldBox(const eBox3& box) override { setBox(box); }

  virtual void setMaterial(eMaterial* material);
  virtual void buildDisplayLists() {}
  virtual void releaseDisplayLists() {}
  // Merges this node's box into box.
  virtual void addBoxTo(eBox3& box);
  // Recomputes the stored box from the geometry and returns it.
  virtual const eBox3& computeBox();

  eMaterial* getMaterial() const { return _material; }
  void setMaterialLock(bool on);
  void setCollisionDisabled(bool on);
  void setBox(const eBox3& box);
  // The stored box, recomputed first when it is dirty.
  const eBox3& getBox();
  using ePrimitive::getBox;
  void invalidateBox();

  eRef<eMaterial> _material;
  // Empty: only x decides.
  eBox3 _box{{1, 0, 0}, {0, 0, 0}};

 protected:
  // Moves the collision box to the world box of this node.
  void refitCollisionBox();
};
