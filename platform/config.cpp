#include "platform/config.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text16.h"

namespace {

wxString wx(const std::string& utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

// Larger than any settings file the game writes: such a file is not read.
constexpr int64_t kLargestFile = 1 << 20;

// The file's bytes; empty when it is missing or unreadable (first start).
// A file that cannot be the settings (a folder, binary, empty, too large)
// is said once on standard error: every setting then takes its default.
std::vector<char> readWhole(const std::string& path) {
  std::vector<char> bytes;
  struct stat status;
  if (path.empty() || stat(path.c_str(), &status) != 0) return bytes;
  const auto refuse = [&](const char* why) {
    std::fprintf(stderr, "%s %s; every setting takes its default.\n", path.c_str(), why);
    bytes.clear();
    return bytes;
  };
  if (S_ISDIR(status.st_mode)) return refuse("is a folder");
  // A pipe or a device would hold the start on its open or read.
  if (!S_ISREG(status.st_mode)) return refuse("is not a plain file");
  if (status.st_size > kLargestFile) return refuse("is larger than a settings file");
  const int fd = openForReading(path);
  if (fd < 0) return bytes;
  const int64_t size = sizeOf(fd);
  if (size > 0 && size <= kLargestFile) {
    bytes.resize(size_t(size));
    const int64_t got = readAt(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? size_t(got) : 0);
  }
  closeFd(fd);
  if (bytes.empty()) return refuse("is empty");
  // The parser reads UTF-8 text; anything else it would drop without a word.
  if (std::find(bytes.begin(), bytes.end(), '\0') != bytes.end() ||
      wxString::FromUTF8(bytes.data(), bytes.size()).empty())
    return refuse("is not text");
  return bytes;
}

}  // namespace

std::string AppConfig::filePath(const std::string& appName) {
  const std::string folder = utf16ToUtf8(userConfigFolder().c_str());
  return folder.empty() ? std::string() : folder + appName + ".conf";
}

// The file is read and written here, through the platform's whole-file
// calls; wxWidgets only parses and formats it.
AppConfig::AppConfig(const std::string& appName) : _path(filePath(appName)) {
  const std::vector<char> bytes = readWhole(_path);
  wxMemoryInputStream in(bytes.data(), bytes.size());
  // A damaged line is skipped; the settings keep their defaults.
  wxLogNull quiet;
  _file = std::make_unique<wxFileConfig>(in, wxConvUTF8);
  // Values are data, never expanded from the environment.
  _file->SetExpandEnvVars(false);
}

AppConfig::~AppConfig() { flush(); }

std::string AppConfig::readString(const char* key, const std::string& fallback) const {
  wxString value;
  if (!_file->Read(key, &value)) return fallback;
  return std::string(value.utf8_str());
}

void AppConfig::sayInvalid(const char* key, const char* what, const std::string& fallback) const {
  std::fprintf(stderr, "%s: %s is %s; it is taken as %s.\n", _path.c_str(), key, what, fallback.c_str());
}

int32_t AppConfig::readInt(const char* key, int32_t fallback, int32_t lowest, int32_t highest) const {
  wxString text;
  if (!_file->Read(key, &text)) return fallback;
  long value = 0;
  if (!text.Trim().Trim(false).ToLong(&value) || value < lowest || value > highest) {
    const std::string range = "no whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    sayInvalid(key, range.c_str(), std::to_string(fallback));
    return fallback;
  }
  return int32_t(value);
}

// Read as text: the toolkit's own reading warns in a box of a number other
// than 0 or 1.
bool AppConfig::readBool(const char* key, bool fallback) const {
  wxString text;
  if (!_file->Read(key, &text)) return fallback;
  text.Trim().Trim(false);
  if (text == "0" || text == "1") return text == "1";
  sayInvalid(key, "neither 0 nor 1", fallback ? "1" : "0");
  return fallback;
}

void AppConfig::writeString(const char* key, const std::string& value) {
  _file->Write(key, wx(value));
  _changed = true;
}

void AppConfig::writeInt(const char* key, int32_t value) {
  _file->Write(key, long(value));
  _changed = true;
}

void AppConfig::writeBool(const char* key, bool value) {
  _file->Write(key, value);
  _changed = true;
}

bool AppConfig::flush() {
  if (_path.empty() || !_changed) return true;
  wxMemoryOutputStream out;
  if (!_file->Save(out, wxConvUTF8)) return false;
  std::vector<char> bytes(out.GetLength());
  out.CopyTo(bytes.data(), bytes.size());
  int error = 0;
  if (makeFolders(_path.substr(0, _path.rfind('/'))) != 0 ||
      replaceFile(_path, bytes.data(), bytes.size(), &error) != WriteOutcome::written)
    return false;
  _changed = false;
  return true;
}
