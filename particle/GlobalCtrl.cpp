/*
 * Runs an emitter's clock and its four output curves. advance moves the time and fills the outputs
 * that particle sets read. setDuration stretches each curve's edit range and last key. serialize
 * stores the state, then resets alpha factor and scale to 1.
 */
#include "particle/GlobalCtrl.h"

#include <cmath>
#include <initializer_list>

#include "core/io/Archive.h"

E_DEFINE_CLASS(eGlobalCtrl, "eGlobalCtrl", 0x0F0F120A, &eRefCounter::typeInfo, zeroFilled, noHandler)

eGlobalCtrl::eGlobalCtrl() {
  // These are editor hints only; size and speed allow values up to 2, spare and alpha up to 1.
  _spareCurve._editRange = {0, 100, 0, 1, 100, 10};
  _alphaCurve._editRange = {0, 100, 0, 1, 100, 10};
  _sizeCurve._editRange = {0, 100, 0, 2, 100, 10};
  _speedCurve._editRange = {0, 100, 0, 2, 100, 10};
}

void eGlobalCtrl::advance(float step) {
  _time += step;
  _outputs.time = _time;
  _outputs.step = step;
  _outputs.duration = _duration;
  _outputs.loop = _loop;
  // Time keeps growing. A non-looping clock is finished once time reaches the duration, for
  // example time 2500 with duration 1000.
  if (_time >= _duration && !_loop) _finished = true;
  // The curves see the place in the cycle: time 2500 with duration 1000 evaluates at 500.
  const float c = std::fmod(_time, _duration);
  _outputs.size = _sizeCurve.evaluate(c) * _sizeFactor * _scale;
  _outputs.alpha = _alphaCurve.evaluate(c) * _alphaFactor;
  _outputs.spare = _spareCurve.evaluate(c) * _spareFactor;
  // Speed is scaled by the size output, so shrinking an emitter also slows its particles.
  _outputs.speed = _speedCurve.evaluate(c) * _speedFactor * _outputs.size;
}

void eGlobalCtrl::setDuration(float duration) {
  _duration = duration;
  for (eLinearCtrl* curve : {&_spareCurve, &_alphaCurve, &_sizeCurve, &_speedCurve}) {
    curve->_editRange.timeMin = 0;
    curve->_editRange.timeMax = duration;
    curve->_editRange.timeGrid = 100;
    if (curve->_keys.count > 1) curve->_keys.items[curve->_keys.count - 1].time = duration;
  }
}

void eGlobalCtrl::serialize(eArchive& ar) {
  ar.serialize(_time);
  _spareCurve.serialize(ar);
  _alphaCurve.serialize(ar);
  _sizeCurve.serialize(ar);
  _speedCurve.serialize(ar);
  ar.serialize(_duration);
  ar.serialize(_loop);
  for (float* output : {&_outputs.time, &_outputs.step, &_outputs.duration, &_outputs.spare, &_outputs.size,
                        &_outputs.alpha, &_outputs.speed})
    ar.serialize(*output);
  ar.serialize(_outputs.loop);
  // A loaded clock's time output starts at 0 until the next advance.
  if (ar.isLoading()) _outputs.time = 0;
  ar.serialize(_spareFactor);
  ar.serialize(_sizeFactor);
  ar.serialize(_alphaFactor);
  ar.serialize(_speedFactor);
  // The game sets alpha and scale afresh for every run; the size factor stays.
  setDuration(_duration);
  _alphaFactor = 1;
  _scale = 1;
}
