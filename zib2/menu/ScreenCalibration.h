#pragma once
// The screen-position page (eSCMenu): the stick moves a pair of screen offsets
// within +-25 and +-20 steps, shown as a white frame near the overlay's edges
// under a request to centre the picture. The offsets (the globals
// screenOffsetX/screenOffsetY) are stored only (twice the steps, y upward) and
// travel in the save; nothing draws with them. The application holds them all;
// the vibration switch, the sound mode and the screen page sit on no page but
// answer commands 1440, 1442, 1473, 1474; load step 13 hands the four controls
// the menu's emitter.
#include <cstdint>

#include "zib2/menu/TextMenu.h"

// The screen offsets the page and a loaded save set; read only when the
// options are stored.
extern int32_t screenOffsetX;
extern int32_t screenOffsetY;

class eSCMenu : public eBaseTextMenu {
 public:
  // One step per push of the stick or the pad's direction buttons.
  int32_t update(float dt) override;
  void draw(eDrawContext* context, eFont* font, float pulse, float clock, eMenuMedia* media) override;

  void setScreenPos();
  void backupValue();
  void restoreBackupValue();

  float _maxX = 25;
  float _maxY = 20;
  float _offsetX = 0;
  float _offsetY = 0;
  float _backupX = 0;
  float _backupY = 0;
  float _step = 1;
  float _stickStateX = 0;
  float _stickStateY = 0;
};
