#pragma once
// One map of a material: a bitmap with its wrap and filter flags.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"

class eDrawContext;

// The image of a texture. Only what drawing a bound texture needs is here:
// the path it was loaded from and its OpenGL texture object.
class eBitmap : public eRefCounter {
 public:
  eString _name;
  uint32_t _glName = 0;  // 0 until uploaded

  ~eBitmap() override;
  // Binds the bitmap's OpenGL texture object (none while it has none).
  void bind();
};

class eTexture : public eRefCounter {
 public:
  enum : int32_t { CLAMP_S = 0x1, CLAMP_T = 0x2, LINEAR = 0x4 };

  int32_t _flags = LINEAR;
  eRef<eBitmap> _bitmap;

  explicit eTexture(eBitmap* bitmap = nullptr) : _bitmap(bitmap) {}

  // Binds the bitmap and applies this texture's flags through the context.
  void bind(eDrawContext& context);
};
