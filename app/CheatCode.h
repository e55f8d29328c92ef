#pragma once
// The cheat codes typed on the pad while the game is paused (eCheatCode): with
// KF_R1 held, the face buttons released in turn type the letters x, o, q and t
// (KF_JUMP, KF_PUNCH, KF_ROLL, KF_THROW), and the last 11 letters are kept. The
// lowest-numbered of the twelve stored sequences found among them switches its
// cheat's flag in cheatOn (SHOW_HERO_POS toggles) and logs its name on
// std::clog. One flag per cheat, read (and the one-shot ones cleared) by the
// game flow and the power-ups. Its listener is eCheatCode::SoundServer. A plain
// class; the game progress record owns the one instance and calls clearCheats
// on its reset; the game flow calls begin on pause and update each paused
// frame.
#include <cstdint>

#include "core/lang/String.h"

class eCheatCode {
 public:
  // The cheats in table order; a cheat's number is its flag's.
  enum Cheat : int32_t {
    OPEN_NEXT_LEVEL,
    OPEN_ALL_LEVELS,
    OPEN_BONUS_LEVELS,
    UNLIMITED_ENERGY,
    UNLIMITED_BOOMERANGS,
    STARS_50,
    STARS_100,
    STARS_150,
    STARS_200,
    STARS_250,
    SHOW_HERO_POS,
    LOADTEST,
    kCheatCount
  };
  // The letters a match looks at.
  static constexpr int32_t kTypedKept = 11;
  struct Code {
    const char* name;      // as logged
    const char* sequence;  // over "xoqt"
  };
  static const Code codes[kCheatCount];

  // Told whenever a cheat switches, so that it can play its sound (the menu).
  class SoundServer {
   public:
    virtual ~SoundServer() = default;
    virtual void playCheatSound() = 0;
  };

  // A new sequence: the typed letters and the held buttons forgotten. When
  // the game pauses.
  void begin();
  // When the game resumes: the typed letters wait for the next begin.
  void end() {}
  // Once a frame while the game is paused: types the face buttons released
  // since the last frame and switches the first cheat whose sequence they hold.
  void update();
  // Every cheat off (the game progress is reset).
  void clearCheats();
  // KF_R1 of pad 0 is held (the menu ignores its own buttons meanwhile).
  static bool isHoldButtonDown();
  void setSoundServer(SoundServer* server) { soundServer = server; }

  eString typed;
  bool cheatOn[kCheatCount] = {};
  bool held[4] = {};  // face button n seen held, not yet released
  SoundServer* soundServer = nullptr;

 private:
  bool wasReleased(int32_t button);
  void match();
  void activate(int32_t cheat);
};
