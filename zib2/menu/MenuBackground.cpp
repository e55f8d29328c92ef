// The backdrop the menu draws over the 3D view while it is open: the
// background picture, the dark bands, four layers of drifting clouds and the
// plasma, all fading in over the first nine ticks after the menu opens or
// changes page.
#include <algorithm>
#include <cmath>

#include "render/DrawContext.h"
#include "render/ScreenRect.h"
#include "zib2/menu/Menu.h"
#include "zib2/menu/MenuConstants.h"

namespace {

// The 512 x 256 background picture scaled to the 640 units of the overlay.
constexpr float kBackgroundScale = 1.3828125f;
constexpr float kOverlayHeight = 480;

struct CloudLayer {
  int32_t picture;
  float speed, size, phase, phaseStep, alpha, brightness;
  int32_t count;
};
// Alpha is a share of the fade.
constexpr CloudLayer kCloudLayers[] = {
    {eMenu::kCloud1, 0.05f, 0.19f, 137.3f, 15.7f, 1, 0.4f, 6},
    {eMenu::kCloud2, 0.045f, 0.185f, 37.3f, 35.7f, 1, 0.34f, 6},
    {eMenu::kCloud1, 0.2f, 0.6f, 180.3f, 34, 0.95f, 0.6f, 5},
    {eMenu::kCloud2, 0.8f, 1.0f, 159, 27.3f, 0.8f, 0.9f, 4},
};

}  // namespace

float eMenu::cloudClock = 0;
bool eMenu::backgroundFadedIn = false;

float eMenu::backgroundFade() const {
  if (backgroundFadedIn) return 1;
  return std::sin(std::clamp(10 * menuClock, 0.0f, 90.0f) * kDegree);
}

void eMenu::drawBackground(eDrawContext& ctx) {
  const float f = backgroundFade();
  useMedia(&ctx, kBackground);
  drawColoredScreenQuad(-34, 60, 512 * kBackgroundScale, 256 * kBackgroundScale, 1, 1, 1, f);
  if (_hubPanelShown && _hubOverlayPicture) {
    ctx.setMaterial(_hubOverlayPicture.get(), 0);
    drawColoredScreenQuad(255 * kBackgroundScale - 34, 14 * kBackgroundScale + 60, 128 * kBackgroundScale,
                          64 * kBackgroundScale, 1, 1, 1, f);
  }
  ctx.setMaterial(_blackMaterial.get(), 0);
  // The lower band reaches the overlay's bottom edge: ending at 448 it left a
  // strip of the scene under it, a fifteenth of the window at every size.
  drawColoredScreenQuad(0, 384, 640, kOverlayHeight - 384, 0, 0, 0, 0.5f * f + 0.5f);
  drawColoredScreenQuad(0, 0, 640, 64, 0, 0, 0, 0.5f * f + 0.5f);
  for (const CloudLayer& layer : kCloudLayers) {
    useMedia(&ctx, layer.picture);
    drawClouds(layer.speed, layer.size, layer.phase, layer.phaseStep, layer.alpha * f, layer.brightness, layer.count);
  }
  useMedia(&ctx, kPlasma);
  drawColoredScreenQuad(0, 60, 640, 384, 1, 1, 1, 0.5f * f);
  if (f > 0.99f) backgroundFadedIn = true;
  drawLevelCounters(ctx);
}

void eMenu::drawClouds(float speed, float size, float phase, float phaseStep, float alpha, float brightness,
                       int32_t count) {
  const float a = speed / 2;
  float c = phase;
  for (int32_t i = 0; i < count; ++i, c += phaseStep) {
    const float ci = c * float(i);
    const float s = size + size * 0.002f * std::fmod(ci, 200.0f);
    float q = brightness + brightness * 0.001f * std::fmod(ci, 50.0f);
    const float v = a + a * 0.004f * std::fmod(ci, 150.0f);
    const float x0 = std::fmod(c * float(i + 1), 1040.0f);
    const float y = std::fmod(130 * c * float(i + 1), 120.0f) + 60;
    const float x = std::fmod(cloudClock * v + x0, 1240.0f) - 300;
    // Clouds brighten over their first 512 units on screen.
    q = x <= 0 ? 0 : q * std::min(x / 512, 1.0f);
    // The negative width mirrors the picture, reaching left of x.
    drawColoredScreenQuad(x, y, -256 * s, 64 * s, q, q, q, alpha);
  }
}
