#pragma once
// Shared body of the image reader targets: read the input, then write the
// bitmap with the same format's writer and read that back, which must give
// the same picture. Bad input must end in the fatal routine (here turned
// into an exception) and never in a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/lang/Ref.h"
#include "fuzz/fuzz_support.h"
#include "render/Bitmap.h"

template <class Decode, class Encode>
int fuzzImageReader(const uint8_t* data, size_t size, const char* name, Decode decode, Encode encode) {
  if (size > 0x7FFFFFFF) return 0;
  return fuzzOneInput([&] {
    eRef<eBitmap> first = decode(name, data, int32_t(size));
    const std::vector<uint8_t> file = encode(name, first.get());
    eRef<eBitmap> second = decode(name, file.data(), int32_t(file.size()));
    if (second->_width != first->_width || second->_height != first->_height) std::abort();
    for (int32_t y = 0; y < first->_height; y++)
      for (int32_t x = 0; x < first->_width; x++)
        if ((first->sample(x, y, false, false) ^ second->sample(x, y, false, false)) & 0xFFFFFF) std::abort();
  });
}
