/*
 * Keeps one playing track's fade weight and its two clocks: the in-track time (citt), which
 * follows the loop type, and the overall time (cott), which is never wrapped. The constructor,
 * reset and restart set all four times to the same value. advance saves the current times into
 * pitt and pott before moving, so each pair spans exactly the last step. dump prints the fields,
 * with the track name when the player has that index.
 */
#include "anim/AnimState.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "anim/Track.h"
#include "core/io/Archive.h"
#include "core/math/Helpers.h"

float eAnimState::defaultBlendStart = 0;

eAnimState::eAnimState(int32_t trackIndex, float fadeTime, float startTime, int32_t loopType, float start, float end)
    : aID(trackIndex), time(startTime), bt(fadeTime), bs(defaultBlendStart), _interval{start, end}, LT(loopType) {
  if (fadeTime <= 0)
    w = 1;
  else
    w = std::min(startTime / fadeTime, 1.0f);
  citt = pitt = cott = pott = start + startTime;
}

bool eAnimState::advance(float step) {
  pitt = citt;
  pott = cott;
  time += step;
  _lastStep = step;

  bool faded = true;
  if (bt > 0) {
    // Progress through the fade, e.g. bs 0, bt 2, time 1 gives 0.5, shaped by the ease shares; the
    // state reports done only once this reaches 1.
    const float a = (time - bs) / bt;
    if (a >= 1) {
      w = 1;
    } else {
      w = easeInOut(a, bef, bet);
      faded = false;
    }
  } else {
    w = 1;
  }

  const float s = _interval[0], e = _interval[1];
  switch (LT) {
    case LT_SINGLE:
      cott = s + time;
      // A NaN time fails the comparison and is used as it is.
      citt = s + (time < e - s || std::isnan(time) ? time : e - s);
      break;
    case LT_REPEAT:
      if (e - s == 0) {
        citt = cott = s;
      } else {
        // Repeat wraps in double: s 10, e 20, time 25 gives citt 15, cott 35.
        citt = s + float(std::fmod(double(time), double(e - s)));
        cott = s + time;
      }
      break;
    default:
      // Other loop types, such as the free clock, ignore the interval and use the raw time.
      citt = cott = time;
      break;
  }
  return faded;
}

void eAnimState::reset() {
  // With bt 0 the next advance keeps the weight at 1.
  bs = 0;
  time = 0;
  bt = 0;
  w = 1;
  citt = pitt = cott = pott = _interval[0];
}

void eAnimState::restart(float fadeTime, float t) {
  bs = 0;
  bt = fadeTime;
  bef = bet = 0;
  _factor = 1;
  time = t;
  w = fadeTime > 0 ? std::min(t / fadeTime, 1.0f) : 1;
  _lastStep = 0;
  citt = pitt = cott = pott = _interval[0] + t;
}

void eAnimState::dump(std::ostream& os, const eAnimate* player) const {
  os << " aID:  " << aID;
  if (player && player->_tracks.count > 0 && aID >= 0 && aID < player->_tracks.count)
    os << "  [" << player->_tracks[aID]->_name << "]";
  os << " time: " << time << " citt: " << citt << " pitt: " << pitt << " cott: " << cott << " pott: " << pott
     << " bt: " << bt << " bs: " << bs << " bef: " << bef << " bet: " << bet << " w: " << w << std::endl;
}
