#pragma once
// The "anim" gadget (Anim) every actor script declares in its root state. Its
// begin binds each state of the owner's script to the owner's animation track
// by name (bindStateAnimation: name and prefix from the nearest enclosing state
// that has one, "prefix_name"; a missing track prints the "@" block and counts
// a script warning). The index is the state's _animTrack, shared by every actor
// of the script (the last to begin binds it; an index beyond the owner's own
// tracks starts nothing). Entering a state plays its track, blending from the
// playing one, with blend values from the properties or the pending shift
// parameter (eFloat, eFloatPair (ease-to from blendEaseTo), eFloatTriple; held
// counted, dropped at end, restart and binding). update sets finished, latency
// and the cycle count and reports the end of the newest track as the event
// "finished". "pause", "resume", "setRate"; getTrackLength(state), end minus
// start of the state's track (0 when it plays none of the owner's); record:
// latency, finished, the cycle count from version 64.
#include <cstdint>

#include "core/lang/Ref.h"
#include "jix/Gadget.h"

class eAnimate;
class eFloatMsg;

class Anim : public Gadget {
  E_DECLARE_CLASS(Anim);

 public:
  Anim();
  ~Anim() override;

  // "pause", "resume" and "setRate" (an eFloatPair: rate and blend time; an
  // eFloat: the rate at once); declares the properties, constants, event,
  // statuses and shift parameter classes.
  static int32_t dispatch(eObject* object, eMsg* message);

  // Gadget's, then every state of the owner's script bound to its track.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // "isFinished", and "isFinishedN" (x): more than x cycles counted.
  bool status(const eString& name, eObject* argument) override;
  // Starts the entered state's track unless it is unbound or already playing.
  void applyProperties(State* state) override;
  // Keeps the parameter for the next state entry that switches tracks.
  void shiftParam(State* from, State* to, eObject* parameter) override;
  // Watches the newest playing state for its end.
  void update(eAnimate& player) override;
  void restart() override;
  // Gadget's record, then latency, finished and (version 64 on) the cycle count.
  void serialize(eArchive& ar) override;

  // Sets the state's track index from its animation name and prefix, found
  // up its enclosing states; a name without track is warned about.
  void bindStateAnimation(State* state);
  // End minus start of the track the state plays; 0 when it plays none.
  float getTrackLength(const State* state) const;
  void play(int32_t track, float transition, float latency, float easeFrom, float easeTo);
  void sendFinished(const eAnimate& player);

  bool _finished = false;
  float _latency = 0;
  float _cycleCount = 1;
  bool _useRandomFrame = false;
  float _startFrame = 0;
  eRef<eFloatMsg> _finishedMsg;
  bool _sendFinishedInLooping = false;
  int32_t _currentTrack = -1;
  bool _allowLatencyTrackingSingle = false;
  bool _allowLatencyTrackingRepeat = false;
  float _lastTransition = 0;
  float _lastEaseFrom = 0;
  float _lastEaseTo = 0;
  float _blendEaseFrom = 0;
  float _blendEaseTo = 0;
  float _blendTime = 0;
  // Held until used, or until the gadget ends, restarts or binds again.
  eRef<eRefCounter> _pendingParam;
  int32_t _loopType = -1;
};
