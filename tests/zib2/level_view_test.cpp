// Each level's first view: the level played alone, the stick untouched,
// read back from a screenshot a second after its start, when the follow
// camera has settled behind the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"

namespace {

constexpr int kShotFrame = 30;

// The hero's colours as drawn (unlit): the blue of its body, arms and legs
// and the skin of its head.
bool heroBlue(uint32_t c) { return channel(c, 2) - std::max(channel(c, 0), channel(c, 1)) > 100; }
bool skin(uint32_t c) {
  return std::abs(channel(c, 0) - 235) < 20 && std::abs(channel(c, 1) - 190) < 20 && std::abs(channel(c, 2) - 150) < 20;
}

// The box round a set of pixels; empty when it holds none.
struct Box {
  int32_t left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int32_t count = 0;
  bool empty() const { return count == 0; }
  int32_t height() const { return bottom - top + 1; }
  void add(int32_t x, int32_t y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    ++count;
  }
};

// The hero: the pixels of its colours joined to the blue pixel nearest the
// picture's centre (a wall's tan checks elsewhere are no head); its blue
// parts and its skin apart, and the whole.
struct Figure {
  Box blue, skin, whole;
};

constexpr int32_t kGap = 30;

Figure figureAt(const eBitmap* b) {
  const int32_t w = b->_width, h = b->_height;
  auto hero = [&](int32_t x, int32_t y) { return heroBlue(pixel(b, x, y)) || skin(pixel(b, x, y)); };
  int32_t seed = -1, best = 1 << 30;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (const int32_t d = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2); d < best && heroBlue(pixel(b, x, y))) {
        best = d;
        seed = y * w + x;
      }
  Figure f;
  if (seed < 0) return f;
  std::vector<bool> seen(size_t(w) * size_t(h));
  std::vector<int32_t> open{seed};
  seen[size_t(seed)] = true;
  while (!open.empty()) {
    const int32_t at = open.back();
    open.pop_back();
    const int32_t x = at % w, y = at / w;
    (heroBlue(pixel(b, x, y)) ? f.blue : f.skin).add(x, y);
    f.whole.add(x, y);
    // Its neighbours, and the pixels of its column up to kGap away: a
    // thing before its legs leaves the feet below still the hero's.
    std::vector<std::pair<int32_t, int32_t>> next{{x - 1, y}, {x + 1, y}};
    for (int32_t k = 1; k <= kGap; ++k) next.insert(next.end(), {{x, y - k}, {x, y + k}});
    for (const auto& [nx, ny] : next)
      if (nx >= 0 && nx < w && ny >= 0 && ny < h && !seen[size_t(ny * w + nx)] && hero(nx, ny)) {
        seen[size_t(ny * w + nx)] = true;
        open.push_back(ny * w + nx);
      }
  }
  return f;
}

class LevelViewRun : public GameFlowKeys {};

// At each level's start the hero stands whole in the picture, its head (skin)
// on top of its blue body; with the follow camera at its distance the figure
// fills between 8% and 15% of the picture's height: a figure a player reads
// at once that leaves the level in view.
TEST_F(LevelViewRun, EachLevelOpensOnTheWholeHeroAtATenthOfTheHeight) {
  const struct {
    const char* level;
    int medals;
  } levels[] = {{"meadow", 10}, {"orchard", 0}, {"snow", 2}, {"lake", 2}, {"forest", 2}, {"arena", 2}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    playAlone(l.level, l.medals);
    const std::string shotName = std::string(l.level) + ".tga";
    ASSERT_EQ(runWithKeys("1\n",
                          {"-dialog=accept", "-frames=" + std::to_string(kShotFrame),
                           "-shot=" + root + shotName + "@" + std::to_string(kShotFrame)},
                          l.level),
              0)
        << output(l.level) << output(std::string(l.level) + ".err");
    eRef<eBitmap> shot = this->shot(shotName);
    ASSERT_EQ(shot->_height, 600);
    const Figure f = figureAt(shot.get());
    ASSERT_FALSE(f.blue.empty()) << "no hero";
    ASSERT_FALSE(f.skin.empty()) << "no head";
    // The head on top of the body: the highest part, its lower edge in the
    // body's upper quarter, within the body's width and narrower.
    EXPECT_EQ(f.whole.top, f.skin.top);
    EXPECT_LT(f.skin.top, f.blue.top);
    EXPECT_LT(f.skin.bottom, f.blue.top + f.blue.height() / 4);
    EXPECT_GT(f.skin.left, f.blue.left);
    EXPECT_LT(f.skin.right, f.blue.right);
    // The whole figure inside the picture, at its readable size.
    EXPECT_GT(f.whole.left, 0);
    EXPECT_GT(f.whole.top, 0);
    EXPECT_LT(f.whole.right, shot->_width - 1);
    EXPECT_LT(f.whole.bottom, shot->_height - 1);
    EXPECT_GE(f.whole.height(), 0.08 * shot->_height);
    EXPECT_LE(f.whole.height(), 0.15 * shot->_height);
  }
}

}  // namespace
