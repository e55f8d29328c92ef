#pragma once
// Debugging gadgets a script can declare: AnimDumper reports what its owner's
// animation player does after every scene update (a post-update callback of the
// current scene from begin to end: "[AD]: " lines when the owner's newest track
// changes, or per-frame records for the debug trace; records made for tracks
// added after begin); StateDumper and MsgDumper have no behaviour of their own.
#include <cstdint>

#include "core/lang/TArray.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class AnimDumper : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(AnimDumper);

 public:
  // The previous values of one track's state, from the frame it was last seen.
  struct Record {
    uint64_t frame = 0;
    float inTransition1 = 0;
    float inTransition2 = 0;
    float outTransition1 = 0;
    float outTransition2 = 0;
    float time = 0;
    float weight = 0;
  };

  // Declares "name" and "perFrameLog".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Gadget's; then registers with the current scene (announced on the
  // standard error stream) and makes one record per track of the owner.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  void restart() override { _lastTrack = -1; }
  // Change mode: one "[AD]: " line whenever the owner's newest track changes.
  // Per-frame mode: every playing state's values and their changes go to the
  // debug trace.
  void postUpdate() override;

  TArray<Record> _records;
  uint64_t _frameCounter = 0;
  eString _filterName;
  bool _perFrameLog = true;
  int32_t _lastTrack = -1;

 private:
  void traceStates();
};

class StateDumper : public Gadget {
  E_DECLARE_CLASS(StateDumper);
};

class MsgDumper : public Gadget {
  E_DECLARE_CLASS(MsgDumper);
};
