// The menu node's update, once a frame whether or not the game is frozen.
// The order of the steps matters: the context first, then the asking page's
// own update and its question, the menu key, back (also through a back item
// or the menu key on a sub-page), opening and closing, the stick and last
// select. Pad 0 is read directly: the menu runs while the game's input is
// frozen.
#include <cmath>
#include <iostream>

#include "app/CheatCode.h"
#include "app/Pad.h"
#include "zib2/menu/Menu.h"
#include "zib2/menu/MenuConstants.h"
#include "zib2/menu/MenuItemGroup.h"
#include "zib2/menu/Question.h"

namespace {

// A stick push beyond this moves once; it must come back inside before the next.
constexpr float kStickThreshold = 0.7f;

// Where back lands on the parent: the item that led to the page left, else
// the first item when selectable, else the last selectable one, else 0.
int32_t returnIndex(const eMenuItemGroup& parent, const eMenuItemGroup* left) {
  for (int32_t i = 0; i < parent._items.count; ++i)
    if (parent._items[i]->_group == left) return i;
  if (parent._items[0]->isSelectable()) return 0;
  for (int32_t i = parent._items.count - 1; i >= 0; --i)
    if (parent._items[i]->isSelectable()) return i;
  return 0;
}

// The menu's vertical push: the left stick's Y and the two stick buttons.
float verticalPush() {
  return getPadLeftY() + (isPadButtonDown(kStickUpButton) ? 1.0f : 0.0f) -
         (isPadButtonDown(kStickDownButton) ? 1.0f : 0.0f);
}

}  // namespace

void eMenu::latchHeldInput() {
  const float v = verticalPush();
  _stickState = v > kStickThreshold ? 1 : v <= -kStickThreshold ? -1 : 0;
  _scrollHeld = scrolls(hubScrollPush());
  _selectLatch = _selectLatch || isPadButtonDown(kSelectButton);
  _backLatch = _backLatch || isPadButtonDown(kBackButton);
}

void eMenu::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  eMenuContext* chosen = nullptr;
  for (int32_t i = 0; i < kContextCount; ++i) {
    // A level panel takes the place of the pause menu.
    eMenuContext& c = _contexts[i == 1 && (_hubPanelShown || _statisticsShown) ? 2 : i];
    if (c._root && c._root->isAvailable()) {
      chosen = &c;
      break;
    }
  }
  if (!chosen) {
    // Nothing to show: only the children (the emitter) run.
    eGroup::update(ctx, dt, time, parentWorld, parentChanged);
    return;
  }
  // A context switch keeps the open state of the context left and takes
  // that of the new one; nothing else happens in this frame.
  if (_currentContext && chosen != _currentContext) {
    _currentContext->_activeWhenCurrent = _active;
    _currentContext = chosen;
    if (chosen->_pausesGame) {
      if (!_active) tell(kOpenCode);
      _active = true;
    } else {
      _active = chosen->_activeWhenCurrent;
      if (!_active) tell(kCloseCode);
    }
    if (_active) latchHeldInput();
    return;
  }
  _currentContext = chosen;
  eMenuContext& c = *chosen;
  if (_hubPanelShown) scrollHub(dt);
  c._currentPage->setSoundEmitter(_emitter.get());

  bool forceClose = false;
  // The buttons held when a question was answered by its button: that
  // press is neither select nor back, in this frame or while it is held.
  bool selectAnswered = false, backAnswered = false;
  if (_active) {
    eMenuItemGroup* asking = c._askingPage ? c._askingPage : c._currentPage;
    int32_t r = asking->preUpdate(dt);
    if (r == 0) r = asking->update(dt);
    if (r == 1) {
      forceClose = true;
      std::cout << "forceBreak" << std::endl;
    }
    eMenuItemGroup* q = asking->getQuestion();
    if (!q) {
      c.discardQuestion();
    } else if (!c._askingPage) {
      q->updateButtonStates();
      std::cout << "ATTACHING question" << std::endl;
      c._askingPage = c._currentPage;
      c._currentPage = q;
      q->setDefaultItem();
      q->changeItem(-1, q->_current);
      q->enter();
    } else if (q->findPressedButtonItem(c._askingPage)) {
      c.discardQuestion();
      selectAnswered = isPadButtonDown(kSelectButton);
      backAnswered = isPadButtonDown(kBackButton);
    }
  } else {
    c.discardQuestion();
  }
  eMenuItemGroup* page = c._currentPage;

  _pulseClock += dt;
  menuClock += dt;
  cloudClock += dt;

  const bool menuKeyHeld = isPadButtonDown(kMenuKeyA) || isPadButtonDown(kMenuKeyB);
  bool m = menuKeyHeld;
  if (_ignoreMenuKey) {
    m = false;
    if (!menuKeyHeld) _ignoreMenuKey = false;
  }
  if (_active && m) {
    backgroundFadedIn = false;
    m = page->allowsBack();
    if (m) _hubPanelShown = false;
  }

  bool select = false, back = false;
  if (!eCheatCode::isHoldButtonDown()) {
    select = !selectAnswered && page->isSelectPressed();
    back = !backAnswered && isPadButtonDown(kBackButton);
  }
  bool keyWasBack = false;
  if (m && !_menuKeyLatch && _active && page->_parent) {
    back = true;
    m = false;
    keyWasBack = true;
  }

  // Choosing an item that leads to the parent is back, with that item's command.
  int32_t backItemCommand = 0;
  bool choseBackItem = false;
  if (select && !_selectLatch && page->_items.count && page->isBackItem(page->getCurrentItem())) {
    back = true;
    select = false;
    backItemCommand = page->getCurrentItem()->_command;
    choseBackItem = true;
  }

  if (back && _active && page->allowsBack()) {
    if (!_backLatch) {
      _hubPanelShown = false;
      playSound(_enterSound);
      eMenuItemGroup* parent = page->_parent;
      if (!parent || !parent->_items.count) {
        forceClose = true;
      } else {
        page->leave();
        page->endAskMode();
        page->changeItem(page->_current, -1);
        tell(backItemCommand ? backItemCommand : page->_backCommand);
        if (c._askingPage) {
          // Leaving a question answers it with its text's flags.
          const int32_t flags = page->_items.count ? page->_items[0]->_command & question::kFlagBits : 0;
          c._askingPage->answer(flags);
          c.discardQuestion();
        } else {
          const int32_t index = returnIndex(*parent, page);
          parent->setCurrentIndex(index);
          parent->changeItem(-1, index);
          parent->enter();
          c._currentPage = parent;
        }
        menuClock = 0;
        page = c._currentPage;
        page->resetSlide();
      }
    }
    _backLatch = true;
  } else {
    _backLatch = backAnswered;
  }

  if (m && !_active && !_menuKeyLatch && !forceClose) {
    _active = tell(kOpenCode);
    menuClock = 0;
    if (_active) {
      page = c._currentPage = c._root;
      page->setDefaultItem();
      page->setSoundEmitter(_emitter.get());
      page->resetSlide();
      playSound(_appearSound);
      page->changeItem(-1, page->_current);
      latchHeldInput();
    }
  } else if ((m && !_menuKeyLatch && _active) || forceClose) {
    page->changeItem(page->_current, -1);
    tell(kCloseCode);
    _active = false;
    backgroundFadedIn = false;
    c.discardQuestion();
  }
  _menuKeyLatch = m || keyWasBack;

  eGroup::update(ctx, dt, time, parentWorld, parentChanged);
  if (!_active) return;
  page = c._currentPage;
  page->setSoundEmitter(_emitter.get());

  if (page->_items.count && page->isNavigable()) {
    const float v = verticalPush();
    eMenuItemGroup* control = page->getCurrentItem()->_group;
    if (!(control && control->holdsFocus() && !control->isNavigable())) {
      bool moved = false;
      if (std::fabs(v) < kStickThreshold) _stickState = 0;
      if (v > kStickThreshold && _stickState != 1) {
        _stickState = 1;
        moved = page->selectPrevious();
      } else if (v <= -kStickThreshold && _stickState != -1) {
        moved = page->selectNext();
        _stickState = -1;
      }
      if (moved) playSound(_moveSound);
    }
  }

  if (select && !_selectLatch && page->_items.count && page->getCurrentItem()->isSelectable()) {
    eMenuItem* item = page->getCurrentItem();
    if (c._askingPage) {
      playSound(_enterSound);
      c._askingPage->answer(item->_command & question::kFlagBits);
      c.discardQuestion();
    } else {
      eMenuItemGroup* next = page;
      const int32_t r = page->enterItem(next, _listener);
      if (r == eMenuItemGroup::kStayOnPage) {
        playSound(_enterSound);
      } else if (r == eMenuItemGroup::kGoToPage) {
        if (next != page) menuClock = 0;
        c._currentPage = next;
        next->resetSlide();
        playSound(_enterSound);
        next->setDefaultItem();
        next->changeItem(-1, next->_current);
        next->enter();
      } else {
        // A final item: the menu closes, and select stays unlatched.
        _active = false;
        page->changeItem(page->_current, -1);
        tell(kCloseCode);
        return;
      }
    }
  }
  _selectLatch = select || choseBackItem || selectAnswered;
}
