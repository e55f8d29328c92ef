#pragma once
// Pages that can show a wrapped message in place of their item column: the
// boot, main, no-pad and load and save pages derive from eTextMenu.
#include "core/lang/String.h"
#include "zib2/menu/MenuItemGroup.h"

class eBaseTextMenu : public eMenuItemGroup {
 public:
  // The message centred on the screen, in the font.
  virtual void drawMessage(eDrawContext* context, eFont* font, const eWString& text) = 0;
};

class eTextMenu : public eBaseTextMenu {};
