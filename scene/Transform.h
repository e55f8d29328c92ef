#pragma once
// The group that places its subtree (eTransform): a local transform relative to
// the nearest ancestor transform, the world transform it gives, last tick's
// world transform and an optional controller that animates the local transform
// (an eCtrl<eSRP>).
#include "scene/Group.h"

class eMatrixStack;

class eTransform : public eGroup {
  E_DECLARE_CLASS(eTransform);

 public:
  static int32_t IC;  // live transforms

  eTransform();
  eTransform(const eString& name, eGroup* parent);
  eTransform(const eTransform& source, eCloner& cloner);
  ~eTransform() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  int32_t accept(eNodeVisitor* visitor) override;
  void computeBound() override;
  // Draws the subtree with this node's matrix on the draw context's stack.
  void outerDraw(eDrawContext& ctx) override;
  void reset(eAnimate* ctx) override;

  // _world = _local times the world of the nearest ancestor transform.
  virtual void computeWorld();
  // Multiplies the stack's top by _local.
  virtual void applyTransform(eMatrixStack& stack);

  void setSRPCtrl(eCtrl<eSRP>* ctrl);
  eCtrl<eSRP>* getSRPCtrl() const { return _ctrl; }
  const eSRP& getLocal() const { return _local; }
  void setLocal(const eSRP& local) { _local = local; }
  const eSRP& getWorld() const { return _world; }
  const eSRP& getPrevWorld() const { return _prevWorld; }

  eSRP _local = eSRP::identity();
  eSRP _world = eSRP::identity();
  eSRP _prevWorld = eSRP::identity();
  eRef<eCtrl<eSRP>> _ctrl;

 protected:
  // The world of the nearest ancestor transform, or null.
  const eSRP* parentWorld();
};
