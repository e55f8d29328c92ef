/*
 * Implements the application object's creation, teardown, option parsing, initialisation and scene
 * loading. Each option goes first to the game application and the level table, then to the
 * gamelet's own switches, and last to the render harness. init keeps a fixed order: the
 * memory-card texts before the save pages settle, and buildMenus after the titles and _fewLevels.
 * The destructor retries a failed key.ini write, then leaves the level and ends the loading
 * screen.
 */
#include "zib2/game/Zib2Gamelet.h"

#include <cstring>

#include "app/GameServices.h"
#include "app/KeyIni.h"
#include "core/Lang.h"
#include "core/MiscIni.h"
#include "hud/Ortho2D.h"
#include "jix/Actor.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "render/Material.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/DebugKeyFilter.h"
#include "zib2/game/LevelList.h"
#include "zib2/menu/Menu.h"

E_DEFINE_CLASS(eZib2Gamelet, "eZib2Gamelet", 0xCA027A7E, &eObject::typeInfo, zeroFilled, eZib2Gamelet::messageHandler)

bool menuIsActive = false;
bool menuWasActive = false;

namespace {

constexpr const char kKeyIniName[] = "key.ini";

}  // namespace

eZib2Gamelet::eZib2Gamelet() {}

eZib2Gamelet::~eZib2Gamelet() {
  if (_keyIniDirty) saveKeyIni(kKeyIniName);
  leaveLevel();
  endLoadingScreen();
}

bool eZib2Gamelet::parseOwnOption(eString option) {
  // Earlier parsers win, so an option the game application or the level table takes never reaches
  // the switches below.
  if (eGameApplication::parseOwnOption(option) || theGame.parseOption(option)) return true;
  if (option.equalsText("-loadtest")) {
    theGame.setCountItems();
    _loadTest = true;
    return true;
  }
  if (option.equalsText("-lqt")) {
    _lowQualityTextures = true;
    return true;
  }
  const struct {
    const char* name;
    bool eZib2Gamelet::*flag;
  } loaderSwitches[] = {
      {"-novs", &eZib2Gamelet::_noVS}, {"-norem", &eZib2Gamelet::_noRem}, {"-ms", &eZib2Gamelet::_levelLoadedHook},
      {"-wx", &eZib2Gamelet::_scriptWarningsFatal}};
  for (const auto& s : loaderSwitches)
    if (option.equalsText(s.name)) {
      this->*s.flag = true;
      return true;
    }
  // The developers' render harness takes its own switches.
  return _benchmark.parseOption(option.c_str());
}

bool eZib2Gamelet::init() {
  theGame.loadIniFiles();
  // Set before buildMenus, which depends on it.
  _fewLevels = theGame.levelCount() < 6;
  _returnLevel = theGame.chooseFirstLevels();
  _firstLevelIsHub = theGame.firstLevels() == 1;
  hideDeveloperEntries(false);
  _benchmark.setOwner(this);
  eGameApplication::init();
  loadMemoryCardTexts(theLang, _memoryCardTexts);
  theGame.loadLevelTitles();
  theGame.reset();
  // Before any page lists the slots: what stopped saves left is settled.
  _loadMenu.settleSaves();
  theGame.enableSessions();
  _startLevel = 1;
  buildMenus();
  _noPadMenu._bootMenu = &_bootMenu;
  readIniFile();
  return true;
}

void eZib2Gamelet::readIniFile() { readKeyIni(kKeyIniName); }

void eZib2Gamelet::writeIniFile() {
  // A failed write leaves the dirty flag set, so the destructor tries again at exit; a successful
  // one clears it.
  _keyIniDirty = !saveKeyIni(kKeyIniName);
  if (_keyIniDirty) saveFailed();
}

void eZib2Gamelet::saveFailed() { _saveNotice.show(_memoryCardTexts.saveFailed); }

void eZib2Gamelet::onKey(int32_t key) {
  if (passesDebugKeyFilter(key)) eGameApplication::onKey(key);
}

void eZib2Gamelet::loadScene(const char* name) {
  // The overlay is detached before the old scene goes and attached again as the last child, so it
  // survives the load and stays at the scene's end.
  deleteHero();
  if (_uiRoot) _uiRoot->detachFromParent();
  eGameApplication::loadScene(name);
  if (_uiRoot) _scene->attachChild(_uiRoot, -1);
  _benchmark.beforeHero();
  loadHeroScript();
  _benchmark.afterHero();
}

void eZib2Gamelet::loadHeroScript() {
  // Without a heroScript setting the path becomes characters/zib/scripts/Tovik.def.
  const eString name = theMiscIni.get(eString("heroScript"), "Tovik");
  const eString path = eString("characters/zib/") + "scripts" + "/" + name + ".def";
  createHero(path.c_str(), true);
}

void eZib2Gamelet::setLogoMaterial(eMaterial* material) { _logo = material; }

eApplication* createApplication() { return new eZib2Gamelet; }
