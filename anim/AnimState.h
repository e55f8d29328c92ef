#pragma once
// One track being played by an animation player: its running time, the
// in-track time that controllers evaluate and its fade-in weight.
#include <ostream>

#include "core/lang/Object.h"

class eAnimate;

class eAnimState : public eRefCounter {
  E_DECLARE_CLASS(eAnimState);

 public:
  // The fade start of states made with arguments; the script animation
  // gadget sets it around its play call.
  static float defaultBlendStart;

  eAnimState() = default;
  eAnimState(int32_t trackIndex, float fadeTime, float startTime, int32_t loopType, float start, float end);

  void serialize(eArchive& ar) override;

  // Moves the state on by step; true when its fade is complete.
  virtual bool advance(float step);
  virtual void dump(std::ostream& os, const eAnimate* player) const;
  virtual void reset();
  virtual void restart(float fadeTime, float time);

  int32_t aID = 0;
  float _factor = 1;
  float time = 0;
  float _lastStep = 0;
  float citt = 0;  // current in-track time
  float pitt = 0;  // in-track time before the last advance
  float cott = 0;  // current overall time, never wrapped
  float pott = 0;  // overall time before the last advance
  float bt = 0;    // fade-in duration
  float bs = 0;    // time at which the fade begins
  float w = 1;     // fade weight
  float _interval[2] = {0, 0};
  int32_t LT = 1;
  float bef = 0;  // ease-in share of the fade
  float bet = 0;  // ease-out share of the fade
};
