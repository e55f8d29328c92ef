/*
 * Maps the engine's file names onto the real file system: mapDataName turns a data name into a
 * relative path with '/' separators, and resolveBelow walks that path one component at a time.
 * resolveBelow tries the exact name first and falls back to a case-insensitive scan of the folder.
 * All name comparisons fold case through lowerAscii alone.
 */
#include "platform/names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/ascii.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  // lstat, so a symbolic link counts as existing even when its target does not.
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` equal to `name` without regard to case; of several, the
// smallest by bytes, so that the choice does not depend on the folder order.
bool findNoCase(const std::string& dir, const std::string& name, std::string& found) {
  // An empty folder means the current one.
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (!equalsNoCase(e->d_name, name.c_str())) continue;
    // Among case variants the bytewise smallest wins, e.g. "Foo" over "foo".
    if (!any || found > e->d_name) found = e->d_name;
    any = true;
  }
  closedir(d);
  return any;
}

}  // namespace

bool equalsNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (lowerAscii(*a) != lowerAscii(*b)) return false;
  // Equal only when both end together, so "ab" does not equal "abc".
  return *a == *b;
}

bool startsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (!*text || lowerAscii(*text) != lowerAscii(*prefix)) return false;
  return true;
}

bool mapDataName(const std::string& name, std::string& out) {
  out.clear();
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  std::string part;
  auto endPart = [&]() {
    // A ".." anywhere refuses the whole name, e.g. "a\\..\\b"; empty and "." parts drop, so
    // "a\\\\.\\b" maps to "a/b".
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    part.clear();
    return true;
  };
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!endPart()) return false;
    } else {
      part += c;
    }
  }
  if (!endPart()) return false;
  return !out.empty();
}

std::string resolveBelow(const std::string& root, const std::string& rel) {
  std::string path = root + rel;
  if (exists(path)) return path;
  std::string cur = root;
  size_t pos = 0;
  // Each component is looked up in the folder resolved so far, so later components search the
  // folder actually found.
  while (pos <= rel.size()) {
    const size_t slash = rel.find('/', pos);
    const size_t end = slash == std::string::npos ? rel.size() : slash;
    const std::string comp = rel.substr(pos, end - pos);
    std::string found;
    if (exists(cur + comp)) {
      cur += comp;
    } else if (findNoCase(cur, comp, found)) {
      cur += found;
    } else {
      // Example: with "Data/x/y.bin" where only "data" exists, the result is root + "data/" +
      // "x/y.bin".
      return cur + rel.substr(pos);  // the rest does not exist: keep it as given
    }
    if (slash == std::string::npos) break;
    cur += '/';
    pos = slash + 1;
  }
  return cur;
}

void dropMediaFolder(std::string& rel) {
  // Only a leading "media/" component or the bare name "media" is dropped; "mediafile" is kept.
  if (rel.compare(0, 6, "media/") == 0)
    rel.erase(0, 6);
  else if (rel == "media")
    rel.clear();
}
