#pragma once
// The commands menu items, scripts and the load test send the product
// application (after the listener's 0xffff mask); the deferred dispatch
// carries them out.
#include <cstdint>

namespace menuCommand {

enum : int32_t {
  kNoCommand = 0,
  kRestart = 768,
  kTryAgain = 769,
  kQuickSave = 770,
  kLeaveAndQuit = 771,
  kNextLevel = 772,
  kBackToHub = 773,
  kReload = 774,
  kFirstLevel = 776,
  kReloadScripts = 777,  // the developer's 'c' key
  kFirstSlot = 1024,
  kFirstKey = 1280,
  kOptionsEntered = 1440,
  kOptionsRestore = 1442,
  kSoundCancel = 1456,
  kSoundAccept = 1457,  // also marks "key.ini" for the exit
  kScreenAccept = 1472,
  kScreenCancel = 1473,
  kScreenEnter = 1474,
  kCopyKeyBindings = 1521,
  kDefaultKeyBindings = 1522,
  kControlsAccept = 1534,
  kControlsCancel = 1535,
  // Page openers, headings, question texts and "no" answers: the
  // application does nothing with it.
  kNeutral = 1689,
  kPlotsSmall = 2304,
  kPlotsLarge = 2305,
  kPlotsOff = 2306,
  kFirstPlot = 2320,
  kLastPlot = 2332,
  kSoundEntered = 23282,
  kStatisticNext = 43697,
  kStatisticBackToHub = 43699,
  kStatisticOpenNext = 43705,
  kHubPanelAccept = 43707,
};

}  // namespace menuCommand
