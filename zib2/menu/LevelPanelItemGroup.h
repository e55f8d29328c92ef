#pragma once
// A page of the menu node's level panels (eLevelPanelItemGroup), which may
// refuse back (_allowsBack).
#include "zib2/menu/MenuItemGroup.h"

class eLevelPanelItemGroup : public eMenuItemGroup {
 public:
  bool allowsBack() override { return _allowsBack; }

  bool _allowsBack = true;
};
