#pragma once
// A page of the menu node's level panels, which may refuse back.
//
// zib2/menu/LevelPanelItemGroup (_allowsBack).
#include "zib2/menu/MenuItemGroup.h"

class eLevelPanelItemGroup : public eMenuItemGroup {
 public:
  bool allowsBack() override { return _allowsBack; }

  bool _allowsBack = true;
};
