#pragma once
// Keyframes: a time and, per value type, the value with its in and out
// tangents (control quaternions for rotations).
//
// The live count eKeyBase::IC includes copies and temporaries. eFloatKey,
// ePoint3Key and eRotationKey are 16, 40 and 52 bytes, their archive records.
#include <cstdint>
#include <type_traits>

#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"

class eKeyBase {
 public:
  static int32_t IC;  // live keys, temporaries and copies included

  eKeyBase() { ++IC; }
  eKeyBase(const eKeyBase& other) : time(other.time) { ++IC; }
  eKeyBase& operator=(const eKeyBase&) = default;
  ~eKeyBase() { --IC; }

  float time = 0;
};

template <class T>
class eKey : public eKeyBase {
 public:
  using Value = T;

  T value{};
  T inTangent{};
  T outTangent{};
};

typedef eKey<float> eFloatKey;
typedef eKey<ePoint3> ePoint3Key;
typedef eKey<eQuat> eRotationKey;

// The archive record of a key is its memory image.
static_assert(sizeof(eFloatKey) == 16 && sizeof(ePoint3Key) == 40 && sizeof(eRotationKey) == 52);

// A byte move neither makes nor ends a key.
template <class T>
struct eRelocatable<eKey<T>> : std::true_type {};
