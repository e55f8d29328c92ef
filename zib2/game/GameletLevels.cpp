// Loading and leaving levels, the deferred command and the load test. The
// order of the load's file opens is the order of the level's pack: every
// open between beginGroup and endGroup takes the pack's next item.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AchievementWatcher.h"
#include "app/Application.h"
#include "app/AudioServices.h"
#include "app/GameServices.h"
#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "app/ProgramMain.h"
#include "app/Vibrate.h"
#include "app/WindowServices.h"
#include "audio/MusicManager.h"
#include "audio/SoundGadget.h"
#include "collision/CollisionMgr.h"
#include "core/Lang.h"
#include "core/MiscIni.h"
#include "core/error.h"
#include "core/io/FS.h"
#include "core/io/FileUtil.h"
#include "core/io/LoadTest.h"
#include "core/platform/mem.h"
#include "hud/FadeSpriteHooks.h"
#include "hud/Ortho2D.h"
#include "hud/UI.h"
#include "jix/Actor.h"
#include "jix/ScriptWarnings.h"
#include "jix/StaticPool.h"
#include "jix/verify.h"
#include "platform/timer.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/ShadowManager.h"
#include "render/WaterTexGen.h"
#include "render/bmpio.h"
#include "scene/BitmapTools.h"
#include "scene/Cache.h"
#include "scene/Combiners.h"
#include "scene/DebugKeys.h"
#include "scene/LevelPrep.h"
#include "scene/Scene.h"
#include "scene/WSGroup.h"
#include "scene/prepare.h"
#include "scene/proxies.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/MenuCommands.h"
#include "zib2/game/ScreenMaterial.h"
#include "zib2/game/SmallLogo.h"
#include "zib2/game/Zib2Gamelet.h"
#include "zib2/menu/Menu.h"

namespace {

using namespace menuCommand;

// The load test waits this many presented frames between loads.
constexpr int32_t kLoadTestPause = 10;

// On C stdio: the program discards std::cout, and runs of the program read these.
void banner(const char* name) {
  // Flushed right away so the banner shows at once.
  std::printf("  -------------------------------.%s.-------------------------------\n", name);
  std::fflush(stdout);
}


}  // namespace

bool levelOrderRecording() {
  // Read once on the first call: any non-empty ZIB2_RECORD_LEVEL_ORDER turns recording on for the
  // whole run, while empty or unset leaves it off.
  static const bool on = [] {
    const char* setting = std::getenv("ZIB2_RECORD_LEVEL_ORDER");
    return setting && *setting;
  }();
  return on;
}

eString eZib2Gamelet::getLevelName() const {
  // Level numbers are 1-based into the table. -1 (no level loaded), 0 or anything past the count
  // is fatal.
  if (_loadedLevel < 1 || _loadedLevel > theGame.levelCount())
    E_FATAL("level %i is not in the level table (%i levels).", _loadedLevel, theGame.levelCount());
  return theGame.level(_loadedLevel - 1)->_name;
}

eNode* eZib2Gamelet::findGlobalEnv() const {
  // Only direct children are searched. The first actor named global_env wins; otherwise the scene
  // itself serves as the environment.
  for (int32_t i = 0; i < _scene->childCount(); ++i) {
    eNode* child = _scene->childAt(i);
    if (eKindCast<Actor>(child) && child->getName().equalsText("global_env")) return child;
  }
  return _scene.get();
}

void eZib2Gamelet::present() {
  // The load test and deferred commands run after the base present, so a level load starts between
  // frames.
  eGameApplication::present();
  if (_loadTest) loadTestStep();
  if (_pendingCommand) dispatchCommand();
}

void eZib2Gamelet::dispatchCommand() {
  int32_t command = _pendingCommand;
  const int32_t levels = theGame.levelCount();
  // Going back to the hub from another level sets persistent float 0 to -3 if it is not positive.
  // The command then becomes the return level's number and is loaded below.
  if (command == kBackToHub && _loadedLevel != _returnLevel) {
    if (theGame.getPersistentFloat(0) <= 0) theGame.setPersistentFloat(0, -3);
    command = _returnLevel;
  }
  // Reload unfreezes the game and becomes the current level's number.
  if (command == kReload) {
    _frozen = false;
    command = _loadedLevel;
  }
  // Next level becomes current + 1, but only from a valid level; for example level 3 of 5 gives
  // command 4.
  if (command == kNextLevel && _loadedLevel >= 1 && _loadedLevel <= levels) command = _loadedLevel + 1;
  // Cleared before the command runs, so a command that the handler itself queues survives.
  _pendingCommand = 0;

  // A plain level number in 1..levels loads that level; commands 1024..1029 are taken and ignored.
  if (command >= 1 && command <= levels) {
    loadLevel(command);
  } else if (command >= 1024 && command <= 1029) {
  } else if (command == kSaveGameCommand) {
    // Resets the save menu's answer to none.
    _saveMenu.setAnswer(eSaveMenuGroup::kAskNone);
  } else if (command == eSaveMenuGroup::kAskYes || command == eSaveMenuGroup::kAskNo) {
    // A yes or no answer goes to both the save and the load menus.
    _saveMenu.setAnswer(command);
    _loadMenu.setAnswer(command);
  } else if (command == kRestart) {
    restart();
  } else if (command == kQuickSave) {
    quickSave();
  } else if (command == kLeaveAndQuit) {
    leaveLevel();
    requestQuit();
  } else if (command == kFirstLevel) {
    _abandoning = true;
    loadLevel(1);
  } else if (command == kReloadScripts) {
    // Reloading scripts goes through the 'c' key in onKey.
    onKey('c');
  } else if (command == kOptionsEntered) {
    std::printf(" MC_CONFIG_ENTER ");
    // The vibration switch takes the current setting and backs it up, so the options restore can
    // bring it back.
    _vibrationSwitch.setValue(vibrationEnabled);
    _vibrationSwitch.backupValue();
  } else if (command == kOptionsRestore) {
    // Restores all four option controls to their backed-up values.
    _musicVolumeCounter.restoreBackupValue();
    _soundVolumeCounter.restoreBackupValue();
    _vibrationSwitch.restoreBackupValue();
    _soundModeSwitch.restoreBackupValue();
  } else if (command == kSoundCancel) {
    _musicVolumeCounter.restoreBackupValue();
    _soundVolumeCounter.restoreBackupValue();
  } else if (command == kSoundAccept) {
    writeIniFile();
  } else if (command == kScreenAccept) {
    std::printf("MC_SC_ACCEPT");
  } else if (command == kScreenCancel) {
    std::printf("MC_SC_CANCEL");
    _screenPage.restoreBackupValue();
  } else if (command == kScreenEnter) {
    std::printf("MC_SC_ENTER");
    _screenPage.backupValue();
  } else if (command == kPlotsSmall || command == kPlotsLarge || command == kPlotsOff) {
    // Small and large plots both turn 'F' on, only large turns 'M' on, and off clears both keys.
    setDebugKey('F', command == kPlotsOff ? 0 : 1);
    setDebugKey('M', command == kPlotsLarge ? 1 : 0);
  } else if (command == kSoundEntered) {
    // The master volumes in tenths, to the nearest; in double, so that a
    // volume just below a half (0.95f) is not rounded up by the float sum.
    _soundVolumeCounter.setValue(int32_t(std::floor(double(getMasterSFXVolume()) * 10 + 0.5)));
    _musicVolumeCounter.setValue(int32_t(std::floor(double(getMasterMusicVolume()) * 10 + 0.5)));
    // Backed up right after being set, so a sound cancel restores the values seen on entering.
    _soundVolumeCounter.backupValue();
    _musicVolumeCounter.backupValue();
  } else if (command == kStatisticNext) {
    _frozen = false;
    // Next from the statistics page loads only when a following level exists; otherwise it only
    // unfreezes.
    if (_loadedLevel + 1 <= levels) loadLevel(_loadedLevel + 1);
  } else if (command == kStatisticBackToHub) {
    std::printf("MC_STATISTIC_BACK_TO_HUB");
    _frozen = false;
    // Here persistent float 0 becomes -3 whatever its value, unlike the back-to-hub rule above.
    theGame.setPersistentFloat(0, -3);
    loadLevel(_returnLevel);
  } else if (command == kStatisticOpenNext) {
    // Opens the next level, then returns to the hub level.
    activateNextLevel();
    _frozen = false;
    loadLevel(_returnLevel);
  } else if (command == kHubPanelAccept) {
    // Hub level i is entry i + F + 1 of the table, level number i + F + 2.
    const int32_t entry = (theMenu ? theMenu->getHubIndex() : 0) + theGame.firstLevels() + 1;
    // For example hub index 2 with firstLevels 3 gives entry 6 and level number 7. An entry past
    // the table or an inaccessible one does nothing.
    if (entry < levels && theGame.level(entry)->_accessible) {
      _frozen = false;
      loadLevel(entry + 1);
    }
  } else {
    // Any other command goes to the key configuration handler.
    keyConfigCommand(command);
  }
  // Tested on the command after remapping. A plot command turns 'F' and 'M' on if 'F' was off,
  // then selects plot command - kFirstPlot through the '\\' key.
  if (command >= kFirstPlot && command <= kLastPlot) {
    if (!isDebugKeyOn('F')) {
      setDebugKey('F', 1);
      setDebugKey('M', 1);
    }
    setDebugKey('\\', command - kFirstPlot);
  }
}

void eZib2Gamelet::loadLevel(int32_t level) {
  // The previous level is left first, and saved unless it is level 1. The new number is then set
  // so getLevelName can check it, so a bad number is fatal only after the old level has gone.
  leaveLevel();
  _frozen = false;
  _loadedLevel = level;
  const eString name = getLevelName();
  // Returning to a hub that is level 1 keeps the progress made in the levels.
  if (level == 1 && (_returnLevel != 1 || _abandoning)) {
    theGame.closeSession();
    theGame.restartProgress();
  }
  _abandoning = false;
  const eString& language = theLang.getLanguage();
  // Recording logs the order of file opens; otherwise the level's pack group is checked and then
  // opened for the load's reads.
  if (_recordLevelOrder) {
    beginOrderRecording();
  } else {
    eFS::checkGroup(name.c_str(), language.c_str());
    eFS::beginGroup(name.c_str(), language.c_str());
  }

  // Every level's, not only the first's: the packs are made before the level
  // table (which a save folder's copy may reorder) says which level is first.
  const bool polish = language.equalsText("pl");
  // For example level "hub" in Polish loads "levels/hub/loading_pl.bmp"; every other language gets
  // loading.bmp.
  const eString picturePath = eString("levels/") + name + "/" + (polish ? "loading_pl.bmp" : "loading.bmp");
  const eRef<eBitmap> picture = bmp8B_Load(picturePath.c_str());
  const eRef<eBitmap> bar = eBitmap::load("misc/powerBars/loading_bar.tga");
  _loadingBar = screenMaterial(bar.get(), true);
  if (eMaterial* font = eKindCast<eMaterial>(defaultFont.get())) font->uploadMaps();
  // The loading screen comes up with its first frame before the archive loads.
  beginLoadingScreen(picture.get());
  drawLoadingScreen(0, false, 1);

  theMiscIni.load(name);
  _logo = loadSmallLogo(language);
  _benchmark.onLevelName(name);
  // Loads the scene and puts the hero at the player start, with no quick load.
  loadLevelArchive(name.c_str(), false);
  pollInputDevices();

  _uiRoot = new eOrtho2D;
  _uiRoot->setName(eString("OrthoNode"));
  // First, so that the HUD begins before the level's actors: a power bar
  // finds the HUD at its begin (the hero's energy, a mini-game's meter).
  // It moves to the end once the scene has begun, to be drawn last.
  _scene->attachChild(_uiRoot, 0);
  _menuRoot = new eOrtho2D;
  _menu = new eMenu(this);
  _menuRoot->attachChild(_menu, -1);
  // The UI script must yield an actor, or the load is fatal. The actor is named userInterface and
  // flagged to be enabled at init.
  _uiActor = eKindCast<Actor>(Actor::load("scripts\\userInterface.def").get());
  if (!_uiActor) E_FATAL("scripts\\userInterface.def holds no actor.");
  _uiActor->setName(eString("userInterface"));
  _uiRoot->attachChild(_uiActor, -1);
  _uiActor->_flags |= NF_INIT_ENABLED;
  // The HUD source is null when the UI actor has no eUI gadget.
  _menu->setHudSource(eKindCast<eUI>(_uiActor->findGadget(&eUI::typeInfo)));
  // The option controls play on the menu's emitter; the music counter loads its preview.
  _musicVolumeCounter.setSoundEmitter(_menu->_emitter.get());
  _soundVolumeCounter.setSoundEmitter(_menu->_emitter.get());
  _vibrationSwitch.setSoundEmitter(_menu->_emitter.get());
  _soundModeSwitch.setSoundEmitter(_menu->_emitter.get());

  // The same options serve prepareRawLevel, scaleLevelTextures and finishLevelLoad.
  eLevelPrepOptions options;
  options.lowQualityTextures = _lowQualityTextures;
  options.noVS = _noVS;
  options.noRem = _noRem;
  options.loadedHook = _levelLoadedHook;
  // Combiners run once before preparation and again after verification.
  runCombiners(_scene, false);
  _benchmark.postLoadLevel(name);
  createWSGroups(_scene);
  prepareRawLevel(_scene, options);
  // Near and far planes come from the level's misc ini, with defaults of 16 and 110000.
  if (_observer) _observer->setNearFar(theMiscIni.getFloat(eString("nearPlane"), "16"), theMiscIni.getFloat(eString("farPlane"), "110000"));
  installWaterTexGens(_scene);

  banner("begin");
  StaticPool::beginAll();
  beginLevel(_scene);
  // Looked up after the level has begun. The hero moves under it, and the observer moves back to
  // the scene's last child.
  _globalEnv = findGlobalEnv();
  checkCheatFlags();
  // A local reference holds the hero while it is detached and attached again.
  if (eRef<eNode> hero = getHero()) {
    hero->detachFromParent();
    _globalEnv->_flags |= NF_UPDATED;
    if (eGroup* group = eKindCast<eGroup>(_globalEnv.get())) group->attachChild(hero, -1);
    if (const eRef<eObserver> observer = _observer) {
      observer->detachFromParent();
      _scene->attachChild(observer, -1);
    }
  }
  setupLevelShadows();
  setupWSGroups();
  // Drawn after everything else.
  _uiRoot->detachFromParent();
  _scene->attachChild(_uiRoot, -1);

  banner("verify");
  verifyScripts(_scene);
  // Script warnings stop the load only when they are set to be fatal.
  if (_scriptWarningsFatal) checkScriptWarnings();
  theMiscIni.warnUnreferenced();
  _scene->getCollisionMgr().processRequests();
  runCombiners(_scene, false);
  _benchmark.preCompileScene();
  scaleLevelTextures(_scene, options);
  prepareForDrawing(_scene);
  _benchmark.onScenePrepared();
  // The speech lines come from the pack's language section.
  if (_recordLevelOrder)
    beginOrderLanguageSection();
  else
    eFS::alignGroup();
  eSnd::loadPendingSpeech();
  // Recording writes the open order to "<level>.order", and any speech opens to
  // "<level>.<language>.order", instead of closing the pack group.
  if (_recordLevelOrder) {
    std::string speech;
    const std::string order = endOrderRecording(&speech);
    writeFile((name + ".order").c_str(), order.data(), static_cast<int32_t>(order.size()));
    if (!speech.empty())
      writeFile((name + "." + language + ".order").c_str(), speech.data(), static_cast<int32_t>(speech.size()));
  } else {
    eFS::endGroup();
  }

  // The restart places the hero and resets the camera before the menus are set up.
  restart();
  // The storage checked once a level; the no-pad page pauses, the main menu does not.
  _mainMenu.checkStorage(1);
  // Context 0 is the no-pad page, turned inactive right after; context 1 is the main menu.
  _menu->setContext(0, &_noPadMenu, true, false);
  _menu->setActive(false);
  _menu->setContext(1, &_mainMenu, false, false);
  // The session takes the 0-based table index.
  theGame.beginSession(_scene, level - 1);
  theAchievementWatcher.beginLevel();
  endLoadingScreen();
  updatePauseMenuEntries();
  if (theFadeSpriteHooks.setHidden) theFadeSpriteHooks.setHidden(false);
  theMusicManager()->turnOn();
  finishLevelLoad(_scene, name, options);
  memReport();
  resetFrameTimer();
  theMusicManager()->applyMasterVolumes();
  // Set to front and then to back; the final state is back-face culling.
  _drawContext->setCullFace(GL_FRONT);
  _drawContext->setCullFace(GL_BACK);
}

void eZib2Gamelet::leaveLevel() {
  // The text of every load and save slot item is cleared.
  for (int32_t i = 0; i < eSaveMenuGroup::kSlots; ++i) {
    _loadSlotItems[i]._text.clear();
    _saveSlotItems[i]._text.clear();
  }
  theMusicManager()->mute();
  Cache::clear();
  _drawContext->setMaterial(nullptr, 0);
  // -1 means no level is loaded. Only a loaded level ends its session, may be saved and releases
  // its samples.
  const bool wasLoaded = _loadedLevel != -1;
  if (wasLoaded) {
    theGame.endSession();
    // Level 1 is never saved.
    if (_loadedLevel != 1 && !_saveMenu.saveGame(0)) saveFailed();
  }
  StaticPool::endAll();
  theAchievementWatcher.reset();
  // The scene may already be null.
  if (_scene) {
    endScene(_scene);
    unloadMaterials(_scene);
  }
  theMiscIni.clear();
  _logo = nullptr;
  _globalEnv = nullptr;
  _uiRoot = nullptr;
  _uiActor = nullptr;
  _menu = nullptr;
  _menuRoot = nullptr;
  // releaseLevel drops the hero, observer, checkpoint and scene once the UI and menu references
  // are gone.
  releaseLevel();
  eSnd::clearPendingSpeech();
  if (wasLoaded) releaseAllSamples();
  // Set last, after the teardown that reads it.
  _loadedLevel = -1;
}

void eZib2Gamelet::loadTestStep() {
  // Waits while a command is pending or a menu is open, and these frames are not counted.
  if (_pendingCommand || menuOpen()) return;
  // The counter restarts at 0, so the step goes ahead on the 11th counted frame.
  if (++_loadTestFrames <= kLoadTestPause) return;
  // The test index is 0-based and the command is index + 1; for example index 2 sends command 3.
  ++_loadTestLevel;
  if (_loadTestLevel >= theGame.levelCount()) {
    // The end is announced only once; every later step queues leave-and-quit again.
    if (!_loadTestEnding) {
      _loadTestEnding = true;
      _benchmark.onLoadTestEnd();
      std::printf("zib2main is going down. some artifacts may occur... ");
    }
    _pendingCommand = kLeaveAndQuit;
    return;
  }
  _pendingCommand = _loadTestLevel + 1;
  std::printf("\n%s\n", std::string(67, '/').c_str());
  // Prints the command in hexadecimal, at least four characters wide.
  std::printf("LOADTEST Info: sending message 0x%4X to gamelet.\n", _pendingCommand);
  std::printf("\n");
  _loadTestFrames = 0;
}
