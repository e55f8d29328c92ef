/*
 * Drives an actor's animation from its script's states. begin runs a BindAction over every state
 * of the owner's script, storing in each state the index of its track, found by name up the
 * enclosing states; since that index lives in the shared State, each use is range-checked against
 * the owner's own tracks. shiftParam keeps the transition parameter, and applyProperties, on a
 * state entry that switches tracks, turns it or the blend properties into the blend passed to
 * play. Each tick update reads the player's newest animation state to set finished, latency and
 * cycle count, and sendFinished posts the reused "finished" message to the owner.
 */
#include "jix/Anim.h"

#include <algorithm>
#include <iostream>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "anim/Track.h"
#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "jix/ScriptError.h"
#include "jix/ScriptWarnings.h"
#include "jix/State.h"
#include "jix/StateAction.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(Anim, "Anim", 0x00020001, &Gadget::typeInfo, plain, Anim::dispatch)

namespace {

// Ease values are given in percent of half the blend: 50 is a full ease.
constexpr float kEaseScale = 0.02f;

// The index is not checked here; every caller checks it against the track count first.
float trackLength(const eAnimate& player, int32_t track) {
  const eTrack& t = *player._tracks[track];
  return t._interval[1] - t._interval[0];
}

// The first non-empty text up the enclosing states, starting at the state.
const eString* nearest(State* state, eString State::*field) {
  for (State* s = state; s; s = s->_owner)
    if ((s->*field).length() > 0) return &(s->*field);
  return nullptr;
}

class BindAction : public StateAction {
 public:
  explicit BindAction(Anim& anim) : _anim(anim) {}
  void visit(State* state) override { _anim.bindStateAnimation(state); }

 private:
  Anim& _anim;
};

}  // namespace

Anim::Anim() : _finishedMsg(new eFloatMsg(eString("finished"), 0)) { _name = eString("anim"); }

Anim::~Anim() = default;

// An enum message is answered with the declarations and then given to noHandler; every other
// message needs a gadget with an owner.
int32_t Anim::dispatch(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("sendFinishedInLooping", eField<&Anim::_sendFinishedInLooping>(), false);
    e->enumBoolField("useRandomFrame", eField<&Anim::_useRandomFrame>(), false);
    e->enumFloatField("startFrame", eField<&Anim::_startFrame>(), 0);
    e->enumFloatField("blendTime", eField<&Anim::_blendTime>(), 0);
    e->enumFloatField("blendEaseTo", eField<&Anim::_blendEaseTo>(), 0);
    e->enumFloatField("blendEaseFrom", eField<&Anim::_blendEaseFrom>(), 0);
    e->enumBoolField("allowLatencyTrackingSingle", eField<&Anim::_allowLatencyTrackingSingle>(), false);
    e->enumBoolField("allowLatencyTrackingRepeat", eField<&Anim::_allowLatencyTrackingRepeat>(), false);
    e->enumIntField("loopType", eField<&Anim::_loopType>(), -1);
    e->enumIntConst("DEFAULT", -1);
    e->enumIntConst("SINGLE", 0);
    e->enumIntConst("REPEAT", 1);
    e->enumIntConst("QUARTZ", 2);
    e->enumMessage("pause", nullptr);
    e->enumMessage("resume", nullptr);
    e->enumMessage("setRate", &eFloatPair::typeInfo);
    e->enumMessage("setRate", &eFloat::typeInfo);
    e->enumEvent("finished", nullptr);
    e->enumStatus("isFinished", nullptr);
    e->enumStatus("isFinishedN", &eFloat::typeInfo);
    e->enumShiftParam(&eFloatTriple::typeInfo);
    e->enumShiftParam(&eFloatPair::typeInfo);
    e->enumShiftParam(&eFloat::typeInfo);
    return noHandler(object, message);
  }
  Anim* anim = static_cast<Anim*>(object);
  if (!anim || !anim->_owner) return noHandler(object, message);
  if (message->is("pause")) {
    anim->_owner->pauseAnimation();
    return 1;
  }
  if (message->is("resume")) {
    anim->_owner->resumeAnimation();
    return 1;
  }
  if (message->is("setRate")) {
    eRefMsg* carrier = eKindCast<eRefMsg>(message);
    // A "setRate" without argument answers -1; an argument of another class is a script fatal.
    if (!carrier || !carrier->_arg) return -1;
    if (eFloatPair* pair = eKindCast<eFloatPair>(carrier->_arg)) {
      anim->_owner->setRate(pair->_first, pair->_second);
    } else if (eFloat* rate = eKindCast<eFloat>(carrier->_arg)) {
      // A single float sets the rate with a blend time of 0.
      anim->_owner->setRate(rate->_value, 0);
    } else {
      scriptFatal(__FILE__, __LINE__, "Anim::setRate(): unknown msg type %s.", carrier->_arg->getTypeInfo()->name);
    }
    return 1;
  }
  return noHandler(object, message);
}

void Anim::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A parameter left from an earlier run is dropped before binding.
  _pendingParam = nullptr;
  if (!_owner->_script) return;
  BindAction bind(*this);
  _owner->_script->accept(&bind);
}

void Anim::end(Actor* actor, State* state) {
  _pendingParam = nullptr;
  Gadget::end(actor, state);
}

void Anim::bindStateAnimation(State* state) {
  const eString* name = nearest(state, &State::_animName);
  if (!name) {
    state->_animTrack = -1;
    return;
  }
  const eString* prefix = nearest(state, &State::_animPrefix);
  // Prefix "hero" and name "walk" look for "hero_walk"; without a prefix the name alone is looked
  // up.
  const eString full = prefix ? *prefix + "_" + *name : *name;
  // The index is stored in the shared State, so the last actor of the script to begin decides it;
  // -1 when the owner has no such track.
  state->_animTrack = _owner->_tracks.indexOf(full.c_str());
  if (state->_animTrack >= 0) return;
  const std::string frame(66, '@');
  std::cout << frame << std::endl
            << "@WARNING: " << _owner->getName() << "[state: " << state->getFullName() << "]: "
            << "no such animation: \"" << full << "\"." << std::endl
            << frame << std::endl;
  countScriptWarning();
}

bool Anim::status(const eString& name, eObject* argument) {
  if (name.equalsText("isFinished")) return _finished;
  if (name.equalsText("isFinishedN")) {
    const eFloat* n = eKindCast<eFloat>(argument);
    // The count starts at 1 and grows by one per finished repeat cycle, so after two finished
    // cycles it is 3 and "isFinishedN" with 2 holds.
    return n && _cycleCount > n->_value;
  }
  return Gadget::status(name, argument);
}

void Anim::applyProperties(State* state) {
  const int32_t track = state->_animTrack;
  // The index is bound per script: another actor's may name no track here.
  if (!_owner || track < 0 || track >= _owner->_tracks.count) return;
  // The first track starts with no blend and no latency; the pending parameter stays held.
  if (_currentTrack < 0) {
    play(track, 0, 0, 0, 0);
    return;
  }
  if (track == _currentTrack) return;
  float transition = _blendTime;
  float easeFrom = _blendEaseFrom;
  float easeTo = _blendEaseTo;
  // An eFloat sets only the blend time, an eFloatPair the time and ease-from, an eFloatTriple all
  // three; anything else keeps the properties.
  if (const eFloat* t = eKindCast<eFloat>(_pendingParam)) {
    transition = t->_value;
  } else if (const eFloatTriple* t3 = eKindCast<eFloatTriple>(_pendingParam)) {
    transition = t3->_x;
    easeFrom = t3->_y;
    easeTo = t3->_z;
  } else if (const eFloatPair* t2 = eKindCast<eFloatPair>(_pendingParam)) {
    transition = t2->_first;
    easeFrom = t2->_second;
  }
  // A negative blend time becomes 0; the eases are scaled by kEaseScale and clamped to 0..1.
  transition = std::max(transition, 0.0f);
  easeFrom = clamp(easeFrom * kEaseScale, 0, 1);
  easeTo = clamp(easeTo * kEaseScale, 0, 1);
  if (isDebugKeyOn('I')) {
    std::cout << "[" << _owner->_tracks[track]->_name << " / latency: " << _latency << "]" << std::endl << " BEFORE: ";
    _owner->eAnimate::dump(std::cout);
  }
  // The latency left by the last update shifts the new track's start, so an overshoot past the old
  // end is not lost.
  play(track, transition, _latency, easeFrom, easeTo);
  _pendingParam = nullptr;
}

float Anim::getTrackLength(const State* state) const {
  const int32_t track = state ? state->_animTrack : -1;
  if (!_owner || track < 0 || track >= _owner->_tracks.count) return 0;
  return trackLength(*_owner, track);
}

void Anim::play(int32_t track, float transition, float latency, float easeFrom, float easeTo) {
  // A request for the playing track changes nothing, not even the counters.
  if (track == _currentTrack) return;
  _lastTransition = transition;
  _finished = false;
  _cycleCount = 1;
  // With useRandomFrame the start is nextRandom scaled by the track length, otherwise startFrame.
  const float start = _useRandomFrame ? nextRandom() * trackLength(*_owner, track) : _startFrame;
  _currentTrack = track;
  // The shared default is set only around the owner's play and put back to 0 at once, so other
  // plays are not affected.
  eAnimState::defaultBlendStart = start;
  _owner->play(track, transition, start + latency);
  eAnimState::defaultBlendStart = 0;
  if (eAnimState* newest = _owner->newestState()) {
    newest->bef = easeFrom;
    newest->bet = easeTo;
    // A loop type of -1 (DEFAULT) keeps the one the player gave the state.
    if (_loopType >= 0) newest->LT = _loopType;
  }
  _lastEaseFrom = easeFrom;
  _lastEaseTo = easeTo;
  if (isDebugKeyOn('I')) {
    std::cout << " AFTER: ";
    _owner->eAnimate::dump(std::cout);
  }
}

// A parameter that is no eRefCounter becomes null, replacing anything held.
void Anim::shiftParam(State*, State*, eObject* parameter) { _pendingParam = eKindCast<eRefCounter>(parameter); }

void Anim::update(eAnimate& player) {
  const eAnimState* s = player.newestState();
  // Nothing is done without tracks or when the newest state's track is out of range.
  if (player._tracks.count == 0 || !s || s->aID < 0 || s->aID >= player._tracks.count) return;
  const float length = trackLength(player, s->aID);
  const bool wasFinished = _finished;
  // Playing backwards, the track is finished once its time falls below 0; the event goes out only
  // on the change to finished.
  if (player.getRate() < 0) {
    _latency = 0;
    _finished = s->time < 0;
    if (_finished && !wasFinished) sendFinished(player);
  } else if (s->LT == LT_REPEAT) {
    const float cycleEnd = _cycleCount * length;
    if (s->time >= cycleEnd) {
      _finished = true;
      _latency = s->time - cycleEnd;
      _cycleCount += 1;
      if (_sendFinishedInLooping) sendFinished(player);
      if (!_allowLatencyTrackingRepeat) _latency = 0;
    } else {
      _finished = false;
      _latency = 0;
    }
  } else {
    // Any other loop type is finished once time reaches the length; the overshoot is kept as
    // latency only with allowLatencyTrackingSingle.
    _finished = s->time - length >= 0;
    _latency = _finished && _allowLatencyTrackingSingle ? s->time - length : 0;
    if (_finished && !wasFinished) sendFinished(player);
  }
}

void Anim::sendFinished(const eAnimate& player) {
  // One message is reused: its argument is the latency, its tag the player's time truncated to an
  // integer.
  _finishedMsg->_arg = _latency;
  _finishedMsg->_tag = truncateToInt(player._time);
  send(_owner, _finishedMsg);
}

void Anim::restart() {
  _latency = 0;
  _finished = false;
  _currentTrack = -1;
  _cycleCount = 1;
  _pendingParam = nullptr;
  // A restarted gadget has no current track, so the next state entry starts its track without a
  // blend.
  _lastTransition = _lastEaseFrom = _lastEaseTo = 0;
}

void Anim::serialize(eArchive& ar) {
  Gadget::serialize(ar);
  ar.serialize(_latency);
  ar.serialize(_finished);
  // Records before version 64 have no cycle count; loading them starts at 1.
  if (ar.version() >= 64)
    ar.serialize(_cycleCount);
  else if (ar.isLoading())
    _cycleCount = 1;
}
