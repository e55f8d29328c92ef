#pragma once
// The level scripts' way to the application (eLevelChanger): changing levels,
// opening access to levels and the hub and statistics panels become int
// messages to the one application object, theApplication ("loadLevel",
// "getCurrentLevel" answered in place, ...), which carries them out later (a
// level load waits for the end of the frame); "restartScene" becomes
// theGameApplication's requestRestart. Three conditions read the game's
// progress, theGame (no level loaded or the last level: the next one is not
// accessible). The gadget has no state of its own and draws nothing; its two
// log lines go to the program's log (printf).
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
