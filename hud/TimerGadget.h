#pragma once
// The stop-watch of timed challenges (eTimerGadget: _time, _paused): counts the
// current scene's time up from "startTiming", or down from initialTimeSec (at
// most an hour) to 0 with "inverse", when it tells its actor "limitHit" once
// (when the countdown would pass 0) and stops. A paused scene clock freezes
// it; a kept actor's restart (keepOverRestart) lets it go on from where it
// stood on the restarted clock.
// "startTiming"/"stopTiming" answer -1 so that other gadgets hear them.
// "checkRecord" keeps the best time (lowest, or most time left counting down;
// "best : mm:ss:hh", formatTime) for as long as the gadget lives, with the
// gadget's state: begin forgets it. Times are in ticks of 1/30 s.
#include <cstdint>

#include "core/lang/String.h"
#include "hud/TextWriterFields2.h"

class eTimerGadget : public eTextWriterFields2 {
  E_DECLARE_CLASS(eTimerGadget);

 public:
  // Its messages, event, status and properties, then the lines' properties.
  // "startTiming" and "stopTiming" answer as not handled, so other gadgets
  // of the state hear them too.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // "mm:ss:hh" of t ticks: minutes wrap at 60, hundredths truncated.
  static eString formatTime(float t);

  eTimerGadget() = default;

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  // Stopped, back at the limit, both lines hidden.
  void restart() override;
  // The scene's clock began again: the time goes on from where it stood.
  void keepOverRestart() override;

  void checkRecord();

  float _start = 0;    // scene time at "startTiming"
  float _elapsed = 0;  // scene time since _start at the last update
  float _time = 0;   // what line 0 shows
  bool _timing = false;
  float _limit = 0;  // initialTimeSec in ticks
  float _initialTimeSec = 0;
  bool _inverse = false;  // counting down from the limit
  bool _visible = false;
  bool _allowRecord = false;  // accepted, not consulted
  bool _recordBroken = false;
  bool _hasRecord = false;
  float _record = 0;
  eString _recordText;  // "best : mm:ss:hh"
};
