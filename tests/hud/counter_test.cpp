// The hit counter's record in the game's persistent values, its lines and
// icon, the position read-out, and the overlay the lines need.
#include <gtest/gtest.h>

#include "scene/Transform.h"
#include "tests/hud/counter_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"

namespace {

TEST_F(CounterTest, AStoredRecordIsShownKeptAndBrokenAndTheEndWritesItBack) {
  // The stored float 12.75 is read as the int record 12.
  theGame.setPersistentFloat(3, 12.75f);
  counter->_floatID = 3;
  counter->begin(owner, nullptr);
  EXPECT_TRUE(counter->_hasRecord);
  EXPECT_EQ(counter->_record, 12);
  tell(counter, "setVisible");
  counter->update(player);
  // The count line stands at (50, 300) at size 0.5, and the record line stands 30 units lower.
  EXPECT_TRUE(hudFieldShows(counter->_fieldLines[0], "0", 50, 300, 0.5f));
  // The record line keeps the field's own size.
  EXPECT_TRUE(hudFieldShows(counter->_fieldLines[1], "REC: 12", 50, 330, 1));
  // Each inc answers 1.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(tell(counter, "inc"), 1);
  // Three hits do not reach the record of 12, so the record stays.
  tell(counter, "checkRecord");
  EXPECT_FALSE(counter->status(eString("recordBroken"), nullptr));
  EXPECT_EQ(counter->_record, 12);
  for (int32_t i = 3; i < 12; ++i) tell(counter, "inc");
  tell(counter, "checkRecord");
  EXPECT_FALSE(counter->status(eString("recordBroken"), nullptr)) << "equal is no record";
  // Thirteen beats 12, so checkRecord raises the record to the count at once.
  tell(counter, "inc");
  tell(counter, "checkRecord");
  EXPECT_TRUE(counter->status(eString("recordBroken"), nullptr));
  EXPECT_EQ(counter->_record, 13);
  counter->update(player);
  EXPECT_TRUE(hudFieldShows(counter->_fieldLines[0], "13", 50, 300, 0.5f));
  EXPECT_TRUE(hudFieldShows(counter->_fieldLines[1], "REC: 13", 50, 330, 1));
  // The persistent value keeps 12.75 until end writes the record back as 13.
  EXPECT_EQ(theGame.getPersistentFloat(3), 12.75f) << "written only at the end";
  counter->end(owner, nullptr);
  EXPECT_EQ(theGame.getPersistentFloat(3), 13.0f);
}

// A record beyond the int range (a persistent value may be any finite float)
// is held to the largest int, not converted out of range.
TEST_F(CounterTest, ARecordBeyondTheIntRangeIsHeldToTheLargestInt) {
  counter->_floatID = 3;
  // 3e9 and 3e38 both lie above 2147483647, and each is held to that value.
  for (const float stored : {3e9f, 3e38f}) {
    theGame.setPersistentFloat(3, stored);
    counter->begin(owner, nullptr);
    EXPECT_TRUE(counter->_hasRecord);
    EXPECT_EQ(counter->_record, 2147483647) << stored;
    tell(counter, "setVisible");
    counter->update(player);
    EXPECT_TRUE(hudFieldShows(counter->_fieldLines[1], "REC: 2147483647", 50, 330, 1)) << stored;
  }
}

TEST_F(CounterTest, WithoutARecordTheFirstCheckBreaksOneAndAnEndWithoutOneWritesNothing) {
  // Slot 5 holds no value, so the counter starts with no record, shows an empty second line, and
  // its end leaves the slot as it was.
  counter->_floatID = 5;
  counter->begin(owner, nullptr);
  EXPECT_FALSE(counter->_hasRecord);
  tell(counter, "setVisible");
  counter->update(player);
  EXPECT_EQ(counter->_fieldLines[1]->glyphCount(), 0) << "no record line";
  counter->end(owner, nullptr);
  EXPECT_EQ(theGame.getPersistentFloat(5), -1) << "the default, untouched";

  // On the second begin, the first checkRecord sets a record even though the count is 0.
  counter->begin(owner, nullptr);
  tell(counter, "checkRecord");
  EXPECT_TRUE(counter->_recordBroken) << "a first record counts as broken, even of 0";
  EXPECT_TRUE(counter->_hasRecord);
  tell(counter, "inc");
  // startCounting answers 1, sets the count back to 0 and clears recordBroken, but keeps the
  // record.
  EXPECT_EQ(tell(counter, "startCounting"), 1);
  EXPECT_FALSE(counter->_recordBroken);
  EXPECT_EQ(counter->_count, 0);
  // After one more hit the check raises the record to 1; restart then clears the count and the
  // broken flag, while the record stays.
  tell(counter, "inc");
  tell(counter, "checkRecord");
  counter->restart();
  EXPECT_EQ(counter->_count, 0);
  EXPECT_FALSE(counter->_recordBroken);
  EXPECT_EQ(counter->_record, 1);
}

// Hidden, the counter takes its lines out of the drawing with its icon; they
// keep their text, and come back with the count when shown again.
TEST_F(CounterTest, HiddenLinesLeaveTheDrawingAndComeBackWithTheCount) {
  theGame.setPersistentFloat(3, 12);
  counter->_floatID = 3;
  counter->begin(owner, nullptr);
  tell(counter, "setVisible");
  tell(counter, "inc");
  counter->update(player);
  ASSERT_TRUE(shown(counter->_fieldLines[0]));
  ASSERT_TRUE(shown(counter->_fieldLines[1]));
  // setInvisible answers 1 and clears both flags on every line at once, without waiting for an
  // update.
  EXPECT_EQ(tell(counter, "setInvisible"), 1);
  for (eTextField* line : counter->_fieldLines) EXPECT_EQ(line->_flags & (NF_ENABLED | NF_VISIBLE), 0u);
  // An update after the inc keeps the hidden lines out and leaves their glyphs as they were: still
  // 1, not 2.
  tell(counter, "inc");
  counter->update(player);
  EXPECT_FALSE(counter->_fieldLines[0]->_flags & (NF_ENABLED | NF_VISIBLE)) << "the update keeps them out";
  EXPECT_TRUE(hudFieldShows(counter->_fieldLines[0], "1", 50, 300, 0.5f)) << "the text it showed last";
  // Shown again, the lines come back on the next update with the current count of 2.
  tell(counter, "setVisible");
  counter->update(player);
  EXPECT_TRUE(shown(counter->_fieldLines[0]));
  EXPECT_TRUE(shown(counter->_fieldLines[1]));
  EXPECT_TRUE(hudFieldShows(counter->_fieldLines[0], "2", 50, 300, 0.5f));
}

TEST_F(CounterTest, ARecordSlotOutsideThePersistentValuesWarnsAndKeepsNothing) {
  // Slot 31 is accepted and set to 7, while 32 lies past the persistent values.
  theGame.setPersistentFloat(31, 7);
  counter->_floatID = 32;
  StreamCapture warnings(std::cerr);
  counter->begin(owner, nullptr);
  EXPECT_FALSE(counter->_hasRecord);
  tell(counter, "checkRecord");
  counter->end(owner, nullptr);
  // Exactly these two warnings come from begin, checkRecord and end together, and slot 31 keeps
  // its 7.
  EXPECT_EQ(warnings.text(),
            "WARNING: persistent float 32 out of range.\nWARNING: persistent float 32 out of range.\n");
  EXPECT_EQ(theGame.getPersistentFloat(31), 7);
}

TEST_F(CounterIconTest, TheIconStandsBesideTheLinesHiddenUntilTheCounterIsShown) {
  counter->_useIcon = true;
  counter->_leftMargin = 100;
  counter->_topMargin = 200;
  counter->begin(owner, nullptr);
  eTransform* icon = counter->_iconNode;
  ASSERT_NE(icon, nullptr);
  EXPECT_STREQ(icon->getName().c_str(), "hits_iconRoot");
  EXPECT_EQ(overlay->childAt(overlay->childCount() - 1), icon) << "the overlay's last child";
  // The icon's centre lies 35 units left of the left margin and 11 below the top margin: (100 -
  // 35, 200 + 11).
  EXPECT_EQ(icon->_local.position, ePoint3(65, 211, 0));
  // The icon stays invisible until setVisible, and setInvisible clears its visibility again.
  EXPECT_FALSE(icon->_flags & NF_VISIBLE);
  tell(counter, "setVisible");
  EXPECT_TRUE(icon->_flags & NF_VISIBLE);
  tell(counter, "setInvisible");
  EXPECT_FALSE(icon->_flags & NF_VISIBLE);
  counter->end(owner, nullptr);
  // end takes the icon off the overlay.
  EXPECT_EQ(icon->getParent(), nullptr);
  counter->_useIcon = false;
  // A begin without the icon drops the icon node that the earlier begin made.
  counter->begin(owner, nullptr);
  EXPECT_EQ(counter->_iconNode.get(), nullptr) << "an icon from before is released";
}

TEST_F(CounterIconTest, ThePositionReadOutHasWiderLinesAndNoIcon) {
  eRef<eShowPosition> position = new eShowPosition;
  position->_useIcon = true;
  // eShowPosition ignores _useIcon and gives its lines a wider capacity.
  position->begin(owner, nullptr);
  EXPECT_EQ(position->_fieldLines[0]->capacity(), eShowPosition::kLineCapacity);
  EXPECT_EQ(position->_iconNode.get(), nullptr);
  // Its two lines are the overlay's only children, and end removes both of them.
  EXPECT_EQ(overlay->childCount(), 2);
  position->end(owner, nullptr);
  EXPECT_EQ(overlay->childCount(), 0);
}

TEST_F(CounterTest, LinesWithoutAnOverlayAreTheGadgetsError) {
  // begin looks the overlay up by the name OrthoNode; after the rename none is found, and the
  // death message names both the actor and the script.
  overlay->setName(eString("Overlay"));
  EXPECT_DEATH(
      {
        prepareToDie();
        counter->begin(owner, nullptr);
      },
      "No overlay \"OrthoNode\" in the scene for the lines of hits\\.(.|\n)*actor: +Scene Root::range(.|\n)*script: "
      "shooting\\.def");
}

}  // namespace
