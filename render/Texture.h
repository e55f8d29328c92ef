#pragma once
// One map of a material: a bitmap with its wrap and filter flags.
//
// eTexture (flags, transform, bitmap, extra; bind, unload, sample (wraps where
// the flags repeat), describe, archive record with its version gates, cloning
// that shares or copies the bitmap by the cloner's flag; Texture::IC).
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "render/Bitmap.h"
#include "render/TexTransform.h"

class eDrawContext;

// Live textures (printed by the statistics overlay).
namespace Texture {
extern int32_t IC;
}

class eTexture : public eRefCounter {
  E_DECLARE_CLASS(eTexture);

 public:
  enum : int32_t { CLAMP_S = 0x1, CLAMP_T = 0x2, LINEAR = 0x4 };

  int32_t _flags = LINEAR;
  eRef<eTexTransform> _transform;
  eRef<eBitmap> _bitmap;
  float _extra = 0;  // stored, copied and saved; nothing reads it

  explicit eTexture(eBitmap* bitmap = nullptr) : _bitmap(bitmap) { ++Texture::IC; }
  // Shares the transform; shares the bitmap when the cloner's flag is set,
  // else takes the cloner's copy.
  eTexture(const eTexture& source, eCloner& cloner);
  eTexture(const eTexture&) = delete;
  eTexture& operator=(const eTexture&) = delete;
  ~eTexture() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  // Binds the bitmap and applies this texture's flags through the context.
  void bind(eDrawContext& context);
  // Deletes the bitmap's texture object; the next bind uploads again.
  void unload();
  // The bitmap's colour at texture coordinates, wrapped where the flags
  // repeat and clamped where they clamp (opaque white without a bitmap).
  uint32_t sample(float u, float v) const;
  // Address, bitmap description and the two wrap modes.
  eString describe() const;
};
