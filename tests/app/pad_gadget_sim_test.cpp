// The simulated pad: button sequences read element by element and looped,
// their fatal symbols, and the stick that ramps forward and back.
#include "app/PadGadgetSim.h"

#include <string>
#include <utility>
#include <vector>

#include "tests/app/pad_gadget_fixture.h"

namespace {

class PadGadgetSimTest : public PadGadgetTest {
 protected:
  // Sets the sequence before restart() so that restart starts from the given text; a null sequence
  // keeps the declared default, which the last test shows as "60 1x60 1x60 1o".
  ePadGadgetSim* sim(const char* sequence = nullptr) {
    ePadGadgetSim* g = begin<ePadGadgetSim>();
    if (sequence) g->sequence = eString(sequence);
    g->restart();
    return g;
  }
  // The face buttons of n updates as runs: (bits, updates).
  std::vector<std::pair<uint32_t, int32_t>> runs(int32_t n) {
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (int32_t i = 0; i < n; ++i) {
      step();
      // Masks to the face buttons so that idle and stick bits never split a run.
      const uint32_t b = pad->getButtons() & kPadFaceButtons;
      // Run-length encoding: a change of bits opens a new pair, and an equal value lengthens the
      // last one.
      if (out.empty() || out.back().first != b)
        out.push_back({b, 1});
      else
        ++out.back().second;
    }
    return out;
  }
};

using Runs = std::vector<std::pair<uint32_t, int32_t>>;

TEST_F(PadGadgetSimTest, TheDefaultSequenceLoopsWithElementsOneUpdateLonger) {
  sim();
  // Each element is a duration then a symbol, and lasts one update more than its number: "60 "
  // idles 61 and "1x" holds cross 2. One loop is 3 × (61 + 2) = 189 updates, so 380 updates cover
  // two loops and 2 updates of the third gap.
  EXPECT_EQ(runs(2 * 189 + 2), (Runs{{0, 61},
                                     {kPadCross, 2},
                                     {0, 61},
                                     {kPadCross, 2},
                                     {0, 61},
                                     {kPadCircle, 2},
                                     {0, 61},
                                     {kPadCross, 2},
                                     {0, 61},
                                     {kPadCross, 2},
                                     {0, 61},
                                     {kPadCircle, 2},
                                     {0, 2}}));
  // Every edge is an event, with no script listening.
  EXPECT_EQ(actor->take(),
            "cross crossUp cross crossUp circle circleUp cross crossUp cross crossUp circle circleUp ");
  // Nothing blocks it either.
  send("disableSteering");
  // The 380 updates above left 59 updates of the gap, so 61 more end on 2 updates of cross.
  EXPECT_EQ(runs(61).back(), std::make_pair(uint32_t(kPadCross), 2));
  EXPECT_EQ(actor->take(), "cross ");
}

TEST_F(PadGadgetSimTest, ASingleElementHoldsItsButtonWithoutARelease) {
  sim("5x");
  EXPECT_EQ(runs(50), (Runs{{kPadCross, 50}}));
  EXPECT_EQ(actor->take(), "cross ");
  // Every symbol; a missing duration lasts one update.
  sim("t1q o2 ");
  // A symbol with no number before it lasts one update. "t" holds tri for 1, "1q" quad for 2, " "
  // idles 1, "o" holds circle 1 and "2 " idles 3, which makes 8.
  EXPECT_EQ(runs(8), (Runs{{kPadTri, 1}, {kPadQuad, 2}, {0, 1}, {kPadCircle, 1}, {0, 3}}));
}

TEST_F(PadGadgetSimTest, AGadgetThatRunsBeforeItsRestartStartsAtTheFirstElement) {
  ePadGadgetSim* g = begin<ePadGadgetSim>();
  g->sequence = eString("2x9 ");
  // "2x" gives 3 updates of cross, then the idle "9 " begins.
  EXPECT_EQ(runs(4), (Runs{{kPadCross, 3}, {0, 1}}));
}

TEST_F(PadGadgetSimTest, ABareDurationOrAStrangeSymbolIsFatal) {
  sim("10x3");
  // "10x" holds for 11 updates. The trailing "3" then reaches the end of the text, so its symbol
  // is empty.
  EXPECT_EQ(runs(11), (Runs{{kPadCross, 11}}));
  EXPECT_DEATH(step(), "unknown symbol in sequence ''\\.");
  sim("4z");
  EXPECT_DEATH(step(), "unknown symbol in sequence 'z'\\.");
  sim("");
  EXPECT_DEATH(step(), "unknown symbol in sequence ''\\.");
}

TEST_F(PadGadgetSimTest, TheStickRampsForwardAndBackInMaxTimeFrames) {
  ePadGadgetSim* g = begin<ePadGadgetSim>();
  g->stickOnly = true;
  g->restart();
  const struct {
    int32_t update;
    float length;
  } marks[] = {{1, 0}, {91, 0.5f}, {181, 1}, {271, 0.5f}, {361, 0}, {451, 0.5f}, {541, 1}};
  int32_t done = 0;
  for (const auto& m : marks) {
    while (done < m.update) {
      step();
      ++done;
      EXPECT_TRUE(pad->getButtons() & kPadIdle);
    }
    EXPECT_NEAR(pad->getStickLength(), m.length, 1e-5f) << m.update;
    EXPECT_NEAR(pad->getStick().y, -m.length, 1e-5f) << m.update;
    // Pushed forward past the dead zone: stick and stick up.
    EXPECT_EQ(pad->getButtons(), m.length > 0.1f ? kPadIdle | kPadStick | kPadStickUp : kPadIdle) << m.update;
    EXPECT_EQ(pad->_inDeadZoneTime > 0, m.length <= 0.1f) << m.update;
  }
  EXPECT_EQ(actor->take(), "");
}

TEST_F(PadGadgetSimTest, ItDeclaresItsPropertiesBeforeThePadGadgets) {
  Declarations d;
  // Declaring through a null gadget returns -1 and fills d. Only the first 48 characters are
  // compared.
  EXPECT_EQ(ePadGadgetSim::dispatcher(nullptr, &d), -1);
  EXPECT_EQ(d.text.substr(0, 48), "T:sequence F:maxTime B:stickOnly b:resetJump b:r");
  EXPECT_EQ(sim()->sequence, eString("60 1x60 1x60 1o"));
}

}  // namespace
