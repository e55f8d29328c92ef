/*
 * Drives the heads-up display. begin builds one item per table row under the actor's parent group,
 * hangs counter fields on the items listed in the counter table, prepares the overlay for drawing
 * and slides every item out. Messages change counts and energy; outside update mode, a positive
 * count claims a free slot for its item and shows it. update runs the medal count animation and
 * steps each item, and while the show-all button is held it shows the main items. restart frees
 * the slots and hides the items.
 */
#include "hud/UI.h"

#include <cmath>

#include "anim/Animate.h"
#include "app/Pad.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "hud/PowerBar.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"
#include "scene/Transform.h"
#include "scene/prepare.h"

E_DEFINE_CLASS(eUI, "eUI", 0x3b019e2d, &Gadget::typeInfo, plain, eUI::dispatcher)

bool uiSerialize = false;

namespace {

// The pad button that shows every counter while held.
constexpr int32_t kShowAllButton = 7;

// One row of the item table. Layer counts: 0 none, 1 blended, 2 an
// alpha-tested layer under a blended one of the same picture.
struct ItemRow {
  const char* transform;
  const char* icon;
  int32_t layers;
  int32_t halfWidth, halfHeight;
  ePoint3 home, direction;
  float slideTime, timeOut;
};

// The treasure item's transform shares the crystal item's name: nothing
// looks it up.
const ItemRow kItems[eUI::kItemCount] = {
    {"EnergyIconXForm", nullptr, 0, 0, 0, {40, 40, 0}, {0, -1, 0}, 10, 100},
    {"SpeedupIconXForm", nullptr, 0, 0, 0, {560, 390, 0}, {0, 1, 0}, 10, 80},
    {"PowerGlove", "medal", 2, 32, 64, {600, 250, 0}, {1, 0, 0}, 10, 12000},
    {"Medals", "medal", 1, 28, 28, {70, 390, 0}, {-1, 0, 0}, 9, 60},
    {"Bumerang", "bumerang", 1, 28, 28, {70, 320, 0}, {-1, 0, 0}, 9, 55},
    {"Cristal", "krysztaly", 1, 28, 28, {70, 250, 0}, {-1, 0, 0}, 9, 50},
    {"Cristal", "skarb", 1, 28, 28, {70, 390, 0}, {-1, 0, 0}, 9, 50},
    {"Stars", "gwiazdka", 1, 28, 28, {70, 390, 0}, {-1, 0, 0}, 9, 50},
    {"Budzik", "zegar", 1, 0, 0, {100, 100, 0}, {0, -1, 0}, 0, 0},
};

// Ties an item index to the eUI member that receives its field (a pointer to member), with the
// field's name, glyph capacity and colour. begin and end both walk this same table.
struct CounterRow {
  int32_t item;
  eRef<eTextField> eUI::*field;
  const char* name;
  int32_t capacity;
  float r, g, b;
};

const CounterRow kCounters[] = {
    {eUI::kMedals, &eUI::_medalsText, "Num of medals textfield", 4, 1, 1, 0},
    {eUI::kBumerangs, &eUI::_bumerangsText, "Num of bumerans textfield", 4, 0.6f, 0.8f, 1},
    {eUI::kCristals, &eUI::_cristalsText, "Num of cristals textfield", 5, 0.75f, 0.15f, 1},
    {eUI::kSkarbs, &eUI::_skarbsText, "Num of skarbs", 5, 0.75f, 0.15f, 1},
    {eUI::kStars, &eUI::_starsText, "Num stars", 5, 1, 1, 0},
};

// The count a counting message carries: its float truncated; none counts 0.
int32_t countArgument(eMsg* message) {
  const float* value = refMsgFloat(message);
  return value ? truncateToInt(*value) : 0;
}

}  // namespace

eUI::eUI() = default;
eUI::~eUI() = default;

// "parseOption" is handled before the object check, so it needs no instance. "setSpeedUp" and
// "termometrStart" answer 1 without changing anything.
int32_t eUI::dispatcher(eObject* object, eMsg* message) {
  static const char* const kCounting[] = {"setEnergy",      "setMedals",   "setSpeedUp", "setBumerangs",
                                          "termometrStart", "setCristals", "setStars",   "setSkarbs"};
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* name : kCounting) e->enumMessage(name, &eFloat::typeInfo);
    for (const char* name : {"hideUI", "disableUI", "enableUI"}) e->enumMessage(name, nullptr);
    return noHandler(object, message);
  }
  if (message->is("parseOption")) {
    const eString* option = refMsgString(message);
    if (option && option->equalsText("-uiserialize")) {
      uiSerialize = true;
      return 1;
    }
    return noHandler(object, message);
  }
  eUI* ui = static_cast<eUI*>(object);
  if (!ui) return noHandler(object, message);
  if (message->is("setEnergy")) {
    if (const float* value = refMsgFloat(message)) ui->setEnergy(*value);
  } else if (message->is("setMedals")) {
    ui->setMedals(countArgument(message));
  } else if (message->is("setBumerangs")) {
    ui->setBumerangs(countArgument(message));
  } else if (message->is("setCristals")) {
    ui->setCounter(kCristals, ui->_cristalsText, countArgument(message));
  } else if (message->is("setStars")) {
    ui->setCounter(kStars, ui->_starsText, countArgument(message));
  } else if (message->is("setSkarbs")) {
    ui->setCounter(kSkarbs, ui->_skarbsText, countArgument(message));
  } else if (message->is("setSpeedUp") || message->is("termometrStart")) {
  } else if (message->is("hideUI")) {
    ui->hideUI();
  } else if (message->is("disableUI") || message->is("enableUI")) {
    // One branch serves both messages: _enabled becomes true only for "enableUI".
    ui->_enabled = message->is("enableUI");
  } else if (message->is("beginUpdateMode") || message->is("endUpdateMode")) {
    ui->_updateMode = message->is("beginUpdateMode");
  } else {
    return noHandler(object, message);
  }
  return 1;
}

// Setting _medalsShown to -1 makes the first setMedals write its value directly instead of
// counting.
void eUI::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _medalsShown = -1;
  _counting = false;
  _updateMode = true;
  _energyBar = nullptr;
  eGroup* overlay = actor->getParent();
  if (!overlay) error("The user interface actor %s hangs under no group.", actor->getName().c_str());
  actor->setName(eString("UserInterfaceGadget"));
  _items.clear();
  for (int32_t i = 0; i < kItemCount; ++i) {
    const ItemRow& row = kItems[i];
    eRef<eUIItem> item = new eUIItem;
    item->_transform = new eTransform(eString(row.transform), nullptr);
    // The clock's transform is never attached and it gets no home or timing. A row with no layers
    // attaches only its transform. Two layers load the picture into layer 0 with the flag set and
    // into layer 1 without it; one layer loads only layer 0. Then the quad is built with the row's
    // half extents.
    if (i == kClock) {
      // Its icon loads; nothing else makes it appear.
      item->loadIcon(row.icon, 0, false, uiSerialize);
    } else {
      if (row.layers == 0) {
        item->_transform->attachTo(overlay, -1);
      } else {
        if (row.layers == 2) item->loadIcon(row.icon, 0, true, uiSerialize);
        item->loadIcon(row.icon, row.layers - 1, false, uiSerialize);
        item->buildGeometry(overlay, row.halfWidth, row.halfHeight);
      }
      item->_home = row.home;
      item->_direction = row.direction;
      item->_slideTime = row.slideTime;
      item->_timeOut = row.timeOut;
    }
    _items.append(item);
    for (const CounterRow& counter : kCounters) {
      if (counter.item != i) continue;
      // setColor with -1 colours every glyph position before any text exists, and the colours stay
      // when the count changes. Each field sits at (30, -10) in its item's transform and starts at
      // "0".
      eRef<eTextField> field = new eTextField(counter.capacity);
      field->setName(eString(counter.name));
      field->setColor(counter.r, counter.g, counter.b, 1, -1);
      field->setPosition(30, -10);
      field->setSize(0.5f);
      field->setText(eString("0"));
      field->attachTo(item->_transform, -1);
      this->*counter.field = field;
    }
  }
  // Stripify, deindex and prepare run over the whole overlay once, after all items exist. Every
  // item then slides out, so the display starts hidden.
  stripify(overlay);
  deindexGeometry(overlay);
  prepareForDrawing(overlay);
  for (const eRef<eUIItem>& item : _items) item->slideOut();
}

// Detaches each counter field found through the table and clears the member.
void eUI::end(Actor* actor, State* state) {
  _items.clear();
  for (const CounterRow& counter : kCounters) {
    if (eTextField* field = this->*counter.field) field->detachFromParent();
    this->*counter.field = nullptr;
  }
  _energyBar = nullptr;
  Gadget::end(actor, state);
}

// The accumulator grows by 1.5 × dt. Each whole unit moves the shown count 10 toward the target,
// and the last step is cut to land exactly. Example: shown 0, target 25: the steps give 10, then
// 20, then 25, because 25 ≤ 20 + 10 stops counting with a step of 5.
void eUI::update(eAnimate& player) {
  const float dt = player._lastStep;
  if (_counting) {
    _countAccumulator += dt * 1.5f;
    if (_countAccumulator >= 1) {
      const float whole = std::trunc(_countAccumulator);
      float step = 10 * whole;
      _countAccumulator -= whole;
      if (_medalsShown > _medalsTarget) {
        if (_medalsTarget >= _medalsShown - step) {
          _counting = false;
          step = std::trunc(_medalsShown - _medalsTarget);
        }
        _medalsShown -= step;
      } else {
        if (_medalsTarget <= _medalsShown + step) {
          _counting = false;
          step = std::trunc(_medalsTarget - _medalsShown);
        }
        _medalsShown += step;
      }
      setCounterText(truncateToInt(_medalsShown), _medalsText);
      showItem(kMedals);
    }
  }
  for (const eRef<eUIItem>& item : _items) item->update(dt);
  // Only when enabled and built. Slots are claimed in the order stars, crystals, medals,
  // bumerangs, so stars take the first free slot. Items that already hold a slot keep it.
  if (_enabled && built() && isPadButtonDown(kShowAllButton)) {
    for (int32_t i : {kStars, kCristals, kMedals, kBumerangs}) claimSlot(i);
    for (int32_t i : {kEnergy, kSpeedUp, kMedals, kBumerangs, kCristals, kStars}) showItem(i);
  }
}

// Slot k sits at y 320 - 60k, that is 320, 260, 200 and so on. Every item except the glove slides
// out. All items lose their slot pointer and both enabled flags, so claimSlot sees every item as
// unslotted.
void eUI::restart() {
  _counting = false;
  _enabled = true;
  for (int32_t k = 0; k < kSlotCount; ++k) {
    _slotY[k] = 320.0f - 60.0f * float(k);
    _slotFree[k] = true;
  }
  for (int32_t i = 0; i < _items.count; ++i) {
    eUIItem* item = _items[i];
    if (i != kGlove) item->slideOut();
    item->_slot = nullptr;
    item->_transform->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED);
  }
}

// An item's slot is a pointer into _slotFree, so an item that has one is never moved again. The
// first free slot moves the item's home to x 70 at that slot's y. With no free slot, the item
// keeps its home.
void eUI::claimSlot(int32_t i) {
  if (!built()) return;
  eUIItem* item = _items[i];
  if (item->_slot) return;
  for (int32_t k = 0; k < kSlotCount; ++k) {
    if (!_slotFree[k]) continue;
    _slotFree[k] = false;
    item->_home = ePoint3(70, _slotY[k], 0);
    item->_slot = &_slotFree[k];
    return;
  }
}

// Clamps to 0..kLargestCount and writes up to four digits without leading zeros. Since the last
// digit is always written, 0 prints "0", and 305 (digits 0, 3, 0, 5) prints "305".
void eUI::setCounterText(int32_t n, eTextField* field) {
  if (!field) return;
  n = n < 0 ? 0 : n > kLargestCount ? kLargestCount : n;
  const int32_t digits[4] = {n / 1000, n % 1000 / 100, n % 100 / 10, n % 10};
  char text[5];
  int32_t length = 0;
  for (int32_t k = 0; k < 4; ++k)
    if (digits[k] > 0 || length > 0 || k == 3) text[length++] = char('0' + digits[k]);
  text[length] = 0;
  field->setText(eString(text));
}

// Outside update mode a positive count shows the item and keeps the old shown value, so a large
// jump animates. In update mode, or for zero, the shown value is set to n first, so the text is
// written directly. Example: shown 5, n = 40 sets the target to 40 and starts counting.
void eUI::setMedals(int32_t n) {
  if (!_updateMode && n > 0) {
    claimSlot(kMedals);
    showItem(kMedals);
  } else {
    _medalsShown = float(n);
  }
  if (_medalsShown == -1 || std::fabs(float(n) - _medalsShown) < 10) {
    setCounterText(n, _medalsText);
    _medalsShown = float(n);
  } else {
    _medalsTarget = float(n);
    _counting = true;
    _countAccumulator = 0;
  }
}

// Below 99 the count prints at half size. At 99 and above the field shows the single character
// U+221E at full size, 7 units further along y.
void eUI::setBumerangs(int32_t n) {
  if (!_updateMode && n > 0) {
    claimSlot(kBumerangs);
    showItem(kBumerangs);
  }
  if (!_bumerangsText) return;
  if (n < 99) {
    _bumerangsText->setPosition(30, -15);
    _bumerangsText->setSize(0.5f);
    setCounterText(n, _bumerangsText);
  } else {
    _bumerangsText->setPosition(30, -22);
    _bumerangsText->setSize(1.0f);
    _bumerangsText->setWideText(eWString(char16_t(0x221E), 1));
  }
}

// The shared path for crystals, stars and treasures.
void eUI::setCounter(int32_t item, eTextField* field, int32_t n) {
  if (!_updateMode && n > 0) {
    claimSlot(item);
    showItem(item);
  }
  setCounterText(n, field);
}

// Stored so that returnEnergySlot shows the bar only while the energy is above 0. The value
// becomes the bar's fill target when a bar is attached.
void eUI::setEnergy(float value) {
  _energy = value;
  if (_energyBar) _energyBar->_fill->_target = value;
  if (!_updateMode) showItem(kEnergy);
}

void eUI::hideUI() {
  for (const eRef<eUIItem>& item : _items) item->slideOut();
}

// Fills the bar to 100 at once and unpins the energy item so it can slide out again.
void eUI::attachEnergyBar(ePowerBar* bar) {
  _energyBar = bar;
  bar->_fill->_target = 100;
  if (built()) _items[kEnergy]->_pinned = false;
}

// Hides the bar by message, then pins the energy item and shows it.
void eUI::borrowEnergySlot() {
  if (_energyBar) {
    eRef<eMsg> hide = new eMsg(eString("hideBar"));
    send(_energyBar, hide);
  }
  if (!built()) return;
  eUIItem* energy = _items[kEnergy];
  energy->_pinned = true;
  energy->show();
}

// Unpins the energy item and slides it out. The bar is shown again only when one is attached and
// the energy is positive.
void eUI::returnEnergySlot() {
  if (built()) {
    eUIItem* energy = _items[kEnergy];
    energy->_pinned = false;
    energy->slideOut();
  }
  if (_energyBar && _energy > 0) {
    eRef<eMsg> show = new eMsg(eString("showBar"));
    send(_energyBar, show);
  }
}
