// The movie's picture on screen: the top of the movie at the top of the
// 640 x 480 window, red and blue in their places, and the fade as the
// quad's alpha over black.
#include <gtest/gtest.h>

#include "tests/hud/avi_fixture.h"

namespace {

class AviDrawTest : public AviTest {
 protected:
  void SetUp() override {
    AviTest::SetUp();
    avi::Movie movie = smallMovie(3, avi::Picture::halves);
    movie.width = 64;
    movie.height = 48;
    writeMovie("misc/movies/halves.avi", movie);
    ASSERT_TRUE(aviOpen("misc/movies/halves.avi"));
  }
  // A channel of the window's pixel (x, y from the bottom): 16 red, 8 green, 0 blue.
  static int channel(int x, int y, int shift) { return int(glwin::pixel(x, y) >> shift & 0xFF); }
};

TEST_F(AviDrawTest, TheTopHalfOfTheMovieIsDrawnAtTheTopOfTheWindow) {
  struct Case {
    float alpha;
    int full;  // the strongest channel's value, within 6
  };
  const Case cases[] = {{1, 255}, {0.5f, 128}, {0, 0}};
  aviShowFrame(0);
  for (const Case& c : cases) {
    aviDrawFrame(c.alpha);
    for (int x : {5, 320, 634}) {
      // y counted from the bottom of the window.
      EXPECT_NEAR(channel(x, 420, 16), c.full, 6) << "red at the top, alpha " << c.alpha;
      EXPECT_NEAR(channel(x, 420, 0), 0, 6) << "alpha " << c.alpha;
      EXPECT_NEAR(channel(x, 60, 0), c.full, 6) << "blue at the bottom, alpha " << c.alpha;
      EXPECT_NEAR(channel(x, 60, 16), 0, 6) << "alpha " << c.alpha;
    }
  }
}

TEST_F(AviDrawTest, TheFrameBufferHoldsRgbaRowsFromTheBottomUp) {
  const eAviPlayback* playback = aviPlayback();
  ASSERT_NE(playback, nullptr);
  aviShowFrame(0);
  const uint8_t* bottom = playback->pixels + size_t(20) * 512 * 4;
  const uint8_t* top = playback->pixels + size_t(490) * 512 * 4;
  EXPECT_NEAR(bottom[0], 0, 6);
  EXPECT_NEAR(bottom[2], 255, 6) << "blue third: red and blue swapped from the decoder's order";
  EXPECT_NEAR(top[0], 255, 6);
  EXPECT_NEAR(top[2], 0, 6);
}

}  // namespace
