// The main page's new-game check: check mode, the two reports, the no-room
// question and the formatting steps.
#include "zib2/menu/MainMenu.h"

#include <iostream>

#include "zib2/menu/MenuConstants.h"
#include "zib2/menu/MenuListener.h"
#include "zib2/menu/Question.h"

namespace {

// answer(kFormat) sets step 2, and update advances one step a frame. At step 5 update checks the
// card and returns to 0, so the formatting message shows for four frames.
constexpr int32_t kFirstFormatStep = 2;
constexpr int32_t kLastFormatStep = 5;

}  // namespace

// The new-game item sends no command here. It returns kGoToPage with this page, so the same page
// is entered again in check mode, and the check's result is reported later by update.
int32_t eMainMenu::enterItem(eMenuItemGroup*& page, eMenuListener* listener) {
  std::cout << "enter item" << std::endl;
  if (_inCheck) return eBootMenu::enterItem(page, listener);
  if (getCurrentItem() != _newGameItem) return eMenuItemGroup::enterItem(page, listener);
  _inCheck = true;
  page = this;
  return kGoToPage;
}

void eMainMenu::setDefaultItem() {
  if (!_inCheck) eMenuItemGroup::setDefaultItem();
}

int32_t eMainMenu::update(float) {
  // Reporting takes two frames. The first tells the check's result and returns 0; the next tells
  // the new-game command, clears the check flags and returns 1.
  if (_inCheck && _formatStep == 0 && (_result != 0 || _ready)) {
    if (!_reported) {
      std::cout << "getMenuCb()->menuCallback( getResult() )" << std::endl;
      getMenuCb()->menuCallback(getResult());
      _reported = true;
      return 0;
    }
    std::cout << "getMenuCb()->menuCallback( _mcNewGameCommand );" << std::endl;
    getMenuCb()->menuCallback(_mcNewGameCommand);
    _reported = _inCheck = _ready = false;
    return 1;
  }
  if (_inCheck && _formatStep >= kFirstFormatStep && _formatStep < kLastFormatStep) {
    ++_formatStep;
  } else if (_inCheck && _formatStep == kLastFormatStep) {
    if (theMC.isFormatted() || theMC.isReady()) _ready = true;
    _formatStep = 0;
  }
  // The check runs every frame it is enabled, including frames that only advanced a formatting
  // step.
  if (_checkEnabled) runCheck(_inCheck);
  return 0;
}

void eMainMenu::enter() {
  eBootMenu::enter();
  _reported = _ready = false;
  _formatStep = 0;
}

void eMainMenu::draw(eDrawContext* context, eFont* font, float pulse, float clock, eMenuMedia* media) {
  if (!_inCheck)
    eMenuItemGroup::draw(context, font, pulse, clock, media);
  else if (_formatStep == 0)
    eBootMenu::draw(context, font, pulse, clock, media);
  else
    drawMessage(context, font, _texts.formatting);
}

void eMainMenu::changeItem(int32_t from, int32_t to) {
  if (!_inCheck) eMenuItemGroup::changeItem(from, to);
}

// Skip saving counts only in check mode, but format starts its steps in any mode. Both clear
// _answer; any other flag stays stored.
void eMainMenu::answer(int32_t flags) {
  _answer = flags;
  if (_inCheck && flags == kSkipSaving) {
    _ready = true;
    _answer = kNoAnswer;
  } else if (flags == kFormat) {
    _formatStep = kFirstFormatStep;
    _answer = kNoAnswer;
  }
}

eMenuItemGroup* eMainMenu::getQuestion() {
  if (!_inCheck) return nullptr;
  if (_state == kNoRoom) {
    // The no-room text is refreshed each time the question is asked.
    _noRoomQuestion._items[0]->_text = getNoRoomText();
    return &_noRoomQuestion;
  }
  return eBootMenu::getQuestion();
}

void eMainMenu::buildQuestions(bool loading) {
  eBootMenu::buildQuestions(loading);
  buildQuestion(&_noRoomQuestion, this, getNoRoomText(), kSkipSaving, kSkipSaving, kNoMask, kNoMask);
}

void eMainMenu::enterCheckMode() {
  eBootMenu::enterCheckMode();
  _formatStep = 0;
}
