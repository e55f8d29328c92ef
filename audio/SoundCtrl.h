#pragma once
// Sound keys on an animation's time line (eSoundCtrl and eSoundKey): an emitter
// holds one controller per animation track id and, while a track plays, fires
// the keys its local time passes (fire plays the keys in [previous, current)).
// Outside its range a controller is silent, loops or ping-pongs (out-of-range
// types none, loop and ping-pong); a step past the last key of a range without
// repetition plays nothing more; a long step walks only the last two cycles it
// reaches; non-finite times fire nothing. prepare preloads the samples and
// makes a lone key of a looped sample a 30-unit loop; a repeating range of
// length <= 0 is refused by prepare and the reader with one warning and fires
// nothing. Records before version 91 skip two words per key and give each key a
// reference entry; from 96 on a key has its random byte. dump; addKey and the
// deprecated form's two warning lines.
#include <cstdint>
#include <ostream>

#include "anim/Ctrl.h"
#include "anim/Key.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class eSndEmiter;

// A key: the sample to play at its time, its volume, and whether volume and
// pitch are jittered.
class eSoundKey : public eKeyBase {
 public:
  eString sampleName;
  float volume = 1;
  uint8_t random = 0;
};

// A byte move neither makes nor ends a key, and moves its name.
template <>
struct eRelocatable<eSoundKey> : std::true_type {};

// Reads past a key reference whose key is not kept, that of a sound's
// record, once its int32 tag is read: 1 none, 0 a key record (which takes an
// entry of the archive's table), n + 2 entry n, which must be a key. False
// for a tag that names no key.
bool skipSoundKeyReference(eArchive& ar, int32_t tag);

enum eOutOfRangeType : int32_t {
  OORT_NONE = 0,
  OORT_LOOP = 2,
  OORT_PINGPONG = 3,
};
// "OORT_NONE", ..., "OORT_<invalid>".
const char* outOfRangeName(int32_t type);

class eSoundCtrl : public eCtrlBase {
  E_DECLARE_CLASS(eSoundCtrl);

 public:
  eSoundCtrl() = default;

  void serialize(eArchive& ar) override;
  void dump(std::ostream& os, int32_t indent) const override;

  // Plays the keys whose time lies in [previous, current) on the emitter. A
  // step spanning many repetitions walks only the last two.
  void fire(float previous, float current, eSndEmiter* emitter);
  // Preloads every key's sample; one key of a looped sample without
  // repetition becomes a loop of 30 units from its time; a repeating range
  // without length is refused (one warning, nothing fires).
  void prepare();
  // Appends a copy and preloads its sample.
  void addKey(const eSoundKey& key);
  // The same, announced as deprecated on the console stream.
  void addKeyDeprecated(const eSoundKey& key);

  int32_t _before = OORT_NONE;
  int32_t _after = OORT_NONE;
  float _start = 0;
  float _end = 0;
  TArray<eSoundKey> _keys;

 private:
  bool repeats() const;
  // False (after one warning) for a repeating range of no length.
  bool checkRange();
  bool _warned = false;
};
