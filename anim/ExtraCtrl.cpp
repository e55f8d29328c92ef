#include "anim/ExtraCtrl.h"

#include <algorithm>

#include "anim/Animate.h"
#include "core/math/Matrix4.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eExtraRotMultiCtrl, "eExtraRotMultiCtrl", 0x9010AFFA, &eCtrl<eSRP>::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eExtraPosMultiCtrl, "eExtraPosMultiCtrl", 0x9710AFFA, &eCtrl<eSRP>::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eExtraRotCtrl, "eExtraRotCtrl", 0xA001AFFC, &eCtrl<eQuat>::typeInfo, zeroFilled, noHandler)

eExtraRotMultiCtrl* attachExtraRotCtrl(eTransform* bone) {
  eCtrl<eSRP>* k = bone->getSRPCtrl();
  if (eExtraRotMultiCtrl* own = eKindCast<eExtraRotMultiCtrl>(k)) return own;
  eExtraRotMultiCtrl* ctrl = k ? new eExtraRotMultiCtrl(k) : new eExtraRotMultiCtrl(bone->getLocal());
  bone->setSRPCtrl(ctrl);
  return ctrl;
}

eExtraPosMultiCtrl* attachExtraPosCtrl(eTransform* bone) {
  eCtrl<eSRP>* k = bone->getSRPCtrl();
  if (eExtraPosMultiCtrl* own = eKindCast<eExtraPosMultiCtrl>(k)) return own;
  eExtraPosMultiCtrl* ctrl = k ? new eExtraPosMultiCtrl(k) : new eExtraPosMultiCtrl(bone->getLocal());
  bone->setSRPCtrl(ctrl);
  return ctrl;
}

eSRP eExtraRotMultiCtrl::evaluate(const eAnimate* animate) const {
  eSRP r = _inner ? _inner->evaluate(animate) : _base;
  eQuat c = _current;
  if (_fixedStep) {
    // One blend step per tenth of a frame whatever the frame rate; a long
    // pause carries at most kMaxCarriedTime frames.
    _stepTime = std::min(_stepTime + (animate ? animate->_lastStep : 0.0f), kMaxCarriedTime);
    while (_stepTime - kFixedStep > 0) {
      c = eQuat::nlerp(c, _target, _blend * kFixedStepBlendScale);
      _stepTime -= kFixedStep;
    }
  } else {
    c = eQuat::nlerp(c, _target, _blend);
  }
  // A left factor turns first: c first acts in the bone's own frame, c last
  // in the parent's.
  if (_postRotated && !_applyInWorld)
    r.rotation.setProduct(r.rotation, c);
  else
    r.rotation.setProduct(c, r.rotation);
  _current = c;
  return r;
}

eSRP eExtraRotMultiCtrl::evaluate(float time) const { return _inner ? _inner->evaluate(time) : _base; }

eSRP eExtraRotMultiCtrl::evaluateDelta(const eAnimate* animate) const {
  return _inner ? _inner->evaluateDelta(animate) : noChange<eSRP>();
}

eSRP eExtraPosMultiCtrl::inner(const eAnimate* animate) const {
  return _inner ? _inner->evaluate(animate) : _base;
}

eSRP eExtraPosMultiCtrl::evaluate(const eAnimate* animate) const {
  eSRP r = inner(animate);
  if (_scaleMode) {
    r.position = ePoint3(r.position.x * _scale.x, r.position.y * _scale.y, r.position.z * _scale.z);
  } else if (_referenceNode) {
    // The rotation and scale of the reference's world inverse bring the
    // world-axis offset into the frame the bone's position is given in.
    eMatrix4 m;
    _referenceNode->getWorld().fillInverseMatrix(m);
    r.position += m.rotateVector(_offset);
  } else {
    r.position += _offset;
  }
  return r;
}

eSRP eExtraPosMultiCtrl::evaluate(float time) const { return _inner ? _inner->evaluate(time) : _base; }

eSRP eExtraPosMultiCtrl::evaluateDelta(const eAnimate* animate) const {
  return _inner ? _inner->evaluateDelta(animate) : noChange<eSRP>();
}

eQuat eExtraRotCtrl::evaluate(float time) const {
  eQuat q = _inner ? _inner->evaluate(time) : eQuat::identity();
  return q.setProduct(q, _extra);
}
