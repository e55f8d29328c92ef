/*
 * Checks two repairs that finishLevelLoad applies to named levels. Each repair is reached through
 * hooks in theLevelPrepHooks, which the fixture replaces with fakes and restores afterwards. One
 * repair drops a rotation key from one arm node's combined controller. The other mirrors the U
 * offset of moving texture transforms first met with listed bitmaps. Fake controllers are
 * recognised through g_combined and fake texture transforms through g_transforms, and both are
 * cleared after use.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "anim/Ctrl.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/Geometry.h"
#include "scene/LevelPrep.h"
#include "scene/Transform.h"
#include "scene_support.h"

namespace {

// A combined controller with a rotation track of some keys.
class CombineCtrl : public eCtrl<eSRP> {
 public:
  // keys is what the key-count hook reports, and removed records each key index the removal hook
  // is asked to drop.
  explicit CombineCtrl(int32_t keys) : keys(keys) {}
  eSRP evaluate(float) const override { return eSRP::identity(); }
  using eCtrl<eSRP>::evaluate;
  int32_t keys;
  std::vector<int32_t> removed;
};

// Any other transform controller.
class OtherCtrl : public eCtrl<eSRP> {
 public:
  eSRP evaluate(float) const override { return eSRP::identity(); }
  using eCtrl<eSRP>::evaluate;
};

std::vector<CombineCtrl*> g_combined;

// Recognises a CombineCtrl by its address in g_combined and returns null for any other controller.
CombineCtrl* combined(eCtrl<eSRP>* ctrl) {
  for (CombineCtrl* c : g_combined)
    if (c == ctrl) return c;
  return nullptr;
}

class LevelFixups : public SceneTest {
 protected:
  void SetUp() override {
    _saved = theLevelPrepHooks;
    // Controllers not in g_combined report -1 keys.
    theLevelPrepHooks.combinedRotationKeyCount = [](eCtrl<eSRP>* c) { return combined(c) ? combined(c)->keys : -1; };
    theLevelPrepHooks.removeCombinedRotationKey = [](eCtrl<eSRP>* c, int32_t key) { combined(c)->removed.push_back(key); };
  }
  void TearDown() override {
    theLevelPrepHooks = _saved;
    // g_combined is emptied so no pointer from this test is matched in the next.
    g_combined.clear();
    SceneTest::TearDown();
  }

  eLevelPrepHooks _saved;
  eRef<eScene> scene = new eScene;
};

TEST_F(LevelFixups, TheArmLosesItsThirdOfExactlyThreeRotationKeysIn15wyspaOnly) {
  const struct {
    const char* level;
    const char* node;
    int32_t keys;
    bool removed;
  } cases[] = {
      {"15_wyspa", "ramie01", 3, true},  {"15_wyspa", "ramie01", 2, false}, {"15_wyspa", "ramie01", 4, false},
      {"15_Wyspa", "ramie01", 3, false}, {"15_wyspa2", "ramie01", 3, false}, {"15_wyspa", "ramie02", 3, false},
  };
  for (const auto& c : cases) {
    eTransform* arm = new eTransform(eString(c.node), scene);
    CombineCtrl* ctrl = new CombineCtrl(c.keys);
    g_combined.push_back(ctrl);
    arm->setSRPCtrl(ctrl);
    finishLevelLoad(scene, eString(c.level), eLevelPrepOptions());
    EXPECT_EQ(ctrl->removed, c.removed ? std::vector<int32_t>{2} : std::vector<int32_t>{})
        << c.level << " " << c.node << " " << c.keys;
    // The arm is detached before the next case, so each finishLevelLoad sees one arm only.
    scene->detachChild(arm);
    g_combined.clear();
  }
  eTransform* arm = new eTransform(eString("ramie01"), scene);
  arm->setSRPCtrl(new OtherCtrl);
  // OtherCtrl is not in g_combined, so the key-count hook reports -1. The call passes only if no
  // removal is asked for, since combined returns null for it.
  finishLevelLoad(scene, eString("15_wyspa"), eLevelPrepOptions());  // not a combined controller: nothing
}

// A texture transform whose U offset may move.
class TexTransform : public eRefCounter {
 public:
  explicit TexTransform(bool moving) : moving(moving) {}
  bool moving;
  // Counts the calls of the mirror hook.
  int32_t mirrored = 0;
};

std::map<eTexture*, TexTransform*> g_transforms;

TEST_F(LevelFixups, MovingTexturesFirstMetWithAListedBitmapRunMirroredOnce) {
  theLevelPrepHooks.texTransformOf = [](eTexture* t) -> eRefCounter* {
    auto it = g_transforms.find(t);
    return it == g_transforms.end() ? nullptr : it->second;
  };
  theLevelPrepHooks.hasMovingUOffset = [](eRefCounter* x) { return static_cast<TexTransform*>(x)->moving; };
  theLevelPrepHooks.mirrorUOffset = [](eRefCounter* x) { ++static_cast<TexTransform*>(x)->mirrored; };

  eRef<TexTransform> shared = new TexTransform(true), late = new TexTransform(true), still = new TexTransform(false),
                     upper = new TexTransform(true), deep = new TexTransform(true);
  std::map<std::string, eRef<eBitmap>> bitmaps;
  // One eBitmap per name, so meshes with the same name share it, while each mesh gets its own
  // texture mapped to the given transform.
  auto mesh = [&](TexTransform* transform, const char* bitmapName) {
    eRef<eBitmap>& bitmap = bitmaps[bitmapName];
    if (!bitmap) {
      bitmap = new eBitmap;
      bitmap->_name = eString(bitmapName);
    }
    eTexture* texture = new eTexture(bitmap);
    g_transforms[texture] = transform;
    new eGeometry(eString("mesh"), scene, new eMaterial(texture));
  };
  mesh(shared, "levels\\13_water\\textures\\lawa.bmp");
  mesh(shared, "levels\\13_water\\textures\\lawa.bmp");       // the same pair again
  mesh(shared, "levels\\12_port\\textures\\tasmociag.bmp");   // seen before with another bitmap
  mesh(late, "levels\\01\\textures\\rock.bmp");
  mesh(late, "levels\\13_water\\textures\\wiatrak_cien.tga");  // first met with an unlisted one
  mesh(still, "levels\\13_water\\textures\\lawa.bmp");
  mesh(upper, "LEVELS\\13_WATER\\TEXTURES\\LAWA.BMP");
  mesh(deep, "d:\\work\\levels\\14_kladki\\textures\\lawa_gejzer_02.tga");

  ::testing::internal::CaptureStderr();
  finishLevelLoad(scene, eString("13_water"), eLevelPrepOptions());
  const std::string err = ::testing::internal::GetCapturedStderr();
  // g_transforms is emptied right away so none of this test's texture pointers stays in it.
  g_transforms.clear();

  // shared is mirrored once although it is met three times, and late and still are not mirrored.
  // The upper-case path does not match, while a path with more folders in front does.
  EXPECT_EQ(shared->mirrored, 1);
  EXPECT_EQ(late->mirrored, 0);
  EXPECT_EQ(still->mirrored, 0);
  EXPECT_EQ(upper->mirrored, 0);
  EXPECT_EQ(deep->mirrored, 1);
  // One line per mirrored transform, naming the bitmap it was first met with.
  EXPECT_EQ(err,
            "HACK: mirroring TexTransform.UOfs of levels\\13_water\\textures\\lawa.bmp\n"
            "HACK: mirroring TexTransform.UOfs of d:\\work\\levels\\14_kladki\\textures\\lawa_gejzer_02.tga\n");
}

// The texture transform is read through the rendering library's hook; the
// repair waits until the U-offset track can be read and mirrored too.
TEST_F(LevelFixups, TheRepairWaitsForTheUOffsetHooks) {
  // Only the U-offset hooks are cleared; TearDown restores the whole hook set that SetUp saved.
  theLevelPrepHooks.hasMovingUOffset = nullptr;
  theLevelPrepHooks.mirrorUOffset = nullptr;
  eRef<eBitmap> lava = new eBitmap;
  lava->_name = eString("levels\\13_water\\textures\\lawa.bmp");
  eTexture* texture = new eTexture(lava);
  texture->_transform = new eTexTransform;
  new eGeometry(eString("mesh"), scene, new eMaterial(texture));
  ASSERT_TRUE(theLevelPrepHooks.texTransformOf);
  // texTransformOf is installed by default and yields the texture's _transform.
  EXPECT_EQ(theLevelPrepHooks.texTransformOf(texture), texture->_transform.get());

  ::testing::internal::CaptureStderr();
  finishLevelLoad(scene, eString("13_water"), eLevelPrepOptions());
  // Empty output means nothing was mirrored while the U-offset hooks were missing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
