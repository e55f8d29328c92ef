#include "core/io/FileUtil.h"

#include <cerrno>

#include "core/error.h"
#include "core/io/Directories.h"
#include "core/io/WritePath.h"
#include "platform/files.h"
#include "platform/writepaths.h"

std::string realWritePath(const char* path, bool makeParents) {
  return writeTarget(getSaveDir().c_str(), path, makeParents);
}

bool writeFile(const char* path, const void* data, int32_t size) {
  const std::string target = realWritePath(path, true);
  int error = ENOENT;
  const WriteOutcome outcome = target.empty()
                                   ? WriteOutcome::cannotCreate
                                   : replaceFile(target, data, size_t(size < 0 ? 0 : size), &error);
  errno = error;
  if (outcome == WriteOutcome::cannotCreate) E_FATAL("cannot create file '%s'.\n", path);
  // The path written, which the player can look for, not the engine's name.
  if (outcome == WriteOutcome::cannotWrite) E_FATAL("cannot save file '%s'.", target.c_str());
  return true;
}
