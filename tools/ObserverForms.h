#pragma once
// Observer files in the forms older versions wrote (the reader still takes
// them): the record with that version's fields, then the orbit byte; before
// version 11 the header has no entry count. For the fuzz seeds and the tests.
#include <cstdint>
#include <vector>

#include "core/io/Archive.h"
#include "render/Observer.h"

inline std::vector<uint8_t> olderObserverFile(eObserver& observer, int32_t version, uint8_t orbitByte) {
  eArchive ar;
  ar.beginSave(version, true);
  observer.serialize(ar);
  ar.serialize(orbitByte);
  ar.SaveClose();
  std::vector<uint8_t> bytes(ar.data(), ar.data() + ar.length());
  if (version <= 10) bytes.erase(bytes.begin() + 8, bytes.begin() + 12);
  return bytes;
}
