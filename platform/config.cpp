#include "platform/config.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text16.h"

namespace {

wxString wx(const std::string& utf8) { return wxString::FromUTF8(utf8.data(), utf8.size()); }

// A line the parser cannot take: a zero byte ends its reading of the file,
// and bytes that are not UTF-8 make it drop the whole file. Line ends are
// ASCII, so lines that are text are text together.
bool isTextLine(const char* line, size_t n) {
  return n == 0 || (std::find(line, line + n, '\0') == line + n &&
                    wxConvUTF8.ToWChar(nullptr, 0, line, n) != wxCONV_FAILED);
}

// Lines that are not text named one by one, up to this many.
constexpr size_t kNamedLines = 10;

// Takes out the lines that are not text, naming each: the other settings
// keep their values. Lines end as the parser ends them: "\n", "\r\n" or "\r".
void dropLinesThatAreNotText(std::vector<char>& bytes, const std::string& path) {
  size_t kept = 0, line = 0, dropped = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = at;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const bool crlf = end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n';
    const size_t next = end == bytes.size() ? end : end + (crlf ? 2 : 1);
    ++line;
    if (isTextLine(bytes.data() + at, end - at)) {
      std::copy(bytes.data() + at, bytes.data() + next, bytes.data() + kept);
      kept += next - at;
    } else if (++dropped <= kNamedLines)
      std::fprintf(stderr, "%s: line %zu is not text; it is ignored.\n", path.c_str(), line);
    at = next;
  }
  if (dropped > kNamedLines)
    std::fprintf(stderr, "%s: %zu more lines are not text; they are ignored.\n", path.c_str(), dropped - kNamedLines);
  bytes.resize(kept);
}

// The file's bytes; empty when it is missing or unreadable (first start).
// A file that cannot be the settings (a folder, empty, too large) is said
// once on standard error: every setting then takes its default. A UTF-8
// byte-order mark at the start is no part of the first line.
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
  if (status.st_size > AppConfig::kLargestFile) return refuse("is larger than a settings file");
  const int fd = openForReading(path);
  if (fd < 0) return bytes;
  const int64_t size = sizeOf(fd);
  if (size > 0 && size <= AppConfig::kLargestFile) {
    bytes.resize(size_t(size));
    const int64_t got = readAt(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? size_t(got) : 0);
  }
  closeFd(fd);
  constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  if (bytes.size() >= 3 && std::equal(kByteOrderMark, kByteOrderMark + 3, bytes.begin()))
    bytes.erase(bytes.begin(), bytes.begin() + 3);
  if (bytes.empty()) return refuse("is empty");
  dropLinesThatAreNotText(bytes, path);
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
  // A file the next start would refuse would lose every setting: the older
  // one stays.
  if (int64_t(bytes.size()) > kLargestFile)
    return sayUnsaved(_path + ": the settings would be larger than a settings file (" + std::to_string(bytes.size()) +
                      " bytes); they are not saved.");
  int error = makeFolders(_path.substr(0, _path.rfind('/')));
  if (error == 0 && replaceFile(_path, bytes.data(), bytes.size(), &error) == WriteOutcome::written) {
    _changed = false;
    return true;
  }
  return sayUnsaved(_path + " cannot be written (" + std::strerror(error) + "); the settings are not saved.");
}

bool AppConfig::sayUnsaved(const std::string& line) {
  if (!_unsavedSaid) std::fprintf(stderr, "%s\n", line.c_str());
  _unsavedSaid = true;
  return false;
}
