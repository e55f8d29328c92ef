#include "audio/SoundCtrl.h"

#include <cmath>
#include <iostream>

#include "audio/Emitter.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "core/io/Archive.h"

E_DEFINE_CLASS(eSoundCtrl, "eSoundCtrl", 0x44444555, &eCtrlBase::typeInfo, zeroFilled, noHandler)

namespace {

// Marks the reference-table entries of keys, which no object stands for: the
// keys of old archives' controllers and those of sound records. A
// back-reference to one is refused like one to any entry that is not an
// object, unless it names a key.
const char kSoundKeyEntry = 0;

bool repeating(int32_t type) { return type == OORT_LOOP || type == OORT_PINGPONG; }

// Cycle numbers stay far inside 64 bits whatever the times; the walk never
// spans more than two of them.
int64_t clampCycle(double cycle) {
  constexpr double kLimit = 1e15;
  return int64_t(cycle < -kLimit ? -kLimit : cycle > kLimit ? kLimit : cycle);
}

void serializeKey(eArchive& ar, eSoundKey& key) {
  ar.serialize(key.time);
  ar.serializeString(key.sampleName);
  ar.serialize(key.volume);
  if (ar.version() >= 96)
    ar.serialize(key.random);
  else
    key.random = 0;
}

}  // namespace

bool skipSoundKeyReference(eArchive& ar, int32_t tag) {
  if (tag == 1) return true;
  if (tag == 0) {
    // The entry first, as an object record takes its own before its body.
    ar.refTable().addItem(nullptr, &kSoundKeyEntry);
    eSoundKey key;
    serializeKey(ar, key);
    return true;
  }
  const eArchiveRefTable::Item* item = tag >= 2 ? ar.refTable().get(tag - 2) : nullptr;
  return item && item->kind == &kSoundKeyEntry;
}

const char* outOfRangeName(int32_t type) {
  switch (type) {
    case OORT_NONE:
      return "OORT_NONE";
    case OORT_LOOP:
      return "OORT_LOOP";
    case OORT_PINGPONG:
      return "OORT_PINGPONG";
    default:
      return "OORT_<invalid>";
  }
}

bool eSoundCtrl::repeats() const { return repeating(_before) || repeating(_after); }

bool eSoundCtrl::checkRange() {
  if (!repeats() || _end - _start > 0) return true;
  if (!_warned) {
    std::cout << "WARN: eSoundCtrl: repeating range (" << _start << ", " << _end
              << ") has no length; its keys never play" << std::endl;
    _warned = true;
  }
  return false;
}

void eSoundCtrl::fire(float previous, float current, eSndEmiter* emitter) {
  const int32_t n = _keys.count;
  if (n == 0) return;
  const double start = _start, end = _end, length = end - start;
  const bool beforeRepeats = repeating(_before), afterRepeats = repeating(_after);
  // A repeating range without length would never end the walk.
  if ((beforeRepeats || afterRepeats) && !(length > 0)) return;
  if (!std::isfinite(previous) || !std::isfinite(current) || !std::isfinite(start) || !std::isfinite(end)) return;
  const double p = previous, c = current;
  if (!beforeRepeats && start >= c) return;
  if (!afterRepeats && end < p) return;

  auto typeOf = [&](int64_t cycle) { return cycle < 0 ? _before : _after; };
  auto backwards = [&](int64_t cycle) { return typeOf(cycle) == OORT_PINGPONG && (cycle & 1) != 0; };
  auto cycleOf = [&](double t) { return clampCycle(std::floor((t - start) / length)); };
  // The index the walk starts from at local time t of the cycle (which may
  // advance); -1 when a cycle without repetition has no key left.
  auto firstKey = [&](double t, int64_t& cycle) -> int32_t {
    if (backwards(cycle)) {
      // The last key whose mirrored time is not yet passed.
      const double mirror = start + end - t;
      for (int32_t k = n - 1; k >= 0; --k)
        if (_keys[k].time <= mirror) return k;
      ++cycle;
      return 0;
    }
    if (t < _keys[0].time) return 0;
    if (t > _keys[n - 1].time) {
      if (!repeating(typeOf(cycle))) return -1;
      ++cycle;
      return backwards(cycle) ? n - 1 : 0;
    }
    for (int32_t k = 0; k < n; ++k)
      if (_keys[k].time >= t) return k;
    return n - 1;
  };

  int64_t cycle = 0;
  int32_t index = 0;
  if (p < start && !beforeRepeats) {
    index = 0;
  } else if (p < start || p > end) {
    cycle = cycleOf(p);
    index = firstKey(p - double(cycle) * length, cycle);
  } else {
    index = firstKey(p, cycle);
  }
  if (index < 0) return;

  // A long step walks only the last two cycles it reaches.
  int64_t lastCycle = cycleOf(c);
  if (!afterRepeats && lastCycle > 0) lastCycle = 0;
  if (cycle < lastCycle - 1) {
    cycle = lastCycle - 1;
    index = backwards(cycle) ? n - 1 : 0;
  }

  while (cycle <= lastCycle + 1) {
    const eSoundKey& key = _keys[index];
    const int32_t type = typeOf(cycle);
    const bool back = backwards(cycle);
    const double at = (back ? start + end - key.time : double(key.time)) + double(cycle) * length;
    if (c <= at) break;
    if (start <= key.time && key.time <= end) emitter->playKey(eAudio::getSample(key.sampleName.c_str()), key);
    if (back) {
      if (index == 0)
        ++cycle;
      else
        --index;
    } else if (index < n - 1) {
      ++index;
    } else if (type == OORT_LOOP) {
      ++cycle;
      index = 0;
    } else if (type == OORT_PINGPONG) {
      ++cycle;
    } else {
      break;
    }
  }
}

void eSoundCtrl::prepare() {
  for (const eSoundKey& key : _keys) eAudio::getSample(key.sampleName.c_str());
  if (_keys.count == 1 && (_before == OORT_NONE || _after == OORT_NONE)) {
    const eSample* sample = eAudio::getSample(_keys[0].sampleName.c_str());
    if (sample && sample->isLooped()) {
      // Passed again every 30 units, the key keeps its loop playing.
      _before = _after = OORT_LOOP;
      _start = _keys[0].time;
      _end = _keys[0].time + 30;
    }
  }
  checkRange();
}

void eSoundCtrl::addKey(const eSoundKey& key) {
  new (_keys.addSlot()) eSoundKey(key);
  eAudio::getSample(key.sampleName.c_str());
}

void eSoundCtrl::addKeyDeprecated(const eSoundKey& key) {
  for (int i = 0; i < 2; ++i) std::cout << "WARN: eSoundCtrl::addKey: deprecated. memleaks friendly..." << std::endl;
  addKey(key);
}

void eSoundCtrl::serialize(eArchive& ar) {
  ar.serialize(_before);
  ar.serialize(_after);
  ar.serialize(_start);
  ar.serialize(_end);
  int32_t n = _keys.count;
  ar.serialize(n);
  if (ar.isLoading()) {
    // Archives before version 91 wrote each key as an object record of its own.
    const bool oldKeys = ar.version() < 91;
    ar.checkCount(n, 12 + (oldKeys ? 8 : 0));
    _keys.clear();
    _keys.setCapacity(n);
    for (int32_t i = 0; i < n; ++i) {
      if (oldKeys) {
        int32_t skipped[2];
        ar.serialize(skipped[0]);
        ar.serialize(skipped[1]);
        ar.refTable().addItem(nullptr, &kSoundKeyEntry);
      }
      eSoundKey* key = new (_keys.addSlot()) eSoundKey;
      serializeKey(ar, *key);
    }
    checkRange();
  } else {
    for (eSoundKey& key : _keys) serializeKey(ar, key);
  }
}

void eSoundCtrl::dump(std::ostream& os, int32_t) const {
  os << "SoundCtrl: " << outOfRangeName(_before) << " " << outOfRangeName(_after) << "(" << _start << ", " << _end
     << ")" << std::endl;
  os << _keys.count << " items" << std::endl;
  for (int32_t i = 0; i < _keys.count; ++i)
    os << "#" << i << ": key.time: " << _keys[i].time << ", sampleName: " << _keys[i].sampleName.c_str()
       << ", key.volume: " << _keys[i].volume << std::endl;
}
