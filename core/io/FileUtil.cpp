#include "core/io/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/io/Directories.h"
#include "core/io/WritePath.h"
#include "platform/files.h"
#include "platform/writepaths.h"

namespace {

// The write; `named` gets the path written, which the player can look for,
// not the engine's name (a refused name has none but its own), `error` the
// system's reason of a failure.
WriteOutcome writeOut(const char* path, const void* data, int32_t size, std::string& named, int& error) {
  const std::string target = realWritePath(path, true);
  named = target.empty() ? path : target;
  error = ENOENT;
  if (target.empty()) return WriteOutcome::cannotCreate;
  return replaceFile(target, data, size_t(size < 0 ? 0 : size), &error);
}

}  // namespace

std::string realWritePath(const char* path, bool makeParents) {
  return writeTarget(getSaveDir().c_str(), path, makeParents);
}

bool writeFile(const char* path, const void* data, int32_t size) {
  std::string named;
  int error = 0;
  const WriteOutcome outcome = writeOut(path, data, size, named, error);
  errno = error;
  if (outcome == WriteOutcome::cannotCreate) E_FATAL("cannot create file '%s'.\n", named.c_str());
  if (outcome == WriteOutcome::cannotWrite) E_FATAL("cannot save file '%s'.", named.c_str());
  return true;
}

bool writeFileOrWarn(const char* path, const void* data, int32_t size, const char* what) {
  std::string named;
  int error = 0;
  const WriteOutcome outcome = writeOut(path, data, size, named, error);
  if (outcome == WriteOutcome::written) return true;
  std::fprintf(stderr, "WARNING: could not write %s: cannot %s file '%s' (%s); the game goes on.\n", what,
               outcome == WriteOutcome::cannotCreate ? "create" : "save", named.c_str(), std::strerror(error));
  return false;
}
