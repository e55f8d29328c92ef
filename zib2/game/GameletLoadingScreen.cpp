// The loading screen: a picture, a bar that fills with the bytes the level's
// pack has delivered, "loading_in_progress" and the level's title, drawn on a
// screen 640 units wide whose height follows the window's aspect.
#include <GL/gl.h>

#include <cmath>

#include "app/GlutShell.h"
#include "app/ProgramMain.h"
#include "app/WindowServices.h"
#include "core/Lang.h"
#include "hud/Font.h"
#include "render/Checkerboard.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/ScreenRect.h"
#include "render/Texture.h"
#include "zib2/game/ScreenMaterial.h"
#include "zib2/game/Zib2Gamelet.h"

namespace {

// The ortho width; the height follows as 640 divided by the aspect ratio, so 4:3 gives 480 and
// 16:9 gives 360.
constexpr float kScreenWidth = 640;
// The bar: 28 units from each side and 4 inside its frame, 12 high.
constexpr float kBarX = 32;
// 640 less 32 on each side, so the bar runs from x 32 to x 608.
constexpr float kBarWidth = 576;
constexpr float kBarHeight = 12;
// A wide picture is drawn 640 x 320.
constexpr int32_t kWidePictureWidth = 512, kWidePictureHeight = 256;
// With a bar, the wide layout is 355 high: 335 to the bar's frame, 4 inside it, 12 of bar and 4
// below.
constexpr float kWideHeight = 320;

// Returns the bitmap of the material's first map, or null when it has no maps or that slot is
// empty; drawLoadingScreen picks its layout from this bitmap's size.
const eBitmap* pictureOf(const eMaterial* material) {
  if (material->getMapCount() == 0 || !material->_maps[0]) return nullptr;
  return material->_maps[0]->_bitmap.get();
}

}  // namespace

// Runs at most once per permission, because it clears _loadingScreenAllowed. Without a picture,
// _loadingBackground keeps whatever it held. drawLoadingScreen draws nothing while that is null.
void eZib2Gamelet::beginLoadingScreen(eBitmap* picture) {
  if (!_loadingScreenAllowed) return;
  _loadingScreenAllowed = false;
  _loadingScreenOn = true;
  if (picture) {
    _loadingBackground = screenMaterial(picture, true);
    _loadingBackground->_flags |= eMaterial::TWO_SIDED;
  }
  // The checkerboard only becomes the placeholder material. Nothing in this file draws it, and
  // endLoadingScreen drops it.
  const eRef<eBitmap> checker = new eCheckerboard(32, 32, 4, 4, 3, 0xffffffff, 0xff000000);
  _loadingPlaceholder = screenMaterial(checker.get(), false);
  // From here the file system calls fileOpened and streamProgress, which redraw the screen;
  // endLoadingScreen removes both callbacks.
  eFS::setFileOpenCallback(this);
  eFS::setStreamProgressCallback(this);
  // Starts the back-and-forth bar of fileOpened from empty.
  _filesOpened = 0;
}

// A negative progress draws only the picture, with no bar, no text and no loadingScreenDrawn call.
// Brightness tints the picture alone.
void eZib2Gamelet::drawLoadingScreen(float progress, bool showOverlay, float brightness) {
  if (!_loadingBackground) return;
  const float h = kScreenWidth / getAspectRatio();
  glClearColor(0, 0, 0, 0.498f);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColor4f(1, 1, 1, 1);
  eDrawContext& context = *_drawContext;
  // Top is 0 and bottom is h, so y grows downward, as the layout numbers below assume.
  context.beginOrtho2D(0, kScreenWidth, h, 0);

  // barTop stays 0 except for a wide picture with a bar, so square and other pictures put the bar
  // at the top edge.
  float barTop = 0, pictureTop = 0;
  context.setMaterial(_loadingBackground.get(), 0);
  if (const eBitmap* picture = pictureOf(_loadingBackground.get())) {
    if (brightness != 1) glColor4f(brightness, brightness, brightness, 1);
    if (picture->_width == kWidePictureWidth && picture->_height == kWidePictureHeight) {
      // Centres the whole block vertically. With h = 480 and a bar, pictureTop = (480 - 355) / 2 =
      // 62.5 and the bar's frame starts at 397.5; without a bar it is (480 - 320) / 2 = 80.
      pictureTop = (h - (progress >= 0 ? 355.0f : kWideHeight)) / 2;
      drawScreenQuad(0, pictureTop, kScreenWidth, kWideHeight);
      if (progress >= 0) barTop = pictureTop + 335;
    } else if (picture->_width == picture->_height) {
      // The square takes three quarters of the height with h/8 above and below. For h = 480 the
      // side is 360 at x 140, y 60.
      const float side = h * 3 / 4;
      drawScreenQuad((kScreenWidth - side) / 2, h / 8, side, side);
    } else {
      // Any other shape is drawn 640 x 480 from the top-left corner, using texture v from 0 to
      // 0.75, whatever h is.
      drawTexturedQuad(0, 0, 640, 480, 0, 0, 1, 0.75f);
    }
    glColor4f(1, 1, 1, 1);
  }

  if (progress >= 0) {
    context.setMaterial(nullptr, 0);
    glDisable(GL_CULL_FACE);
    context.setMaterial(_loadingBar.get(), 0);
    drawScreenQuad(kBarX, barTop + 4, kBarWidth, kBarHeight);
    context.setMaterial(nullptr, 0);
    // A black quad hides the part not yet delivered, from the right. At progress 0.25, covered =
    // floor(0.75 * 576) = 432, so black runs from x 176 and 144 units of bar show. At 1 the quad
    // has zero width.
    const float covered = std::floor((1 - progress) * kBarWidth);
    drawColoredScreenQuad(kBarX + kBarWidth - covered, barTop + 4, covered, kBarHeight, 0, 0, 0, 1);
    glColor4f(1, 1, 1, 1);
    // Text is drawn only when the default font is an eFont and a level is loaded.
    if (const eFont* font = eKindCast<eFont>(defaultFont.get()); font && _loadedLevel != -1) {
      context.setMaterial(const_cast<eFont*>(font), 0);
      eTextItem loading;
      loading.text = theLang.convert(eString("loading_in_progress"));
      loading.x = static_cast<int32_t>(kBarX);
      // The caption sits 9 units above the bar.
      loading.y = static_cast<int32_t>(barTop - 9);
      loading.size = 0.25f;
      loading.xGiven = 1;
      loading.r = loading.g = loading.b = 0.8f;
      font->drawText(loading);
      // Level 1 gets the caption but no title.
      if (_loadedLevel != 1) {
        eTextItem title;
        // The title comes from the language table under "level_<n>", for example "level_5".
        title.text = theLang.convert(eString::format("level_%i", _loadedLevel));
        float size = 0.5f, x = 0, y = 0;
        // fitText receives size, x and y by reference with 415 as its width; only size is read
        // afterwards.
        eFont::fitText(font, title.text, size, x, y, 415);
        // The slant grows with the text's width: 415 units gives -15, 200 units about -7.2.
        const float bend = font->getTextWidth(title.text.c_str(), size) * -15 / 415;
        // A negative bend lowers the title by half its size. With pictureTop 62.5, size 0.5 and
        // bend -15, y = 62.5 + 260 - 20 + 7.5 = 310.
        title.y = static_cast<int32_t>(pictureTop + 260 - 40 * size - bend / 2);
        title.size = size;
        title.r = 0.98f;
        title.g = 0.81f;
        title.b = 0.015f;
        title.bend = bend;
        font->drawText(title);
      }
    }
    // Culling was turned off only for the bar and the text.
    glEnable(GL_CULL_FACE);
  }

  context.endOrtho2D();
  // The overlay is drawn after the ortho projection ends, so it does not use the 640-wide layout.
  if (showOverlay) callScreenOverlay();
  // Only real progress updates, not picture-only redraws, are reported to loadingScreenDrawn.
  if (progress >= 0) loadingScreenDrawn();
  swapBuffers();
  // The window keeps answering while the level loads.
  serviceWindowEvents();
}

// Does nothing unless beginLoadingScreen turned the screen on. It drops all three materials, so
// the bar material must be set again before the next screen shows a bar.
void eZib2Gamelet::endLoadingScreen() {
  if (!_loadingScreenOn) return;
  eFS::setFileOpenCallback(nullptr);
  eFS::setStreamProgressCallback(nullptr);
  _loadingBackground = nullptr;
  _loadingPlaceholder = nullptr;
  _loadingBar = nullptr;
  _loadingScreenOn = false;
  _drawContext->invalidateTexture();
}

// For example, 300 of 1200 bytes delivered draws a bar a quarter full.
void eZib2Gamelet::streamProgress(int32_t delivered, int32_t total) {
  // The pack always reports a positive total; a zero one shows an empty bar.
  if (_loadingScreenOn) drawLoadingScreen(total > 0 ? float(delivered) / float(total) : 0, false, 1);
}

// Used when the byte total is unknown: the bar swings full and back every 80 files. The 10th file
// gives 0.25, the 40th gives 1, the 60th gives 0.5 and the 80th gives 0.
void eZib2Gamelet::fileOpened() {
  if (!_loadingScreenOn) return;
  ++_filesOpened;
  const int32_t m = _filesOpened % 80;
  drawLoadingScreen(m <= 40 ? float(m) / 40 : float(80 - m) / 40, false, 1);
}

// drawLoadingScreen sets this material even when it is null.
void eZib2Gamelet::setLoadingBarMaterial(eMaterial* material) { _loadingBar = material; }
