#pragma once
// The level scripts' way to the application: changing levels, opening
// access to levels and the hub and statistics panels become messages to the
// one application object, which carries them out later (a level load waits
// for the end of the frame). Three conditions read the game's progress. The
// gadget has no state of its own and draws nothing.
//
// eLevelChanger, script messages to theApplication as int messages
// ("loadLevel", "getCurrentLevel" answered in place, ...), "restartScene" as
// theGameApplication's requestRestart, and three conditions over theGame (no
// level loaded or the last level: the next one is not accessible); its two log
// lines go to the program's log (printf).
#include <cstdint>

#include "jix/Gadget.h"

class eLevelChanger : public Gadget {
  E_DECLARE_CLASS(eLevelChanger);

 public:
  // The script messages, then the statuses; a number argument is truncated.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eLevelChanger() = default;

  bool status(const eString& name, eObject* argument) override;

  // Level numbers are 1-based, indices into the level table 0-based.
  void loadLevel(int32_t level);
  void activateNextLevel();
  // The number of the loaded level as the application answers it; 0 when
  // nothing answers.
  int32_t getCurrentLevel();

 private:
  // The message to the application; nothing without one.
  void tellApplication(eMsg* message);
  void tellApplication(const char* name, int32_t n);
};
