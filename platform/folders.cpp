/*
 * Finds where the program and the user's folders are, from /proc/self/exe and from XDG variables
 * or $HOME, and returns them as 16-bit text. makeFolders creates a path one level at a time.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/text16.h"

namespace {

// $var when it holds an absolute path, else $HOME + fallback; with a '/'.
std::u16string xdgFolder(const char* var, const char* fallback) {
  std::string dir;
  const char* v = std::getenv(var);
  // A relative value in the variable is ignored, and the $HOME fallback is used.
  if (v && v[0] == '/') {
    dir = v;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    dir = std::string(home) + fallback;
  }
  if (dir.back() != '/') dir += '/';
  return utf8ToUtf16(dir);
}

}  // namespace

std::u16string executablePath() {
  char buf[PATH_MAX];
  // readlink does not end the text with a zero, so the string is built from the byte count it
  // returns.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return utf8ToUtf16(std::string(buf, size_t(n)));
}

std::u16string userDataFolder() { return xdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::u16string userConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", "/.config"); }

int makeFolders(const std::string& path) {
  std::string cur;
  // Each '/' ends a prefix to create, and so does the end of the path. For "/a/b", "/a" and then
  // "/a/b" are made. Empty or slash-ended prefixes ("/", "a//") are skipped.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    cur = path.substr(0, i);
    if (cur.empty() || cur.back() == '/') continue;
    // EEXIST is accepted even when a file has that name. The stat below then reports ENOTDIR for a
    // final part that is not a folder.
    if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int makeFolders(const char16_t* path) { return makeFolders(utf16ToUtf8(path)); }
