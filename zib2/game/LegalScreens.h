#pragma once
// The three legal pictures shown once before the first level: each fades in,
// holds and fades out (0.5 / 3.0 / 0.5 s at legalScreenRate() = 60 frames a
// second, 50 with "-pal", the fade per frame) on its own frame loop over an
// eLegalScreenDisplay, outside the shell's frames: begin, then per frame draw,
// poll, 16 ms sleep, then end. None can be skipped; ZIB2_NO_LEGAL_SCREENS, read
// once, makes them 0 s. The picture itself is drawn by whoever shows the
// screens (the loading screen); this side owns the order, the three pictures'
// names and the timing.
#include <cstdint>

#include "core/lang/String.h"

inline constexpr int32_t kLegalScreenCount = 3;
// The loop's own pace, whatever the frame rate.
inline constexpr int32_t kLegalScreenSleepMs = 16;

// Seconds of each phase.
struct eLegalScreenTiming {
  float fadeIn;
  float hold;
  float fadeOut;
};
inline constexpr eLegalScreenTiming kLegalScreenDefaultTiming{0.5f, 3.0f, 0.5f};

// Set and not empty, the test setting ZIB2_NO_LEGAL_SCREENS makes every phase
// 0 seconds, so automated runs show no frames; null or empty: the defaults.
eLegalScreenTiming legalScreenTimingFor(const char* testSetting);
// The timing of the run: the setting is read once.
eLegalScreenTiming legalScreenTiming();

// 60 frames a second, 50 with "-pal".
int32_t legalScreenRate();

// "misc/legal/1_brix.bmp", "misc/legal/2_legal_lines.bmp", then
// "misc/legal/3_zib_PL.bmp" for "pl", else "misc/legal/3_zib_EN.bmp".
eString legalScreenPath(int32_t index, const eString& language);

// Phase lengths in frames at a rate, and the frame count: their sum, truncated.
struct eLegalScreenFrames {
  float fadeIn;
  float hold;
  float fadeOut;
  int32_t count;
};
eLegalScreenFrames legalScreenFrames(const eLegalScreenTiming& timing, int32_t framesPerSecond);

// The fade of frame 1 .. count: 1 - i / fadeIn while fading in, 0 while
// holding, then (i - fadeIn - hold) / fadeOut.
float legalScreenFade(const eLegalScreenFrames& frames, int32_t frame);

// What a legal screen does to the world, frame by frame.
class eLegalScreenDisplay {
 public:
  // The full-screen fade starts; the picture becomes the background.
  virtual void begin(const eString& picturePath) = 0;
  // The fade's alpha, at once, then the picture drawn at brightness 1 - fade.
  virtual void drawFrame(float fade, float brightness) = 0;
  virtual void pollInput() = 0;
  virtual void sleepMs(int32_t ms) = 0;
  // The loading screen's end, then the fade's.
  virtual void end() = 0;

 protected:
  ~eLegalScreenDisplay() = default;
};

void showLegalScreen(eLegalScreenDisplay& display, const eString& picturePath, const eLegalScreenTiming& timing,
                     int32_t framesPerSecond);
// The three pictures in order.
void showLegalScreens(eLegalScreenDisplay& display, const eString& language, const eLegalScreenTiming& timing,
                      int32_t framesPerSecond);
