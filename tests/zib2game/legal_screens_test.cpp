/*
 * Tests legal-screen timing and playback. legalScreenFrames turns phase lengths in seconds into
 * frame counts at a rate, and legalScreenFade maps a 1-based frame to a fade level.
 * showLegalScreen and showLegalScreens drive an eLegalScreenDisplay through begin, a draw, poll
 * and sleep for each frame, and end. A recording display logs each call and the fade and
 * brightness of each draw, so order and values can be checked without a window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlutShell.h"
#include "zib2/game/LegalScreens.h"

namespace {

// Notes every call of a legal screen in order.
class RecordingLegalDisplay : public eLegalScreenDisplay {
 public:
  // Each call is logged as text, so whole call sequences can be compared with plain strings.
  void begin(const eString& picturePath) override { calls.push_back(std::string("begin ") + picturePath.c_str()); }
  void drawFrame(float fade, float brightness) override {
    fades.push_back(fade);
    brightnesses.push_back(brightness);
    calls.push_back("draw");
  }
  void pollInput() override { calls.push_back("poll"); }
  void sleepMs(int32_t ms) override { calls.push_back("sleep " + std::to_string(ms)); }
  void end() override { calls.push_back("end"); }

  // fades and brightnesses get one entry per drawFrame, in frame order.
  std::vector<std::string> calls;
  std::vector<float> fades;
  std::vector<float> brightnesses;
};

}  // namespace

// At 60 frames a second, 0.5 s, 3 s and 0.5 s give 30, 180 and 30 frames, 240 in all; at 50 the
// total is 25 + 150 + 25 = 200.
TEST(LegalScreens, PhasesLastHalfThreeAndHalfSecondsAtTheShellsRate) {
  const eLegalScreenFrames ntsc = legalScreenFrames(kLegalScreenDefaultTiming, 60);
  EXPECT_FLOAT_EQ(ntsc.fadeIn, 30.0f);
  EXPECT_FLOAT_EQ(ntsc.hold, 180.0f);
  EXPECT_FLOAT_EQ(ntsc.fadeOut, 30.0f);
  EXPECT_EQ(ntsc.count, 240);
  EXPECT_EQ(legalScreenFrames(kLegalScreenDefaultTiming, 50).count, 200);
  // Truncated, not rounded.
  EXPECT_EQ(legalScreenFrames(eLegalScreenTiming{0.25f, 0.25f, 0.29f}, 10).count, 7);

  // The rate follows the global ntscTiming flag, which is saved and restored so later tests see it
  // unchanged.
  const bool saved = ntscTiming;
  ntscTiming = true;
  EXPECT_EQ(legalScreenRate(), 60);
  ntscTiming = false;
  EXPECT_EQ(legalScreenRate(), 50);
  ntscTiming = saved;
}

TEST(LegalScreens, FadeFallsHoldsAtZeroAndRises) {
  const eLegalScreenFrames frames = legalScreenFrames(kLegalScreenDefaultTiming, 60);
  const struct {
    int32_t frame;
    float fade;
  } cases[] = {{1, 29.0f / 30.0f}, {15, 0.5f},  {29, 1.0f / 30.0f}, {30, 0.0f},
               {209, 0.0f},        {210, 0.0f}, {225, 0.5f},        {240, 1.0f}};
  // The fade falls linearly from 1 over the first 30 frames (frame 15 gives 1 - 15/30 = 0.5),
  // stays 0 up to frame 210 = 30 + 180, then rises to reach 1 at frame 240 (frame 225 gives
  // 15/30).
  for (const auto& c : cases) EXPECT_NEAR(legalScreenFade(frames, c.frame), c.fade, 1e-6f) << "frame " << c.frame;
}

TEST(LegalScreens, EachFrameDrawsPollsAndSleepsBetweenBeginAndEnd) {
  RecordingLegalDisplay display;
  showLegalScreen(display, eString("misc/legal/1_brix.bmp"), kLegalScreenDefaultTiming, 50);
  // One begin and one end around 200 frames of three calls each make 602 entries.
  ASSERT_EQ(display.calls.size(), 2u + 200u * 3u);
  EXPECT_EQ(display.calls.front(), "begin misc/legal/1_brix.bmp");
  EXPECT_EQ(display.calls[1], "draw");
  EXPECT_EQ(display.calls[2], "poll");
  // The sleep between frames is 16 ms in this run at 50 frames a second.
  EXPECT_EQ(display.calls[3], "sleep 16");
  EXPECT_EQ(display.calls.back(), "end");
  ASSERT_EQ(display.fades.size(), 200u);
  // The first draw is frame 1 of a 25-frame fade-in, so fade is 24/25 and brightness, its
  // complement, 1/25.
  EXPECT_NEAR(display.fades[0], 24.0f / 25.0f, 1e-6f);
  EXPECT_NEAR(display.brightnesses[0], 1.0f / 25.0f, 1e-6f);
  // Index 100 is frame 101, inside the hold that runs from frame 26 to 175; index 199 is the last
  // frame, fully faded out.
  EXPECT_FLOAT_EQ(display.fades[100], 0.0f);
  EXPECT_FLOAT_EQ(display.brightnesses[100], 1.0f);
  EXPECT_FLOAT_EQ(display.fades[199], 1.0f);
  EXPECT_FLOAT_EQ(display.brightnesses[199], 0.0f);
}

TEST(LegalScreens, ThreePicturesInOrderWithThePolishLastOne) {
  for (const char* language : {"en", "pl", "de"}) {
    RecordingLegalDisplay display;
    showLegalScreens(display, eString(language), kLegalScreenDefaultTiming, 60);
    std::vector<std::string> begins;
    for (const std::string& call : display.calls)
      if (call.rfind("begin ", 0) == 0) begins.push_back(call);
    // Only "pl" gets the Polish third picture; every other language, "de" included, gets the
    // English one.
    const std::string last = std::string(language) == "pl" ? "begin misc/legal/3_zib_PL.bmp"
                                                           : "begin misc/legal/3_zib_EN.bmp";
    EXPECT_EQ(begins, (std::vector<std::string>{"begin misc/legal/1_brix.bmp", "begin misc/legal/2_legal_lines.bmp",
                                                last}))
        << language;
    // Each of the three pictures runs 240 frames at 60 a second.
    EXPECT_EQ(display.fades.size(), 3u * 240u) << language;
  }
}

TEST(LegalScreens, TestSettingShowsNoFrames) {
  // The setting "1" yields a timing of zero frames, yet each picture is still begun and ended.
  const eLegalScreenTiming off = legalScreenTimingFor("1");
  EXPECT_EQ(legalScreenFrames(off, 60).count, 0);
  RecordingLegalDisplay display;
  showLegalScreens(display, eString("en"), off, 60);
  EXPECT_EQ(display.calls.size(), 6u);  // begin and end of each picture
  EXPECT_TRUE(display.fades.empty());

  // A null or empty setting falls back to the default phases of half a second, three seconds and
  // half a second.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    const eLegalScreenTiming t = legalScreenTimingFor(unset);
    EXPECT_FLOAT_EQ(t.fadeIn, 0.5f);
    EXPECT_FLOAT_EQ(t.hold, 3.0f);
    EXPECT_FLOAT_EQ(t.fadeOut, 0.5f);
  }
}
