// Choosing items: the default item, next and previous, entering, the
// controls' notifications and the select test.
#include "zib2/menu/MenuItemGroup.h"

#include <cassert>

#include "app/Pad.h"
#include "zib2/menu/MenuConstants.h"
#include "zib2/menu/MenuListener.h"

namespace {

// Indexes the array getKeyboardState returns; a non-zero entry counts as held.
constexpr int32_t kEnterScanCode = 0x1C;

}  // namespace

eMenuItem* eMenuItemGroup::getCurrentItem() const {
  assert(_current >= 0 && _current < _items.count && "a page without items is never current");
  return _items[_current];
}

// index must lie within _items: callers check the count first or pass an index they found.
bool eMenuItemGroup::hasInteractiveGroup(int32_t index) {
  eMenuItemGroup* group = _items[index]->_group;
  return group && group->isInteractive();
}

// One pass: a selectable default item returns at once, otherwise the first selectable item seen is
// kept. For example, [disabled, selectable, selectable default] gives 2, and with nothing
// selectable the result is 0.
void eMenuItemGroup::setDefaultItem() {
  int32_t firstSelectable = -1;
  for (int32_t i = 0; i < _items.count; ++i) {
    if (!_items[i]->isSelectable()) continue;
    if (_items[i]->_isDefault) {
      _current = i;
      return;
    }
    if (firstSelectable < 0) firstSelectable = i;
  }
  _current = firstSelectable >= 0 ? firstSelectable : 0;
}

void eMenuItemGroup::moveTo(int32_t index) {
  // changeItem runs before _current changes, so the controls get the old index as from.
  changeItem(_current, index);
  _current = index;
}

// The current item itself is never a candidate.
bool eMenuItemGroup::selectNext() {
  // Searches after the current item first, then from the top up to it. With four items, current 2
  // and only items 0 and 3 selectable, next is 3; with only item 0 selectable, it wraps to 0.
  int32_t next = -1;
  for (int32_t i = _current + 1; i < _items.count && next < 0; ++i)
    if (_items[i]->isSelectable()) next = i;
  for (int32_t i = 0; i < _current && next < 0; ++i)
    if (_items[i]->isSelectable()) next = i;
  if (next < 0) return false;
  moveTo(next);
  return true;
}

bool eMenuItemGroup::selectPrevious() {
  // Mirrors selectNext: it searches upward first, then from the bottom down to just below the
  // current item.
  int32_t previous = -1;
  for (int32_t i = _current - 1; i >= 0 && previous < 0; --i)
    if (_items[i]->isSelectable()) previous = i;
  for (int32_t i = _items.count - 1; i > _current && previous < 0; --i)
    if (_items[i]->isSelectable()) previous = i;
  if (previous < 0) return false;
  moveTo(previous);
  return true;
}

void eMenuItemGroup::resetSlide() {
  // The next draw slides every item in again from kOffScreenX.
  for (eMenuItem* item : _items) item->_x = eMenuItem::kOffScreenX;
}

int32_t eMenuItemGroup::enterItem(eMenuItemGroup*& page, eMenuListener* listener) {
  const eMenuItem* item = getCurrentItem();
  // A menu node made by its class factory has no listener.
  if (item->_command && listener) listener->menuCallback(item->_command);
  // The command is sent even when the item leads nowhere; then 0 closes the menu.
  if (!item->_group) return 0;
  page = item->_group;
  return kGoToPage;
}

int32_t eMenuItemGroup::update(float) {
  // The count is checked first because _current indexes _items.
  if (_items.count && hasInteractiveGroup(_current)) getCurrentItem()->_group->updateInteractive();
  return 0;
}

void eMenuItemGroup::changeItem(int32_t from, int32_t to) {
  if (!_items.count) return;
  // An index of -1 is skipped, so a first selection can tell only the new control.
  if (from >= 0 && hasInteractiveGroup(from)) _items[from]->_group->deselect();
  if (to >= 0 && hasInteractiveGroup(to)) _items[to]->_group->select();
}

bool eMenuItemGroup::isSelectPressed() {
  // An interactive control takes button 0 for itself.
  if (_items.count && hasInteractiveGroup(_current)) return false;
  return isPadButtonDown(kSelectButton) || getKeyboardState()[kEnterScanCode] != 0;
}
