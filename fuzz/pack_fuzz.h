#pragma once
// What the pack fuzz targets share: the pack file in a folder of its own,
// which is the whole search path and goes with the process, and the
// little-endian words of the pack's headers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io/Directories.h"
#include "core/io/FS.h"

namespace packfuzz {

inline uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline char g_folder[] = "/tmp/packfuzz-XXXXXX";

inline void removeFolder() {
  std::remove((std::string(g_folder) + "/fz.PAK").c_str());
  rmdir(g_folder);
}

// The path the input is written to as a pack, "fz.PAK" in the folder.
inline const std::string& packPath() {
  static const std::string path = [] {
    if (!mkdtemp(g_folder)) std::abort();
    std::atexit(removeFolder);
    const std::string folder = std::string(g_folder) + "/";
    setSearchDirectories(eWString(folder.c_str()), eWString(folder.c_str()));
    eFS::disableStreamNameCheck();
    return folder + "fz.PAK";
  }();
  return path;
}

// The input written as the pack; false when the file cannot be made.
inline bool writePack(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(packPath().c_str(), "wb");
  if (!f) return false;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

}  // namespace packfuzz
