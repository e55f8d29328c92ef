// The product application's frame: update, the scene draw, the sub-step,
// the present and the end of the frame.
#include "app/AchievementWatcher.h"
#include "app/GameServices.h"
#include "app/GlutShell.h"
#include "app/Pad.h"
#include "render/DrawContext.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "zib2/game/HeroPositionText.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/SmallLogo.h"
#include "zib2/game/Zib2Gamelet.h"
#include "zib2/menu/Menu.h"

namespace {

constexpr float kTicksPerSecond = 30;

}  // namespace

bool eZib2Gamelet::menuOpen() { return theGameFlowHooks.isMenuActive && theGameFlowHooks.isMenuActive(); }

void eZib2Gamelet::update(float dt) {
  if (!_legalScreensShown) {
    _legalScreensShown = true;
    showLegalScreens();
    loadLevel(_startLevel);
    activateGameWindow();
    acquireInputDevices();
  }
  eGameApplication::update(dt);
  _saveNotice.advance(dt);
  if (_altF4Pending && theMenu) {
    _altF4Pending = false;
    theMenu->setActive(true);
    theMenu->setCurrentPage(1, &_exitQuestion);
  }
  // Also while frozen: the menu is what unfreezes the game.
  if (theMenu)
    theMenu->update(_scene ? _scene->player() : nullptr, dt * kTicksPerSecond, _gameTime * kTicksPerSecond, nullptr,
                    false);
  if (_frozen)
    theGame._cheats.update();
  else
    theGame.addPlayTime(dt);
  checkCheatFlags();
}

void eZib2Gamelet::tick(float step, float time) {
  eGameApplication::tick(step, time);
  if (_statisticsPending) {
    _statisticsPending = false;
    theGame.commitSession();
    theGame.settleCounters();
    if (theMenu) theMenu->showLevelStatistic(_statisticsArgument != 0);
  }
}

void eZib2Gamelet::draw() {
  eGroup* menuRoot = theMenu ? theMenu->getParent() : nullptr;
  if (menuRoot && theMenu->isActive()) {
    // An open menu covers the scene: only the menu's overlay group is drawn,
    // in the blended pass alone.
    _drawContext->_passMask = NF_PASS2;
    menuRoot->outerDraw(*_drawContext);
  } else {
    _benchmark.preDraw(*_drawContext);
    eGameApplication::draw();
    _benchmark.postDraw(*_drawContext);
    callScreenOverlay();
  }
  // A new loading screen may begin once a frame has been drawn.
  _loadingScreenAllowed = true;
  if (theGame._cheats.cheatOn[eCheatCode::SHOW_HERO_POS]) {
    if (const eTransform* hero = eKindCast<eTransform>(getHero()))
      drawHeroPosition(*_drawContext, hero->getWorld().position);
  }
  // Over the open menu, and over the start of a new game in the hub; not
  // over the hub's level panel, whose column of pictures stands there.
  const bool newGameInHub = _newGameItem._visible && _loadedLevel == 1 && _firstLevelIsHub;
  const bool hubPanel = theMenu && theMenu->isActive() && theMenu->_hubPanelShown;
  if (_logo && (newGameInHub || menuOpen()) && !hubPanel) drawSmallLogo(*_drawContext, _logo.get());
  _saveNotice.draw(*_drawContext);
}

void eZib2Gamelet::restart() {
  eGameApplication::restart();
  _benchmark.onRestart();
  theAchievementWatcher.clearHitFlag();
  updatePauseMenuEntries();
  menuIsActive = false;
  menuWasActive = false;
}

void eZib2Gamelet::endFrame() {
  menuWasActive = menuIsActive;
  menuIsActive = menuOpen();
}
