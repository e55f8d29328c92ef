#pragma once
// Pages that can show a wrapped message in place of their item column
// (eBaseTextMenu and eTextMenu; drawMessage, slot 27: at most 20 white lines at
// size 0.4, centred, the block centred on y 224): the boot, main, no-pad and
// load and save pages derive from eTextMenu.
#include <cstdint>

#include "core/lang/String.h"
#include "zib2/menu/MenuItemGroup.h"

class eBaseTextMenu : public eMenuItemGroup {
 public:
  static constexpr int32_t kMaxMessageLines = 20;
  static constexpr float kMessageSize = 0.4f;

  // The message in white, each line centred, the block centred on y 224:
  // at most 20 lines at size 0.4, 20 units apart. An empty text draws
  // nothing. The font is current.
  virtual void drawMessage(eDrawContext* context, eFont* font, const eWString& text);
};

class eTextMenu : public eBaseTextMenu {};
