// What scripts, menus and the cheat detector ask of the product application:
// its messages, the menu listener and the rules that open further levels.
#include <cstdio>

#include "app/PadGadget.h"
#include "audio/MusicManager.h"
#include "core/error.h"
#include "core/lang/TypedMsg.h"
#include "core/math/Helpers.h"
#include "scene/MsgArgs.h"
#include "scene/Node.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/Zib2Gamelet.h"
#include "zib2/menu/Menu.h"

namespace {

// "activateNextLevel" opens levels up to this one, in a table at least this long.
constexpr int32_t kLastLevelOpenedInTurn = 23;

}  // namespace

// Gets the gamelet from the object argument. It returns 1 for a handled message and -1 for an
// unknown one or a missing int argument. showLevelStatistic without an int still returns 1 and
// does nothing. activateLevelByIdx without an int is fatal.
int32_t eZib2Gamelet::messageHandler(eObject* object, eMsg* message) {
  eZib2Gamelet* gamelet = static_cast<eZib2Gamelet*>(object);
  eIntMsg* intMsg = eKindCast<eIntMsg>(message);
  if (message->is("enableBackToHubInMenu")) {
    gamelet->_backToHubItem._visible = true;
    return 1;
  }
  if (message->is("setBackToHubItem")) {
    if (!intMsg) return -1;
    gamelet->_backToHubItem._visible = intMsg->_arg != 0;
    return 1;
  }
  if (message->is("showLevelPanel")) {
    if (!intMsg) return -1;
    if (theMenu) theMenu->showLevelPanel(intMsg->_arg != 0);
    return 1;
  }
  if (message->is("showLevelStatistic")) {
    if (intMsg) {
      gamelet->_statisticsPending = true;
      gamelet->_statisticsArgument = intMsg->_arg;
    }
    return 1;
  }
  // Both are acknowledged and have no effect.
  if (message->is("enableSteering") || message->is("disableSteering")) return 1;
  if (message->is("getCurrentLevel")) {
    if (!intMsg) return -1;
    intMsg->_arg = gamelet->_loadedLevel;
    return 1;
  }
  // Unfreezes first. The level comes from an int argument, or from a float reference passed
  // through truncateToInt; with neither, -1 goes to menuCallback.
  if (message->is("loadLevel")) {
    gamelet->_frozen = false;
    int32_t level = -1;
    if (intMsg) {
      level = intMsg->_arg;
    } else if (const float* value = refMsgFloat(message)) {
      level = truncateToInt(*value);
    }
    gamelet->menuCallback(level);
    return 1;
  }
  if (message->is("activateNextLevel")) {
    gamelet->activateNextLevel();
    return 1;
  }
  if (message->is("altF4")) {
    gamelet->_altF4Pending = true;
    std::printf("ALT - F4\n");
    return 1;
  }
  if (message->is("activateLevelByIdx")) {
    if (!intMsg) E_FATAL("activateLevelByIdx requires int msg !");
    // Opens the level after the given index; an index outside the table is ignored. An argument of
    // 3 makes level(4) accessible.
    const int32_t next = intMsg->_arg + 1;
    if (next >= 0 && next < theGame.levelCount()) theGame.level(next)->_accessible = true;
    return 1;
  }
  return -1;
}

// Freeze and unfreeze compare the whole command. Other commands are matched on their low 16 bits,
// and whatever is not handled here is queued in _pendingCommand for later. Always returns true.
bool eZib2Gamelet::menuCallback(int32_t command) {
  if (command == kFreezeCode) {
    _frozen = true;
    theMusicManager()->mute();
    theGame._cheats.begin();
    std::printf("frozen = true;\n");
  } else if (command == kUnfreezeCode) {
    _frozen = false;
    theMusicManager()->turnOn();
    std::printf("frozen = false;\n");
    clearReleaseLatches(0xf);
  } else if ((command & 0xffff) == kNewGameCommand) {
    newGame();
  } else if ((command & 0xffff) == kLoadGameCommand) {
    _loadMenu.loadGame(0);
  } else {
    _pendingCommand = command & 0xffff;
  }
  return true;
}

// Resets the game and sends "newGame" to the hero, if there is one. The menu is then set as for a
// game in progress: abandon shown, new game and load hidden.
void eZib2Gamelet::newGame() {
  theGame.reset();
  if (eNode* hero = getHero()) {
    const eRef<eMsg> message = new eMsg(eString("newGame"));
    send(hero, message);
  }
  _newGameItem._visible = false;
  _abandonItem._visible = true;
  _loadGameItem._visible = false;
}

// _loadedLevel is one-based and level() is zero-based, so level(_loadedLevel) is the level after
// the current one. Example: at level 5, table entry 5, the sixth, opens. Nothing opens past entry
// 22, or when the table has fewer than 23 levels.
void eZib2Gamelet::activateNextLevel() {
  std::printf("_loadedLevel: %i\n", _loadedLevel);
  if (_loadedLevel == -1 || _loadedLevel >= kLastLevelOpenedInTurn || theGame.levelCount() < kLastLevelOpenedInTurn)
    return;
  std::printf("zeroBasedLevelIndex: %i\n", _loadedLevel - 1);
  theGame.level(_loadedLevel)->_accessible = true;
}

// Each flag is cleared before it is acted on, so every cheat acts once per setting. Opening the
// next level goes through menuCallback, which queues kNextLevelCommand.
void eZib2Gamelet::checkCheatFlags() {
  bool* flags = theGame._cheats.cheatOn;
  if (flags[eCheatCode::OPEN_NEXT_LEVEL]) {
    flags[eCheatCode::OPEN_NEXT_LEVEL] = false;
    std::printf("OPEN_NEXT_LEVEL: _loadedLevel: %i", _loadedLevel);
    menuCallback(kNextLevelCommand);
  }
  if (flags[eCheatCode::LOADTEST]) {
    flags[eCheatCode::LOADTEST] = false;
    _loadTest = true;
  }
  if (flags[eCheatCode::OPEN_ALL_LEVELS]) {
    flags[eCheatCode::OPEN_ALL_LEVELS] = false;
    for (int32_t i = 0; i < theGame.levelCount(); ++i) theGame.level(i)->_accessible = true;
  }
}
