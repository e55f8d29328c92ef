/*
 * Copies a level's script files from the content tree into the media folder, walking the tree
 * recursively and keeping each file at its path relative to the tree's root.
 */
#include "tools/LevelScripts.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/DemoMedia.h"

namespace demo {

bool writeLevelScripts(const std::string& folder, const std::string& dir) {
  const std::filesystem::path root = std::filesystem::path(ZIB2_CONTENT_DIR) / dir;
  std::error_code error;
  // A missing or unreadable root sets the error code, and the copy fails before writing anything.
  std::filesystem::recursive_directory_iterator it(root, error), end;
  if (error) return false;
  int copied = 0;
  for (; it != end; it.increment(error)) {
    if (error) return false;
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves its stream failed but not at its end, so the whole
    // copy stops there.
    if (!in.good() && !in.eof()) return false;
    if (!writeMediaFile(folder, std::filesystem::relative(it->path(), root).c_str(), bytes)) return false;
    ++copied;
  }
  // A tree holding only directories, or nothing, copies no file and gives false.
  return copied > 0;
}

}  // namespace demo
