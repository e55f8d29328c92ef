/*
 * Turns level-script messages into integer messages for the application object: loading a level,
 * activating the next one and opening panels all go through tellApplication, which does nothing
 * when theApplication is null. getCurrentLevel sends an eIntMsg with 0 and reads its argument
 * back, so it depends on the application filling the argument while the message is sent. Restarts
 * and the three statuses go through theGameFlowHooks instead of the application. Level numbers
 * handed to loadLevel are one more than the level-table indices the scripts use.
 */
#include "hud/LevelChanger.h"

#include <cstdio>

#include "app/Application.h"
#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Hooks.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eLevelChanger, "eLevelChanger", 0x3d2646a2, &Gadget::typeInfo, plain, eLevelChanger::dispatcher)

namespace {

// The hub is level 2.
constexpr int32_t kHubLevel = 2;
// The progress record's counters.
constexpr int32_t kMedals = 0, kCristals = 1;

// A number argument as the integer the messages take; 0 without one.
int32_t integerArgument(eMsg* message) {
  const float* n = refMsgFloat(message);
  // The float is truncated; without a number argument the result is 0.
  return n ? truncateToInt(*n) : 0;
}

float statusArgument(eObject* argument) {
  const eFloat* a = eKindCast<eFloat>(argument);
  // A missing or non-float argument reads as 0.
  return a ? a->_value : 0;
}

}  // namespace

int32_t eLevelChanger::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("nextLevel", nullptr);
    e->enumMessage("loadLevelByIdx", &eFloat::typeInfo);
    e->enumMessage("activateNextWorldAndBackToHub", nullptr);
    e->enumMessage("restartScene", nullptr);
    e->enumMessage("showLevelPanel", &eFloat::typeInfo);
    e->enumMessage("activateLevelByIdx", &eFloat::typeInfo);
    e->enumMessage("showLevelStatistic", &eFloat::typeInfo);
    e->enumMessage("setBackToHubItem", &eFloat::typeInfo);
    e->enumStatus("isNextLevelAccessible", nullptr);
    e->enumStatus("isNumCristalsGE", &eFloat::typeInfo);
    e->enumStatus("isNumMedalGE", &eFloat::typeInfo);
    // After the messages and statuses are listed, the enumeration goes to noHandler like any
    // unhandled message.
    return noHandler(object, message);
  }
  eLevelChanger* changer = static_cast<eLevelChanger*>(object);
  if (!changer) return noHandler(object, message);
  if (message->is("nextLevel")) {
    const int32_t c = changer->getCurrentLevel();
    // The program's log is the C stream; the engine's std::cout is silent.
    std::printf("Curent level%i\n", c);
    // Levels are numbered from 1, so the next level is the current number plus one; when nothing
    // answers the current level is 0 and level 1 loads.
    changer->loadLevel(c + 1);
  } else if (message->is("loadLevelByIdx")) {
    const int32_t n = integerArgument(message);
    std::printf("Load level by index %i\n", n);
    // An index is 0-based, so index 0 loads level 1.
    changer->loadLevel(n + 1);
  } else if (message->is("activateNextWorldAndBackToHub")) {
    changer->activateNextLevel();
    // The activation is sent before the hub load, in that order.
    changer->loadLevel(kHubLevel);
  } else if (message->is("restartScene")) {
    E_REQUIRED_HOOK(theGameFlowHooks.requestRestart)();
  } else if (message->is("showLevelPanel") || message->is("activateLevelByIdx") || message->is("setBackToHubItem")) {
    // The message's own name goes on to the application with its truncated number.
    changer->tellApplication(message->getName().c_str(), integerArgument(message));
  } else if (message->is("showLevelStatistic")) {
    // The next level is activated before the statistics panel opens.
    changer->activateNextLevel();
    changer->tellApplication("showLevelStatistic", integerArgument(message));
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eLevelChanger::tellApplication(eMsg* message) {
  if (theApplication) send(theApplication, message);
}

void eLevelChanger::tellApplication(const char* name, int32_t n) {
  eRef<eMsg> message = new eIntMsg(eString(name), n);
  tellApplication(message);
}

void eLevelChanger::loadLevel(int32_t level) { tellApplication("loadLevel", level); }

void eLevelChanger::activateNextLevel() {
  eRef<eMsg> message = new eMsg(eString("activateNextLevel"));
  tellApplication(message);
}

int32_t eLevelChanger::getCurrentLevel() {
  eRef<eIntMsg> message = new eIntMsg(eString("getCurrentLevel"), 0);
  tellApplication(message);
  // The message starts with 0, so the result stays 0 when the application does not answer.
  return message->_arg;
}

bool eLevelChanger::status(const eString& name, eObject* argument) {
  if (name.equalsText("isNextLevelAccessible")) {
    // The level after level c is at index c; none before a level is loaded.
    return E_REQUIRED_HOOK(theGameFlowHooks.isLevelAccessible)(getCurrentLevel());
  }
  if (name.equalsText("isNumCristalsGE"))
    return float(E_REQUIRED_HOOK(theGameFlowHooks.getCounter)(kCristals)) >= statusArgument(argument);
  if (name.equalsText("isNumMedalGE"))
    return float(E_REQUIRED_HOOK(theGameFlowHooks.getCounter)(kMedals)) >= statusArgument(argument);
  return Gadget::status(name, argument);
}
