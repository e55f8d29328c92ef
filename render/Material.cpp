#include "render/Material.h"

#include "render/DrawContext.h"

namespace Material {
int32_t IC = 0;
}

E_DEFINE_CLASS(eMaterial, "eMaterial", 0x00001003, &eRefCounter::typeInfo, zeroFilled, noHandler)

eMaterial::eMaterial(eTexture* texture) {
  ++Material::IC;
  if (texture) addTexture(texture);
}

// A copy shares the textures and the state with its source.
eMaterial::eMaterial(const eMaterial& other)
    : eRefCounter(other),
      _maps(other._maps),
      _flags(other._flags),
      _state(other._state),
      _name(other._name),
      _transpLayer(other._transpLayer),
      _alphaRef(other._alphaRef) {
  ++Material::IC;
}

eMaterial::~eMaterial() { --Material::IC; }

eObject* eMaterial::clone(eCloner&) { return new eMaterial(*this); }

void eMaterial::setMapCount(int32_t n) {
  if (n < 0) n = 0;
  while (_maps.count > n) _maps.remove(_maps.count - 1);
  while (_maps.count < n) _maps.append(nullptr);
}

void eMaterial::truncateMaps(int32_t n) {
  while (_maps.count > n) _maps.remove(_maps.count - 1);
}

void eMaterial::uploadTextures() {
  for (eRef<eTexture>& map : _maps)
    if (map) map->upload(*theDrawContext);
}
