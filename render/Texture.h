#pragma once
// One map of a material: a bitmap with its wrap and filter flags.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "render/Bitmap.h"

class eDrawContext;

class eTexture : public eRefCounter {
 public:
  enum : int32_t { CLAMP_S = 0x1, CLAMP_T = 0x2, LINEAR = 0x4 };

  int32_t _flags = LINEAR;
  eRef<eBitmap> _bitmap;

  explicit eTexture(eBitmap* bitmap = nullptr) : _bitmap(bitmap) {}

  // Binds the bitmap and applies this texture's flags through the context.
  void bind(eDrawContext& context);
  // Loads the bitmap into OpenGL and applies this texture's flags.
  void upload(eDrawContext& context);
  // Address, bitmap description and the two wrap modes.
  eString describe() const;
};
