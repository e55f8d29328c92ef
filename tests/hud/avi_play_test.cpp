// The player's loop under the test clock and the scripted pads: the frame
// follows the clock, a skip counts only after 3 s and fades out, the fades
// over black, and no frame of the program starts inside the movie.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/GlutShell.h"
#include "tests/hud/avi_fixture.h"
#include "tests/support/hang_limit.h"

namespace {

const char* const kAviPlayName = "misc/movies/play.avi";

int aviPlayDisplayCalls = 0;
void aviPlayCountingDisplay() { ++aviPlayDisplayCalls; }
void aviPlayQuietDisplay() {}

class AviPlayTest : public AviTest {
 protected:
  // Plays with the clock's step; records the time and the quad's alpha of
  // every pass (the colour a pass leaves is read before the next one).
  bool play(float fade, uint32_t step = 100) {
    clock.ms = 0;
    clock.readings = 0;
    clock.step = step;
    times.clear();
    alphas.clear();
    int32_t reading = 0;
    clock.look = [&](uint32_t now) {
      if (reading++ == 0) return;  // the start
      if (reading > 2) alphas.push_back(lastQuadAlpha());
      times.push_back(now);
      if (press) press(now);
    };
    const bool played = aviPlay(fade);
    clock.look = nullptr;
    return played;
  }

  std::vector<uint32_t> times;
  // Plays a 25-frame shade movie under steps of 100 ms: each pass shows the
  // shade of the frame listed (read from the frame buffer's grey before the
  // next pass), and the play takes the start, ten passes and the end.
  void playShades(const avi::Movie& movie, const std::vector<int>& shown) {
    writeMovie(kAviPlayName, movie);
    ASSERT_TRUE(aviOpen(kAviPlayName));
    std::vector<int> greys;
    clock.step = 100;
    int32_t reading = 0;
    clock.look = [&](uint32_t) {
      if (reading++ >= 2) greys.push_back(aviPlayback()->pixels[0]);
    };
    EXPECT_TRUE(aviPlay(0));
    clock.look = nullptr;
    ASSERT_EQ(greys.size(), shown.size());
    for (size_t i = 0; i < greys.size(); ++i)
      EXPECT_NEAR(greys[i], avi::shadeOf(shown[i]), 4) << "pass " << i << ": frame " << shown[i];
    EXPECT_EQ(clock.readings, 12) << "the start, ten passes and the end";
  }

  std::vector<float> alphas;
  std::function<void(uint32_t)> press;
};

TEST_F(AviPlayTest, TheFrameFollowsTheClockAndTheMovieEndsAtItsLastFrame) {
  // t = 0, 100, ... 900 ms: frames 0, 2, 5, 7, 10, 12, 15, 17, 20, 22; at
  // 1000 ms frame 25 is past the end.
  playShades(smallMovie(25), {0, 2, 5, 7, 10, 12, 15, 17, 20, 22});
}

TEST_F(AviPlayTest, AnEmptyChunkHoldsThePictureBeforeItForItsFrameTime) {
  // Pictures at frames 0, 5, 10, 15 and 20, held over empty chunks to 25:
  // frames 0, 2, 5, ... 22 show the picture held, for the whole second.
  avi::Movie movie = smallMovie(25);
  movie.hold = 5;
  playShades(movie, {0, 0, 5, 5, 10, 10, 15, 15, 20, 20});
}

TEST_F(AviPlayTest, ASkipCountsAfterThreeSecondsAndFadesOut) {
  struct Case {
    const char* what;
    int button;
    uint32_t pressFrom, pressTo;  // ms, held while from <= t < to
    float fade;
    bool played;
    uint32_t lastPass;
  };
  const Case cases[] = {
      {"held for the first 3 s only: ignored", kAviMenuButton, 0, 3100, 1, true, 4900},
      // Seen at the poll of t = 3100: the fade-out ends at 4100.
      {"menu button held", kAviMenuButton, 0, 100000, 1, false, 4100},
      {"start button pressed once late", kAviStartButton, 3500, 3600, 1, false, 4500},
      {"no fade: ends at once", kAviMenuButton, 0, 100000, 0, false, 3100},
  };
  writeMovie(kAviPlayName, smallMovie(125));
  for (const Case& c : cases) {
    ASSERT_TRUE(aviOpen(kAviPlayName));
    press = [&](uint32_t now) {
      if (now >= c.pressFrom && now < c.pressTo)
        holdPadButtons({c.button});
      else
        holdPadButtons({});
    };
    EXPECT_EQ(play(c.fade), c.played) << c.what;
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back() - 100, c.lastPass) << c.what;
    aviClose();
  }
  // The fade-out of the held menu button, pass by pass from the skip on.
  ASSERT_TRUE(aviOpen(kAviPlayName));
  press = [&](uint32_t) { holdPadButtons({kAviMenuButton}); };
  EXPECT_FALSE(play(1));
  ASSERT_EQ(alphas.size(), 42u);
  EXPECT_FLOAT_EQ(alphas[31], 1) << "t = 3100, skip seen after the draw";
  EXPECT_FLOAT_EQ(alphas[32], 0.9f);
  EXPECT_FLOAT_EQ(alphas[36], 0.5f);
  EXPECT_FLOAT_EQ(alphas[41], 0) << "t = 4100";
}

TEST_F(AviPlayTest, FadesRiseFromBlackAndFallToBlack) {
  // Four seconds, two of fade: in over the first two, out over the last two.
  struct Case {
    uint32_t t, fade, total;
    bool skipping;
    uint32_t endTime;
    float alpha;
  };
  const Case cases[] = {
      {0, 2000, 4000, false, 0, 0},       {1000, 2000, 4000, false, 0, 0.5f},
      {2000, 2000, 4000, false, 0, 1},    {2001, 2000, 4000, false, 0, 0.9995f},
      {3000, 2000, 4000, false, 0, 0.5f}, {4500, 2000, 4000, false, 0, 0},
      {500, 0, 4000, false, 0, 1},        {3900, 0, 4000, false, 0, 1},
      // Longer fades than half the movie: the fade-out wins.
      {1000, 2000, 2000, false, 0, 0.5f}, {1500, 2000, 2000, false, 0, 0.25f},
      {3500, 1000, 9000, true, 4000, 0.5f}, {4100, 1000, 9000, true, 4000, 0},
      {3500, 0, 9000, true, 3500, 1},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(aviFadeAlpha(c.t, c.fade, c.total, c.skipping, c.endTime), c.alpha)
        << c.t << " of " << c.total << ", fade " << c.fade << (c.skipping ? ", skipping" : "");

  writeMovie(kAviPlayName, smallMovie(100));
  ASSERT_TRUE(aviOpen(kAviPlayName));
  EXPECT_TRUE(play(2, 500));
  const float expected[] = {0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f};
  ASSERT_EQ(alphas.size(), std::size(expected));
  for (size_t i = 0; i < alphas.size(); ++i) EXPECT_FLOAT_EQ(alphas[i], expected[i]) << "t = " << i * 500;
}

TEST_F(AviPlayTest, ARedisplayPostedDuringPlaybackNeverEntersTheDisplayCallback) {
  writeMovie(kAviPlayName, smallMovie(10));
  ASSERT_TRUE(aviOpen(kAviPlayName));
  aviPlayDisplayCalls = 0;
  glutDisplayFunc(aviPlayCountingDisplay);
  press = [](uint32_t) { glutPostRedisplay(); };
  EXPECT_TRUE(play(0));
  EXPECT_EQ(aviPlayDisplayCalls, 0);
  // The redisplay was posted: the program's own loop runs it once the
  // window is shown, which a fresh window on a busy display may take a
  // while to be. A window fully covered by the windows of tests running
  // beside this one on the shared display is never drawn: it is raised
  // each round.
  glutShowWindow();
  waitUntil([] {
    glutPopWindow();
    glutMainLoopEvent();
    return aviPlayDisplayCalls != 0;
  });
  EXPECT_EQ(aviPlayDisplayCalls, 1);
  glutDisplayFunc(aviPlayQuietDisplay);
}

TEST_F(AviPlayTest, NothingOpenPlaysNothing) {
  EXPECT_FALSE(aviPlay(1));
  EXPECT_EQ(clock.readings, 0);
}

}  // namespace
