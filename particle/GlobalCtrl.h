#pragma once
// An emitter's clock (eGlobalCtrl): its time runs without wrapping, a cycle of
// _duration ticks repeats (or, not looping, ends), and four curves over the
// cycle give the frame's multipliers of size, alpha and speed that every
// particle set of the emitter reads (and a spare one nobody reads). Game code
// dims and shrinks an emitter through the size and alpha factors.
//
// Costs: one advance per emitter and frame, four curve evaluations.
//
// The cycle is an fmod of _duration, finished when a cycle that does not loop
// reaches it. The outputs are eGlobalCtrlOutputs (size = curve x size factor x
// scale, alpha, spare, speed = curve x factor x size); setDuration moves the
// last keys without rebuilding segments; its record resets alpha factor and
// scale to 1 after every read or write.
#include <cstdint>

#include "core/lang/Object.h"
#include "particle/LinearCtrl.h"

struct eGlobalCtrlOutputs {
  float time = 0;  // the clock, ticks
  float step = 0;  // the last advance
  float duration = 0;
  float spare = 0;
  float size = 0;
  float alpha = 0;
  float speed = 0;
  bool loop = false;
};

class eGlobalCtrl : public eRefCounter {
  E_DECLARE_CLASS(eGlobalCtrl);

 public:
  eGlobalCtrl();

  void serialize(eArchive& ar) override;

  // Moves the clock by step ticks and computes the outputs at its place in the cycle.
  void advance(float step);
  void clear() {
    _time = 0;
    _finished = false;
  }
  bool isFinished() const { return _finished; }
  // The emitter's world scale, set before every advance.
  void setScale(float scale) { _scale = scale; }
  // Take effect at the next advance.
  void setSizeFactor(float f) { _sizeFactor = f; }
  void setAlphaFactor(float f) { _alphaFactor = f; }
  void setSpareFactor(float f) { _spareFactor = f; }
  // Also moves the last key of every curve with more than one key to the
  // new duration, without rebuilding its segments: evaluation keeps the old
  // lines until the keys change.
  void setDuration(float duration);
  const eGlobalCtrlOutputs& getOutputs() const { return _outputs; }

  float _time = 0;
  eLinearCtrl _spareCurve;
  eLinearCtrl _alphaCurve;
  eLinearCtrl _sizeCurve;
  eLinearCtrl _speedCurve;
  float _duration = 1000;  // the curves' keys span 0 to it
  bool _loop = true;
  eGlobalCtrlOutputs _outputs;
  float _spareFactor = 1;
  float _sizeFactor = 1;
  float _alphaFactor = 1;
  float _speedFactor = 1;
  float _scale = 1;
  bool _finished = false;  // a cycle that does not loop has run its duration
};
