/*
 * Debugging gadgets that watch the owner's animation player. From begin to end, AnimDumper is a
 * post-update callback of the scene that was current at begin. After each update it prints a line
 * when the newest track changes, or in per-frame mode traces every playing state's values beside
 * their change since the previous frame. Per-track records hold those previous values, and records
 * for tracks added later are appended on the fly.
 */
#include "jix/Dumpers.h"

#include <iostream>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "anim/Track.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(AnimDumper, "AnimDumper", 0x00020007, &Gadget::typeInfo, plain, AnimDumper::dispatcher)
E_DEFINE_CLASS(StateDumper, "StateDumper", 0x07ea1234, &Gadget::typeInfo, plain, noHandler)
E_DEFINE_CLASS(MsgDumper, "MsgDumper", 0x07ea1005, &Gadget::typeInfo, plain, noHandler)

namespace {

const char* trackName(const eAnimate& player, int32_t track) {
  return track >= 0 && track < player._tracks.count ? player._tracks[track]->_name.c_str() : "";
}

}  // namespace

int32_t AnimDumper::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // Without a script value, the name filter is empty (every owner) and per-frame logging is on.
    e->enumStringField("name", eField<&AnimDumper::_filterName>(), "");
    e->enumBoolField("perFrameLog", eField<&AnimDumper::_perFrameLog>(), true);
  }
  return noHandler(object, message);
}

void AnimDumper::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  std::cerr << "   registering AnimDumper/PostUpdateCallback for actor " << _owner->getName() << std::endl;
  // With no current scene, nothing is registered, and the gadget never reports.
  if (eScene* scene = eScene::getCurrent()) scene->addPostUpdateCallback(this);
  _records.clear();
  _records.appendRepeated(Record(), _owner->_tracks.count);
  _frameCounter = 0;
}

void AnimDumper::end(Actor* actor, State* state) {
  std::cerr << " unregistering AnimDumper/PostUpdateCallback for actor " << (_owner ? _owner->getName() : eString())
            << std::endl;
  if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
  _records.clear();
  Gadget::end(actor, state);
}

void AnimDumper::postUpdate() {
  if (!_owner) return;
  // A nonempty filter limits output to the owner of that name.
  if (_filterName.length() > 0 && !(_filterName == _owner->getName())) return;
  if (_perFrameLog) {
    traceStates();
    return;
  }
  const eAnimState* newest = _owner->newestState();
  // Prints only when the newest state's track differs from the last one printed; restart sets that
  // back to -1, so the next update prints again.
  if (!newest || newest->aID == _lastTrack) return;
  _lastTrack = newest->aID;
  std::cout << "[AD]: " << _owner->getName() << ": " << _lastTrack << trackName(*_owner, _lastTrack) << std::endl;
}

void AnimDumper::traceStates() {
  ++_frameCounter;
  const eAnimate& player = *_owner;
  // A track added after begin gets its record now; a state naming no track has none.
  if (_records.count < player._tracks.count) _records.appendRepeated(Record(), player._tracks.count - _records.count);
  bool first = true;
  for (const eAnimStateLink* link = player.head(); link; link = link->next) {
    const eAnimState& s = *link->state;
    trace(first ? "%10s -- " : "%10s  - ", first ? _owner->getName().c_str() : "");
    first = false;
    Record none;
    // A state whose track is outside the records writes into a throwaway record, and its
    // differences are taken from zero.
    Record& r = s.aID >= 0 && s.aID < _records.count ? _records[s.aID] : none;
    // A record last seen on frame 5 is kept on frame 6, but reset on frame 7, so a track that
    // skipped a frame shows differences from zero.
    if (r.frame + 1 != _frameCounter) r = Record();
    r.frame = _frameCounter;
    trace("%2i[%15s]: t: %6.2f [%6.2f] --  i: %6.2f [%6.2f], %6.2f [%6.2f] --  o: %6.2f [%6.2f], %6.2f [%6.2f] -- w: "
          "%6.2f [%6.2f] - isPaused: %i\n",
          s.aID, trackName(player, s.aID), double(s.time), double(s.time - r.time), double(s.bt),
          double(s.bt - r.inTransition1), double(s.bs), double(s.bs - r.inTransition2), double(s.bef),
          double(s.bef - r.outTransition1), double(s.bet), double(s.bet - r.outTransition2), double(s.w),
          double(s.w - r.weight), int(player._paused));
    r.inTransition1 = s.bt;
    r.inTransition2 = s.bs;
    r.outTransition1 = s.bef;
    r.outTransition2 = s.bet;
    r.time = s.time;
    r.weight = s.w;
  }
}
