#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>

#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "render/bmpio.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "zib2/game/SmallLogo.h"

TEST(SmallLogo, PathFollowsTheLanguage) {
  EXPECT_STREQ(smallLogoPath("en").c_str(), "misc/demo_pc_ml/zib_small_logo.tga");
  EXPECT_STREQ(smallLogoPath("de").c_str(), "misc/demo_pc_ml/zib_small_logo.tga");
  EXPECT_STREQ(smallLogoPath("pl").c_str(), "misc/demo_pc_ml/zib_small_logo_pl.tga");
}

TEST(SmallLogo, UprightInTheTopRightCorner) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("small-logo"));
  // 4 x 4, opaque: left half red, right half blue, but the bottom row green
  // and white, so a flip either way shows.
  const eRef<eBitmap> picture = new eBitmap(4, 4, eBitmap::RGBA8);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      uint8_t* p = picture->_pixels + 4 * (y * 4 + x);
      const bool bottom = y == 3;
      p[0] = x < 2 ? (bottom ? 0 : 255) : (bottom ? 255 : 0);
      p[1] = bottom ? 255 : 0;
      p[2] = x < 2 ? 0 : 255;
      p[3] = 255;
    }
  std::filesystem::create_directories(folders.root() + "misc/demo_pc_ml");
  tgaSave((folders.root() + "misc/demo_pc_ml/zib_small_logo.tga").c_str(), picture.get());

  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  // The upload binds through the program's draw context.
  eRef<eDrawContext> context = new eDrawContext;
  eDrawContext* const previous = theDrawContext;
  theDrawContext = context.get();
  const eRef<eMaterial> logo = loadSmallLogo("en");
  EXPECT_EQ(logo->_flags, eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1));
  EXPECT_EQ(logo->_maps[0]->_flags & (eTexture::CLAMP_S | eTexture::CLAMP_T), eTexture::CLAMP_S | eTexture::CLAMP_T);

  // A nearer depth everywhere would hide a logo drawn with the usual test.
  glClearDepth(0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1);
  drawSmallLogo(*context, logo.get());
  // Overlay (x, y) is window (x, 479 - y).
  EXPECT_EQ(glwin::pixel(520, 479 - 48), 0xFF0000u);
  EXPECT_EQ(glwin::pixel(600, 479 - 48), 0x0000FFu);
  EXPECT_EQ(glwin::pixel(520, 479 - 75), 0x00FF00u);
  EXPECT_EQ(glwin::pixel(600, 479 - 75), 0xFFFFFFu);
  const glwin::Bounds b = glwin::litBounds();
  EXPECT_EQ(b.x0, 500);
  EXPECT_EQ(479 - b.y1, 20);
  EXPECT_NEAR(b.x1, 615, 1);
  EXPECT_NEAR(479 - b.y0, 77, 1);
  GLint depthFunc = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  EXPECT_EQ(depthFunc, GL_LEQUAL);
  theDrawContext = previous;
  folders.leave();
}
