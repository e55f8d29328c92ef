#pragma once
// The in-game HUD over a private media folder: the six icon archives and the
// power-bar pictures in solid colours, a scene with the overlay "OrthoNode"
// and the user-interface actor under it whose eUI gadget has begun. The
// solid font is the default font; the current scene and the show-all pad
// button are put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "anim/Animate.h"
#include "app/Pad.h"
#include "core/io/Archive.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "hud/Ortho2D.h"
#include "hud/TextField.h"
#include "hud/UI.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "tests/hud/font_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"

// Icon colours as bitmap words (red in the lowest byte).
constexpr uint32_t kHudRed = 0xFF0000FFu, kHudBlue = 0xFFFF0000u, kHudGreen = 0xFF00FF00u, kHudClear = 0u;

// A 4 x 4 bitmap of one colour.
inline eRef<eBitmap> hudSolidBitmap(uint32_t colour) {
  eRef<eBitmap> bitmap = new eBitmap(4, 4, eBitmap::RGBA8);
  bitmap->clear(colour);
  return bitmap;
}

class HudTest : public DefaultSolidFontTest {
 protected:
  static constexpr const char* kIconNames[] = {"medal", "bumerang", "krysztaly", "skarb", "gwiazdka", "zegar"};

  void SetUp() override {
    DefaultSolidFontTest::SetUp();
    // Building the HUD uploads its icons.
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
    ASSERT_TRUE(folders.enter("hud"));
    std::filesystem::create_directories(folders.root() + "misc/powerbars");
    for (const char* name : kIconNames) writeIcon(name, kHudRed);
    writePicture("misc/powerbars/energy.tga", kHudRed);
    writePicture("misc/powerbars/powerBarRamka.tga", kHudClear);
    writePicture("misc/powerbars/beczka.tga", kHudBlue);
    // The interface script declares the HUD gadget, as bars find it there.
    GadgetDecl decl;
    decl.name = eString("ui");
    decl.type = &eUI::typeInfo;
    decl.slot = 0;
    script->_gadgets.append(decl);
    script->_gadgetSlots = 1;
    actor->_script = script;
    actor->_gadgets.append(ui.get());
    ui->setName(decl.name);
    overlay->setName(eString("OrthoNode"));
    overlay->attachTo(scene, -1);
    player._lastStep = 1;
    scene->_lastStep = 1;
  }
  void TearDown() override {
    if (ui->_owner) ui->end(actor, nullptr);
    getPad(0)->buttons[7] = 0;
    Cache::clear();
    folders.leave();
    context = nullptr;
    DefaultSolidFontTest::TearDown();
  }
  void writeIcon(const char* name, uint32_t colour) {
    const std::string path = folders.root() + "misc/" + name + ".ar";
    ASSERT_TRUE(eArchive::saveObject(path.c_str(), hudSolidBitmap(colour), 137, false));
  }
  void writePicture(const std::string& name, uint32_t colour) {
    tgaSave((folders.root() + name).c_str(), hudSolidBitmap(colour));
  }
  void beginUI() { ui->begin(actor, nullptr); }
  int32_t send(const char* name) {
    eMsg m{eString(name)};
    return ui->handleMessage(&m);
  }
  int32_t send(const char* name, float argument) {
    eRefMsg m(eString(name), new eFloat(argument));
    return ui->handleMessage(&m);
  }
  void updates(int32_t n) {
    for (int32_t i = 0; i < n; ++i) ui->update(player);
  }
  eUIItem* item(int32_t i) { return ui->_items[i]; }

  SearchFolders folders;
  eRef<eDrawContext> context;
  eKeepCurrentScene keepScene;
  eRef<eScene> scene = new eScene;
  eRef<eOrtho2D> overlay = new eOrtho2D;
  eRef<Actor> actor = new Actor(eString("userInterface"), overlay);
  eRef<Namespace> script = new Namespace(eString("UserInterface"));
  eRef<eUI> ui = new eUI;
  eAnimate player;
};

// Whether the field shows the text: the same glyph quads as a field of the
// same capacity, position and size given that text.
inline ::testing::AssertionResult hudFieldShows(eTextField* field, const eWString& text, float x, float y,
                                                float size) {
  eRef<eTextField> expected = new eTextField(field->capacity());
  expected->setPosition(x, y);
  expected->setSize(size);
  expected->setWideText(text);
  if (field->glyphCount() != expected->glyphCount())
    return ::testing::AssertionFailure() << field->glyphCount() << " glyphs, not " << expected->glyphCount();
  const TArray<ePoint4>& got = field->vertices(field->current());
  const TArray<ePoint4>& want = expected->vertices(expected->current());
  for (int32_t k = 0; k < 4 * expected->glyphCount(); ++k)
    if (!(got[k] == want[k]))
      return ::testing::AssertionFailure() << "vertex " << k << " at (" << got[k].x << ", " << got[k].y << ")";
  const TArray<ePoint2>& gotUV = field->texCoords(field->current());
  const TArray<ePoint2>& wantUV = expected->texCoords(expected->current());
  for (int32_t k = 0; k < 4 * expected->glyphCount(); ++k)
    if (!(gotUV[k] == wantUV[k])) return ::testing::AssertionFailure() << "glyph picture " << k / 4;
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult hudFieldShows(eTextField* field, const char* text, float x = 30, float y = -10,
                                                float size = 0.5f) {
  return hudFieldShows(field, eWString(text), x, y, size);
}
