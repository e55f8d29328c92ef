/*
 * Builds the start-up dialog's mode table. Driver modes of 32 bits and at least 640 x 480 are
 * merged by size into rows that collect refresh rates, then sorted largest first. Window rows for
 * the fixed sizes that fit the desktop are appended after them. chooseModeRow finds a stored
 * choice by linear search.
 */
#include "app/DisplayModes.h"

#include <algorithm>

namespace {

// The window sizes offered, largest first, each when it fits on the desktop.
constexpr int32_t kWindowSizes[][2] = {
    {1600, 1200}, {1600, 900}, {1280, 960}, {1280, 720}, {800, 600}};

}  // namespace

int32_t enumerateModes(const std::vector<DisplaySetting>& driverModes,
                       const DisplaySetting* desktop, std::vector<displayMode>& rows,
                       DisplaySetting& desktopOut) {
  rows.clear();
  for (const DisplaySetting& m : driverModes) {
    // For example, a 1024 x 768 mode at 16 bits, or any mode under 640 x 480, is dropped.
    if (m.bitsPerPixel != 32 || m.width < 640 || m.height < 480) continue;
    // Modes of equal width, height and depth share a row, so 1920 x 1080 reported at 60 and 75 Hz
    // becomes one row with rates {60, 75}. A row keeps at most 64 rates, and the table holds at
    // most 512 rows.
    auto row = std::find_if(rows.begin(), rows.end(), [&](const displayMode& r) {
      return r.width == m.width && r.height == m.height && r.depth == m.bitsPerPixel;
    });
    if (row != rows.end()) {
      if (row->rateCount < kMaxModeRates) row->rates[row->rateCount++] = uint16_t(m.refreshRate);
    } else if (int32_t(rows.size()) < kMaxDisplayModes) {
      displayMode added;
      added.width = m.width;
      added.height = m.height;
      added.depth = m.bitsPerPixel;
      added.fullScreen = true;
      added.rateCount = 1;
      added.rates[0] = uint16_t(m.refreshRate);
      rows.push_back(added);
    }
  }
  // Wider first, then taller. Only full-screen rows exist at this point, so the window rows added
  // below always follow them.
  std::sort(rows.begin(), rows.end(), [](const displayMode& a, const displayMode& b) {
    return a.width != b.width ? a.width > b.width : a.height > b.height;
  });

  if (!desktop) {
    desktopOut = {800, 600, 32, 60};
    return int32_t(rows.size());
  }
  desktopOut = *desktop;
  // On a 1920 x 1080 desktop, 1600 x 1200 is skipped because 1200 > 1080. The other four sizes
  // become window rows with the desktop's depth and refresh rate and fullScreen left false.
  for (const auto& size : kWindowSizes) {
    if (size[0] > desktop->width || size[1] > desktop->height) continue;
    if (int32_t(rows.size()) >= kMaxDisplayModes) break;
    displayMode window;
    window.width = size[0];
    window.height = size[1];
    window.depth = desktop->bitsPerPixel;
    window.rateCount = 1;
    window.rates[0] = uint16_t(desktop->refreshRate);
    rows.push_back(window);
  }
  return int32_t(rows.size());
}

int32_t chooseModeRow(const std::vector<displayMode>& rows, int32_t width, int32_t height,
                      bool fullScreen) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].width == width && rows[i].height == height && rows[i].fullScreen == fullScreen)
      return int32_t(i);
  // Row 0 is also returned for an empty table, so callers must check the size.
  return 0;
}
