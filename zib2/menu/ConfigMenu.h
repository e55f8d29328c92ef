#pragma once
// The controls page (eConfigMenuGroup): one key control (eKeyConfigMenuGroup,
// carried by its first _keyCount items, appended with addKeyItem) per
// configurable game action, showing the action's keyboard key and pad binding,
// and the capture of a new key, pad button or stick direction for one action at
// a time. The capture reads getKeyboardState, getRawPadButtons and
// getAxisHistory (a reading whose wasBeyond is set counts as 0, so only a new
// push is taken) and sets theMenu->_stickState for a Y push. The controls hold
// copies of the bindings; the application copies the binding table into them
// before the page shows and back after accept. A value one action takes is
// taken away from every other action, never refused.
//
// The page refuses back: it is left only through its accept, defaults and
// cancel items, so that a capture is never cut off by the menu key.
#include <cstdint>

#include "core/lang/String.h"
#include "zib2/menu/MenuItemGroup.h"

class eConfigMenuGroup;

// One action's binding, attached to its item on the controls page. While a
// capture runs it waits for the select press that started it to be
// released, takes the next press and ends when that press is released;
// Escape or the menu key (pad buttons 8, 9) ends it with no change.
class eKeyConfigMenuGroup : public eMenuItemGroup {
 public:
  // Movement actions (forward to right-stick right) take stick pushes and
  // no buttons; the actions before them take buttons and no stick.
  static constexpr int32_t kFirstMovementAction = 18;
  static constexpr int32_t kLastMovementAction = 25;

  int32_t enterItem(eMenuItemGroup*&, eMenuListener*) override { return 0; }
  void setDefaultItem() override {}
  // One frame of the capture.
  int32_t update(float dt) override;
  // Starts a capture.
  void enter() override;
  void leave() override { _capturing = false; }
  bool isPage() override { return false; }
  bool drawsItems() override { return true; }
  // The action's name, key name and pad name on the item's row; while
  // capturing, the request for a key above the name, in red.
  void drawItem(float& y, float size, eFont* font, eMenuItem* item, float r, float g, float b) override;
  // A value was captured (or the capture cancelled) and everything is released.
  bool isSelectPressed() override { return _captured && !_held; }
  bool isNavigable() override { return !_capturing; }

  // The action paired with a movement action as its opposite, else -1.
  static int32_t oppositeAction(int32_t action);
  // A stick direction for a movement action: the opposite direction goes to
  // the opposite action, and both are taken away from every other control.
  void pairAssign(int32_t action, int32_t code, int32_t oppositeCode);

  // Copies of the action's binding (-1 none).
  int32_t _mouseButton = -1;
  int32_t _keyCode = -1;
  int32_t _padCode = -1;
  eWString _name;  // translated
  int32_t _action = 0;
  eConfigMenuGroup* _page = nullptr;
  bool _held = false;      // something is still held; nothing new is taken
  bool _captured = false;  // a value was taken, or the capture cancelled
  bool _capturing = false;
};

class eConfigMenuGroup : public eMenuItemGroup {
 public:
  // Sends the item's command; a page item leads there; a key item starts
  // its capture and enters this page again.
  int32_t enterItem(eMenuItemGroup*& page, eMenuListener* listener) override;
  // The current item stays.
  void setDefaultItem() override {}
  // The running capture's frame; its end once it holds.
  int32_t update(float dt) override;
  void enter() override;
  void changeItem(int32_t, int32_t) override {}
  bool isSelectPressed() override;
  bool allowsBack() override { return false; }
  bool showsLevelCounters() override { return false; }

  // Appends an item with its key control; key items come before any other.
  void addKeyItem(eMenuItem* item, eKeyConfigMenuGroup* control);
  eKeyConfigMenuGroup* keyControl(int32_t index) const {
    return static_cast<eKeyConfigMenuGroup*>(_items[index]->_group);
  }
  // Ends a running capture: once it holds a value, every other key control
  // loses that key, mouse button or pad code.
  void selectionChanged00();

  int32_t _keyCount = 0;
  eKeyConfigMenuGroup* _captureControl = nullptr;
};
