// The screen-position page's stick steps, its offsets and its frame.
#include "zib2/menu/ScreenCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Pad.h"
#include "core/Lang.h"
#include "render/ScreenRect.h"
#include "zib2/menu/Menu.h"
#include "zib2/menu/MenuConstants.h"

// Twice the page's steps, with y's sign flipped; written only by setScreenPos.
int32_t screenOffsetX = 0;
int32_t screenOffsetY = 0;

namespace {


float held(int32_t button) { return isPadButtonDown(button) ? 1.0f : 0.0f; }

// -1, 0 or 1 for a new push of v; state keeps the last push until v is back inside.
int32_t push(float v, float& state) {
  // Coming back inside kPush clears the latch. Holding the stick right returns 1 once, then 0
  // every frame until it returns.
  if (std::fabs(v) < kPush) state = 0;
  if (v > kPush && state != 1) {
    state = 1;
    return 1;
  }
  if (v <= -kPush && state != -1) {
    state = -1;
    return -1;
  }
  return 0;
}

}  // namespace

int32_t eSCMenu::update(float) {
  // The stick and the right/left buttons add into one value, so pressing both at once still gives
  // a single step.
  const int32_t x = push(getPadLeftX() + held(kRightButton) - held(kLeftButton), _stickStateX);
  if (x) {
    // At the edge the clamp holds the value (25 plus 1 stays 25), yet the globals are written
    // again.
    _offsetX = std::clamp(_offsetX + float(x) * _step, -_maxX, _maxX);
    setScreenPos();
  }
  const int32_t y = push(getPadLeftY() + held(kStickUpButton) - held(kStickDownButton), _stickStateY);
  if (y) {
    _offsetY = std::clamp(_offsetY + float(y) * _step, -_maxY, _maxY);
    setScreenPos();
  }
  return 0;
}

void eSCMenu::setScreenPos() {
  // For example, offsets (3, -2) become (6, 4).
  screenOffsetX = int32_t(_offsetX * 2);
  screenOffsetY = int32_t(_offsetY * -2);
  std::printf(" eScreenCalibrateMIG::setScreenPos() (%d, %d)\n", screenOffsetX, screenOffsetY);
}

// Saves only the page's copy; the globals change only when restoreBackupValue calls setScreenPos.
void eSCMenu::backupValue() {
  _backupX = _offsetX;
  _backupY = _offsetY;
  std::printf("backupValue: (%g, %g)\n", double(_backupX), double(_backupY));
}

void eSCMenu::restoreBackupValue() {
  _offsetX = _backupX;
  _offsetY = _backupY;
  std::printf("restoreBackupValue (%g, %g)\n", double(_offsetX), double(_offsetY));
  setScreenPos();
}

// Draws the message, then a frame of 4-unit bars: top and bottom at y 22 and 420, left and right
// at x 30 and 610. The font media is selected again at the end.
void eSCMenu::draw(eDrawContext* context, eFont* font, float, float, eMenuMedia* media) {
  drawMessage(context, font, theLang.convert(eString("ps2_calibrate_screen")));
  media->useMedia(context, eMenu::kSeparationBarV);
  drawColoredScreenQuad(30, 22, 580, 4, 1, 1, 1, 1);
  drawColoredScreenQuad(30, 420, 580, 4, 1, 1, 1, 1);
  media->useMedia(context, eMenu::kSeparationBar);
  drawColoredScreenQuad(30, 22, 4, 398, 1, 1, 1, 1);
  drawColoredScreenQuad(610, 22, 4, 402, 1, 1, 1, 1);
  media->useMedia(context, eMenuMedia::kFont);
}
