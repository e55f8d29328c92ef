#include "platform/config.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <limits>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text16.h"

namespace {

wxString wx(const std::string& utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

// The file's bytes; empty when it is missing or unreadable (first start).
std::vector<char> readWhole(const std::string& path) {
  std::vector<char> bytes;
  const int fd = path.empty() ? -1 : openForReading(path);
  if (fd < 0) return bytes;
  const int64_t size = sizeOf(fd);
  if (size > 0) {
    bytes.resize(size_t(size));
    const int64_t got = readAt(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? size_t(got) : 0);
  }
  closeFd(fd);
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

int32_t AppConfig::readInt(const char* key, int32_t fallback) const {
  long value = 0;
  if (!_file->Read(key, &value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    return fallback;
  return int32_t(value);
}

bool AppConfig::readBool(const char* key, bool fallback) const {
  bool value = false;
  return _file->Read(key, &value) ? value : fallback;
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
