/*
 * Runs the repairs at the end of a level load: the optional loaded hook, a key removal on one arm
 * node, and a scene walk that mirrors certain moving texture offsets. Each repair returns quietly
 * when the node or the hooks it needs are absent. The walk's action keeps every transform and
 * bitmap pair it has met, so each texture transform is judged once, by the first bitmap it is met
 * with.
 */
#include "scene/LevelPrep.h"

#include <cstdio>
#include <vector>

#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/Geometry.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"
#include "scene/actions.h"

void finishLevelLoad(eScene* scene, const eString& levelName, const eLevelPrepOptions& options) {
  if (options.loadedHook) levelLoadedHook(scene);
  if (levelName.equalsText("15_wyspa")) fixArmNode();
  checkTexTransforms(levelName);
}

void levelLoadedHook(eNode*) {}

void fixArmNode() {
  eTransform* arm = eKindCast<eTransform>(findNode(eScene::getCurrent(), eString("ramie01")));
  // Returns when the node, its controller or the counting hook is missing; a count of -1 (another
  // controller type) also leaves the node untouched.
  if (!arm || !arm->getSRPCtrl() || !theLevelPrepHooks.combinedRotationKeyCount) return;
  if (theLevelPrepHooks.combinedRotationKeyCount(arm->getSRPCtrl()) == 3)
    theLevelPrepHooks.removeCombinedRotationKey(arm->getSRPCtrl(), 2);
}

namespace {

// The bitmaps whose moving textures run the wrong way.
const char* const kMirroredBitmaps[] = {
    "levels\\14_kladki\\textures\\lawa_gejzer_02.tga",
    "levels\\13_water\\textures\\lawa.bmp",
    "levels\\12_port\\textures\\tasmociag.bmp",
    "levels\\13_water\\textures\\wiatrak_cien.tga",
};

class CheckTexTransforms : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    eGeometry* geometry = eKindCast<eGeometry>(node);
    eMaterial* material = geometry ? geometry->getMaterial() : nullptr;
    if (!material) return TR_CONTINUE;
    for (eTexture* texture : material->_maps) {
      if (!texture) continue;
      eRefCounter* transform = theLevelPrepHooks.texTransformOf(texture);
      eBitmap* bitmap = texture->_bitmap;
      if (!transform || !bitmap || !theLevelPrepHooks.hasMovingUOffset(transform)) continue;
      // seenTransform means this transform was met before with any bitmap, and seenPair means with
      // this very bitmap. A transform first met with an unlisted bitmap is never mirrored later,
      // and a mirrored one is never mirrored twice.
      bool seenPair = false, seenTransform = false;
      for (const Pair& p : _seen) {
        seenTransform |= p.transform == transform;
        seenPair |= p.transform == transform && p.bitmap == bitmap;
      }
      if (seenPair) continue;
      if (!seenTransform && isMirrored(bitmap->_name)) {
        std::fprintf(stderr, "HACK: mirroring TexTransform.UOfs of %s\n", bitmap->_name.c_str());
        theLevelPrepHooks.mirrorUOffset(transform);
      }
      _seen.push_back({transform, bitmap});
    }
    return TR_CONTINUE;
  }

 private:
  struct Pair {
    eRefCounter* transform;
    eBitmap* bitmap;
  };

  // Matches when a listed path occurs anywhere in the bitmap name.
  static bool isMirrored(const eString& name) {
    for (const char* listed : kMirroredBitmaps)
      if (name.find(eString(listed)) >= 0) return true;
    return false;
  }

  std::vector<Pair> _seen;
};

}  // namespace

void checkTexTransforms(const eString&) {
  eScene* scene = eScene::getCurrent();
  // The repair needs the U-offset track as well as the transform.
  if (!scene || !theLevelPrepHooks.texTransformOf || !theLevelPrepHooks.hasMovingUOffset ||
      !theLevelPrepHooks.mirrorUOffset)
    return;
  CheckTexTransforms check;
  scene->traverse(&check);
}
