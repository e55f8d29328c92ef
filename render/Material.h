#pragma once
// The shared description of how a surface is drawn (eMaterial): texture maps in
// pass order, the flag byte (culling, transparency, alpha test, texturing), a
// material state and the alpha-test reference, with surface, name and layer;
// Material::IC. Built from a texture or from a bitmap (a new texture as map 0).
// The removed operation (fatal "removed"), unloadMaps, uploadMaps (binds every
// map through theDrawContext, then invalidateTexture); archive record, dump,
// describe.
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "render/MaterialState.h"
#include "render/SurfaceInfo.h"
#include "render/Texture.h"

// Live materials (printed by the statistics overlay).
namespace Material {
extern int32_t IC;
}

class eMaterial : public eRefCounter {
  E_DECLARE_CLASS(eMaterial);

 public:
  enum : uint8_t {
    TWO_SIDED = 0x01,
    TRANSPARENCY = 0x06,
    ALPHA_TEST = 0x08,
    UNTEXTURED = 0x10,
  };
  enum : int32_t { TM_OPAQUE = 0, TM_BLEND = 1, TM_ADDITIVE = 2 };

  TArray<eRef<eTexture>> _maps;
  uint8_t _flags = 0;
  eRef<eMaterialState> _state;
  eSurfaceInfo _surface;
  eString _name;
  int32_t _transpLayer = 0;
  float _alphaRef = 0;

  explicit eMaterial(eTexture* texture = nullptr);
  // A new texture of the bitmap (repeat, linear magnification) as map 0.
  explicit eMaterial(eBitmap* bitmap);
  explicit eMaterial(std::nullptr_t) : eMaterial(static_cast<eTexture*>(nullptr)) {}
  eMaterial(const eMaterial& other);
  ~eMaterial() override;

  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  int32_t getTransparencyMode() const { return (_flags & TRANSPARENCY) >> 1; }
  bool isBlended() const { return getTransparencyMode() != TM_OPAQUE; }
  int32_t getMapCount() const { return _maps.count; }

  // An operation the material no longer has: calling it is fatal.
  virtual void removed(int32_t, int32_t);
  // Deletes the texture object of every map's bitmap; the next bind uploads again.
  virtual void unloadMaps();
  // Binds every map once through the global draw context, which makes and
  // uploads the texture objects.
  virtual void uploadMaps();
  // One line of debug text.
  virtual void dump(std::ostream& os, int32_t indent);
  // "2sided " or a blank, the first map ("no texture" without one), the surface.
  virtual eString describe() const;

  void addTexture(eTexture* texture) { _maps.append(texture); }
  // Cuts the map list to n entries or pads it with null maps.
  void setMapCount(int32_t n);
  // Releases the maps from position n on.
  void truncateMaps(int32_t n);
};
