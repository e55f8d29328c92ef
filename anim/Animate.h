#pragma once
// The animation player (eAnimate) of a pivot (its second base) and of the scene
// root: the pivot's named tracks, the short list of playing states, newest
// first, the rate glide and isAwayFromStart. AnimateArchive.cpp holds the
// archive forms.
#include <ostream>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"

#include "core/lang/String.h"

class eArchive;
class eTrack;
class eAnimState;

class eTrackList : public TArray<eRef<eTrack>> {
 public:
  // The index of the first track with this name, -1 when none.
  int32_t indexOf(const char* name) const;
};

// One entry of the state list; holds one reference to its state.
struct eAnimStateLink {
  eAnimStateLink* prev = nullptr;  // towards the head (newer)
  eAnimStateLink* next = nullptr;  // towards the tail (older)
  eRef<eAnimState> state;
};

class eAnimate {
 public:
  eAnimate();
  eAnimate(const eAnimate&) = delete;
  eAnimate& operator=(const eAnimate&) = delete;
  virtual ~eAnimate();

  // An index outside the track list changes nothing.
  virtual void play(int32_t trackIndex, float fadeTime, float startTime);
  // Runs a free clock: one looping state with the track id over an unbounded interval.
  virtual void startTrackId(int32_t trackId, float fadeTime);
  virtual void reset();

  void advance(float step);
  float getRate() const;
  void setRate(float rate, float glideTime);
  void pause() { _paused = true; }
  void resume() { _paused = false; }
  bool isAwayFromStart() const;

  // The animate part of the owning pivot's archive record.
  void serializeAnimate(eArchive& ar);
  void dump(std::ostream& os) const;
  void dumpTracks(std::ostream& os) const;
  void dumpAll(std::ostream& os) const;

  eAnimState* newestState() const { return _head ? _head->state.get() : nullptr; }
  eAnimStateLink* head() const { return _head; }
  eAnimStateLink* tail() const { return _tail; }
  int32_t stateCount() const;

  eTrackList _tracks;
  bool _paused = true;
  float _lastStep = 1;
  float _time = 0;
  // getRate may end a finished glide, so the glide state is mutable.
  mutable float _rateFrom = 1;
  float _rateTo = 1;
  float _rateBlendTime = 0;
  mutable float _rateBlendDuration = 0;
  float _startFrame = 0;
  bool _autoPlay = true;

 private:
  void pushHead(eAnimState* state);
  void dropAllStates();
  // Drops every state older than link, which becomes the tail.
  void dropOlderThan(eAnimStateLink* link);

  eAnimStateLink* _head = nullptr;
  eAnimStateLink* _tail = nullptr;
};

