// The menu pictures: compiled under "-menuserialize" into the save folder's
// "menu/compiled/", read back from there by later menus through the scene
// cache; and the open menu read back from the test window.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/io/Paths.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/lang/Exception.h"
#include "tests/zib2menu/menu_node_fixture.h"
#include "zib2/menu/MenuPlasma.h"

TEST_F(MenuNodeTest, SerializeOptionCompilesEveryPictureIntoTheSaveFolder) {
  eRefMsg option(eString("parseOption"), new eString2(eString("-menuserialize")));
  EXPECT_EQ(1, eMenu::typeInfo.dispatcher(nullptr, &option));
  EXPECT_TRUE(eMenu::menuSerialize);
  eMenu::menuSerialize = false;
  eRefMsg other(eString("parseOption"), new eString2(eString("-menuserializ")));
  EXPECT_EQ(-1, eMenu::typeInfo.dispatcher(nullptr, &other));

  makeMenu();
  std::string expected;
  for (const char* name : menuNodePictureNames()) {
    const std::string compiled = eMenu::compiledName(name).c_str();
    expected += "saving " + std::string(getMediaPath().c_str()) + "menu/compiled/" + compiled + ".em\n";
    EXPECT_TRUE(std::filesystem::exists(folders.root() + "save/menu/compiled/" + compiled + ".em")) << compiled;
    EXPECT_FALSE(std::filesystem::exists(folders.root() + "media/menu/compiled/" + compiled + ".em")) << compiled;
  }
  EXPECT_EQ(savingLog, expected);
  EXPECT_EQ(std::string(eMenu::compiledName("projekt/selectBar.tga").c_str()), "projekt_selectBar_tga");
  EXPECT_EQ(std::string(eMenu::compiledName("a\\b.c/d").c_str()), "a_b_c_d");

  // A later menu reads the compiled pictures, the sources gone.
  std::filesystem::remove_all(folders.root() + "media/menu");
  menu = nullptr;
  Cache::clear();
  menu = new eMenu(&listener);
  ASSERT_EQ(menu->_media.count, 8);
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const eMaterial* material = menu->_media[i].get();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->_flags, eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1));
    ASSERT_EQ(material->getMapCount(), 1);
    const eTexture* texture = material->_maps[0].get();
    if (i == eMenu::kPlasma) {
      // Built, not loaded: the plasma's palette picture, repeating.
      EXPECT_EQ(texture->_bitmap->_format, eBitmap::PAL8_RGBA8);
      EXPECT_EQ(texture->_bitmap->_width, 128);
      EXPECT_EQ(texture->_bitmap->_evaluator.get(), static_cast<eBitmapEvaluator*>(menu->_plasma));
      EXPECT_EQ(texture->_flags & (eTexture::CLAMP_S | eTexture::CLAMP_T), 0);
      continue;
    }
    const bool alpha = i == eMenu::kCloud1;
    EXPECT_EQ(texture->_bitmap->_format, alpha ? eBitmap::PAL8_RGBA8 : eBitmap::PAL8_RGBX8);
    EXPECT_EQ(texture->_flags & (eTexture::CLAMP_S | eTexture::CLAMP_T), eTexture::CLAMP_S | eTexture::CLAMP_T);
    EXPECT_EQ(texture->_bitmap->sample(1, 1, false, false), alpha ? 0x7FC08040u : 0xFFC08040u);
    ASSERT_NE(material->_state, nullptr);
    EXPECT_EQ(material->_state->_diffuse, ePoint4(1, 1, 1, 1));
  }
  // The cache keeps them for the next menu.
  eRef<eMenu> next = new eMenu(&listener);
  EXPECT_EQ(next->_media[eMenu::kSelectBar].get(), menu->_media[eMenu::kSelectBar].get());
  EXPECT_EQ(theMenu, next.get());
}

TEST_F(MenuNodeTest, MissingCompiledPictureStopsInTheFileLayer) {
  // The program's guard reports the exception through the fatal routine.
  std::string message;
  try {
    eRef<eMenu> broken = new eMenu(&listener);
  } catch (const eException& e) {
    message = e.message().c_str();
  }
  EXPECT_EQ(message, "File not found: menu/compiled/projekt_selectBar_tga.em");
  EXPECT_EQ(theMenu, nullptr) << "nothing points at the half-built menu";
  EXPECT_EQ(theGame._cheats.soundServer, nullptr);
}

TEST_F(MenuNodeTest, OpenMenuDrawsItsPageInTheOverlay) {
  MenuTestPage page("ss");
  page.items[0]._text = u"A";
  page.items[1]._text = u"B";
  eRef<eGroup> overlay = new eGroup(eString("overlay"), nullptr);
  overlay->attachChild(makeMenu(), -1);
  darkenBackground();
  EXPECT_TRUE(overlay->hasFlag(NF_PASS2)) << "the menu's pass reaches its group";
  menu->setContext(0, &page.page, false, false);
  auto drawOverlay = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context->beginOrtho2D(0, 640, 480, 0);
    context->_passMask = NF_PASS2;
    overlay->outerDraw(*context);
    context->endOrtho2D();
    const glwin::Bounds b = glwin::litBounds();
    return glwin::Bounds{b.x0, 479 - b.y1, b.x1, 479 - b.y0};
  };
  frame();
  drawOverlay();
  EXPECT_EQ(glwin::litPixels(), 0) << "closed";
  tap(kMenuKey);
  for (int32_t i = 0; i < 60; ++i) frame();  // the items have slid in
  const glwin::Bounds lit = drawOverlay();
  EXPECT_GT(glwin::litPixels(), 0);
  // Two items at size 0.5 centred in the column; the bar and the glyphs start near x 40.
  EXPECT_EQ(lit.x0, 24) << "the select bar, 16 left of the item";
  EXPECT_GT(lit.y0, 150);
  EXPECT_LT(lit.y1, 300);
  tap(kMenuKey);
  drawOverlay();
  EXPECT_EQ(glwin::litPixels(), 0) << "closed again";
}
