// The product application's menus: every page and item is a member, filled
// once at initialisation from the level table and the language table, and
// the pause menu's entries shown or hidden after every level load and
// restart; and the key configuration's commands between the binding table
// and the controls page. The pages hold pointers to the items; nothing here
// allocates.
#include "app/KeyBindings.h"
#include "app/SaveGame.h"
#include "core/Lang.h"
#include "core/error.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/MenuCommands.h"
#include "zib2/game/Zib2Gamelet.h"

namespace {

using namespace menuCommand;

// The actions the controls page configures, in its order.
constexpr int32_t kConfiguredActions[eZib2Gamelet::kConfigurableActions] = {
    KF_JUMP,     KF_PUNCH, KF_ROLL,  KF_THROW,    KF_STRAFE,    KF_FPP,   KF_RESET_CAMERA, KF_FORWARD,
    KF_BACKWARD, KF_LEFT,  KF_RIGHT, KF_RFORWARD, KF_RBACKWARD, KF_RLEFT, KF_RRIGHT,
};

// In a table that starts with the hub ("21_ladownia"): the hub, the race and
// the levels that do not lead back to the hub.
constexpr int32_t kHubLevel = 1;
// kRaceLevel and kSpecialLevels are read only when _firstLevelIsHub is set.
constexpr int32_t kRaceLevel = 13;
constexpr int32_t kSpecialLevels[] = {7, 12, 16, 20, 23};

// Sets red, green and blue only; other _color entries keep their values.
void setColor(eMenuItem& item, float r, float g, float b) {
  item._color[0] = r;
  item._color[1] = g;
  item._color[2] = b;
}

// Looks a key up in the language table.
eWString text(const char* key) { return theLang.convert(eString(key)); }

// The developers' entries are drawn in this colour.
void setDeveloperColor(eMenuItem& item) { setColor(item, 0.5f, 0.5f, 0.0f); }

}  // namespace

// Fills every page with pointers to member items, so items appended to _mainMenu before their
// set() call, like the question openers, show their final text. Main menu order: new race; load,
// new game, save, back to hub and abandon when levels are not few; credits; options; the
// questions; exit last.
void eZib2Gamelet::buildMenus() {
  const int32_t levels = theGame.levelCount();
  // Aborts before the loop below can index more than kMaxLevels level items.
  if (levels > kMaxLevels) E_FATAL("Too many levels. Increase MAX_LEVELS.");

  // The developers' pages.
  _chooseLevelItem.set(u"Choose level", kNoCommand, &_levelPage);
  _chooseBonusLevelItem.set(u"Choose bonus level", kNoCommand, &_bonusLevelPage);
  for (eMenuItem* opener : {&_chooseLevelItem, &_chooseBonusLevelItem}) setDeveloperColor(*opener);
  // Both level pages return to the main menu, and going back sends kNeutral.
  for (eMenuItemGroup* page : {&_levelPage, &_bonusLevelPage}) {
    page->_parent = &_mainMenu;
    page->_backCommand = kNeutral;
  }
  for (int32_t i = 0; i < levels; ++i) {
    eMenuItem& item = _levelItems[i];
    const eWString& title = theGame.level(i)->_title;
    // Commands are one-based: table index 0 sends command 1. Titles beginning "Bonus:" go to the
    // bonus page.
    item.set(title, i + 1, nullptr);
    item._scale = 0.45f;
    (title.startsWith(u"Bonus:") ? _bonusLevelPage : _levelPage).addItem(&item);
  }
  _nextLevelItem.set(u"Next level", kNextLevel, nullptr);
  _restartItem.set(u"Restart", kRestart, nullptr);
  _reloadItem.set(u"Reload", kReload, nullptr);
  _tryAgainItem.set(u"Try Again", kTryAgain, nullptr);
  _quickSaveItem.set(u"QuickSave", kQuickSave, nullptr);
  _reloadScriptsItem.set(u"Reload scripts", kReloadScripts, nullptr);
  for (eMenuItem* item : {&_nextLevelItem, &_restartItem, &_reloadItem, &_tryAgainItem, &_reloadScriptsItem})
    setDeveloperColor(*item);
  _plotsItem.set(u"Plots", kNoCommand, &_plotsPage);
  setDeveloperColor(_plotsItem);
  _plotSizeItems[0].set(u"large", kPlotsLarge, nullptr);
  _plotSizeItems[1].set(u"small", kPlotsSmall, nullptr);
  _plotSizeItems[2].set(u"disable", kPlotsOff, nullptr);
  for (eMenuItem& item : _plotSizeItems) _plotsPage.addItem(&item);
  // Plot i sends kFirstPlot + i and is labelled "plot i".
  for (int32_t i = 0; i < kPlots; ++i) {
    _plotItems[i].set(eWString(eString::format("plot %d", i)), kFirstPlot + i, nullptr);
    _plotsPage.addItem(&_plotItems[i]);
  }

  // Hidden here; nothing in this file shows it again.
  _creditsItem.set(text("credits"), kNoCommand, &_creditsPage);
  _creditsItem._visible = false;
  _newGameItem.set(text("new_game"), kNoCommand, nullptr);
  // The main menu keeps the new-game item and its command. menuCallback recognises kNewGameCommand
  // by its low 16 bits and calls newGame.
  _mainMenu._newGameItem = &_newGameItem;
  _mainMenu._mcNewGameCommand = kNewGameCommand;
  // Starting a new race sends the same command as the developers' Restart.
  _newRaceItem.set(text("new_race"), kRestart, nullptr);
  setColor(_newRaceItem, 0.9f, 0.9f, 0.9f);

  // The credits page's two lines are the project's own.
  _publisherLine.set(u"Made with the project's own tools", kNoCommand, nullptr);
  _secondPublisherLine.set(u"Thank you for playing", kNoCommand, nullptr);
  setColor(_publisherLine, 1.0f, 0.1f, 0.1f);
  setColor(_secondPublisherLine, 0.2f, 1.0f, 0.5f);
  for (eMenuItem* line : {&_publisherLine, &_secondPublisherLine}) {
    line->_scale = 0.7f;
    line->_enabled = false;
    _creditsPage.addItem(line);
  }
  // One _backItem object serves the credits, plots and options pages, and it always leads to
  // _mainMenu.
  _creditsPage.addItem(&_backItem);
  _creditsPage._parent = &_mainMenu;
  _creditsPage._backCommand = kNeutral;

  _backItem.set(text("back"), kNoCommand, &_mainMenu);
  _backItem._gap = 32;
  _plotsPage.addItem(&_backItem);

  _mainMenu.addItem(&_newRaceItem);
  // A table of fewer than six levels offers only a new race, options and exit.
  if (!_fewLevels) {
    for (eMenuItem* item : {&_loadGameItem, &_newGameItem, &_saveGameItem, &_backToHubItem, &_abandonItem})
      _mainMenu.addItem(item);
    for (eSaveMenuGroup* page : {&_loadMenu, &_saveMenu}) {
      page->_parent = &_mainMenu;
      page->_backCommand = kNeutral;
    }
  }
  _mainMenu.addItem(&_creditsItem);

  // The question builders run after _abandonItem and _backToHubItem were appended at 263. They
  // fill in those items' text and targets. _exitItem is appended only after it is built.
  buildAbandonQuestion();
  buildBackToHubQuestion();
  buildExitQuestion();
  buildLoadSaveMenus();
  buildOptionsMenu();
  _mainMenu.buildQuestions(false);
  _mainMenu.addItem(&_exitItem);
}

void eZib2Gamelet::buildLoadSaveMenus() {
  // The load page lists the slots that hold saves; the player chooses one.
  _loadGameItem.set(text("load_game"), kNoCommand, &_loadMenu);
  _saveGameItem.set(text("save_game"), kSaveGameCommand, &_saveMenu);
  _cancelLoadItem.set(text("cancel_load"), kNoCommand, &_mainMenu);
  _cancelSaveItem.set(text("cancel_save"), kNoCommand, &_mainMenu);
  // Cancel sits 64 below the slots, while the -32 gap pulls each heading up.
  _cancelLoadItem._gap = _cancelSaveItem._gap = 64;
  _saveHeading.set(text("save_game"), kNeutral, nullptr);
  setColor(_saveHeading, 0.9f, 0.34f, 0.0f);
  _loadHeading.set(text("load_game"), kNeutral, nullptr);
  setColor(_loadHeading, 1.0f, 0.4f, 0.1f);
  for (eMenuItem* heading : {&_loadHeading, &_saveHeading}) {
    heading->_gap = -32;
    heading->_enabled = false;
  }
  // Heading, the six slots, cancel: the order the slot pages expect.
  _loadMenu.addItem(&_loadHeading);
  _saveMenu.addItem(&_saveHeading);
  // Load and save pages share the labels "slot 0" onward. Slot i sends kFirstSlot + i on both
  // pages.
  for (int32_t i = 0; i < eSaveMenuGroup::kSlots; ++i) {
    const eWString slot(eString::format("slot %d", i));
    _loadSlotItems[i].set(slot, kFirstSlot + i, nullptr);
    _saveSlotItems[i].set(slot, kFirstSlot + i, nullptr);
    _loadMenu.addItem(&_loadSlotItems[i]);
    _saveMenu.addItem(&_saveSlotItems[i]);
  }
  _loadMenu.addItem(&_cancelLoadItem);
  _saveMenu.addItem(&_cancelSaveItem);
  for (eSaveMenuGroup* page : {&_loadMenu, &_saveMenu}) {
    // Both slot pages are drawn 64 units higher.
    page->_yOffset = -64;
    page->buildQuestions(false);
  }
}

// Options order: heading, controls, sound, back. The options item is appended to the main menu
// only after its page is complete.
void eZib2Gamelet::buildOptionsMenu() {
  _optionsItem.set(text("options"), kOptionsEntered, &_optionsPage);
  _optionsHeading.set(text("options"), kNeutral, nullptr);
  setColor(_optionsHeading, 0.9f, 0.34f, 0.0f);
  _optionsHeading._gap = -32;
  _optionsHeading._enabled = false;
  _optionsPage.addItem(&_optionsHeading);
  _optionsPage._parent = &_mainMenu;
  _optionsPage._backCommand = kNeutral;
  buildControlsMenu();
  buildSoundMenu();
  _optionsPage.addItem(&_backItem);
  _mainMenu.addItem(&_optionsItem);
}

void eZib2Gamelet::buildControlsMenu() {
  // Entering it also sends 1521, which copies the bindings of that moment
  // into the key controls at the end of the same frame.
  _controlsItem.set(text("controls"), kCopyKeyBindings, &_controlsPage);
  _optionsPage.addItem(&_controlsItem);
  // Each row's command is kFirstKey plus the action's id, not the row number; row 0, jump, sends
  // kFirstKey + KF_JUMP. The name comes from the language table.
  for (int32_t i = 0; i < kConfigurableActions; ++i) {
    const int32_t action = kConfiguredActions[i];
    eKeyConfigMenuGroup& control = _keyControls[i];
    control._name = text(keyFunctionNames[action]);
    control._action = action;
    eMenuItem& item = _keyItems[i];
    item.set(eWString(), kFirstKey + action, nullptr);
    item._scale = 0.3f;
    _controlsPage.addKeyItem(&item, &control);
  }
  // Fills the rows from the current bindings at once, so the page shows them before it is first
  // entered.
  keyConfigCommand(kCopyKeyBindings);
  // Accept, defaults and cancel all return to the options page. Only accept and defaults change
  // the bindings, through keyConfigCommand.
  _controlsAcceptItem.set(text("accept"), kControlsAccept, &_optionsPage);
  _controlsDefaultsItem.set(text("defaults"), kDefaultKeyBindings, &_optionsPage);
  _controlsCancelItem.set(text("cancel"), kControlsCancel, &_optionsPage);
  for (eMenuItem* item : {&_controlsAcceptItem, &_controlsDefaultsItem, &_controlsCancelItem}) {
    item->_scale = 0.5f;
    _controlsPage.addItem(item);
  }
  _controlsAcceptItem._gap = 32;
  _controlsPage._scale = 0.75f;
}

// Leaving the sound page by its back command sends kSoundCancel, the same as its cancel item.
void eZib2Gamelet::buildSoundMenu() {
  constexpr float kItemSize = 0.55f;
  _soundItem.set(text("sound"), kSoundEntered, &_soundPage);
  _optionsPage.addItem(&_soundItem);
  _soundPage.addItem(&_soundVolumeItem);
  _soundPage.addItem(&_musicVolumeItem);
  _soundPage._scale = 0.8f;
  _soundPage._parent = &_optionsPage;
  _soundPage._backCommand = kSoundCancel;
  _soundCancelItem.set(text("cancel"), kSoundCancel, &_optionsPage);
  _soundAcceptItem.set(text("accept"), kSoundAccept, &_optionsPage);
  _soundAcceptItem._gap = 32;
  for (eMenuItem* item : {&_soundAcceptItem, &_soundCancelItem}) {
    item->_scale = kItemSize;
    _soundPage.addItem(item);
  }
  // The volume counters draw these items themselves.
  _soundVolumeItem.set(u"xxx", kNeutral, &_soundVolumeCounter);
  _musicVolumeItem.set(u"xxx", kNeutral, &_musicVolumeCounter);
  for (eMenuItem* item : {&_soundVolumeItem, &_musicVolumeItem}) item->_scale = kItemSize;
  _soundVolumeCounter._caption = text("sound_volume");
  _musicVolumeCounter._caption = text("music_volume");
}

// Appends three items to the page: the question (disabled, word-wrapped, pulled up 32), yes and
// no. Yes sends yesCommand and opens nothing. No is the default item; it sends kNeutral and opens
// noPage.
void eZib2Gamelet::buildYesNoQuestion(eMenuItemGroup& page, eMenuItem& question, eMenuItem& yes, eMenuItem& no,
                                      const char* key, eMenuItemGroup* noPage, int32_t yesCommand) {
  yes.set(text("menu_yes"), yesCommand, nullptr);
  no.set(text("menu_no"), kNeutral, noPage);
  no._isDefault = true;
  question.set(text(key), kNeutral, nullptr);
  question._enabled = false;
  question._gap = -32;
  question._wordWrap = true;
  page.addItem(&question);
  page.addItem(&yes);
  page.addItem(&no);
}

void eZib2Gamelet::buildExitQuestion() {
  eMenuItem* items = _exitQuestionItems;
  // Yes here sends kLeaveAndQuit; no returns to the main menu.
  buildYesNoQuestion(_exitQuestion, items[0], items[1], items[2], "are_you_sure_exit", &_mainMenu, kLeaveAndQuit);
  _exitItem.set(text("exit"), kNeutral, &_exitQuestion);
}

void eZib2Gamelet::buildAbandonQuestion() {
  eMenuItem* items = _abandonQuestionItems;
  // Confirming abandon sends kFirstLevel.
  buildYesNoQuestion(_abandonQuestion, items[0], items[1], items[2], "are_you_sure_abandon", &_mainMenu, kFirstLevel);
  _abandonItem.set(text("abandon"), kNeutral, &_abandonQuestion);
}

void eZib2Gamelet::buildBackToHubQuestion() {
  eMenuItem* items = _backToHubQuestionItems;
  // The key is spelled as the language table has it.
  buildYesNoQuestion(_backToHubQuestion, items[0], items[1], items[2], "arey_you_sure_back_to_hub", &_mainMenu,
                     kBackToHub);
  _backToHubItem.set(text("back_to_hub"), kNeutral, &_backToHubQuestion);
}

// Sets the six developer entries' visibility to the argument, so true shows them. _chooseLevelItem
// is changed only when levels are not few; otherwise it keeps its value.
void eZib2Gamelet::hideDeveloperEntries(bool visible) {
  for (eMenuItem* item :
       {&_nextLevelItem, &_chooseBonusLevelItem, &_restartItem, &_reloadItem, &_tryAgainItem, &_plotsItem})
    item->_visible = visible;
  if (!_fewLevels) _chooseLevelItem._visible = visible;
}

// By default the hub is the return level. A hub-first table instead fixes the hub at 1, the race
// at 13 and the special levels. Example: at level 12 in such a table, back to hub is hidden, while
// save and abandon show.
void eZib2Gamelet::updatePauseMenuEntries() {
  bool hub = _loadedLevel == _returnLevel;
  bool special = false;
  bool race = false;
  if (_firstLevelIsHub) {
    hub = _loadedLevel == kHubLevel;
    for (int32_t level : kSpecialLevels) special = special || _loadedLevel == level;
    race = _loadedLevel == kRaceLevel;
  }
  // The _returnLevel test applies in both kinds of table.
  _backToHubItem._visible = !(hub || _loadedLevel == _returnLevel || special);
  _newRaceItem._visible = race;
  // Loading is offered only in the hub, and only when fileExist() reports a file or some slot
  // holds a save.
  const bool saved = hub && (fileExist() || _loadMenu.anySaved());
  // Saving to a slot is offered in the levels; the hub offers loading instead.
  _saveGameItem._visible = !hub;
  _loadGameItem._visible = saved;
  _newGameItem._visible = hub;
  _abandonItem._visible = !hub;
  _publisherLine._visible = hub;
  // The main menu's _checkEnabled is set only in the hub.
  _mainMenu._checkEnabled = hub;
}

// Handles three commands and ignores any other. Defaults rewrites the bindings but not the rows;
// kCopyKeyBindings refreshes the rows the next time the controls page is entered.
void eZib2Gamelet::keyConfigCommand(int32_t command) {
  if (command == kCopyKeyBindings) {
    for (eKeyConfigMenuGroup& control : _keyControls) {
      const eKeyBinding& binding = keyBindings[control._action];
      control._keyCode = binding.key;
      control._padCode = binding.pad;
      control._mouseButton = binding.mouse;
    }
  } else if (command == kControlsAccept) {
    for (const eKeyConfigMenuGroup& control : _keyControls) {
      eKeyBinding& binding = keyBindings[control._action];
      binding.key = control._keyCode;
      binding.pad = control._padCode;
      binding.mouse = control._mouseButton;
    }
    // The accepted bindings are written to the ini file at once.
    writeIniFile();
  } else if (command == kDefaultKeyBindings) {
    setDefaultKeyBindings();
    writeIniFile();
  }
}
