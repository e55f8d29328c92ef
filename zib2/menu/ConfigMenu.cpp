// The controls page and its key controls: entering a key item starts a
// capture; the capture reads the raw keyboard, the raw pad buttons and the
// axis history of pad 0 once a frame.
#include "zib2/menu/ConfigMenu.h"

#include <cassert>
#include <cstdio>

#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "core/Lang.h"
#include "hud/Font.h"
#include "zib2/menu/Menu.h"
#include "zib2/menu/MenuConstants.h"
#include "zib2/menu/MenuListener.h"

namespace {

constexpr int32_t kEscapeScanCode = 1;
// A stick push counts beyond this reading (of +-1000).
constexpr int32_t kPushThreshold = 800;
constexpr int32_t kAxisY = 1;
constexpr int32_t kSlider1 = 6;
constexpr int32_t kSlider2 = 7;
// Negative pushes are coded this far above positive ones.
constexpr int32_t kNegative = 8;

constexpr float kCaptureScale = 0.4f;
constexpr float kKeyItemScale = 0.3f;
constexpr float kLineHeight = 60;  // times the size
constexpr int32_t kNameOffset = 10;
constexpr int32_t kKeyOffset = 270;
constexpr int32_t kPadOffset = 450;

// A reading the input layer has seen beyond the threshold since the poll
// before the last counts as 0: only a new push is taken.
int32_t axisReading(int32_t axis) {
  const ePadAxisHistory& h = getAxisHistory()[axis];
  return h.wasBeyond ? 0 : h.value;
}

eWString padText(int32_t code) {
  if (code >= PAD_AXIS_FIRST) {
    const char* name = padAxisName(code);
    return eWString(name ? name : "???");
  }
  if (code >= 0) return eWString(eString::format("pad%d", code + 1));
  return eWString(u"???");
}

}  // namespace

// ---- eKeyConfigMenuGroup

void eKeyConfigMenuGroup::enter() {
  _capturing = true;
  _captured = false;
  _held = true;
}

int32_t eKeyConfigMenuGroup::oppositeAction(int32_t action) {
  if (action < kFirstMovementAction || action > kLastMovementAction) return -1;
  // Forward and backward, left and right, of each stick, in that order.
  return (action - kFirstMovementAction) % 2 == 0 ? action + 1 : action - 1;
}

void eKeyConfigMenuGroup::pairAssign(int32_t action, int32_t code, int32_t oppositeCode) {
  const int32_t opposite = oppositeAction(action);
  if (opposite < 0) return;
  for (int32_t i = 0; i < _page->_keyCount; ++i) {
    eKeyConfigMenuGroup* control = _page->keyControl(i);
    if (control->_action == action)
      control->_padCode = code;
    else if (control->_action == opposite)
      control->_padCode = oppositeCode;
    else if (control->_padCode == code || control->_padCode == oppositeCode)
      control->_padCode = -1;
  }
}

int32_t eKeyConfigMenuGroup::update(float) {
  const uint8_t* keys = getKeyboardState();
  const bool cancel = keys[kEscapeScanCode] != 0 || isPadButtonDown(kMenuKeyA) || isPadButtonDown(kMenuKeyB);
  int32_t k = -1, p = -1;
  if (!cancel) {
    for (int32_t code = 0; code < 256; ++code)
      if (code != kEscapeScanCode && keys[code]) k = code;
    if (_action < kFirstMovementAction) {
      const uint8_t* buttons = getRawPadButtons();
      for (int32_t b = 0; b < kRawPadButtons; ++b)
        if (buttons[b]) p = b;
    } else {
      // A later match wins; each one also hands the opposite push to the
      // opposite action at once.
      const auto push = [&](int32_t axis, bool positive) {
        p = PAD_AXIS_FIRST + axis + (positive ? 0 : kNegative);
        pairAssign(_action, p, positive ? p + kNegative : p - kNegative);
        // The same push must not move the selection once the capture ends.
        if (axis == kAxisY && theMenu) theMenu->_stickState = positive ? -1 : 1;
      };
      for (int32_t axis = 0; axis < kSlider1; ++axis)
        if (axisReading(axis) > kPushThreshold) push(axis, true);
      for (int32_t axis = 0; axis < kSlider1; ++axis)
        if (axisReading(axis) < -kPushThreshold) push(axis, false);
      for (int32_t axis : {kSlider1, kSlider2})
        if (axisReading(axis) > kPushThreshold) push(axis, true);
      for (int32_t axis : {kSlider1, kSlider2})
        if (axisReading(axis) < -kPushThreshold) push(axis, false);
    }
  }
  const bool found = k >= 0 || p >= 0;
  if (_held) {
    if (!found) _held = false;
  } else if (cancel) {
    _captured = true;
  } else if (found) {
    _captured = true;
    _held = true;
    if (k >= 0) _keyCode = k;
    if (p >= 0) _padCode = p;
  }
  return 0;
}

void eKeyConfigMenuGroup::drawItem(float& y, float size, eFont* font, eMenuItem* item, float r, float g, float b) {
  if (!item->_visible) return;
  eTextItem text;
  text.size = size;
  text.xGiven = item->_xGiven;
  const int32_t x = int32_t(item->_x);
  const auto draw = [&](const eWString& line, int32_t offset, float red, float green, float blue) {
    text.text = line;
    text.x = x + offset;
    text.y = int32_t(y);
    text.r = red;
    text.g = green;
    text.b = blue;
    font->drawText(text);
  };
  if (_capturing) {
    draw(theLang.convert(eString("press_new_key")), kNameOffset, 1, 0, 0);
    y += size * kLineHeight;
    draw(_name, kNameOffset, 1, 0, 0);
    return;
  }
  draw(_name, kNameOffset, r, g, b);
  draw(eWString(getKeyName(_keyCode)), kKeyOffset, r, g, b);
  draw(padText(_padCode), kPadOffset, r, g, b);
}

// ---- eConfigMenuGroup

void eConfigMenuGroup::addKeyItem(eMenuItem* item, eKeyConfigMenuGroup* control) {
  assert(_keyCount == _items.count && "key items come first");
  item->_group = control;
  control->_page = this;
  addItem(item);
  ++_keyCount;
}

void eConfigMenuGroup::enter() { std::printf("eConfigMenuGroup::enter\n"); }

bool eConfigMenuGroup::isSelectPressed() {
  return _captureControl ? _captureControl->isSelectPressed() : eMenuItemGroup::isSelectPressed();
}

int32_t eConfigMenuGroup::enterItem(eMenuItemGroup*& page, eMenuListener* listener) {
  selectionChanged00();
  eMenuItem* item = getCurrentItem();
  if (item->_command && listener) listener->menuCallback(item->_command);
  if (!item->_group) return 0;
  if (item->_group->isPage()) {
    page = item->_group;
    return kGoToPage;
  }
  if (_current >= _keyCount) return 0;
  item->_scale = kCaptureScale;
  _captureControl = keyControl(_current);
  _captureControl->enter();
  // Entered again: the page slides in anew and keeps its current item.
  page = this;
  return kGoToPage;
}

int32_t eConfigMenuGroup::update(float dt) {
  if (!_captureControl) return 0;
  _captureControl->update(dt);
  if (_captureControl->isSelectPressed()) selectionChanged00();
  return 0;
}

void eConfigMenuGroup::selectionChanged00() {
  std::printf("selectionChanged00()\n");
  eKeyConfigMenuGroup* c = _captureControl;
  if (!c) return;
  if (c->isSelectPressed()) {
    for (int32_t i = 0; i < _keyCount; ++i) {
      eKeyConfigMenuGroup* other = keyControl(i);
      if (other == c) continue;
      if (other->_keyCode == c->_keyCode) other->_keyCode = -1;
      if (other->_mouseButton == c->_mouseButton) other->_mouseButton = -1;
      if (other->_padCode == c->_padCode) other->_padCode = -1;
    }
  }
  c->leave();
  getCurrentItem()->_scale = kKeyItemScale;
  _captureControl = nullptr;
}
