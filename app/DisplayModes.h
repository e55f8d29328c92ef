#pragma once
// The screen modes the start-up dialog offers: the display's full-screen modes
// of 32 bits per pixel, largest first, then the window sizes that fit the desktop.
#include <cstdint>
#include <vector>

#include "platform/display.h"

constexpr int32_t kMaxDisplayModes = 512;
constexpr int32_t kMaxModeRates = 64;

// One row of the mode table.
struct displayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;  // bits per pixel
  bool fullScreen = false;
  int32_t rateCount = 0;
  uint16_t rates[kMaxModeRates] = {};  // Hz, in the order the display reported them
};

// Builds the table from the display's modes and its desktop mode (null: the
// desktop could not be read). desktopOut gets the desktop mode, or 800 x 600,
// 32 bits, 60 Hz when it is unknown (and then no window rows are added).
// Returns the number of rows.
int32_t enumerateModes(const std::vector<DisplaySetting>& driverModes,
                       const DisplaySetting* desktop, std::vector<displayMode>& rows,
                       DisplaySetting& desktopOut);

// The row of the stored choice: the first with that size and full-screen flag,
// else 0.
int32_t chooseModeRow(const std::vector<displayMode>& rows, int32_t width, int32_t height,
                      bool fullScreen);
