#include "app/DisplayModes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "1920x1080 F 60,144" per row: what the dialog would show of the table.
std::string describe(const std::vector<displayMode>& rows) {
  std::string out;
  for (const displayMode& r : rows) {
    out += std::to_string(r.width) + "x" + std::to_string(r.height) + "/" +
           std::to_string(r.depth) + (r.fullScreen ? " F " : " W ");
    for (int32_t i = 0; i < r.rateCount; ++i) out += (i ? "," : "") + std::to_string(r.rates[i]);
    out += "; ";
  }
  return out;
}

const DisplaySetting kDesktop1080{1920, 1080, 32, 60};

TEST(DisplayModesTest, FullScreenModesLargestFirstThenWindowSizesThatFit) {
  const std::vector<DisplaySetting> driver = {
      {1280, 720, 32, 60},  {1920, 1080, 32, 60}, {1920, 1080, 16, 60},
      {1920, 1080, 24, 75}, {1920, 1080, 32, 144}, {640, 479, 32, 60},
      {639, 480, 32, 60},   {320, 200, 32, 70},   {640, 480, 32, 60},
  };
  std::vector<displayMode> rows;
  DisplaySetting desktop;
  EXPECT_EQ(enumerateModes(driver, &kDesktop1080, rows, desktop), 7);
  EXPECT_EQ(describe(rows),
            "1920x1080/32 F 60,144; 1280x720/32 F 60; 640x480/32 F 60; "
            "1600x900/32 W 60; 1280x960/32 W 60; 1280x720/32 W 60; 800x600/32 W 60; ");
  EXPECT_EQ(desktop.width, 1920);
  EXPECT_EQ(desktop.refreshRate, 60);

  // Window rows take the desktop's depth and rate; a size fits when neither side is larger.
  const DisplaySetting small{1280, 960, 24, 75};
  EXPECT_EQ(enumerateModes({}, &small, rows, desktop), 3);
  EXPECT_EQ(describe(rows), "1280x960/24 W 75; 1280x720/24 W 75; 800x600/24 W 75; ");
}

TEST(DisplayModesTest, UnreadableDesktopGivesDefaultsAndNoWindowRows) {
  std::vector<displayMode> rows;
  DisplaySetting desktop;
  EXPECT_EQ(enumerateModes({{1024, 768, 32, 85}}, nullptr, rows, desktop), 1);
  EXPECT_EQ(describe(rows), "1024x768/32 F 85; ");
  EXPECT_EQ(desktop.width, 800);
  EXPECT_EQ(desktop.height, 600);
  EXPECT_EQ(desktop.bitsPerPixel, 32);
  EXPECT_EQ(desktop.refreshRate, 60);
  // A second run starts from an empty table.
  EXPECT_EQ(enumerateModes({}, nullptr, rows, desktop), 0);
  EXPECT_TRUE(rows.empty());
}

TEST(DisplayModesTest, RateAndRowLimits) {
  // 70 rates of one size: the first 64 are kept, in the order reported.
  std::vector<DisplaySetting> driver;
  for (int32_t rate = 1; rate <= 70; ++rate) driver.push_back({800, 600, 32, rate});
  std::vector<displayMode> rows;
  DisplaySetting desktop;
  ASSERT_EQ(enumerateModes(driver, nullptr, rows, desktop), 1);
  ASSERT_EQ(rows[0].rateCount, kMaxModeRates);
  EXPECT_EQ(rows[0].rates[0], 1);
  EXPECT_EQ(rows[0].rates[63], 64);

  // 600 sizes: the first 512 reported are kept, and no window row fits in the
  // full table even though the desktop would take them all.
  driver.clear();
  for (int32_t i = 0; i < 600; ++i) driver.push_back({640 + i, 480, 32, 60});
  const DisplaySetting large{4000, 3000, 32, 60};
  ASSERT_EQ(enumerateModes(driver, &large, rows, desktop), kMaxDisplayModes);
  EXPECT_EQ(rows.front().width, 640 + 511);
  EXPECT_EQ(rows.back().width, 640);
  for (const displayMode& r : rows) EXPECT_TRUE(r.fullScreen);

  // 510 sizes leave room for two of the five window rows.
  driver.resize(510);
  ASSERT_EQ(enumerateModes(driver, &large, rows, desktop), kMaxDisplayModes);
  EXPECT_EQ(describe({rows.end() - 2, rows.end()}), "1600x1200/32 W 60; 1600x900/32 W 60; ");
}

TEST(DisplayModesTest, StoredChoiceSelectsItsRowElseTheFirst) {
  std::vector<displayMode> rows;
  DisplaySetting desktop;
  enumerateModes({{1920, 1080, 32, 60}, {1920, 1080, 32, 144}, {1280, 720, 32, 60}},
                 &kDesktop1080, rows, desktop);
  struct Case {
    int32_t width, height;
    bool fullScreen;
    int32_t row;
  } cases[] = {
      // First start: the desktop's size, full screen.
      {1920, 1080, true, 0},
      {1280, 720, true, 1},
      // The same size windowed is another row.
      {1280, 720, false, 4},
      {800, 600, false, 5},
      // Nothing matches: the first row.
      {1920, 1080, false, 0},
      {1024, 768, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseModeRow(rows, c.width, c.height, c.fullScreen), c.row)
        << c.width << "x" << c.height << " " << c.fullScreen;
  EXPECT_EQ(chooseModeRow({}, 1920, 1080, true), 0);
}

}  // namespace
