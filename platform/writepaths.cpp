/*
 * Maps an engine path to the file to write, answering "" whenever mapDataName refuses the name.
 */
#include "platform/writepaths.h"

#include "platform/folders.h"
#include "platform/names.h"
#include "platform/text16.h"

std::string writeTarget(const char16_t* saveRoot, const std::string& path, bool makeParents) {
  // An absolute path skips the media-folder drop and the folder creation, and keeps its root.
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
    std::string abs = "/";
    std::string rel;
    if (!mapDataName(path.substr(1), rel)) return {};
    return abs + rel;
  }
  std::string rel;
  if (!mapDataName(path, rel)) return {};
  dropMediaFolder(rel);
  const std::string root = utf16ToUtf8(saveRoot);
  if (rel.empty()) return root;
  if (makeParents) {
    const size_t slash = rel.rfind('/');
    if (slash != std::string::npos) {
      // Only the folders before the last slash are created, never the file itself.
      const std::string folders = resolveBelow(root, rel.substr(0, slash));
      makeFolders(folders);
    }
  }
  return resolveBelow(root, rel);
}
