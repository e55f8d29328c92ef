#pragma once
// Questions: small pages the menu node shows over the page that asks them, a
// wrapped message and its answers (buildQuestion, addAnswers, addAnswer). Each
// answer is a mask: bits 0-7 the pad button that chooses it (255 none), bits
// 8-19 its flags (the nine flags in their fixed order; all set, 0xfff00, for no
// answer), bit 20 set while its button is held. Yes and no are ordinary
// selectable items; every other answer is hidden and chosen only by its button.
// The node attaches a question when the asking page's getQuestion returns it
// and hands the chosen flags to the page's answer. The pages'
// updateButtonStates/findPressedButtonItem track the buttons (buttons beyond
// the pad's 32 are never held).
//
// Question items come from one pool of kMaxTempItems (128) records
// (newTempItem), handed out in order and never returned: the 128th request is
// fatal (for "question", line 41), so 127 items serve a whole run; the
// application's menus take 82 of them at initialisation; releaseTempItems lets
// tests put the pool back.
//
// Seeds of the compiled pictures (fuzz/corpus/archive/menu-*, written by
// arseeds with makeMenuMaterial) join the archive fuzz target; its seed
// menu-node-record is a menu node's record, which reads the pictures as the
// node is made: where they are missing the target ends the input on the file
// layer's exception, as the program would stop.
#include <cstdint>

#include "core/lang/String.h"

class eMenuItemGroup;
struct eMenuItem;

namespace question {

constexpr int32_t kMaxTempItems = 128;
constexpr int32_t kButtonBits = 0xff;
constexpr int32_t kNoButton = 255;
constexpr int32_t kFlagBits = 0xfff00;
constexpr int32_t kHeldBit = 0x100000;
constexpr int32_t kYes = 0x100;
constexpr int32_t kNo = 0x200;
// Sent to the listener when a question is left with back.
constexpr int32_t kBackCommand = 1689;

// The next pool record; fatal once the pool would be full.
eMenuItem* newTempItem();
// Pool records handed out so far.
int32_t tempItemsUsed();
// Records from used on are blank and handed out again: for tests, which put
// back what they took (the pages holding those records must be gone).
void releaseTempItems(int32_t used);

}  // namespace question

// Fills the empty group: the text item (centred unless the first mask's
// flags are exactly yes or no), then the answers of mask1, mask2 and mask3
// (a mask whose flags are all set adds none); the group's parent becomes the
// asking page and its back command kBackCommand.
void buildQuestion(eMenuItemGroup* group, eMenuItemGroup* parent, const eWString& text, int32_t textCommand,
                   int32_t mask1, int32_t mask2, int32_t mask3);
// One answer item for each flag of the mask, in the fixed answer order.
void addAnswers(eMenuItemGroup* group, int32_t mask);
// One answer item for the flag when the mask holds it: the translated key,
// the whole mask as command; hidden and disabled unless yes or no.
void addAnswer(eMenuItemGroup* group, int32_t mask, const char* key, int32_t flag);
