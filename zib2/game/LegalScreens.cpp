/*
 * Works out the timing, picture paths and per-frame fade of the legal screens, and runs each
 * screen's own frame loop over an eLegalScreenDisplay. legalScreenFrames turns the phase seconds
 * into frame lengths at a rate, legalScreenFade maps a frame number onto a fade, and
 * showLegalScreen calls begin, then draw, poll and sleep once per frame, then end.
 * legalScreenTiming keeps its result in a function-local static, so the setting is read on the
 * first call only.
 */
#include "zib2/game/LegalScreens.h"

#include <cstdlib>

#include "app/GlutShell.h"

eLegalScreenTiming legalScreenTimingFor(const char* testSetting) {
  // With every phase at 0 the frame count is 0, so showLegalScreen still calls begin and end but
  // draws no frame.
  if (testSetting && *testSetting) return eLegalScreenTiming{0, 0, 0};
  return kLegalScreenDefaultTiming;
}

eLegalScreenTiming legalScreenTiming() {
  static const eLegalScreenTiming timing = legalScreenTimingFor(std::getenv("ZIB2_NO_LEGAL_SCREENS"));
  return timing;
}

// 60 while ntscTiming is set, else 50.
int32_t legalScreenRate() { return ntscTiming ? 60 : 50; }

eString legalScreenPath(int32_t index, const eString& language) {
  switch (index) {
    case 0:
      return eString("misc/legal/1_brix.bmp");
    case 1:
      return eString("misc/legal/2_legal_lines.bmp");
    default:
      // Every index other than 0 and 1, negatives included, gives the third picture.
      return eString(language.equalsText("pl") ? "misc/legal/3_zib_PL.bmp" : "misc/legal/3_zib_EN.bmp");
  }
}

eLegalScreenFrames legalScreenFrames(const eLegalScreenTiming& timing, int32_t framesPerSecond) {
  const float rate = static_cast<float>(framesPerSecond);
  eLegalScreenFrames frames{timing.fadeIn * rate, timing.hold * rate, timing.fadeOut * rate, 0};
  // At 60 frames a second the defaults give 30, 180 and 30 frames, so 240 in all.
  frames.count = static_cast<int32_t>(frames.fadeIn + frames.hold + frames.fadeOut);
  return frames;
}

float legalScreenFade(const eLegalScreenFrames& frames, int32_t frame) {
  const float i = static_cast<float>(frame);
  if (i < frames.fadeIn) return 1.0f - i / frames.fadeIn;
  if (i < frames.fadeIn + frames.hold) return 0.0f;
  // Frame 225 of the default 30/180/30 gives (225 - 210) / 30 = 0.5; frame 240 gives 1.
  return (i - frames.fadeIn - frames.hold) / frames.fadeOut;
}

void showLegalScreen(eLegalScreenDisplay& display, const eString& picturePath, const eLegalScreenTiming& timing,
                     int32_t framesPerSecond) {
  const eLegalScreenFrames frames = legalScreenFrames(timing, framesPerSecond);
  display.begin(picturePath);
  // Counting from 1 to count inclusive makes the first frame slightly faded in (1 - 1/30) and the
  // last fully faded out (1).
  for (int32_t i = 1; i <= frames.count; ++i) {
    const float fade = legalScreenFade(frames, i);
    display.drawFrame(fade, 1.0f - fade);
    display.pollInput();
    display.sleepMs(kLegalScreenSleepMs);
  }
  display.end();
}

void showLegalScreens(eLegalScreenDisplay& display, const eString& language, const eLegalScreenTiming& timing,
                      int32_t framesPerSecond) {
  for (int32_t i = 0; i < kLegalScreenCount; ++i)
    showLegalScreen(display, legalScreenPath(i, language), timing, framesPerSecond);
}
