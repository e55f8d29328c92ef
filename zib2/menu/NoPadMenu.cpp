// The no-pad page's availability and its check.
#include "zib2/menu/NoPadMenu.h"

#include "app/Pad.h"
#include "zib2/menu/BootMenu.h"

// A missing pad latches _padShown; only update clears it, once padMissing is false again, and
// _padSeen records any present pad.
bool eNoPadMenu::isAvailable() {
  const bool missing = padMissing;
  if (!_padShown) _padShown = missing;
  if (!missing) _padSeen = true;
  return _padShown;
}

int32_t eNoPadMenu::update(float) {
  if (_bootMenu) _bootMenu->runCheck(true);
  if (!padMissing) _padShown = false;
  return 0;
}
