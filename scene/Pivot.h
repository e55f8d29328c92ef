#pragma once
// The transform that plays animations (ePivot, an eTransform and an eAnimate):
// its own player (second base) drives its controller and those below it; it
// keeps a restart transform, the modes that decide what it inherits from its
// parent, a frozen bit and owned objects, and answers the script messages.
#include "anim/Animate.h"
#include "scene/Transform.h"

class eTrack;

class ePivot : public eTransform, public eAnimate {
  E_DECLARE_CLASS(ePivot);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);
  // The mode bits every pivot starts with.
  static constexpr uint32_t kModeFlags = NF_SRP_INHERITANCE | NF_CTRL_APPLIED | NF_CTRL_AS_CHANGE | NF_CTRL_BLEND;

  ePivot() { _flags |= kModeFlags; }
  ePivot(const eString& name, eGroup* parent) : eTransform(name, parent) { _flags |= kModeFlags; }
  ePivot(const ePivot& source, eCloner& cloner);
  ~ePivot() override;

  // The node operations, not the player's flag of the same names.
  using eNode::pause;
  using eNode::resume;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  int32_t accept(eNodeVisitor* visitor) override;
  void computeBound() override;
  // Without SRP inheritance the pivot is placed in world space.
  void applyTransform(eMatrixStack& stack) override;
  void commit() override;
  void begin() override;
  void reset(eAnimate* ctx) override;
  using eAnimate::reset;
  void computeWorld() override;

  // The per-tick work of subclasses (actors); not called while the pivot's
  // paused player is not the update's context.
  virtual void onUpdate(eAnimate*, float, float, const eSRP*, bool) {}
  // Freezes the pivot when its animation has run away from its start.
  virtual void checkAnimationEnd();
  virtual void pauseAnimation() { eAnimate::pause(); }
  virtual void resumeAnimation() { eAnimate::resume(); }
  virtual void addObject(eRefCounter* object);
  // Appends a track to the player's list; its index.
  int32_t addTrack(eTrack* track);
  virtual void removeObject(eRefCounter* object);

  void setInitialSRP(const eSRP& srp) { _initial = srp; }
  eSRP getInitialSRP() const { return _initial; }
  // A frozen pivot ignores restarts until the next begin.
  void freeze() { _flags |= NF_FROZEN; }
  bool isFrozen() const { return (_flags & NF_FROZEN) != 0; }
  int32_t objectCount() const { return _objects.count; }
  eRefCounter* objectAt(int32_t i) const { return _objects[i]; }
  eAnimate* player() { return this; }

  TArray<eRef<eRefCounter>> _objects;
  eSRP _initial = eSRP::identity();
};
