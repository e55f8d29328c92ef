// Building questions and reading their pad buttons.
#include "zib2/menu/Question.h"

#include "app/Pad.h"
#include "core/Lang.h"
#include "core/error.h"
#include "zib2/menu/MenuItemGroup.h"

namespace {

// A fixed pool: records are handed out in sequence and only releaseTempItems takes any back.
eMenuItem questionItemPool[question::kMaxTempItems];
int32_t questionItemsUsed = 0;

constexpr float kTextScale = 0.8f;
constexpr float kAnswerScale = 0.7f;
constexpr float kTextGap = -32;  // room after the text

// The order answers are added in; "delete" comes last although its flag is smaller.
constexpr struct {
  int32_t flag;
  const char* key;
} kAnswers[] = {
    {0x100, "menu_yes"},     {0x200, "menu_no"}, {0x800, "format"},      {0x1000, "skip_loading"},
    {0x2000, "skip_saving"}, {0x4000, "retry"},  {0x8000, "manage_card"}, {0x10000, "retry"},
    {0x400, "delete"},
};

int32_t buttonOf(const eMenuItem* item) { return item->_command & question::kButtonBits; }

// A mask may name any button up to 254; the pad has fewer, and the rest are never held.
bool isHeld(int32_t button) {
  // Button numbers past the end of the pad's button array count as not held and are never read.
  return button < int32_t(sizeof(ePadDevice::buttons) / sizeof(ePadDevice::buttons[0])) && isPadButtonDown(button);
}

}  // namespace

// The +1 in the test leaves the last record unused: the request that gets index 126 succeeds, and
// the next one, the 128th, is fatal.
eMenuItem* question::newTempItem() {
  if (questionItemsUsed + 1 >= kMaxTempItems)
    errorAt("question", 41)("Too many temp items. Increase MAX_TEMP_ITEMS (%i).", kMaxTempItems);
  return &questionItemPool[questionItemsUsed++];
}

int32_t question::tempItemsUsed() { return questionItemsUsed; }

// Blanks the records from used up to the current count, then rewinds the count so they are handed
// out again; records below used stay as they are.
void question::releaseTempItems(int32_t used) {
  for (int32_t i = used; i < questionItemsUsed; ++i) questionItemPool[i] = eMenuItem();
  questionItemsUsed = used;
}

// Every item built from one mask keeps the whole mask as its command, so choosing any of them
// hands back all of that mask's flags: mask 0x305 gives yes and no items, both with command 0x305.
void addAnswer(eMenuItemGroup* group, int32_t mask, const char* key, int32_t flag) {
  if (!(mask & flag)) return;
  eMenuItem* item = question::newTempItem();
  item->_text = theLang.convert(key);
  item->_command = mask;
  item->_scale = kAnswerScale;
  // Only yes and no can be reached with the stick and select; the other answers stay hidden and
  // wait for their button.
  const bool selectable = flag == question::kYes || flag == question::kNo;
  item->_enabled = selectable;
  item->_visible = selectable;
  group->addItem(item);
}

void addAnswers(eMenuItemGroup* group, int32_t mask) {
  for (const auto& answer : kAnswers) addAnswer(group, mask, answer.key, answer.flag);
}

void buildQuestion(eMenuItemGroup* group, eMenuItemGroup* parent, const eWString& text, int32_t textCommand,
                   int32_t mask1, int32_t mask2, int32_t mask3) {
  eMenuItem* item = question::newTempItem();
  item->_text = text;
  item->_command = textCommand;
  item->_group = nullptr;
  item->_enabled = false;
  item->_gap = kTextGap;
  item->_wordWrap = true;
  item->_scale = kTextScale;
  const int32_t flags = mask1 & question::kFlagBits;
  // Alignment 1 only when the first mask's flags are exactly yes or exactly no; a mask holding
  // both, 0x300, gets 0.
  item->_xGiven = flags == question::kYes || flags == question::kNo ? 1 : 0;
  group->addItem(item);
  addAnswers(group, mask1);
  // mask1 is added in every case; mask2 and mask3 are skipped when their flags are all set.
  for (const int32_t mask : {mask2, mask3})
    if ((mask & question::kFlagBits) != question::kFlagBits) addAnswers(group, mask);
  group->_parent = parent;
  group->_backCommand = question::kBackCommand;
}

// Item 0, the text, is skipped. Recording which answer buttons are already down keeps a button
// held when the question opens from answering it.
void eMenuItemGroup::updateButtonStates() {
  for (int32_t i = 1; i < _items.count; ++i) {
    eMenuItem* item = _items[i];
    if (buttonOf(item) == question::kNoButton) continue;
    if (isHeld(buttonOf(item)))
      item->_command |= question::kHeldBit;
    else
      item->_command &= ~question::kHeldBit;
  }
}

// The first answer whose button is down with its held bit clear answers with its flags and ends
// the loop, so later items keep their old held bits. Items without a button are skipped.
bool eMenuItemGroup::findPressedButtonItem(eMenuItemGroup* askingPage) {
  for (int32_t i = 1; i < _items.count; ++i) {
    eMenuItem* item = _items[i];
    if (buttonOf(item) == question::kNoButton) continue;
    const bool down = isHeld(buttonOf(item));
    if (down && !(item->_command & question::kHeldBit)) {
      askingPage->answer(item->_command & question::kFlagBits);
      return true;
    }
    if (down)
      item->_command |= question::kHeldBit;
    else
      item->_command &= ~question::kHeldBit;
  }
  return false;
}
