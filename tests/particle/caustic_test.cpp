// Caustics: the ear-walk materials of the current scene that take the
// shared texture at begin, the frame the texture shows as the phase runs,
// and a converted quad drawn into the test window. The 32 frames are
// self-made one-colour pictures, frame i of red 8 i.
#include "particle/Caustic.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "anim/Animate.h"
#include "core/math/Box3.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/ScreenRect.h"
#include "render/Texture.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"

namespace {

class CausticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_folders.enter("caustic"));
    std::filesystem::create_directories(_folders.root() + "misc/caustic");
    for (int i = 0; i < eCaustic::kFrames; ++i) {
      eRef<eBitmap> frame = new eBitmap(4, 4, eBitmap::RGBA8);
      frame->clear(uint8_t(8 * i), 0, 0, 255);
      char name[64];
      std::snprintf(name, sizeof name, "misc/caustic/caust%02d.tga", i);
      tgaSave((_folders.root() + name).c_str(), frame);
    }
    scene = new eScene;
  }
  void TearDown() override {
    caustic = nullptr;
    scene = nullptr;
    Cache::clear();
    _folders.leave();
    eScene::setCurrent(_previous);
  }
  // A mesh under the parent with a material of that surface property and
  // these maps (null entries stay null).
  static eMaterial* causticMesh(eGroup* parent, uint32_t pp, std::initializer_list<bool> maps) {
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    for (bool map : maps) material->addTexture(map ? new eTexture : nullptr);
    new eTriMesh(eString("mesh"), parent, material, eBox3{{-1, -1, -1}, {1, 1, 1}});
    return material;
  }
  // n ticks of dt each.
  void causticTicks(float dt, int n = 1) {
    eAnimate player;
    player._lastStep = dt;
    for (int i = 0; i < n; ++i) caustic->update(player);
  }

  eRef<eScene> scene;
  eRef<eCaustic> caustic = new eCaustic;

 private:
  eScene* _previous = eScene::getCurrent();
  SearchFolders _folders;
};

TEST_F(CausticTest, BeginConvertsTheEarWalkMaterialsWithAFirstMap) {
  eMaterial* earWalk = causticMesh(scene, 3, {true, true});
  eTransform* deeper = new eTransform(eString("deeper"), scene);
  eMaterial* nested = causticMesh(deeper, 3, {true});
  eMaterial* ground = causticMesh(scene, 0, {true});
  eMaterial* water = causticMesh(scene, 0x10000003, {true});
  eMaterial* bare = causticMesh(deeper, 3, {});
  eMaterial* emptyFirst = causticMesh(deeper, 3, {false, true});
  eTexture* secondMap = earWalk->_maps[1];
  eTexture* groundMap = ground->_maps[0];

  caustic->begin(nullptr, nullptr);
  for (int i = 0; i < eCaustic::kFrames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "misc/caustic/caust%.2i.tga", i);
    const Cache::Entry* entry = Cache::find(eString(name), eBitmap::loadShared);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->object.get(), caustic->_frames[i].get()) << name;
  }
  eTexture* texture = caustic->_texture;
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->_bitmap.get(), caustic->_frames[0].get());
  EXPECT_EQ(earWalk->_maps[0].get(), texture);
  EXPECT_EQ(earWalk->_maps[1].get(), secondMap) << "only the first map";
  EXPECT_EQ(nested->_maps[0].get(), texture) << "children are visited";
  EXPECT_EQ(ground->_maps[0].get(), groundMap);
  EXPECT_NE(water->_maps[0].get(), texture) << "the whole property is 3";
  EXPECT_EQ(bare->getMapCount(), 0);
  EXPECT_EQ(emptyFirst->_maps[0].get(), nullptr);

  // A second begin installs a new texture; the materials outlive the gadget's.
  caustic->begin(nullptr, nullptr);
  EXPECT_NE(caustic->_texture.get(), texture);
  EXPECT_EQ(earWalk->_maps[0].get(), caustic->_texture.get());
  eRef<eTexture> installed = caustic->_texture;
  caustic = nullptr;
  EXPECT_EQ(nested->_maps[0].get(), installed.get());
}

TEST_F(CausticTest, ThePhaseRunsAtOneAndAFifthFramesATickAndWraps) {
  caustic->begin(nullptr, nullptr);
  const struct {
    float start, dt;
    int ticks;
    float phase;
    int frame;
  } cases[] = {
      {0, 0, 1, 0, 0},         // no time, no change
      {5.5f, 0, 3, 5.5f, 5},
      {0, 1, 1, 1.2f, 1},
      {0, 40, 1, 16, 16},      // 48 wraps in one step
      {0, 1, 26, 31.2f, 31},   // one cycle lasts 26.7 ticks
      {0, 1, 27, 0.4f, 0},
      {31.9f, 0.5f, 1, 0.5f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << ", " << c.ticks << " x " << c.dt);
    caustic->_phase = c.start;
    causticTicks(c.dt, c.ticks);
    EXPECT_NEAR(caustic->_phase, c.phase, 1e-4f);
    EXPECT_EQ(caustic->_texture->_bitmap.get(), caustic->_frames[c.frame].get());
  }
}

TEST_F(CausticTest, AConvertedQuadShowsTheNextFrameAfterATick) {
  glwin::begin();
  eMaterial* earWalk = causticMesh(scene, 3, {true});
  caustic->begin(nullptr, nullptr);
  eRef<eDrawContext> context = new eDrawContext;
  auto drawnRed = [&] {
    // Another material's texture between frames, as in a scene.
    context->invalidateTexture();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context->beginOrtho2D(0, 1, 0, 1);
    context->setMaterial(earWalk, 0);
    glColor4f(1, 1, 1, 1);
    drawScreenQuad(0, 0, 1, 1);
    context->endOrtho2D();
    context->setMaterial(nullptr, 0);
    return glwin::centre() >> 16;
  };
  EXPECT_EQ(drawnRed(), 0u);
  causticTicks(1);
  EXPECT_EQ(drawnRed(), 8u);
  causticTicks(10);  // 13.2
  EXPECT_EQ(drawnRed(), 104u);
}

}  // namespace
