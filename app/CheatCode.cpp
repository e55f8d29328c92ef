#include "app/CheatCode.h"

#include <iostream>

#include "app/KeyBindings.h"
#include "app/Pad.h"

const eCheatCode::Code eCheatCode::codes[kCheatCount] = {
    {"OPEN_NEXT_LEVEL", "qqxtoq"},      {"OPEN_ALL_LEVELS", "qtoxxqot"},      {"OPEN_BONUS_LEVELS", "oqtqxotx"},
    {"UNLIMITED_ENERGY", "xqoqtxqo"},   {"UNLIMITED_BOOMERANGS", "otqxqtxq"}, {"STARS_50", "xotqqxt"},
    {"STARS_100", "qoxtqoo"},           {"STARS_150", "tqxqoxt"},             {"STARS_200", "oxqtqqo"},
    {"STARS_250", "qxotxqt"},           {"SHOW_HERO_POS", "txqoqxo"},         {"LOADTEST", "toqxxoqtq"},
};

namespace {

// The letters of the face buttons KF_JUMP, KF_PUNCH, KF_ROLL and KF_THROW.
constexpr char kLetters[] = {'x', 'o', 'q', 't'};
static_assert(KF_JUMP == 0 && KF_THROW == 3, "the face buttons are the first four actions");

}  // namespace

void eCheatCode::begin() {
  typed.clear();
  for (bool& h : held) h = false;
}

void eCheatCode::clearCheats() {
  for (bool& on : cheatOn) on = false;
}

bool eCheatCode::isHoldButtonDown() { return isPadButtonDown(KF_R1); }

// A button counts when it goes up after being seen down: at most one letter
// per button and frame.
bool eCheatCode::wasReleased(int32_t button) {
  const bool down = isPadButtonDown(button);
  if (down && !held[button]) {
    held[button] = true;
    return false;
  }
  if (!down && held[button]) {
    held[button] = false;
    return true;
  }
  return false;
}

void eCheatCode::update() {
  if (!isHoldButtonDown()) {
    typed.clear();
    return;
  }
  for (int32_t n = 0; n < 4; ++n)
    if (wasReleased(n)) typed += kLetters[n];
  match();
}

void eCheatCode::match() {
  if (typed.length() > kTypedKept) typed = typed.right(kTypedKept);
  for (int32_t k = 0; k < kCheatCount; ++k) {
    if (typed.find(eString(codes[k].sequence)) >= 0) {
      activate(k);
      typed.clear();
      return;
    }
  }
}

void eCheatCode::activate(int32_t cheat) {
  // Only the hero's position switches off again; another cheat entered
  // again is only logged.
  const bool switches = !cheatOn[cheat] || cheat == SHOW_HERO_POS;
  if (switches) {
    cheatOn[cheat] = !cheatOn[cheat];
    if (soundServer) soundServer->playCheatSound();
  }
  std::clog << codes[cheat].name << '\n';
}
