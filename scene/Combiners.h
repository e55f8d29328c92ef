#pragma once
// The resource combiners (eCombineAction and four combiners, run by
// runCombiners): after loading, equal bitmaps (by name ignoring case, else by
// size, alpha, palette and pixels), textures, material states and materials
// become single shared objects. They run in this order because texture equality
// compares bitmaps by identity and material equality compares textures and
// states by identity. normalizeBitmapPath with its table of authoring-machine
// folders.
#include <cstdint>

#include "core/lang/String.h"
#include "scene/TraverseAction2.h"

class eBitmap;
class eMaterial;
class eMaterialState;
class eNode;
class eTexture;

// At every geometry with a material: the material it uses from now on.
class eCombineAction : public eTraverseAction2 {
 public:
  int32_t action(eNode* node) override;
  virtual eMaterial* combine(eMaterial* material) = 0;

 protected:
  ~eCombineAction() = default;
};

// Each returns the number of replacements it made; verbose lists them on the
// log stream.
void runCombiners(eNode* root, bool verbose);
int32_t runImageCombiner(eNode* root, bool verbose);
int32_t runTextureCombiner(eNode* root, bool verbose);
int32_t runMaterialStateCombiner(eNode* root, bool verbose);
int32_t runMaterialCombiner(eNode* root, bool verbose);

// Bitmap names written on the authoring machines lose their machine folders
// ("levels\" replaces the world folder); other names stay.
eString normalizeBitmapPath(const eString& name);

// The equalities the combiners use (an object always equals itself).
bool bitmapsEqual(const eBitmap* a, const eBitmap* b, bool verbose);
bool texturesEqual(const eTexture* a, const eTexture* b, bool verbose);
bool materialsEqual(const eMaterial* a, const eMaterial* b, bool verbose);
