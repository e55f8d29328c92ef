#pragma once
// The page that takes the menu over while the input layer reports a missing pad
// (eNoPadMenu): the root of a context that is available only while padMissing
// is set (kept until its update sees the pad back). It draws nothing, has no
// items and cannot be left; while it is current its update runs the boot menu's
// storage check (_bootMenu's). This system never reports a missing pad, so the
// page never runs in the game. The application holds the three pages
// (_bootMenu, _mainMenu, _noPadMenu).
#include <cstdint>

#include "zib2/menu/TextMenu.h"

class eBootMenu;

class eNoPadMenu : public eTextMenu {
 public:
  int32_t enterItem(eMenuItemGroup*&, eMenuListener*) override { return kStayOnPage; }
  void setDefaultItem() override {}
  // The boot menu's check; the page is given up once the pad is back.
  int32_t update(float dt) override;
  void draw(eDrawContext*, eFont*, float, float, eMenuMedia*) override {}
  void changeItem(int32_t, int32_t) override {}
  bool allowsBack() override { return false; }
  // Taken while a pad is reported missing, kept until the page's update sees it back.
  bool isAvailable() override;

  bool _padShown = false;
  bool _padSeen = false;             // a pad was there at some time
  eBootMenu* _bootMenu = nullptr;  // set by the application for the whole run
};
