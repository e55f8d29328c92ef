#pragma once
// The product's application, the one application object of the game
// (eZib2Gamelet, class record under eObject, its own messageHandler);
// createApplication is the game flow's factory (registerZib2Classes installs
// it). It takes the product's options, initialises the level table and
// progress, holds and builds every menu page and item, shows the legal screens
// before the first level, runs the frame, keeps the developers' keyboard
// filter, answers the scripts' messages and carries out the commands that menus
// and scripts leave for the end of the frame. Main thread only.
//
// Options: "-loadtest" (load-test flag, theGame.setCountItems), "-lqt", "-wx"
// (any script warning stops a level load after the verification) and the
// level loader's "-novs", "-norem" and "-ms" (its eLevelPrepOptions), after the
// game application's "-pp=PATH" (dumpPreprocessedFile on the program's log) and
// the level table's options; then the render harness's switches (eAR). init
// reads the level table, chooses the first levels and the return level, hides
// the developers' menu entries, prints the memory-card sizes and translates
// the card texts (MemoryCardTexts), fills the titles, resets the progress,
// enables sessions, sets start level 1, builds the menus (buildMenus; the
// no-pad page gets the boot menu) and reads "key.ini" (readKeyIni).
//
// GameletMenus.cpp: every menu page and item is a member, filled once by
// buildMenus (fatal "Too many levels. Increase MAX_LEVELS." above kMaxLevels =
// 31; every text through eLang::convert): the main page (new race, then with
// six levels or more load game, new game through the main page's storage check
// and 775, save game, back to hub and abandon, then the hidden credits, options
// and exit; the slot pages get the main page as parent only then), the slot
// pages (heading, "slot 0".."slot 5" at 1024..1029, cancel; _yOffset -64),
// options (heading, controls 1521, sound 23282, back), the controls page (the
// 15 actions' items at 1280 + action, accept 1534, defaults 1522, cancel 1535),
// the sound page (two "xxx" volume items, accept 1457, cancel 1456), the exit,
// abandon and back-to-hub questions (buildYesNoQuestion: text, yes with
// 771/776/773, "no" the default back to the main page with 1689), the
// never-shown credits page, and the developers' pages (levels and bonus levels
// by title, plots 2304..2306 and 2320..2332) that no reachable page leads to.
// The key controls and volume counters are not attached to their items yet:
// those items carry their commands only. updatePauseMenuEntries (after every
// load and restart) shows the main page's entries by the loaded level: in a
// table that starts with "21_ladownia" the hub is level 1, levels 7, 12, 16, 20
// and 23 have no way back to the hub and level 13 offers a new race; elsewhere
// the hub is the return level; load game needs the save file; save game shows
// everywhere but in the hub; the main page's storage check runs only in the
// hub. Loading level 1 resets the progress unless level 1 is the hub the levels
// return to, where only abandoning (776) does. newGame then shows abandon in
// place of new game and load game.
//
// The frame (GameletFrame.cpp): the first update shows the legal screens
// (GameletLegalScreens.cpp: the pictures on the loading screen under the fade
// seam, timing _legalTiming), activates the window and acquires the input;
// every update then runs eGameApplication::update, the menu's node update
// (theMenu, frame and game time in ticks, also while frozen), the cheat
// detector while frozen or the play time otherwise, and the cheat flags; a
// sub-step commits the session of a statistics request; the scene draw is,
// while the menu is open, only the menu's overlay group (its parent) with pass
// mask 0x20000000, else the harness's pre-draw, the scene, its post-draw and
// the screen overlay; then the hero's position, "Zib at", while the
// hero-position cheat is on, and the small logo over an active menu (and over
// the hub, level 1 of a table that starts there, while it offers a new game);
// endFrame keeps menuIsActive/menuWasActive. The developers' keyboard filter is
// zib2/game/DebugKeyFilter.
//
// GameletMessages.cpp: the script messages ("enableBackToHubInMenu" and
// "setBackToHubItem" on the pause menu's _backToHubItem, "altF4" (the next
// update opens the menu on _exitQuestion in context 1), "showLevelStatistic",
// "enableSteering"/"disableSteering", "getCurrentLevel", "loadLevel",
// "activateNextLevel", "activateLevelByIdx"), menuCallback (the freeze codes, a
// new game at 775, any other number kept to 16 bits as the one pending
// command), activateNextLevel and checkCheatFlags.
//
// GameletLevels.cpp: present (then the load test's step and the pending
// command), dispatchCommand (the rewrites of 773, 774 and 772, then the command
// table), loadLevel (leave, the pack stream "<level>.PAK", the loading picture
// and bar, "misc.ini", the logo, the level archive and hero, the interface's
// overlay "OrthoNode" (_uiRoot, the scene's last child) and its actor from
// "scripts\userInterface.def" (_uiActor, named "userInterface", enabled at
// restart; its eUI renames it as it begins), the combiners, the harness's
// postLoadLevel, createWSGroups, prepareRawLevel, near and far planes, water
// generators, ".begin." with the static gadgets and beginLevel, the hero under
// "global_env", shadows, world-space groups, the overlay moved to the scene's
// end (drawn last), ".verify." with verifyScripts (then checkScriptWarnings
// under "-wx"), the collision requests, the
// combiners and the harness's preCompileScene, "-lqt", prepareForDrawing, the
// pack's alignment, the speech lines, the pack's end, restart, the main menu's
// storage check (checkStorage(1)) and the menu's contexts (0: the no-pad page,
// pausing; 1: the main menu), the session, the achievement watcher, the loading
// screen's end, the fade sprite shown again, finishLevelLoad, the frame timer
// and the cull face), leaveLevel (the interface's overlay and actor go with the
// level; the pending speech list is emptied) and loadTestStep. loadScene
// carries the overlay over to the new scene as its last child. Each load also
// makes the menu's overlay group _menuRoot (outside the scene) with the menu
// node _menu under it (theMenu while it lives); the menu's HUD source is not
// joined yet. The order of the load's file opens is the pack's: with
// ZIB2_RECORD_LEVEL_ORDER set (read once) a load reads loose files and writes
// the names asked for to "<level>.order" in the save folder, from which mkpack
// FOLDER@LIST builds the matching pack. After the pack's alignment the load
// reads the speech lines of the gadgets that began (eSnd::loadPendingSpeech);
// while recording, those names go to "<level>.<lang>.order" (written only when
// not empty), the list of the pack's language section (mkpack ...
// <lang>=FOLDER@LIST).
//
// GameletLoadingScreen.cpp (each drawn screen ends with the shell's
// serviceWindowEvents: the window's events without a frame inside the frame):
// the loading screen on a 640-wide screen of the window's aspect (picture by
// its size, the bar from the left, the loading line and the bent title),
// redrawn by the pack's progress; a new one begins only after a drawn frame or
// a legal screen (the last legal screen's end allows level 1's);
// loadingScreenDrawn before the swap of a level's loading screen (the program's
// "-shot=FILE@load"). The application's parts, each described in its own
// header: zib2/game/LegalScreens, DebugKeyFilter, MemoryCardTexts,
// HeroPositionText, SmallLogo and RenderHarness.
#include <cstdint>

#include "core/io/FS.h"
#include "core/lang/Ref.h"
#include "zib2/game/GameApplication.h"
#include "zib2/game/LegalScreens.h"
#include "zib2/game/MemoryCardTexts.h"
#include "zib2/game/RenderHarness.h"
#include "zib2/game/SaveNotice.h"
#include "zib2/menu/ConfigMenu.h"
#include "zib2/menu/MainMenu.h"
#include "zib2/menu/MenuItem.h"
#include "zib2/menu/MenuListener.h"
#include "zib2/menu/NoPadMenu.h"
#include "zib2/menu/OptionControls.h"
#include "zib2/menu/SaveMenu.h"
#include "zib2/menu/ScreenCalibration.h"

class Actor;
class eBitmap;
class eMaterial;
class eMenu;
class eOrtho2D;

// Set and not empty, the setting ZIB2_RECORD_LEVEL_ORDER (read once) makes
// level loads record the order a level's pack must have.
bool levelOrderRecording();

class eZib2Gamelet : public eGameApplication,
                     public eMenuListener,
                     public eFS::FileOpenCallback,
                     public eFS::StreamProgressCallback {
  E_DECLARE_CLASS(eZib2Gamelet);

 public:
  // The two codes of the menu that freeze and unfreeze the game.
  static constexpr int32_t kFreezeCode = -0xf0000;
  static constexpr int32_t kUnfreezeCode = -0xe0000;
  static constexpr int32_t kNextLevelCommand = 772;
  static constexpr int32_t kNewGameCommand = 775;
  // The main page's load-game item: the saved game is loaded at once.
  static constexpr int32_t kLoadGameCommand = 784;
  // The save-game item, as it opens the save page.
  static constexpr int32_t kSaveGameCommand = 785;
  // The menus hold one item per level, for at most this many.
  static constexpr int32_t kMaxLevels = 31;
  // Actions the controls page configures; debug plots.
  static constexpr int32_t kConfigurableActions = 15;
  static constexpr int32_t kPlots = 13;

  // The scripts' messages to the application; -1 for any other.
  static int32_t messageHandler(eObject* object, eMsg* message);

  eZib2Gamelet();
  ~eZib2Gamelet() override;

  // "-loadtest", "-lqt", "-wx", the level loader's "-novs", "-norem" and "-ms"
  // and the render harness's switches, after the game application's and the
  // level table's own options.
  bool parseOwnOption(eString option) override;
  // The level table, its facts, the memory-card texts, the progress and "key.ini".
  bool init() override;
  // Only developers' keys pass, and only the camera's.
  void onKey(int32_t key) override;
  // The first frame shows the legal screens; then the frame, the menu's
  // update (also while frozen), the cheat detector while frozen or the play
  // time, and the cheat flags.
  void update(float dt) override;
  // The present, then the load test's step and the pending command.
  void present() override;
  // One sub-step, then a pending statistics request.
  void tick(float step, float time) override;
  // The open menu's overlay group in place of the scene, else the scene with
  // the harness around it and the screen overlay; then the hero's position
  // and the small logo.
  void draw() override;
  void restart() override;
  // The menu flags of the frame.
  void endFrame() override;
  // The scene, then the hero of the level's "heroScript"; the overlay of
  // the user interface moves over to the new scene, as its last child.
  void loadScene(const char* name) override;

  // "key.ini": bindings and master volumes; none: the defaults stay.
  void readIniFile();
  // "key.ini" written at once after an accept, so a failure is seen; marked
  // for the exit again when it fails.
  void writeIniFile();
  // The failed-save notice, in the language's words.
  void saveFailed() override;
  // The hero from "characters/zib/scripts/<heroScript>.def", with its camera.
  void loadHeroScript();
  // The three legal pictures, once before the first level.
  void showLegalScreens();

  // The menus' and scripts' commands: the freeze codes act at once, any
  // other number, kept to 16 bits, is the one pending command.
  bool menuCallback(int32_t command) override;
  // The progress reset; the hero is told "newGame"; the main page then
  // offers abandon in place of new game and load game.
  void newGame();
  // The pending command, after the present; cleared once it ran.
  void dispatchCommand();
  // Commands no other row knows: the key configuration's (1521 bindings into
  // the key controls, 1534 back with key.ini written, 1522 the defaults).
  void keyConfigCommand(int32_t command);
  // Level n (1-based) from its pack, after leaving the loaded one. Level 1
  // starts the progress afresh, unless it is the hub the levels return to:
  // there only abandoning the game (776) does.
  void loadLevel(int32_t level);
  // Everything of the loaded level released; nothing loaded afterwards.
  void leaveLevel();
  // Every tenth presented frame the next level, then leave and quit.
  void loadTestStep();
  // The loaded level's name in the level table.
  eString getLevelName() const;
  // The scene's first direct child that is an actor named "global_env", else the scene.
  eNode* findGlobalEnv() const;

  // A menu exists and is open now.
  static bool menuOpen();

  // The menus' pages and items, once at initialisation, after the level
  // table has its titles and _fewLevels is known; fatal for more than
  // kMaxLevels levels. Every text key must be in the language table.
  void buildMenus();
  void buildLoadSaveMenus();
  // Also the controls and sound pages, whose openers it holds.
  void buildOptionsMenu();
  void buildControlsMenu();
  void buildSoundMenu();
  void buildExitQuestion();
  void buildAbandonQuestion();
  void buildBackToHubQuestion();
  // Question (word-wrapped, disabled), yes, no on the page; "no" is the
  // default and goes to noPage.
  void buildYesNoQuestion(eMenuItemGroup& page, eMenuItem& question, eMenuItem& yes, eMenuItem& no, const char* key,
                          eMenuItemGroup* noPage, int32_t yesCommand);
  // The developers' entries shown or hidden ("Choose level" only with six
  // levels or more).
  void hideDeveloperEntries(bool visible);
  // After every level load and restart: the main page's entries by the
  // loaded level, the hub rules and the save file.
  void updatePauseMenuEntries();

  // The level after the loaded one becomes accessible (levels 2 to 23).
  void activateNextLevel();
  // The cheat detector's next-level, load-test and all-levels flags.
  void checkCheatFlags();

  // The loading screen: its picture (or none), redrawn with the progress of
  // the pack stream; p < 0 draws no bar and no texts.
  void beginLoadingScreen(eBitmap* picture);
  void drawLoadingScreen(float progress, bool showOverlay, float brightness);
  void endLoadingScreen();
  // A level's loading screen is drawn and not yet shown: the back buffer
  // holds it (the program's test switches read it).
  virtual void loadingScreenDrawn() {}
  void fileOpened() override;
  void streamProgress(int32_t delivered, int32_t total) override;

  void setLoadingBarMaterial(eMaterial* material);
  void setLogoMaterial(eMaterial* material);

  int32_t _pendingCommand = 0;
  int32_t _loadedLevel = -1;
  int32_t _startLevel = -1;
  int32_t _returnLevel = 0;
  bool _abandoning = false;  // 776 is loading level 1
  bool _loadTest = false;
  int32_t _loadTestLevel = 0;
  int32_t _loadTestFrames = 0;
  bool _loadTestEnding = false;
  bool _fewLevels = false;
  bool _firstLevelIsHub = false;
  bool _lowQualityTextures = false;
  // The level loader's "-novs", "-norem" and "-ms" (eLevelPrepOptions).
  bool _noVS = false, _noRem = false, _levelLoadedHook = false;
  // "-wx": a script warning counted so far ends the level load.
  bool _scriptWarningsFatal = false;
  // Levels read from loose files, the names asked for written to
  // "<level>.order" in the save folder (levelOrderRecording()).
  bool _recordLevelOrder = levelOrderRecording();
  bool _keyIniDirty = false;
  eSaveNotice _saveNotice;
  bool _statisticsPending = false;
  // Alt+F4 asks, from a script message, that the next update opens the exit question.
  bool _altF4Pending = false;
  int32_t _statisticsArgument = 0;
  bool _legalScreensShown = false;
  eLegalScreenTiming _legalTiming = legalScreenTiming();
  eMemoryCardTexts _memoryCardTexts;
  // The pause menu's entries (the main page's items); updatePauseMenuEntries
  // and the scripts show and hide the first six.
  eMenuItem _newRaceItem;
  eMenuItem _loadGameItem;
  eMenuItem _newGameItem;
  eMenuItem _saveGameItem;
  eMenuItem _backToHubItem;
  eMenuItem _abandonItem;
  eMenuItem _creditsItem;  // never shown
  eMenuItem _optionsItem;
  eMenuItem _exitItem;
  // One object, the last item of the credits, options and plots pages.
  eMenuItem _backItem;
  // The credits page, never shown: two publisher lines and back.
  eMenuItemGroup _creditsPage;
  eMenuItem _publisherLine;
  eMenuItem _secondPublisherLine;
  // The three questions; "no" is the default and returns to the main page.
  // The exit question is also opened by Alt+F4.
  eMenuItemGroup _exitQuestion;
  eMenuItem _exitQuestionItems[3];
  eMenuItemGroup _abandonQuestion;
  eMenuItem _abandonQuestionItems[3];
  eMenuItemGroup _backToHubQuestion;
  eMenuItem _backToHubQuestionItems[3];
  // The load and save pages' heading and cancel.
  eMenuItem _loadHeading;
  eMenuItem _saveHeading;
  eMenuItem _cancelLoadItem;
  eMenuItem _cancelSaveItem;
  // Options: heading, controls, sound, back.
  eMenuItemGroup _optionsPage;
  eMenuItem _optionsHeading;
  // The controls page: one item per configurable action with its key
  // control, accept, defaults, cancel.
  eConfigMenuGroup _controlsPage;
  eMenuItem _controlsItem;
  eMenuItem _keyItems[kConfigurableActions];
  eKeyConfigMenuGroup _keyControls[kConfigurableActions];
  eMenuItem _controlsAcceptItem;
  eMenuItem _controlsDefaultsItem;
  eMenuItem _controlsCancelItem;
  // The sound page: sound volume, music volume, accept, cancel.
  eMenuSoundOptionsItemGroup _soundPage;
  eMenuItem _soundItem;
  eMenuItem _soundVolumeItem;
  eMenuItem _musicVolumeItem;
  eMenuItem _soundAcceptItem;
  eMenuItem _soundCancelItem;
  eSoundVolumeCounter _soundVolumeCounter;
  eMusicVolumeCounter _musicVolumeCounter;
  // Built and answering the option commands, on no page.
  eVibrationOnOff _vibrationSwitch;
  eSoundModeMenuItem _soundModeSwitch;
  eSCMenu _screenPage;
  // The developers' pages and entries: filled, but no page the main page
  // reaches holds them or leads to them.
  eMenuItemGroup _levelPage;
  eMenuItemGroup _bonusLevelPage;
  eMenuItemGroup _plotsPage;
  eMenuItem _chooseLevelItem;
  eMenuItem _chooseBonusLevelItem;
  eMenuItem _plotsItem;
  eMenuItem _levelItems[kMaxLevels];
  eMenuItem _nextLevelItem;
  eMenuItem _restartItem;
  eMenuItem _reloadItem;
  eMenuItem _tryAgainItem;
  eMenuItem _quickSaveItem;
  eMenuItem _reloadScriptsItem;
  eMenuItem _plotSizeItems[3];  // large, small, disable
  eMenuItem _plotItems[kPlots];
  // The menus' pages: the main menu (context 1's root), the no-pad page
  // (context 0's) and the boot menu, never shown, whose check it runs.
  eBootMenu _bootMenu{_memoryCardTexts};
  eMainMenu _mainMenu{_memoryCardTexts, *this};
  eNoPadMenu _noPadMenu;
  // The load and save pages, never shown: the load page loads the saved game
  // for the load-game command, the save page saves on leaving a level.
  eMenuItem _loadSlotItems[eSaveMenuGroup::kSlots];
  eMenuItem _saveSlotItems[eSaveMenuGroup::kSlots];
  eSaveMenuGroup _loadMenu{_memoryCardTexts, this, _loadSlotItems, false};
  eSaveMenuGroup _saveMenu{_memoryCardTexts, this, _saveSlotItems, true};
  eAR _benchmark;

  // The loading screen's state.
  bool _loadingScreenOn = false;
  bool _loadingScreenAllowed = true;
  int32_t _filesOpened = 0;
  eRef<eMaterial> _loadingBackground;
  eRef<eMaterial> _loadingPlaceholder;
  eRef<eMaterial> _loadingBar;
  eRef<eMaterial> _logo;
  eRef<eNode> _globalEnv;
  // The user interface of the loaded level: the overlay "OrthoNode" and the
  // actor "userInterface" under it, which carries the HUD.
  // The menu's overlay group and the menu node under it, made at each level
  // load (the node is theMenu while it lives).
  eRef<eOrtho2D> _menuRoot;
  eRef<eMenu> _menu;
  eRef<eOrtho2D> _uiRoot;
  eRef<Actor> _uiActor;
};

// Whether a menu is active this frame and was in the last one, program-wide:
// set at the end of every frame, cleared by a restart; the cameras read them.
extern bool menuIsActive;
extern bool menuWasActive;

// The program's factory: the registration anchors of every library, then
// the product application (needs the game window).
eApplication* createApplication();
