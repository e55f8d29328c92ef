#include "particle/Caustic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "anim/Animate.h"
#include "render/Material.h"
#include "scene/Cache.h"
#include "scene/Geometry.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"

E_DEFINE_CLASS(eCaustic, "eCaustic", 0x4B623778, &Gadget::typeInfo, plain, eCaustic::dispatcher)

namespace {

// The surface physics property of the ear-walk ground.
constexpr uint32_t kEarWalkSurface = 3;

// Puts the texture into the first map of every ear-walk geometry material
// that has one; materials are shared, so one hit converts all their users.
class CvtToChk : public eTraverseAction {
 public:
  explicit CvtToChk(eTexture* texture) : _texture(texture) {}
  int32_t action(eNode* node) override {
    eGeometry* geometry = eKindCast<eGeometry>(node);
    eMaterial* material = geometry ? geometry->getMaterial() : nullptr;
    if (material && material->_surface.pp == kEarWalkSurface && material->_maps.count > 0 && material->_maps[0])
      material->_maps[0] = _texture;
    return TR_CONTINUE;
  }

 private:
  eRef<eTexture> _texture;
};

}  // namespace

eCaustic::eCaustic() = default;
eCaustic::~eCaustic() = default;

int32_t eCaustic::dispatcher(eObject* object, eMsg* message) { return noHandler(object, message); }

void eCaustic::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  for (int32_t i = 0; i < kFrames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "misc/caustic/caust%.2i.tga", i);
    _frames[i] = eKindCast<eBitmap>(Cache::getShared(eString(name), eBitmap::loadShared).get());
  }
  _texture = new eTexture;
  _texture->_bitmap = _frames[0];
  if (eScene* scene = eScene::getCurrent()) {
    CvtToChk convert(_texture);
    scene->traverse(&convert);
  }
}

void eCaustic::update(eAnimate& player) {
  _phase = std::fmod(_phase + kFramesPerTick * player._lastStep, float(kFrames));
  // Scene steps never run backwards; the clamp keeps a stray one in the table.
  _texture->_bitmap = _frames[std::clamp(int32_t(_phase), 0, kFrames - 1)];
}
