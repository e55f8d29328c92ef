/*
 * Keeps the media, local media and build path settings and turns game paths into disc names.
 * normalizePath upper- or lower-cases a path and joins its parts with backslashes. shortName83
 * keeps a name that already fits eight characters and an extension of up to three, and otherwise
 * builds one from hashName. discPath combines them, putting a ".PAK" path under one of ten
 * "BRIX_<digit>" folders chosen by the hash of the whole normalized path.
 */
#include "core/io/Paths.h"

#include <cstdio>
#include <cstring>

#include "platform/ascii.h"

namespace {

eString g_mediaPath("./media/");
eString g_localMediaPath("./media/");
eString g_buildPath("build/win32/");

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char caseAscii(char c, bool lower) { return lower ? lowerAscii(c) : upperAscii(c); }

char base37(uint32_t v) {
  const uint32_t d = v % 37;
  if (d < 10) return char('0' + d);
  if (d < 36) return char('A' + d - 10);
  return '_';
}

}  // namespace

eString getMediaPath() { return g_mediaPath; }
eString getLocalMediaPath() { return g_localMediaPath; }
eString getBuildPath() { return g_buildPath; }
void setMediaPath(const eString& path) { g_mediaPath = ensureTrailingSlash(path); }
void setLocalMediaPath(const eString& path) { g_localMediaPath = ensureTrailingSlash(path); }
void setBuildPath(const eString& path) { g_buildPath = path; }

// Cuts at the first dot anywhere in the path: "lvl.dat" with "bin" gives "lvl.bin", and "lvl" with
// "bin" gives "lvlbin", with no dot added.
eString changeExtension(const eString& path, const eString& extension) {
  const int32_t dot = path.findChar('.');
  if (dot < 0) return path + extension;
  return path.left(dot + 1) + extension;
}

eString ensureTrailingSlash(const eString& path) {
  if (path.isEmpty() || isSeparator(path[path.length() - 1])) return path;
  return path + "/";
}

// Empty parts vanish: "/a//B\c" with lowerCase gives full "a\b\c" and lastPart "c". A trailing
// separator leaves lastPart empty.
void normalizePath(eString& full, eString& lastPart, const eString& path, bool lowerCase) {
  full.clear();
  eString part;
  const char* p = path.c_str();
  for (int32_t i = 0; i < path.length(); ++i) {
    if (!isSeparator(p[i])) {
      part += caseAscii(p[i], lowerCase);
    } else if (!part.isEmpty()) {
      full += part;
      full += '\\';
      part.clear();
    }
  }
  full += part;
  lastPart = part;
}

// Starts from length + 11; each byte triples, xors and rotates left by one.
uint32_t hashName(const void* bytes, int32_t length) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  uint32_t h = uint32_t(length) + 11u;
  for (int32_t i = 0; i < length; ++i) {
    h = (3u * h) ^ b[i];
    h = (h << 1) | (h >> 31);
  }
  return h;
}

eString shortName83(const char* name, int32_t length, bool allowExtension) {
  int32_t baseChars = 0, extChars = 0;
  bool dot = false, valid = true;
  for (int32_t i = 0; i < length; ++i) {
    const char c = name[i];
    // A second dot fails the alphanumeric test below and marks the name invalid.
    if (c == '.' && !dot) {
      dot = true;
    } else if (isAsciiAlnum(c) || c == '_') {
      ++(dot ? extChars : baseChars);
    } else {
      valid = false;
      break;
    }
  }
  const bool extensionFits = allowExtension ? (!dot || (extChars >= 1 && extChars <= 3)) : !dot;
  if (valid && baseChars <= 8 && extensionFits) return eString(name, length);

  // Non-alphanumerics, and the places past a short name, become '_'. Three base-37 hash digits,
  // lowest first, fill the twelve characters.
  char out[12];
  for (int32_t i = 0; i < 8; ++i) out[i] = (i < length && isAsciiAlnum(name[i])) ? name[i] : '_';
  out[8] = '.';
  const uint32_t h = hashName(name, length);
  out[9] = base37(h);
  out[10] = base37(h / 37u);
  out[11] = base37(h / 1369u);
  return eString(out, 12);
}

eString discPath(const eString& path) {
  eString full, last;
  normalizePath(full, last, path, false);
  const uint32_t h = hashName(full.c_str(), full.length());
  const eString shortName = shortName83(last.c_str(), last.length(), true);
  // The test is case-sensitive and looks at the path as given, not the upper-cased one.
  if (!path.endsWith(".PAK")) return shortName;
  char folder[32];
  std::snprintf(folder, sizeof folder, "BRIX_%i\\", int(h % 10u));
  return eString(folder) + shortName;
}
