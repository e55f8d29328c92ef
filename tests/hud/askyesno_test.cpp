// The yes/no box: when an answer counts, moving the selection with its
// sounds, the default answer, fitting the texts, the pop-up and hiding, and
// its fatal errors.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/hud/askyesno_fixture.h"
#include "tests/hud/hud_fixture.h"
#include "tests/support/death_output.h"

namespace {

// Ticks a to b (1-based, inclusive) as a mask.
constexpr uint32_t askYesNoTicks(int32_t a, int32_t b) {
  // Bit t is set for each tick from a to b; (1, 3) gives 0b1110 = 14. Ticks must stay at or below
  // 31 to fit in the mask.
  uint32_t mask = 0;
  for (int32_t t = a; t <= b; ++t) mask |= 1u << t;
  return mask;
}

TEST_F(AskYesNoTest, AnAnswerNeedsTheOpenBoxAndAFreshPress) {
  beginBox();
  // Each input is a mask of the ticks on which it is held; event is the answer expected, and at is
  // the tick it should arrive on.
  const struct Case {
    const char* what;
    uint32_t accept, enter, cancel;
    bool cancelAllowed;
    const char* event;  // null: none
    int32_t at;
  } cases[] = {
      {"a tap while opening", askYesNoTicks(5, 5), 0, 0, true, nullptr, 0},
      {"held from the start", askYesNoTicks(1, 30), 0, 0, true, nullptr, 0},
      // The first open tick still sees the press held at the start.
      {"pressed at the first open tick", askYesNoTicks(15, 15), 0, 0, true, nullptr, 0},
      {"pressed at the tick after", askYesNoTicks(16, 16), 0, 0, true, "yes", 16},
      {"held from the start, let go and pressed", askYesNoTicks(1, 20) | askYesNoTicks(22, 23), 0, 0, true, "yes", 22},
      {"Enter as pad button 0", 0, askYesNoTicks(18, 18), 0, true, "yes", 18},
      // Only pad button 0 is remembered as held: a held Enter answers once the box is open.
      {"Enter held from the start", 0, askYesNoTicks(1, 30), 0, true, "yes", 16},
      {"cancel not allowed", 0, 0, askYesNoTicks(16, 16), false, nullptr, 0},
      {"cancel on answer 1", 0, 0, askYesNoTicks(16, 16), true, "no", 16},
      {"cancel held from the start", 0, 0, askYesNoTicks(1, 30), true, nullptr, 0},
  };
  // Every case reuses the same begun box, showing the question again and restarting the tick
  // count.
  for (const Case& c : cases) {
    box->_enableCancelButton = c.cancelAllowed;
    // Both logs are cleared so that each case checks only its own events and sounds.
    owner->heard.clear();
    soundLog->played.clear();
    tell("showQuestion");
    owner->tick = 0;
    for (int32_t t = 1; t <= 30; ++t) {
      AskYesNoInput in;
      // << binds tighter than &, so this tests bit t of the mask; with mask (16, 16) only tick 16
      // holds accept.
      in.accept = c.accept & 1u << t;
      in.enter = c.enter & 1u << t;
      in.cancel = c.cancel & 1u << t;
      tick(in);
    }
    // An unanswered box stays laid out and must be hidden before the next case shows the question
    // again.
    if (!c.event) {
      EXPECT_TRUE(owner->heard.empty()) << c.what;
      EXPECT_TRUE(box->_laidOut) << c.what;
      tell("hideQuestion");
      continue;
    }
    EXPECT_EQ(owner->heard, (std::vector<std::pair<std::string, int32_t>>{{c.event, c.at}})) << c.what;
    EXPECT_FALSE(box->_laidOut) << c.what << ": hidden";
    // Confirming plays the enter sound; cancelling plays none.
    const bool confirmed = c.accept || c.enter;
    EXPECT_EQ(played(), confirmed ? std::vector<eSample*>{sound("mnu_entr.wav")} : std::vector<eSample*>{}) << c.what;
    if (!confirmed) continue;
    const AskYesNoSoundLog::Play& p = soundLog->played[0];
    EXPECT_TRUE(p.volume == 1 && p.pitch == 1 && p.pan == 0) << c.what;
  }
}

TEST_F(AskYesNoTest, TheSelectionMovesWithStickArrowsAndPadButtonsWithTheMoveSound) {
  beginBox();
  open();
  // 224 + 10.8 = 234.8.
  const float y = 224 + 24 * 0.45f;  // the answers' fitted y
  const struct Row {
    const char* what;
    AskYesNoInput in;
    int32_t selection;
    size_t sounds;
  } rows[] = {
      {"stick up on answer 1", {.stick = 1}, 0, 0},
      {"stick down to -0.85", {.stick = -0.85f}, 0, 0},
      {"stick down beyond", {.stick = -0.86f}, 1, 1},
      {"stick down on answer 2", {.stick = -1}, 1, 1},
      {"Down arrow on answer 2", {.downKey = true}, 1, 1},
      {"Up arrow", {.upKey = true}, 0, 2},
      {"pad button 13", {.downButton = true}, 1, 3},
      {"pad button 10", {.upButton = true}, 0, 4},
      {"stick and arrow add up", {.downKey = true, .stick = 0.5f}, 0, 4},
      {"stick and arrow add up below", {.downKey = true, .stick = -0.5f}, 1, 5},
  };
  // Rows run one tick each, in order; the selection carries from row to row and the sounds add up,
  // because the log is never cleared. That is why holding the stick down on answer 2 leaves the
  // count at 1.
  for (const Row& r : rows) {
    tick(r.in);
    EXPECT_EQ(box->_selection, r.selection) << r.what;
    // Each row expects r.sounds copies of the move sample, that is, one for every change of
    // selection so far.
    EXPECT_EQ(played(), std::vector<eSample*>(r.sounds, sound("mnu_move.wav"))) << r.what;
    const ePoint4 white{1, 1, 1, 1}, grey{0.7f, 0.7f, 0.7f, 0.9f};
    EXPECT_EQ(colourOf(1), r.selection == 0 ? white : grey) << r.what;
    EXPECT_EQ(colourOf(2), r.selection == 1 ? white : grey) << r.what;
    // For selection 0: 35 + 234.8 + 10.8 - 224 = 56.6; for selection 1 it is 91.6.
    EXPECT_FLOAT_EQ(box->_highlight->_local.position.y, float(r.selection + 1) * 35 + y + 24 * 0.45f - 224) << r.what;
  }
  // 52.5 + 234.8 - 224 = 63.3.
  EXPECT_FLOAT_EQ(box->_background->_local.position.y, 52.5f + y - 224);
  // A tick with nothing held comes first, so the following accept is a fresh press.
  tick();
  AskYesNoInput confirm;
  confirm.accept = true;
  tick(confirm);
  EXPECT_EQ(owner->heard.size(), 1u);
  // The last row left the selection at 1, so confirming answers "no".
  EXPECT_EQ(owner->heard[0].first, "no") << "confirming answer 2";
  EXPECT_EQ(played().back(), sound("mnu_entr.wav"));
}

TEST_F(AskYesNoTest, TheDefaultAnswerIsSelectedOnEveryStateEntryAndRestartSelectsAnswer1) {
  box->_defaultAnswer = eAskYesNo::ANSWER2;
  beginBox();
  // The default answer is already selected at begin, before the box opens.
  EXPECT_EQ(box->_selection, 1);
  open();
  EXPECT_EQ(colourOf(2), ePoint4(1, 1, 1, 1));
  EXPECT_EQ(colourOf(1), ePoint4(0.7f, 0.7f, 0.7f, 0.9f));
  // 70 + 21.6 = 91.6, the same highlight height as selection 1 in the test above.
  EXPECT_FLOAT_EQ(box->_highlight->_local.position.y, 70 + 24 * 0.45f * 2);
  AskYesNoInput up;
  up.stick = 1;
  tick(up);
  EXPECT_EQ(box->_selection, 0);
  // Applying the properties again reselects the default answer, replacing the stick's move.
  box->applyProperties(nullptr);
  EXPECT_EQ(box->_selection, 1);
  box->restart();
  EXPECT_EQ(box->_selection, 0);
  EXPECT_FALSE(box->_laidOut);
  EXPECT_EQ(box->_texts[0]->glyphCount(), 0);
  EXPECT_FALSE(box->_background->_flags & (NF_ENABLED | NF_INIT_ENABLED));
}

TEST_F(AskYesNoTest, LinesAreFittedTo550UnitsAndCentredOnTheBox) {
  const struct Case {
    const char* tag;
    std::string text;
    float size;
  } cases[] = {
      {"are_you_sure", "SURE", 0.5f},                  // 40 units at 0.5
      {"LONGQ", std::string(56, 'Q'), 550.0f / 1120},  // 1120 units at 1
  };
  for (const Case& c : cases) {
    box->_question = eString(c.tag);
    beginBox();
    tell("showQuestion");
    // The width is 20 units per character times the size: "SURE" gives 4 · 20 · 0.5 = 40, so x =
    // (550 - 40 + 90) / 2 - 320 = -20, and y - 224 = 12.
    const float w = float(c.text.size()) * 20 * c.size, y = 224 + 24 * c.size;
    EXPECT_TRUE(hudFieldShows(box->_texts[0], c.text.c_str(), (550 - w + 90) / 2 - 320, y - 224, c.size)) << c.tag;
    EXPECT_EQ(colourOf(0), ePoint4(1, 0.85f, 0.45f, 1)) << c.tag;
    // The box is ended so the next case begins it again with its own question.
    box->end(owner, nullptr);
  }
  // "YES" is 27 units at 0.45: x 306.5, one line down; the bar 0.6 x 27 to each side.
  const float y = 224 + 24 * 0.45f;
  EXPECT_TRUE(hudFieldShows(box->_texts[1], "YES", 306.5f - 320, y - 224 + 35, 0.45f));
  // "NO" is 18 units at 0.45, so 320 - 9 = 311: both answers are centred on x 320.
  EXPECT_TRUE(hudFieldShows(box->_texts[2], "NO", 311 - 320, y - 224 + 70, 0.45f));
  const eGeoArray<ePoint4>* corners = box->_highlightPlane->getGeoSet()->positions();
  float halfWidth = 0;
  // The highlight's half width is the largest corner x, 0.6 · 27 = 16.2.
  for (int32_t v = 0; v < corners->count; ++v) halfWidth = std::max(halfWidth, corners->data[v].x);
  EXPECT_FLOAT_EQ(halfWidth, 0.6f * 27);
}

TEST_F(AskYesNoTest, TheBoxPopsUpOver15TicksAndHidingLeavesItsScale) {
  beginBox();
  eTransform* root = box->_root;
  EXPECT_EQ(overlay->childAt(overlay->childCount() - 1), root);
  EXPECT_EQ(root->_local.position, ePoint3(320, 224, 0));
  EXPECT_EQ(root->_local.scale, 0) << "closed at begin";
  ASSERT_EQ(box->_environment->childCount(), 5);
  EXPECT_EQ(box->_environment->childAt(0), box->_background.get());
  EXPECT_EQ(box->_environment->childAt(1), box->_highlight.get());
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(box->_environment->childAt(2 + i), box->_texts[i].get());
    EXPECT_STREQ(box->_texts[i]->getName().c_str(), "eAskYesNoTF");
    EXPECT_EQ(box->_texts[i]->capacity(), 60);
  }
  EXPECT_EQ(box->_background->_local.scale, -1);
  EXPECT_STREQ(box->_backgroundPlane->getName().c_str(), "eAskYesNoBackground");
  EXPECT_EQ(box->_backgroundPlane->_alpha, 0.85f);
  EXPECT_EQ(box->_backgroundPlane->getGeoSet()->_colors->data[0], ePoint4(0, 0, 0.2f, 0.5f));
  EXPECT_EQ(box->_highlightPlane->getGeoSet()->_colors->data[0], ePoint4(0.2f, 0.4f, 0.9f, 0.5f));

  tell("showQuestion");
  for (int32_t k = 1; k <= 17; ++k) {
    tick();
    // The scale at tick k is (k - 1) / 15: 0 at tick 1, 1 at tick 16, and clamped at 1 on tick 17.
    const float expected = std::min(float(k - 1) / 15, 1.0f);
    EXPECT_FLOAT_EQ(root->_local.scale, expected) << k;
    EXPECT_FLOAT_EQ(box->_environment->_alpha, expected) << k;
  }
  // Hiding returns 1 and sends the owner no event.
  EXPECT_EQ(tell("hideQuestion"), 1);
  EXPECT_TRUE(owner->heard.empty());
  for (eNode* plane : {static_cast<eNode*>(box->_background.get()), static_cast<eNode*>(box->_highlight.get())})
    EXPECT_FALSE(plane->_flags & (NF_ENABLED | NF_INIT_ENABLED));
  for (eTextField* text : box->_texts) EXPECT_FALSE(text->_flags & NF_ENABLED);
  EXPECT_EQ(root->_local.scale, 1) << "the root keeps its last scale";
  AskYesNoInput confirm;
  confirm.accept = true;
  // A neutral tick before the accept makes the press fresh; even so, the hidden box answers
  // nothing.
  tick();
  tick(confirm);
  EXPECT_TRUE(owner->heard.empty()) << "a hidden box answers nothing";
  EXPECT_EQ(root->_local.scale, 1);
}

// A kept actor's restart, after the scene's own has enabled the texts and
// disabled band and bar (their snapshot): an open question shows again whole,
// its selection kept, and can be answered; an answered one leaves no word.
TEST_F(AskYesNoTest, AfterAKeptRestartAnOpenQuestionShowsWholeAndAnAnsweredOneNotAtAll) {
  beginBox();
  // Mimics what the scene's restart does: it disables the band and the bar and enables the texts.
  const auto sceneRestart = [&] {
    for (eNode* plane : {static_cast<eNode*>(box->_background.get()), static_cast<eNode*>(box->_highlight.get())})
      plane->_flags &= ~NF_ENABLED;
    for (eTextField* text : box->_texts) text->_flags |= NF_ENABLED;
  };
  const auto shown = [&](bool whole) {
    for (eNode* plane : {static_cast<eNode*>(box->_background.get()), static_cast<eNode*>(box->_highlight.get())})
      EXPECT_EQ((plane->_flags & NF_ENABLED) != 0, whole);
    for (eTextField* text : box->_texts) EXPECT_EQ((text->_flags & NF_ENABLED) != 0, whole);
  };
  tell("showQuestion");
  AskYesNoInput down;
  down.downKey = true;
  // The Down arrow is held on the fourth tick, while the box is still opening at scale 0.2, and it
  // already moves the selection to 1.
  for (int32_t k = 0; k < 16; ++k) tick(k == 3 ? down : AskYesNoInput());
  sceneRestart();
  box->keepOverRestart();
  shown(true);
  EXPECT_TRUE(box->_laidOut);
  EXPECT_EQ(box->_selection, 1);
  EXPECT_EQ(box->_texts[0]->glyphCount(), 4) << "SURE";
  AskYesNoInput confirm;
  confirm.accept = true;
  tick(confirm);
  ASSERT_EQ(owner->heard.size(), 1u);
  EXPECT_EQ(owner->heard[0].first, "no");

  // After the answer the box is hidden, so the same restart leaves every part disabled and nothing
  // laid out.
  sceneRestart();
  box->keepOverRestart();
  shown(false);
  EXPECT_FALSE(box->_laidOut);
}

TEST_F(AskYesNoTest, FatalErrors) {
  // An answer tag that the language table lacks is fatal at begin.
  EXPECT_DEATH(
      {
        prepareToDie();
        box->_answer2 = eString("menu_maybe");
        box->begin(owner, nullptr);
      },
      escaped("eLang::convert(): tag <menu_maybe> not found."));
  // With the overlay detached, begin dies with a message naming the box "ask", the owner's path
  // and its script name as set in the fixture; (.|\n)* lets the pattern span lines.
  EXPECT_DEATH(
      {
        prepareToDie();
        overlay->detachFromParent();
        box->begin(owner, nullptr);
      },
      "No 2D overlay in the scene for the question of ask\\.(.|\n)*actor: +Scene Root::door(.|\n)*script: "
      "question\\.def");
}

}  // namespace
