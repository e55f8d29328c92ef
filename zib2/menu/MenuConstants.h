// What every menu page reads the same way: the pad's buttons as the menus
// name them, the stick push that counts as held, the degree and the answer
// mask that adds no answer.
#pragma once

#include <cstdint>

enum : int32_t {
  kSelectButton = 0,
  kBackButton = 2,
  kMenuKeyA = 8,
  kMenuKeyB = 9,
  kStickUpButton = 10,
  kLeftButton = 11,
  kRightButton = 12,
  kStickDownButton = 13,
};
// A stick pushed past this share counts as its button held.
constexpr float kPush = 0.85f;
constexpr float kDegree = 0.017453292f;
constexpr int32_t kNoMask = 0xfffff;  // adds no answer
