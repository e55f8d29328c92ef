#pragma once
// Shared set-up of the fuzz targets of files in the user's save folder (the
// offline game service's, the key bindings file): a scratch save
// folder of this process (removed at exit) as the search path's first folder,
// and a way to lay an input down as one of its files.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/io/Directories.h"

inline const std::string& scratchSaveFolder() {
  // Never destroyed, so the exit handler still finds it.
  static const std::string* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "steam-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    auto* path = new std::string(pattern + "/");
    std::atexit([] { std::filesystem::remove_all(scratchSaveFolder()); });
    setSearchDirectories(eWString(path->c_str()), eWString((*path + "media/").c_str()));
    return path;
  }();
  return *folder;
}

// Replaces the file at the path below the scratch folder with the bytes.
inline void layDown(const std::string& name, const uint8_t* data, size_t size) {
  const std::filesystem::path path = scratchSaveFolder() + name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  if (!out) std::abort();
}
