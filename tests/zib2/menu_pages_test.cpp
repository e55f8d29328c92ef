// The option pages as a player opens them from the pause menu (Options ->
// Controls, Options -> Sound), read back from the frame log's page items and
// a screenshot of each; and a start that shows the legal screens, then the
// first level's loading picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"

namespace {

// Scancodes of the keys played.
constexpr int kEscape = 1, kEnter = 28, kDown = 208;

// A key pressed at a frame and released at the next.
std::string press(int frame, int key) {
  return std::to_string(frame) + " " + std::to_string(key) + "\n" + std::to_string(frame + 1) + "\n";
}

// Text pixels: light grey to white (the backdrop is blue with paler clouds,
// the select bar yellow), or the red of a control under the cursor.
bool lightText(uint32_t c) {
  const int r = channel(c, 0), g = channel(c, 1), b = channel(c, 2);
  return r > 120 && g > 120 && b > 120 && std::abs(r - g) < 30 && std::abs(g - b) < 30;
}
bool redText(uint32_t c) { return channel(c, 0) > 180 && channel(c, 1) < 90 && channel(c, 2) < 90; }

// The rows of text between x0 and x1, top to bottom: each its first and last
// pixel row and its leftmost text pixel. Rows of pixels less than a glyph's
// gap apart are one row of text.
struct TextRow {
  int32_t top = 0, bottom = 0, left = 0;
};
std::vector<TextRow> textRows(const eBitmap* shot, int32_t x0, int32_t x1, bool (*isText)(uint32_t)) {
  std::vector<TextRow> rows;
  for (int32_t y = 0; y < shot->_height; ++y) {
    int32_t left = -1;
    for (int32_t x = x1 - 1; x >= x0; --x)
      if (isText(pixel(shot, x, y))) left = x;
    if (left < 0) continue;
    if (rows.empty() || y - rows.back().bottom > 3) rows.push_back({y, y, left});
    rows.back().bottom = y;
    rows.back().left = std::min(rows.back().left, left);
  }
  return rows;
}

class MenuPagesRun : public GameFlowKeys {};

TEST_F(MenuPagesRun, OptionsOpenTheControlsAndTheSoundPages) {
  // Escape opens the pause menu on its first item, Options; Enter opens the
  // options page on Controls; then Enter opens the controls page, or Down
  // and Enter the sound page. The last frame is the screenshot.
  const std::string options = press(5, kEscape) + press(30, kEnter);
  ASSERT_EQ(runWithKeys(options + press(60, kEnter), {"-dialog=accept", "-frames=140", "-shot=" + root + "controls.tga"},
                        "controls"),
            0)
      << output("controls") << output("controls.err");
  ASSERT_EQ(runWithKeys(options + press(50, kDown) + press(70, kEnter),
                        {"-dialog=accept", "-frames=100", "-shot=" + root + "sound.tga"}, "sound"),
            0)
      << output("sound") << output("sound.err");
  for (const char* name : {"controls", "sound"}) {
    EXPECT_EQ(loggedPage(output(name), 20), "\"Options\" \"Exit\"") << name;
    EXPECT_EQ(loggedPage(output(name), 45), "\"Options\" \"Controls\" \"Sound\" \"Back\"") << name;
  }
  // The controls page: an item of no text per action (its control draws
  // it), then its three exits.
  std::string controls;
  for (int i = 0; i < 15; ++i) controls += "\"\" ";
  EXPECT_EQ(loggedPage(output("controls"), 135), controls + "\"Accept\" \"Defaults\" \"Cancel\"");
  // Each action's row: its name 10 past the item's x of 40, its key's name
  // at 270 and its pad binding at 450, in the 640-wide overlay (x 1.25 on
  // the 800-wide window); the exits below at 40.
  eRef<eBitmap> page = shot("controls.tga");
  ASSERT_EQ(page->_width, 800);
  const std::vector<TextRow> names = textRows(page.get(), 0, 380, lightText);
  const std::vector<TextRow> keys = textRows(page.get(), 380, 600, lightText);
  const std::vector<TextRow> pads = textRows(page.get(), 600, 800, lightText);
  ASSERT_EQ(names.size(), 18u);
  ASSERT_EQ(keys.size(), 15u);
  ASSERT_EQ(pads.size(), 15u);
  // A glyph's own left bearing puts its first pixel up to 10 further right.
  auto startsAt = [](const TextRow& row, float x) { return row.left >= int32_t(x) && row.left <= int32_t(x) + 10; };
  for (size_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(startsAt(names[i], 62.5f)) << names[i].left;
    EXPECT_TRUE(startsAt(keys[i], 387.5f)) << keys[i].left;
    EXPECT_TRUE(startsAt(pads[i], 612.5f)) << pads[i].left;
    EXPECT_LT(std::abs(keys[i].top - names[i].top), 4) << "on the name's row";
  }
  for (size_t i = 15; i < 18; ++i) EXPECT_TRUE(startsAt(names[i], 50)) << i << ": " << names[i].left;

  // The sound page: two volume counters (their items' text is a stand-in;
  // they draw their caption and value themselves), then accept and cancel.
  EXPECT_EQ(loggedPage(output("sound"), 95), "\"xxx\" \"xxx\" \"Accept\" \"Cancel\"");
  // The current counter, the sound volume, is drawn red: its caption at the
  // item's x and its value ("100 %") at 450 over; the music volume below it
  // and the exits in the light text colour.
  eRef<eBitmap> sound = shot("sound.tga");
  ASSERT_EQ(sound->_width, 800);
  const std::vector<TextRow> red = textRows(sound.get(), 0, 800, redText);
  const std::vector<TextRow> redValue = textRows(sound.get(), 500, 800, redText);
  const std::vector<TextRow> light = textRows(sound.get(), 0, 500, lightText);
  const std::vector<TextRow> lightValue = textRows(sound.get(), 500, 800, lightText);
  ASSERT_EQ(red.size(), 1u);
  ASSERT_EQ(redValue.size(), 1u);
  EXPECT_GE(red[0].left, 50);
  EXPECT_LE(red[0].left, 60);
  ASSERT_EQ(light.size(), 3u) << "music volume, accept, cancel";
  ASSERT_EQ(lightValue.size(), 1u) << "the music volume's value";
  EXPECT_LT(red[0].bottom, light[0].top);
  EXPECT_LT(std::abs(redValue[0].top - red[0].top), 4);
  EXPECT_LT(std::abs(lightValue[0].top - light[0].top), 4);
  EXPECT_NEAR(redValue[0].left, lightValue[0].left, 2) << "both values read 100 %";
}

// Without the test setting the three legal screens run first: each fades in,
// holds and fades out over 0.5 + 3 + 0.5 s at 60 frames a second with a
// 16 ms sleep a frame, so the start takes at least 3 x 240 x 16 ms. The first
// level's loading picture follows them.
TEST_F(MenuPagesRun, TheLegalScreensComeBeforeTheFirstLoadingPicture) {
  const char* setting = std::getenv("ZIB2_NO_LEGAL_SCREENS");
  const std::string kept = setting ? setting : "";
  unsetenv("ZIB2_NO_LEGAL_SCREENS");
  const auto start = std::chrono::steady_clock::now();
  const int code = runWithKeys("1\n", {"-dialog=accept", "-frames=2", "-shot=" + root + "load.tga@load"}, "legal");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (setting) setenv("ZIB2_NO_LEGAL_SCREENS", kept.c_str(), 1);
  ASSERT_EQ(code, 0) << output("legal") << output("legal.err");
  EXPECT_GE(seconds, 3 * 240 * 0.016);
  EXPECT_NE(output("legal").find("loading meadow.ar"), std::string::npos);
  // The loading picture: night blue between y 78 and 478, its cream words.
  eRef<eBitmap> loading = shot("load.tga");
  ASSERT_EQ(loading->_width, 800);
  int32_t night = 0, cream = 0;
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) {
      const uint32_t p = pixel(loading, x, y);
      const int r = channel(p, 0), g = channel(p, 1), b = channel(p, 2);
      night += std::abs(r - 16) < 8 && std::abs(g - 24) < 8 && std::abs(b - 48) < 8;
      cream += r > 200 && g > 190 && b > 160;
    }
  EXPECT_GT(night, 800 * 300);
  EXPECT_GT(cream, 2000);
}

}  // namespace
