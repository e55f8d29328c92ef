// The HUD gadget without drawing: the items it builds, the counting messages
// and update mode, the medal count, the counter slots, time-outs, the
// borrowed energy item and the show-all button.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/TriMesh.h"
#include "tests/support/stream_capture.h"
#include "tests/hud/hud_fixture.h"

namespace {

class UITest : public HudTest {
 protected:
  // An item counts as enabled when its transform carries NF_ENABLED.
  bool enabled(int32_t i) { return item(i)->_transform->_flags & NF_ENABLED; }
  // An item is arriving when it is sliding in or already shown.
  bool arriving(int32_t i) { return item(i)->_slidingIn || item(i)->_shown; }
  // Begun, parked and out of update mode, as the interface script leaves it.
  void beginPlaying() {
    beginUI();
    ui->restart();
    updates(2);
    // Out of update mode, a set message with a nonzero value slides its item in.
    send("endUpdateMode");
  }
};

// begin renames the actor and builds kItemCount items. Eight of them go under the overlay with
// their home positions and a count of child planes named "uiGeometry". The clock item gets an icon
// but is never attached.
TEST_F(UITest, BeginRenamesTheActorAndBuildsTheNineItemsParked) {
  beginUI();
  EXPECT_EQ(actor->getName(), eString("UserInterfaceGadget"));
  ASSERT_EQ(ui->_items.count, eUI::kItemCount);
  const struct Row {
    const char* name;
    int32_t planes;
    ePoint3 home;
  } rows[] = {{"EnergyIconXForm", 0, {40, 40, 0}}, {"SpeedupIconXForm", 0, {560, 390, 0}},
              {"PowerGlove", 2, {600, 250, 0}},    {"Medals", 1, {70, 390, 0}},
              {"Bumerang", 1, {70, 320, 0}},       {"Cristal", 1, {70, 250, 0}},
              {"Cristal", 1, {70, 390, 0}},        {"Stars", 1, {70, 390, 0}}};
  for (int32_t i = 0; i < 8; ++i) {
    eTransform* t = item(i)->_transform;
    EXPECT_EQ(t->getName(), eString(rows[i].name)) << i;
    EXPECT_EQ(t->getParent(), overlay.get()) << i;
    EXPECT_EQ(item(i)->_home, rows[i].home) << i;
    int32_t planes = 0;
    // The bool from equalsText adds 1 for each child that is a plane.
    for (int32_t c = 0; c < t->childCount(); ++c) planes += t->childAt(c)->getName().equalsText("uiGeometry");
    EXPECT_EQ(planes, rows[i].planes) << i;
  }
  EXPECT_EQ(item(eUI::kClock)->_transform->getParent(), nullptr) << "the clock never appears";
  EXPECT_TRUE(item(eUI::kClock)->_icons[0]);

  // The glove's alpha-tested layer is unfiltered and opaque, the others blended.
  const eMaterial* tested = item(eUI::kGlove)->_icons[0];
  // The glove's first layer is alpha-tested, opaque and sampled without LINEAR filtering. The
  // medals' layer is blended, two-sided and fully emissive.
  EXPECT_TRUE(tested->_flags & eMaterial::ALPHA_TEST);
  EXPECT_EQ(tested->getTransparencyMode(), eMaterial::TM_OPAQUE);
  EXPECT_FALSE(tested->_maps[0]->_flags & eTexture::LINEAR);
  const eMaterial* blended = item(eUI::kMedals)->_icons[0];
  EXPECT_EQ(blended->getTransparencyMode(), eMaterial::TM_BLEND);
  EXPECT_TRUE(blended->_flags & eMaterial::TWO_SIDED);
  EXPECT_EQ(blended->_state->_emissive, ePoint4(1, 1, 1, 1));

  const struct Counter {
    eTextField* field;
    int32_t item;
    const char* name;
    int32_t capacity;
  } counters[] = {{ui->_medalsText, eUI::kMedals, "Num of medals textfield", 4},
                  {ui->_bumerangsText, eUI::kBumerangs, "Num of bumerans textfield", 4},
                  {ui->_cristalsText, eUI::kCristals, "Num of cristals textfield", 5},
                  {ui->_skarbsText, eUI::kSkarbs, "Num of skarbs", 5},
                  {ui->_starsText, eUI::kStars, "Num stars", 5}};
  // Each counter field hangs under its own item's transform with its own capacity and starts at
  // "0".
  for (const Counter& c : counters) {
    EXPECT_EQ(c.field->getName(), eString(c.name));
    EXPECT_EQ(c.field->getParent(), item(c.item)->_transform.get()) << c.name;
    EXPECT_EQ(c.field->capacity(), c.capacity) << c.name;
    EXPECT_TRUE(hudFieldShows(c.field, "0")) << c.name;
  }

  // Everything starts out, disabled from the first update on: a counter's
  // text at 30 right of its item would reach onto the screen from x -33.
  EXPECT_TRUE(ui->_updateMode);
  updates(1);
  // Each item parks off its home along one axis: the medals at x 70 - 103 = -33, the energy at y
  // 40 - 45 = -5 and the speed-up at y 390 + 395 = 785.
  EXPECT_EQ(item(eUI::kMedals)->_transform->getLocal().position, ePoint3(-33, 390, 0)) << "just left of the screen";
  EXPECT_EQ(item(eUI::kEnergy)->_transform->getLocal().position, ePoint3(40, -5, 0)) << "just above it";
  EXPECT_EQ(item(eUI::kSpeedUp)->_transform->getLocal().position, ePoint3(560, 785, 0));
  for (int32_t i = 0; i < eUI::kItemCount; ++i) EXPECT_FALSE(enabled(i)) << i;
  updates(1);
  for (int32_t i = 0; i < eUI::kItemCount; ++i) EXPECT_FALSE(enabled(i)) << i;

  // end takes every item off the overlay.
  ui->end(actor, nullptr);
  EXPECT_EQ(overlay->childCount(), 1) << "only the actor stays";
}

// Sliding in lowers the angle 10 degrees an update from 90, with x = home - 103 x (1 - cos angle).
// After one update that is 70 - 103 x (1 - cos 80) = 70 - 103 x 0.826, about -15.1.
TEST_F(UITest, ItemsSlideInWithCosineEasingStayTheirTimeAndSlideOut) {
  beginPlaying();
  send("setBumerangs", 5);
  eUIItem* b = item(eUI::kBumerangs);
  EXPECT_TRUE(b->_slidingIn);
  updates(1);  // 10 degrees of the 9 ticks' 90
  EXPECT_TRUE(enabled(eUI::kBumerangs));
  const float x = b->_transform->getLocal().position.x;
  EXPECT_NEAR(x, 70 - 103 * (1 - std::cos(80 * 3.14159265f / 180)), 1e-3);
  // Eight more updates reach 0 degrees at home, but the item counts as shown only one update
  // later.
  updates(8);
  EXPECT_EQ(b->_transform->getLocal().position, ePoint3(70, 320, 0));
  EXPECT_FALSE(b->_shown) << "at 0 degrees, arriving";
  updates(1);
  EXPECT_TRUE(b->_shown);
  // A show while shown gives the whole time-out again.
  updates(50);
  send("setBumerangs", 6);
  // Showing again while shown resets the 55-tick time-out, so the item is still shown 54 updates
  // later.
  updates(54);
  EXPECT_TRUE(b->_shown);
  updates(1);
  EXPECT_TRUE(b->_slidingOut) << "after its 55 ticks";
  // Turned back from where it stands, not from out of sight.
  updates(3);
  // Sliding out raises the angle, and a new value turns it back from there: the angle drops by 10
  // on the next update.
  const float angle = b->_slideAngle;
  send("setBumerangs", 7);
  updates(1);
  EXPECT_FLOAT_EQ(b->_slideAngle, angle - 10);
  // Sent away from 20 degrees: drawn until it arrives out in the seventh
  // update, which disables it; the next parks it and frees its slot.
  ASSERT_FLOAT_EQ(b->_slideAngle, 20);
  send("hideUI");
  // From 20 degrees it takes 7 updates of 10 to reach 90.
  updates(6);
  EXPECT_TRUE(enabled(eUI::kBumerangs));
  updates(1);
  EXPECT_EQ(b->_transform->getLocal().position, ePoint3(-33, 320, 0));
  EXPECT_FALSE(enabled(eUI::kBumerangs));
  EXPECT_FALSE(ui->_slotFree[0]);
  updates(1);
  // The slot becomes free only on the update after the item is parked and disabled.
  EXPECT_TRUE(ui->_slotFree[0]);
}

// In update mode, a set message changes only the text. 7.9 is shown as 7, at x 30 and y -10, or y
// -15 for boomerangs.
TEST_F(UITest, UpdateModeAndZeroChangeOnlyTheNumber) {
  const struct Case {
    const char* message;
    int32_t item;
    eRef<eTextField> eUI::*field;
  } cases[] = {{"setMedals", eUI::kMedals, &eUI::_medalsText},
               {"setBumerangs", eUI::kBumerangs, &eUI::_bumerangsText},
               {"setCristals", eUI::kCristals, &eUI::_cristalsText},
               {"setStars", eUI::kStars, &eUI::_starsText},
               {"setSkarbs", eUI::kSkarbs, &eUI::_skarbsText}};
  beginUI();
  for (const Case& c : cases) {
    EXPECT_EQ(send(c.message, 7.9f), 1);
    EXPECT_FALSE(arriving(c.item)) << c.message << " in update mode";
    EXPECT_TRUE(hudFieldShows((ui->*c.field).get(), "7", 30, c.item == eUI::kBumerangs ? -15 : -10)) << c.message;
  }
  send("endUpdateMode");
  for (const Case& c : cases) {
    // A value of 0 outside update mode changes the text without showing the item, while 3 shows
    // it.
    send(c.message, 0);
    EXPECT_FALSE(arriving(c.item)) << c.message << " with 0";
    EXPECT_TRUE(hudFieldShows((ui->*c.field).get(), "0", 30, c.item == eUI::kBumerangs ? -15 : -10)) << c.message;
    send(c.message, 3);
    EXPECT_TRUE(arriving(c.item)) << c.message;
  }
  // setSpeedUp and termometrStart are handled, returning 1, while setScore is not, returning -1.
  for (const char* inert : {"setSpeedUp", "termometrStart"}) EXPECT_EQ(send(inert, 5), 1);
  EXPECT_EQ(send("setScore", 5), -1);
}

// The first value, and any change of less than 10, shows at once. Larger changes count over
// updates and end exactly on the target: 40 to 70 shows 50 then 70, and 51 retargeted to 20 shows
// 41, 21, then 20.
TEST_F(UITest, TheMedalCounterCountsByTenAndEndsOnTheTarget) {
  beginPlaying();
  const auto shows = [&](const char* text) { return hudFieldShows(ui->_medalsText, text); };
  send("setMedals", 49);
  EXPECT_TRUE(shows("49")) << "the first value at once";
  send("setMedals", 40);
  EXPECT_TRUE(shows("40")) << "a change under 10 at once";
  EXPECT_FALSE(ui->_counting);
  // 1.5 steps of 10 a tick: 10, then 20, ending exactly on the target.
  send("setMedals", 70);
  EXPECT_TRUE(shows("40"));
  updates(1);
  EXPECT_TRUE(shows("50"));
  updates(1);
  EXPECT_TRUE(shows("70"));
  EXPECT_FALSE(ui->_counting);
  // Downwards the same.
  send("setMedals", 41);
  updates(1);
  EXPECT_TRUE(shows("60"));
  updates(1);
  EXPECT_TRUE(shows("41"));
  EXPECT_FALSE(ui->_counting);
  // A new target while counting takes over.
  send("setMedals", 100);
  updates(1);
  EXPECT_TRUE(shows("51"));
  send("setMedals", 20);
  updates(1);
  EXPECT_TRUE(shows("41"));
  updates(1);
  EXPECT_TRUE(shows("21"));
  updates(1);
  EXPECT_TRUE(shows("20"));
  EXPECT_FALSE(ui->_counting);
  // A change of exactly 10 is counted: one step.
  send("setMedals", 30);
  EXPECT_TRUE(shows("20"));
  EXPECT_TRUE(ui->_counting);
  updates(1);
  EXPECT_TRUE(shows("30"));
  EXPECT_FALSE(ui->_counting);
  // Counting shows the item again.
  EXPECT_TRUE(arriving(eUI::kMedals));
}

// setCounterText holds the value to 0 to 9999 and writes it without leading zeros: 12345 shows
// 9999 and -4 shows 0.
TEST_F(UITest, CounterTextsHaveNoLeadingZerosAndStopAtFourDigits) {
  beginUI();
  const struct Case {
    int32_t n;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {1005, "1005"}, {9999, "9999"}, {12345, "9999"}, {-4, "0"}};
  for (const Case& c : cases) {
    eUI::setCounterText(c.n, ui->_cristalsText);
    EXPECT_TRUE(hudFieldShows(ui->_cristalsText, c.text)) << c.n;
  }
  send("setMedals", 12345);
  // The message path holds the value the same way.
  EXPECT_TRUE(hudFieldShows(ui->_medalsText, "9999"));
}

// From 99 on, the boomerang text is one glyph, character 0x221E, at size 1.0 and y -22 instead of
// size 0.5 and y -15. Below 99 it goes back.
TEST_F(UITest, BoomerangsFromNinetyNineShowInfinityLargerAndHigher) {
  beginUI();
  send("setBumerangs", 98);
  EXPECT_TRUE(hudFieldShows(ui->_bumerangsText, "98", 30, -15, 0.5f));
  send("setBumerangs", 99);
  EXPECT_TRUE(hudFieldShows(ui->_bumerangsText, eWString(char16_t(0x221E), 1), 30, -22, 1.0f));
  ASSERT_EQ(ui->_bumerangsText->glyphCount(), 1) << "the font holds the sign";
  send("setBumerangs", 3);
  EXPECT_TRUE(hudFieldShows(ui->_bumerangsText, "3", 30, -15, 0.5f));
}

// Counters take four slots in the order they ask, 60 units apart from y 320 down. A fifth finds
// none, keeps its own home and has no slot.
TEST_F(UITest, CountersStackInFourSlotsInTheOrderTheyAsk) {
  beginPlaying();
  send("setCristals", 1);
  send("setStars", 1);
  send("setMedals", 1);
  send("setBumerangs", 1);
  EXPECT_EQ(item(eUI::kCristals)->_home.y, 320);
  EXPECT_EQ(item(eUI::kStars)->_home.y, 260);
  EXPECT_EQ(item(eUI::kMedals)->_home.y, 200);
  EXPECT_EQ(item(eUI::kBumerangs)->_home.y, 140);
  send("setSkarbs", 1);
  EXPECT_EQ(item(eUI::kSkarbs)->_home, ePoint3(70, 390, 0)) << "no slot free: its own home";
  EXPECT_EQ(item(eUI::kSkarbs)->_slot, nullptr);
  // Asking again keeps the slot.
  send("setCristals", 2);
  EXPECT_EQ(item(eUI::kCristals)->_home.y, 320);
  // The treasure (50 ticks) parks with the crystals; once the crystals are
  // parked their slot is the treasure's.
  updates(10 + 50 + 9 + 1);
  EXPECT_FALSE(enabled(eUI::kCristals));
  EXPECT_TRUE(ui->_slotFree[0]);
  send("setSkarbs", 2);
  EXPECT_EQ(item(eUI::kSkarbs)->_home.y, 320);
  // A restart frees every slot and disables every item.
  ui->restart();
  for (bool free : ui->_slotFree) EXPECT_TRUE(free);
  for (int32_t i = 0; i < eUI::kItemCount; ++i) EXPECT_EQ(item(i)->_slot, nullptr);
  EXPECT_FALSE(enabled(eUI::kSkarbs));
}

TEST_F(UITest, ABorrowedEnergyItemStaysUntilItIsReturned) {
  beginPlaying();
  // A borrowed energy item has no time-out, so it stays shown through 1000 updates.
  ui->borrowEnergySlot();
  updates(10 + 1000);
  EXPECT_TRUE(item(eUI::kEnergy)->_shown) << "pinned: no time-out";
  // Returning the item starts its slide-out at once.
  ui->returnEnergySlot();
  EXPECT_TRUE(item(eUI::kEnergy)->_slidingOut);
  // Not pinned, it goes after its 100 ticks.
  send("setEnergy", 50);
  // setEnergy turns it back, and after its 100-tick time-out it goes.
  updates(1 + 99);
  EXPECT_TRUE(item(eUI::kEnergy)->_shown);
  updates(1);
  EXPECT_FALSE(item(eUI::kEnergy)->_shown);
}

TEST_F(UITest, HoldingButtonSevenShowsSixItemsUnlessDisabled) {
  beginPlaying();
  // While button 7 is held, the six listed items show. Stars asks first and takes the top slot,
  // and the held button keeps them shown.
  getPad(0)->buttons[7] = 1;
  updates(1);
  for (int32_t i : {eUI::kEnergy, eUI::kSpeedUp, eUI::kMedals, eUI::kBumerangs, eUI::kCristals, eUI::kStars})
    EXPECT_TRUE(arriving(i)) << i;
  for (int32_t i : {eUI::kGlove, eUI::kSkarbs, eUI::kClock}) EXPECT_FALSE(arriving(i)) << i;
  EXPECT_EQ(item(eUI::kStars)->_home.y, 320) << "claimed first";
  EXPECT_EQ(item(eUI::kCristals)->_home.y, 260);
  updates(200);
  EXPECT_TRUE(item(eUI::kStars)->_shown) << "held: they stay";

  send("hideUI");
  // After hideUI and disableUI, every item is parked and disabled within 20 updates, though
  // counter messages still show their items.
  send("disableUI");
  updates(20);
  for (int32_t i = 0; i < eUI::kItemCount; ++i) EXPECT_FALSE(enabled(i)) << i;
  send("setStars", 3);
  EXPECT_TRUE(arriving(eUI::kStars)) << "counters still show";
  send("enableUI");
  // Button 7 is still held, so the first update after enableUI shows the items again.
  updates(1);
  EXPECT_TRUE(arriving(eUI::kEnergy));
}

TEST_F(UITest, ItDeclaresElevenMessagesAndTakesTheSerializeOption) {
  struct Names : eEnumMsg {
    void enumMessage(const char* name, const eTypeInfo* arg) override {
      (arg ? withFloat : without) += std::string(name) + " ";
    }
    std::string withFloat, without;
  } names;
  // The dispatcher lists eight messages with a float argument and three without. The parseOption
  // "-uiserialize" sets the shared uiSerialize, which is reset afterwards so that later tests
  // start without it.
  eUI::dispatcher(nullptr, &names);
  EXPECT_EQ(names.withFloat,
            "setEnergy setMedals setSpeedUp setBumerangs termometrStart setCristals setStars setSkarbs ");
  EXPECT_EQ(names.without, "hideUI disableUI enableUI ");
  eRefMsg option(eString("parseOption"), new eString2(eString("-uiserialize")));
  EXPECT_EQ(eUI::dispatcher(nullptr, &option), 1);
  EXPECT_TRUE(uiSerialize);
  uiSerialize = false;
}

TEST_F(UITest, TheSerializeOptionCompilesIconsFromPicturesIntoTheSaveFolder) {
  std::filesystem::create_directories(folders.root() + "menu/interfejs3");
  writePicture("menu/interfejs3/medal.tga", kHudGreen);
  // Removing misc/medal.ar first makes the second load depend on what the first one writes.
  std::filesystem::remove(folders.root() + "misc/medal.ar");
  eRef<eUIItem> compiled = new eUIItem;
  {
    StreamCapture console(std::cout);
    // With the last argument true, the icon is built from the picture and quantized, and a console
    // line reports it.
    compiled->loadIcon("medal", 0, false, true);
    EXPECT_EQ(console.text(), "Bitmap quantized  !\n");
  }
  // Written below the save folder, as the game reads it back.
  eRef<eUIItem> loaded = new eUIItem;
  // Loading into index 1 gives an icon count of 2. The icon read back is palettized and samples as
  // the picture's green.
  loaded->loadIcon("medal", 1, false, false);
  EXPECT_EQ(loaded->_iconCount, 2);
  const eBitmap* icon = loaded->_icons[1]->_maps[0]->_bitmap;
  EXPECT_EQ(icon->_format, eBitmap::PAL8_RGBA8);
  EXPECT_EQ(icon->sample(1, 1, false, false), kHudGreen);
}

}  // namespace
