#pragma once
// Archive bytes for tests: object graphs written with our own writer and read
// back from memory, and the little-endian pieces of hand-made archives.
#include <cstdint>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Object.h"

using ArchiveBytes = std::vector<uint8_t>;

inline void putInt(ArchiveBytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The 12-byte header: "brix", the version and the entry count.
inline ArchiveBytes archiveHeader(int32_t version, int32_t entries) {
  ArchiveBytes b = {'b', 'r', 'i', 'x'};
  putInt(b, uint32_t(version));
  putInt(b, uint32_t(entries));
  return b;
}

inline ArchiveBytes saved(eObject* root, int32_t version = 137, bool quick = false) {
  eArchive ar;
  ar.beginSave(version, quick);
  ar.serializeObject(&root);
  ar.SaveClose();
  return ArchiveBytes(ar.data(), ar.data() + ar.length());
}

inline eObject* loaded(const ArchiveBytes& b, int32_t minimum = 84, int32_t current = 137) {
  return eArchive::loadObject(eArchiveImage{b.data(), int32_t(b.size())}, minimum, current);
}

// The loaded root as T, owned by the returned reference (null when it is no T).
template <class T>
eRef<T> loadedRef(const ArchiveBytes& b, int32_t minimum = 84, int32_t current = 137) {
  return eKindCast<T>(loaded(b, minimum, current));
}
