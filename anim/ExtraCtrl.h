#pragma once
// Controllers that lay a change on top of a bone's animated transform (or, for
// a bone without a controller, its fixed transform): an extra rotation that
// glides toward a target (eExtraRotMultiCtrl: by _blend, in free or fixed
// 0.1-frame steps; first in the bone's frame, last in the parent's, or world
// mode), a per-axis scale or world offset of the position (eExtraPosMultiCtrl:
// position scaled per axis, or a world-axis offset brought into the parent
// frame by _referenceNode), and a fixed extra rotation of a rotation track
// (eExtraRotCtrl, archives only). Look gadgets, movement and gameplay code
// install them in place of a bone's own controller, which they wrap:
// attachExtraRotCtrl/attachExtraPosCtrl give a bone's wrapper, the one it has,
// or a new one over its controller (its local transform without).
// evaluate(animate) of the rotation wrapper advances its glide: its transform
// evaluates it once per update and nothing else may. evaluate(time) and the
// deltas pass the wrapped values through. None keeps data in archives; loaded
// ones (no wrapped controller) change nothing.
#include "anim/Ctrl.h"
#include "core/lang/Ref.h"
#include "core/math/SRP.h"

class eTransform;

// Wraps a transform controller (or, for a bone without one, a fixed
// transform) and turns its rotation by an extra rotation.
//
// evaluate(animate) advances the glide of the extra rotation each time it
// runs: the owning transform evaluates it once per update, and nothing else
// may call it for the same update (a second call turns the bone twice as far).
// evaluate(time) and evaluateDelta(animate) give the wrapped controller's
// values without the extra rotation.
class eExtraRotMultiCtrl : public eCtrl<eSRP> {
  E_DECLARE_CLASS(eExtraRotMultiCtrl);

 public:
  // Blend steps in fixed-step mode: one per kFixedStep frames, the carried
  // time capped at kMaxCarriedTime frames (at most 40 steps per evaluation).
  static constexpr float kFixedStep = 0.1f;
  static constexpr float kMaxCarriedTime = 4;
  static constexpr float kFixedStepBlendScale = 0.17f;

  eExtraRotMultiCtrl() = default;
  explicit eExtraRotMultiCtrl(eCtrl<eSRP>* inner) : _inner(inner) {}
  explicit eExtraRotMultiCtrl(const eSRP& base) : _base(base) {}

  eSRP evaluate(const eAnimate* animate) const override;
  // Without a wrapped controller: the fixed transform, and no change.
  eSRP evaluate(float time) const override;
  eSRP evaluateDelta(const eAnimate* animate) const override;
  using eCtrl<eSRP>::evaluateDelta;
  bool isAnimated() const override { return true; }

  void setRotation(const eQuat& q) { _target = q; }
  // The target turned by q first, or by q after it.
  void rotateBy(const eQuat& q) { _target.setProduct(q, _target); }
  void rotateByPost(const eQuat& q) { _target.setProduct(_target, q); }
  // No extra rotation at once, no glide back.
  void resetRotations() { _target = _current = eQuat::identity(); }
  void setApplyInWorld(bool on) { _applyInWorld = on; }
  void setWorldNode(eTransform* node) { _worldNode = node; }

  eRef<eCtrl<eSRP>> _inner;
  eSRP _base = eSRP::identity();  // the transform when there is no wrapped controller
  eQuat _target = eQuat::identity();
  // The glide: the extra rotation applied now and, in fixed-step mode, the
  // frames not yet consumed. The only state that evaluation changes.
  mutable eQuat _current = eQuat::identity();
  bool _postRotated = false;  // the extra rotation after the animated one, in the parent's frame
  float _blend = 0.2f;        // share of the way to the target covered per step
  // World mode: the extra rotation first, whatever _postRotated says. The
  // world transform of _worldNode and its inverse cancel in that product, so
  // the node is kept for its users and not read here.
  bool _applyInWorld = false;
  eTransform* _worldNode = nullptr;  // not counted
  bool _fixedStep = false;
  mutable float _stepTime = 0;
};

// The bone's extra-rotation controller: the one it has, or a new one that
// wraps its controller (its local transform when it has none) and becomes
// the bone's controller. The look and talking-head gadgets share this rule.
eExtraRotMultiCtrl* attachExtraRotCtrl(eTransform* bone);

// Wraps a transform controller and scales its position per axis, or adds an
// offset given in world axes.
class eExtraPosMultiCtrl : public eCtrl<eSRP> {
  E_DECLARE_CLASS(eExtraPosMultiCtrl);

 public:
  eExtraPosMultiCtrl() = default;
  explicit eExtraPosMultiCtrl(eCtrl<eSRP>* inner) : _inner(inner) {}
  // For a bone without a controller: its fixed transform takes the inner's place.
  explicit eExtraPosMultiCtrl(const eSRP& base) : _base(base) {}

  eSRP evaluate(const eAnimate* animate) const override;
  eSRP evaluate(float time) const override;
  eSRP evaluateDelta(const eAnimate* animate) const override;
  using eCtrl<eSRP>::evaluateDelta;
  bool isAnimated() const override { return true; }

  void setScale(float x, float y, float z) { _scale = ePoint3(x, y, z); }
  void setOffset(float x, float y, float z) { _offset = ePoint3(x, y, z); }
  ePoint3 getOffset() const { return _offset; }
  void setScaleMode(bool on) { _scaleMode = on; }
  void setReferenceNode(eTransform* node) { _referenceNode = node; }
  eTransform* getReferenceNode() const { return _referenceNode; }

  eRef<eCtrl<eSRP>> _inner;
  bool _scaleMode = true;  // false: add the world offset
  ePoint3 _scale = ePoint3(1, 1, 1);
  ePoint3 _offset;
  // Its world rotation and scale bring the offset into the bone's parent
  // frame; none: the offset is taken as it is. Not counted.
  eTransform* _referenceNode = nullptr;
  eSRP _base = eSRP::identity();

 private:
  eSRP inner(const eAnimate* animate) const;
};

// The bone's extra-position controller: the one it has, or a new one in
// scale mode that wraps its controller (its local transform when it has
// none) and becomes the bone's controller.
eExtraPosMultiCtrl* attachExtraPosCtrl(eTransform* bone);

// A rotation controller times a fixed extra rotation. Only archives make it;
// one read from an archive has neither, and gives no rotation.
class eExtraRotCtrl : public eCtrl<eQuat> {
  E_DECLARE_CLASS(eExtraRotCtrl);

 public:
  eExtraRotCtrl() = default;

  using eCtrl<eQuat>::evaluate;
  // The wrapped value (none without a wrapped controller) turned by _extra.
  eQuat evaluate(float time) const override;
  bool isAnimated() const override { return true; }

  eQuat _extra = eQuat::identity();
  eRef<eCtrl<eQuat>> _inner;
};
