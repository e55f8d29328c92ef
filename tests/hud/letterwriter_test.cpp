// The letter-by-letter writer with a test clock (the scene step given to each
// update): the letter fade, typing a page, the wait and "textFinished", the
// fade-out, scrolling, centring, the letter time of a speech (spaces only
// included), the messages and a letter time that is no time,
// and the mended cases: lines of 50 glyphs or more, words wider than the box
// and explicit line breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/hud/hud_fixture.h"
#include "tests/hud/textwriter_fixture.h"
#include "tests/support/death_output.h"

namespace {

// Each test starts with the writer already begun through the shared fixture, so a test can send
// messages at once.
class LetterWriterTest : public TextWriterTest {
 protected:
  void SetUp() override {
    TextWriterTest::SetUp();
    beginWriter();
  }
  // Updates of step dt until the owner hears "textFinished", at most limit;
  // the number run.
  int32_t updatesUntilFinished(float dt, int32_t limit) {
    // The step is set once, so every postUpdate in the loop advances the writer by the same dt.
    scene->_lastStep = dt;
    for (int32_t n = 1; n <= limit; ++n) {
      writer->postUpdate();
      // The owner's finished field counts notices, so the first nonzero value gives the 1-based
      // number of the update that finished.
      if (owner->finished) return n;
    }
    // A finish that never comes returns -1, which no positive expected count matches.
    return -1;
  }
  // Every glyph of the line has the alpha.
  static bool allAlpha(int32_t lineIndex, float alpha) {
    // The alphas are compared exactly, so a half-faded glyph fails both allAlpha(i, 0) and
    // allAlpha(i, 1); a line with no glyphs passes for any alpha.
    for (int32_t g = 0; g < line(lineIndex)->glyphCount(); ++g)
      if (alphaOf(lineIndex, g) != alpha) return false;
    return true;
  }
};

TEST_F(LetterWriterTest, ALetterFadesInOverTheLetterTime) {
  EXPECT_EQ(tell(writer, "setText", "HELLO"), 1);
  EXPECT_EQ(line(0)->glyphCount(), 4);
  EXPECT_TRUE(enabled(0));
  EXPECT_EQ(alphaOf(0, 0), 0.0f) << "invisible at its start";
  // Half of the default 3.0 letter time gives the first glyph alpha 1.5 / 3 = 0.5, while the
  // second glyph has not started.
  updates(1, 1.5f);
  EXPECT_EQ(alphaOf(0, 0), 0.5f);
  EXPECT_EQ(alphaOf(0, 1), 0.0f);
  updates(1, 1.5f);
  EXPECT_EQ(alphaOf(0, 0), 1.0f);
  // At exactly the letter time the writer moves to the next letter and takes the letter time off
  // the timer, so 3.0 - 3.0 leaves 0.
  EXPECT_EQ(writer->_letter, 1);
  EXPECT_EQ(writer->_elapsed, 0.0f);
  EXPECT_EQ(alphaOf(0, 1), 0.0f);
}

TEST_F(LetterWriterTest, ALineOfNGlyphsTakesNPlusOneLetterTimes) {
  tell(writer, "setText", "HELLO");
  updates(4, 3);
  EXPECT_EQ(writer->_line, 0);
  EXPECT_EQ(writer->_letter, 4);
  EXPECT_TRUE(allAlpha(0, 1));
  updates(1, 3);
  EXPECT_EQ(writer->_line, 1);
  EXPECT_EQ(writer->_letter, 0);
}

TEST_F(LetterWriterTest, ATwoLineTextTypesWaitsFinishesOnceAndFadesOut) {
  tell(writer, "setText", "TWO");
  // 30 glyphs and the space end line 0; 26 glyphs on line 1.
  EXPECT_EQ(writer->_lineGlyphs[0], 30);
  EXPECT_EQ(writer->_lineGlyphs[1], 26);
  // The line length counts the ending space as well as the 30 glyphs, so it is 31.
  EXPECT_EQ(writer->_lineLength[0], 31);
  EXPECT_TRUE(writer->_lastPage);
  EXPECT_TRUE(allAlpha(0, 0) && allAlpha(1, 0));
  updates(30, 3);
  EXPECT_TRUE(allAlpha(0, 1));
  EXPECT_TRUE(allAlpha(1, 0)) << "line 1 waits for line 0";
  updates(1, 3);
  EXPECT_EQ(writer->_line, 1);
  EXPECT_EQ(writer->_endWait, 3.0f) << "the end of line 0 on the last page counts";
  updates(26, 3);
  EXPECT_TRUE(allAlpha(1, 1));
  EXPECT_EQ(owner->finished, 0);
  updates(1, 3);
  EXPECT_EQ(writer->_endWait, 6.0f);
  EXPECT_EQ(owner->finished, 1);
  EXPECT_TRUE(writer->_closing);
  EXPECT_EQ(writer->_elapsed, 3.0f) << "not reset for the fade";

  // The fade runs on the same timer: 3.5, 4.0, 4.5, then past 4.5.
  updates(1, 0.5f);
  // The fade keeps the timer at 3 and runs to 4.5, so after one half step the alpha is 1 - 3.5 /
  // 4.5.
  EXPECT_FLOAT_EQ(alphaOf(0, 0), 1 - 3.5f / 4.5f);
  EXPECT_FLOAT_EQ(alphaOf(1, 25), 1 - 3.5f / 4.5f);
  updates(2, 0.5f);
  EXPECT_EQ(alphaOf(0, 0), 0.0f);
  EXPECT_FALSE(writer->_idle);
  EXPECT_TRUE(enabled(0));
  // At 4.5 the alpha is 0 but the lines stay up; only the update past 4.5 clears them and makes
  // the writer idle.
  updates(1, 0.5f);
  EXPECT_TRUE(writer->_idle);
  EXPECT_FALSE(writer->_closing);
  EXPECT_TRUE(writer->_pending.isEmpty());
  for (int32_t i = 0; i < eTextWriterLines::kCount; ++i) {
    EXPECT_EQ(line(i)->glyphCount(), 0) << i;
    EXPECT_FALSE(enabled(i)) << i;
  }
  updates(20, 3);
  EXPECT_EQ(owner->finished, 1) << "once";
}

TEST_F(LetterWriterTest, TheWaitEndsWhenItExceedsFive) {
  tell(writer, "setText", "HELLO");
  tell(writer, "setLetterTime", 1);
  // With a letter time of 1: four letters, the line end, then four more updates leave the wait at
  // exactly 5, which does not yet end it.
  updates(9, 1);
  EXPECT_EQ(writer->_endWait, 5.0f);
  EXPECT_EQ(owner->finished, 0);
  updates(1, 1);
  EXPECT_EQ(owner->finished, 1);
}

TEST_F(LetterWriterTest, AThreeLineTextScrollsTheSecondLineUp) {
  tell(writer, "setText", "THREE");
  EXPECT_FALSE(writer->_lastPage);
  EXPECT_TRUE(allAlpha(0, 0)) << "the first page starts invisible";
  updates(61, 3);
  EXPECT_EQ(writer->_line, 1);
  EXPECT_EQ(line(0)->glyphCount(), 30);
  updates(1, 3);
  EXPECT_TRUE(writer->_lastPage);
  EXPECT_EQ(writer->_line, 1);
  EXPECT_EQ(writer->_letter, 0);
  EXPECT_NEAR(writer->_elapsed, -0.001f, 1e-6f);
  EXPECT_EQ(writer->_pending, eWString((std::string(30, 'B') + " " + std::string(30, 'C')).c_str()));
  EXPECT_TRUE(hudFieldShows(line(0), std::string(30, 'B').c_str(), 50, 300, 0.5f));
  EXPECT_TRUE(allAlpha(0, 1)) << "read already: shown at once";
  EXPECT_TRUE(hudFieldShows(line(1), std::string(30, 'C').c_str(), 50, 330, 0.5f));
  EXPECT_TRUE(allAlpha(1, 0));
  EXPECT_EQ(updatesUntilFinished(3, 100), 33);
}

TEST_F(LetterWriterTest, CentredLinesStartHalfTheRoomLeftOfTheBoxRight) {
  const struct Case {
    bool center;
    float leftMargin, x;
  } cases[] = {{true, 50, 221}, {true, 30, 202}, {false, 50, 50}};
  for (const Case& c : cases) {
    // Fields are changed directly before each setText, because the line layout uses them then.
    writer->_centerText = c.center;
    writer->_leftMargin = c.leftMargin;
    writer->_textSize = 1;
    tell(writer, "setText", "TEN");  // 200 wide at size 1
    // Vertex 0 of the current buffer holds the left x of the first glyph. Without centring it
    // equals the margin; with centring it depends on both the margin and the 200-unit width.
    EXPECT_EQ(line(0)->vertices(line(0)->current())[0].x, c.x) << c.leftMargin;
  }
}

TEST_F(LetterWriterTest, TheLetterTimeOfASpeech) {
  writer->setLetterTimeFor(110);
  // With no text pending, the default letter time of 3 stays.
  EXPECT_EQ(writer->_letterTime, 3.0f) << "nothing pending";
  const struct Case {
    const char* tags;
    float duration, letterTime;
  } cases[] = {{"FORTY", 110, 2.5f}, {"FOURHUNDRED", 110, 0.5f}, {"FORTY", 10000, 100}, {"FORTY", 20, 0.5f}};
  for (const Case& c : cases) {
    tell(writer, "setText", c.tags);
    writer->setLetterTimeFor(c.duration);
    EXPECT_EQ(writer->_letterTime, c.letterTime) << c.tags << " " << c.duration;
  }
}

TEST_F(LetterWriterTest, ASpeechOverSpacesOnlyKeepsTheDefaultLetterTimeAndTheBoxGoesIdle) {
  // A speech envelope of 20 entries: 10 ticks, less 10, over no glyph.
  tell(writer, "setText", "SPACES");
  writer->setLetterTimeFor(10);
  EXPECT_EQ(writer->_letterTime, 3.0f);
  // With no glyph to spread the speech over, the default time of 3 is kept, and the text still
  // finishes after 18 steps of 1.
  EXPECT_EQ(updatesUntilFinished(1, 100), 18);
  for (int32_t n = 0; n < 5 && !writer->_idle; ++n) writer->postUpdate();
  EXPECT_TRUE(writer->_idle) << "faded out";
}

TEST_F(LetterWriterTest, ALetterTimeThatIsNoTimeIsTheGadgetsError) {
  // NaN, negative and infinite times must each abort with a message that names the value; zero is
  // accepted.
  for (const float time : {std::nanf(""), -1.0f, INFINITY})
    EXPECT_DEATH(
        {
          prepareToDie();
          tell(writer, "setLetterTime", time);
        },
        escaped(std::string("letter time ") + (std::isnan(time) ? "nan" : time < 0 ? "-1" : "inf") +
                " is not a time of 0 or more"));
  EXPECT_EQ(tell(writer, "setLetterTime", 0.0f), 1) << "every letter at once";
  EXPECT_EQ(writer->_letterTime, 0.0f);
}

TEST_F(LetterWriterTest, AnEmptyTextFadesAndNewTagsWhileFadingKeepTheTimer) {
  tell(writer, "setText", "HELLO");
  updates(2, 3);
  ASSERT_EQ(writer->_shown[0], 3);
  // Clearing the text while typing starts the fade with the timer at 0.
  tell(writer, "setText", "");
  EXPECT_TRUE(writer->_closing);
  EXPECT_EQ(writer->_elapsed, 0.0f) << "typing, not fading: reset";
  updates(1, 1.5f);
  // The fade covers one glyph beyond the last one typed.
  EXPECT_FLOAT_EQ(alphaOf(0, 0), 2.0f / 3);
  EXPECT_FLOAT_EQ(alphaOf(0, 2), 2.0f / 3);
  EXPECT_EQ(alphaOf(0, 3), 0.0f);
  updates(1, 1.5f);
  // New tags during the fade stop it but keep the timer at 3.0.
  tell(writer, "setText", "WORLD");
  EXPECT_FALSE(writer->_closing);
  EXPECT_EQ(writer->_elapsed, 3.0f) << "fading: kept";
  EXPECT_TRUE(hudFieldShows(line(0), "BBB", 50, 300, 0.5f));
  updates(1, 1.5f);
  EXPECT_EQ(writer->_letter, 1) << "the first letter completes at once";
  // The timer reaches 4.5, and taking off one letter time of 3 leaves 1.5, so the first letter is
  // full at once.
  EXPECT_EQ(writer->_elapsed, 1.5f);
  EXPECT_EQ(alphaOf(0, 0), 1.0f);
}

TEST_F(LetterWriterTest, KeepingTheLastLinesFinishesAtEveryUpdate) {
  // When the last lines are kept, the writer does not fade after the wait. It reports finished
  // again on every update until "speakingFinish" closes it.
  writer->_hideLastLine = false;
  tell(writer, "setText", "HELLO");
  tell(writer, "setLetterTime", 1);
  EXPECT_EQ(updatesUntilFinished(1, 20), 10);
  for (int32_t n = 2; n <= 4; ++n) {
    updates(1, 1);
    EXPECT_EQ(owner->finished, n);
  }
  EXPECT_TRUE(enabled(0));
  EXPECT_TRUE(allAlpha(0, 1));
  tell(writer, "speakingFinish");
  updates(3, 1);
  EXPECT_EQ(owner->finished, 4);
  EXPECT_TRUE(writer->_idle);
}

TEST_F(LetterWriterTest, MessagesOfTheLetterWriter) {
  // "forceFinish" tells the owner even when no text was set.
  EXPECT_EQ(tell(writer, "forceFinish"), 1);
  EXPECT_EQ(owner->finished, 1);
  tell(writer, "setText", "HELLO");
  EXPECT_EQ(tell(writer, "addText", "WORLD"), 1);
  // "addText" while text is pending leaves both the tags and the pending text as they were.
  EXPECT_EQ(writer->_tags, eString("HELLO"));
  EXPECT_EQ(writer->_pending, eWString("AAAA"));
  EXPECT_EQ(tell(writer, "setLetterTime", 7), 1);
  EXPECT_EQ(writer->_letterTime, 7.0f);
  EXPECT_EQ(tell(writer, "speakingFinish"), 1);
  EXPECT_TRUE(writer->_closing);
  // An unknown message returns -1.
  EXPECT_EQ(tell(writer, "pump"), -1);
}

TEST_F(LetterWriterTest, EndAndRestartLeaveAnotherActorsTextAlone) {
  eRef<TextWriterOwner> other = new TextWriterOwner(eString("other"), scene);
  second = begun(other);
  tell(second, "setText", "WORLD");
  ASSERT_EQ(textWriterLines.owner.get(), other.get());
  tell(writer, "setLetterTime", 7);
  // The shared lines belong to the writer that set text last, so restarting another writer leaves
  // them untouched. The restart still resets that writer's own state.
  writer->restart();
  EXPECT_EQ(line(0)->glyphCount(), 3) << "the other actor's text stays";
  {
    eRef<eTextWriter> plain = new eTextWriter;
    plain->begin(owner, nullptr);
    plain->restart();
    EXPECT_EQ(line(0)->glyphCount(), 3) << "a plain writer's restart leaves it too";
    plain->end(owner, nullptr);
  }
  EXPECT_TRUE(writer->_idle);
  EXPECT_EQ(writer->_letterTime, 3.0f);
  second->restart();
  EXPECT_EQ(line(0)->glyphCount(), 0);

  tell(writer, "setText", "HELLO");
  ASSERT_EQ(writer->registeredIn(), scene.get());
  writer->begin(owner, nullptr);
  // Begin does not register a writer that is already registered in the scene, so the callback
  // count stays at two, one for each writer.
  EXPECT_EQ(scene->_postUpdateCallbacks.count, 2) << "a second begin registers nothing more";
  writer->end(owner, nullptr);
  EXPECT_EQ(textWriterLines.owner.get(), nullptr);
  EXPECT_EQ(writer->registeredIn(), nullptr);
  EXPECT_EQ(scene->_postUpdateCallbacks.indexOf(writer.get()), -1);
  EXPECT_EQ(scene->_postUpdateCallbacks.count, 1) << "the other writer's";
}

// A kept actor's restart, after the scene's own has set the lines' enabling
// back to another time's: its text shows again as far as it was typed, and
// goes on; once it has faded, no line shows; another actor's lines it leaves.
TEST_F(LetterWriterTest, AKeptRestartShowsItsTextAsFarAsItWasTyped) {
  tell(writer, "setText", "TWO");
  updates(40, 3);
  line(0)->_flags &= ~NF_ENABLED;
  line(1)->_flags &= ~NF_ENABLED;
  line(2)->_flags |= NF_ENABLED;
  writer->keepOverRestart();
  EXPECT_TRUE(enabled(0) && enabled(1));
  EXPECT_FALSE(enabled(2)) << "no glyph on it";
  EXPECT_TRUE(allAlpha(0, 1));
  EXPECT_EQ(alphaOf(1, 8), 1.0f);
  EXPECT_EQ(alphaOf(1, 9), 0.0f);
  EXPECT_EQ(updatesUntilFinished(3, 100), 18);

  updates(2, 3);
  ASSERT_TRUE(writer->_idle);
  line(0)->_flags |= NF_ENABLED;
  // An idle writer turns its lines off again.
  writer->keepOverRestart();
  EXPECT_FALSE(enabled(0));

  eRef<TextWriterOwner> other = new TextWriterOwner(eString("other"), scene);
  second = begun(other);
  tell(second, "setText", "WORLD");
  line(0)->_flags &= ~NF_ENABLED;
  // Lines held by another writer are left as they are.
  writer->keepOverRestart();
  EXPECT_FALSE(enabled(0)) << "the other actor's to put back";
}

TEST_F(LetterWriterTest, ALineOf60GlyphsEnds) {
  writer->_textSize = 0.4f;  // 8 units a glyph: 60 fit
  tell(writer, "setText", "LONG");
  tell(writer, "setLetterTime", 1);
  EXPECT_EQ(writer->_lineGlyphs[0], 60);
  // The field holds only 50 glyphs, but the writer still counts to letter 60 on that line.
  EXPECT_EQ(line(0)->glyphCount(), 50) << "the field's own cut";
  int32_t most = 0;
  scene->_lastStep = 1;
  for (int32_t n = 0; n < 66 && !owner->finished; ++n) {
    writer->postUpdate();
    if (writer->_line == 0 && writer->_letter > most) most = writer->_letter;
  }
  EXPECT_EQ(most, 60);
  EXPECT_EQ(owner->finished, 1) << "61 letter times and the wait";
}

TEST_F(LetterWriterTest, AWordWiderThanTheBoxIsBrokenAtTheBoxEdge) {
  tell(writer, "setText", "WIDE");
  // 54 glyphs of 10 units end left of 592 from x 50.
  EXPECT_EQ(writer->_lineGlyphs[0], 54);
  EXPECT_EQ(writer->_lineGlyphs[1], 16);
  EXPECT_TRUE(writer->_lastPage);
  EXPECT_GT(updatesUntilFinished(1, 400), 0);

  // A box too narrow for one glyph still takes one a line.
  owner->finished = 0;
  // A margin past the box edge still puts one glyph on each line, so the text never fits on one
  // page.
  writer->_leftMargin = 600;
  tell(writer, "setText", "WORLD");
  EXPECT_EQ(writer->_lineGlyphs[0], 1);
  EXPECT_EQ(writer->_lineGlyphs[1], 1);
  EXPECT_FALSE(writer->_lastPage);
  EXPECT_GT(updatesUntilFinished(1, 400), 0);
}

TEST_F(LetterWriterTest, ExplicitLineBreaksScrollPastTheBreak) {
  tell(writer, "setText", "BARS");
  // Three glyphs and the break make a length of 4.
  EXPECT_EQ(writer->_lineLength[0], 4) << "the line and its break";
  EXPECT_TRUE(hudFieldShows(line(1), "BBB", 50, 330, 0.5f));
  // Each of the two lines takes three letters and its end, which is 8 updates, before the scroll.
  updates(8, 3);  // three letters and the end of each line
  EXPECT_TRUE(hudFieldShows(line(0), "BBB", 50, 300, 0.5f));
  EXPECT_TRUE(hudFieldShows(line(1), "CCC", 50, 330, 0.5f));
  EXPECT_GT(updatesUntilFinished(3, 100), 0);
}

}  // namespace
