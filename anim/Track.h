#pragma once
// A named time interval of a pivot's keyframe animation with its loop type.
//
// eTrack here; AnimState.h holds eAnimState; Animate.h the player eAnimate.
#include "core/lang/Object.h"
#include "core/lang/String.h"

// Loop types of tracks and playing states.
enum eLoopType : int32_t {
  LT_SINGLE = 0,  // play once, hold the end
  LT_REPEAT = 1,  // loop over the interval
  LT_QUARTZ = 2,  // free-running time, interval ignored
};

class eTrack : public eRefCounter {
  E_DECLARE_CLASS(eTrack);

 public:
  eTrack() = default;
  eTrack(const eString& name, float start, float end, int32_t loopType)
      : _name(name), _interval{start, end}, LT(loopType) {}
  eTrack(const eTrack& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  eString _name;
  float _interval[2] = {0, 0};
  int32_t LT = LT_SINGLE;
};
