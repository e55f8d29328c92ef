// libFuzzer target: the observer file reader over a memory image. The file
// lives in a folder the user can write, so bad input must end in the fatal
// routine (here turned into an exception) and never in a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "core/io/Archive.h"
#include "fuzz/fuzz_support.h"
#include "render/Observer.h"
#include "render/ObserverFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  return fuzzOneInput([&] {
    eRef<eObserver> observer = new eObserver;
    eArchive ar;
    ar.openRead(eArchiveImage{data, int32_t(size)});
    readObserver(ar, *observer);
    // What a loaded observer is used for next: the sprite rotations, turning
    // it and its planes.
    observer->getBillboardRotation();
    observer->getFacingRotation();
    observer->turn(1, 1);
    observer->computePlanes();
  });
}
