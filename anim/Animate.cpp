/*
 * Plays tracks through a doubly linked list of state links, newest at the head. play and
 * startTrackId push a new state at the head, and a zero fade first drops all others. advance steps
 * every state by the rate-scaled step; once a newer state finishes fading, every state older than
 * it is dropped. The rate glides linearly from _rateFrom to _rateTo over _rateBlendDuration,
 * measured by _rateBlendTime.
 */
#include "anim/Animate.h"

#include <cstring>
#include <iomanip>

#include "anim/AnimState.h"
#include "anim/Track.h"

// The end of the interval of a free-running clock (bits 0x7149F2CA).
static constexpr float kEndlessInterval = 1e30f;

int32_t eTrackList::indexOf(const char* name) const {
  for (int32_t i = 0; i < count; ++i)
    if (items[i] && items[i]->_name.equalsText(name)) return i;
  return -1;
}

eAnimate::eAnimate() = default;

eAnimate::~eAnimate() {
  // States go with their links before the track references are released.
  dropAllStates();
  _tracks.clear();
}

int32_t eAnimate::stateCount() const {
  int32_t n = 0;
  for (eAnimStateLink* l = _head; l; l = l->next) ++n;
  return n;
}

void eAnimate::pushHead(eAnimState* state) {
  // A link pushed onto an empty list is both head and tail.
  eAnimStateLink* link = new eAnimStateLink;
  link->state = state;
  link->next = _head;
  if (_head)
    _head->prev = link;
  else
    _tail = link;
  _head = link;
}

void eAnimate::dropAllStates() {
  while (_head) {
    eAnimStateLink* next = _head->next;
    delete _head;
    _head = next;
  }
  _tail = nullptr;
}

void eAnimate::dropOlderThan(eAnimStateLink* link) {
  eAnimStateLink* older = link->next;
  // The list is cut first; the older links are deleted, so their prev pointers need no update.
  link->next = nullptr;
  _tail = link;
  while (older) {
    eAnimStateLink* next = older->next;
    delete older;
    older = next;
  }
}

void eAnimate::play(int32_t trackIndex, float fadeTime, float startTime) {
  // An index from a damaged file or a stale state names no track: nothing plays.
  if (trackIndex < 0 || trackIndex >= _tracks.count) return;
  _paused = false;
  // A zero fade is a hard cut; otherwise the older states keep playing beneath the new one until
  // its fade completes.
  if (fadeTime == 0) dropAllStates();
  const eTrack* track = _tracks[trackIndex];
  pushHead(new eAnimState(trackIndex, fadeTime, startTime, track->LT, track->_interval[0], track->_interval[1]));
}

void eAnimate::startTrackId(int32_t trackId, float fadeTime) {
  _paused = false;
  dropAllStates();
  pushHead(new eAnimState(trackId, fadeTime, 0, LT_QUARTZ, 0, kEndlessInterval));
}

void eAnimate::reset() {
  _time = 0;
  setRate(1, 0);
  if (_tracks.count == 0) {
    if (_head) {
      _head->state->reset();
      dropOlderThan(_head);
    }
    return;
  }
  // A player with tracks but no state restarts its first track.
  play(_head ? _head->state->aID : 0, 0, _startFrame);
  _paused = !_autoPlay;
}

void eAnimate::advance(float step) {
  // The glide clock runs on unscaled steps, so a glide lasts its glide time whatever the rate.
  _rateBlendTime += step;
  const float scaled = step * getRate();
  _time += scaled;
  _lastStep = scaled;
  for (eAnimStateLink* l = _head; l; l = l->next) {
    const bool done = l->state->advance(scaled);
    // Walking from the newest: list A (faded), B, C drops B and C. A state that is still fading
    // lets the walk go on to advance the older ones.
    if (done && l->next) {
      dropOlderThan(l);
      break;
    }
  }
}

float eAnimate::getRate() const {
  if (_rateBlendDuration <= 0) return _rateTo;
  const float a = _rateBlendTime / _rateBlendDuration;
  if (a >= 1) {
    // A finished glide clears its duration so later calls return _rateTo at once.
    _rateBlendDuration = 0;
    return _rateTo;
  }
  // For example, a glide from 1 to 3 over 2 with 0.5 elapsed gives a 0.25 and rate 1.5.
  return _rateFrom + a * (_rateTo - _rateFrom);
}

void eAnimate::setRate(float rate, float glideTime) {
  if (glideTime == 0) {
    _rateFrom = _rateTo = rate;
    _rateBlendTime = 0;
    _rateBlendDuration = 0;
    return;
  }
  // A glide begun during another starts from the current blended rate, so the rate does not jump.
  _rateFrom = getRate();
  _rateTo = rate;
  _rateBlendTime = 0;
  _rateBlendDuration = glideTime;
}

bool eAnimate::isAwayFromStart() const {
  // Only a paused-by-default player at normal rate with a state can report true: its newest state
  // plays another track than 0 or stands away from _startFrame.
  if (_autoPlay || getRate() != 1 || !_head) return false;
  const eAnimState* s = _head->state;
  if (s->aID != 0) return true;
  return s->time != _startFrame;
}

void eAnimate::dumpTracks(std::ostream& os) const {
  os << "Tracks: " << std::endl;
  for (int32_t i = 0; i < _tracks.count; ++i) {
    const eTrack* t = _tracks[i];
    os << std::setw(2) << i << ": "
       << "(" << "name: " << t->_name << ", " << "interval: " << t->_interval[0] << ", " << t->_interval[1]
       << ", " << "LT: " << t->LT << ") " << std::endl;
  }
  os << std::endl;
}

void eAnimate::dump(std::ostream& os) const {
  os << "Animate: [rate: " << getRate() << ", startFrame: " << _startFrame << "]" << std::endl;
  for (eAnimStateLink* l = _head; l; l = l->next) l->state->dump(os, this);
  os << std::endl;
}

void eAnimate::dumpAll(std::ostream& os) const {
  dumpTracks(os);
  dump(os);
}
