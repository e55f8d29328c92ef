// libFuzzer target: the TGA reader over a memory image, written back and read again.
#include "fuzz/image_fuzz.h"
#include "render/bmpio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageReader(data, size, "fuzz.tga", tgaDecode, tgaEncode);
}
