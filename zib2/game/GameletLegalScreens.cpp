// The legal screens as the product shows them: the picture on the loading
// screen under the full-screen fade.
#include <chrono>
#include <thread>

#include "app/Pad.h"
#include "core/Lang.h"
#include "hud/FadeSpriteHooks.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "zib2/game/LegalScreens.h"
#include "zib2/game/Zib2Gamelet.h"

namespace {

class GameletLegalDisplay final : public eLegalScreenDisplay {
 public:
  explicit GameletLegalDisplay(eZib2Gamelet& gamelet) : _gamelet(gamelet) {}

  void begin(const eString& picturePath) override {
    if (theFadeSpriteHooks.begin) theFadeSpriteHooks.begin();
    const eRef<eBitmap> picture = bmp8B_Load(picturePath.c_str());
    // Each screen may begin a loading screen of its own.
    _gamelet._loadingScreenAllowed = true;
    _gamelet.beginLoadingScreen(picture.get());
  }
  void drawFrame(float fade, float brightness) override {
    if (theFadeSpriteHooks.setAlpha) theFadeSpriteHooks.setAlpha(fade);
    // The overlay draws the fade over the picture.
    _gamelet.drawLoadingScreen(-1, true, brightness);
  }
  void pollInput() override { pollInputDevices(); }
  void sleepMs(int32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void end() override {
    _gamelet.endLoadingScreen();
    if (theFadeSpriteHooks.end) theFadeSpriteHooks.end();
    // The screen was drawn frames: the load that follows the last one shows
    // its own loading screen, as a load after a drawn frame does.
    _gamelet._loadingScreenAllowed = true;
  }

 private:
  eZib2Gamelet& _gamelet;
};

}  // namespace

void eZib2Gamelet::showLegalScreens() {
  GameletLegalDisplay display(*this);
  ::showLegalScreens(display, theLang.getLanguage(), _legalTiming, legalScreenRate());
}
