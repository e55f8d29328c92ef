#pragma once
// The program's remembered settings: named values of one application, kept in
// "<user settings folder>/<application>.conf". Without the file (first start)
// every read gives its default; nothing is written until a value is.
//
// wxWidgets' file configuration parses and formats the file; it is read and
// replaced whole through files.h; no environment expansion.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

class wxFileConfig;

class AppConfig {
 public:
  explicit AppConfig(const std::string& appName);
  // Writes what was changed (flush).
  ~AppConfig();
  AppConfig(const AppConfig&) = delete;
  AppConfig& operator=(const AppConfig&) = delete;

  // The file, or empty when the settings folder is unknown (values then live
  // in memory only).
  static std::string filePath(const std::string& appName);

  // The largest settings file read, and written: the writer never leaves a
  // file the next start refuses.
  static constexpr int64_t kLargestFile = 1 << 20;

  // Text is UTF-8; a byte-order mark at the file's start is skipped. A stored
  // value of the wrong type, or a number outside lowest..highest, reads as
  // the default with one line on standard error; a boolean is stored as 0 or
  // 1. A line that is not text (a zero byte, bytes that are not UTF-8) is
  // ignored with one line naming it (beyond ten such lines, one line counts
  // the rest), the other lines keep their values. A file that cannot hold the
  // settings (a folder, a pipe, empty, larger than kLargestFile) is said once
  // and every read gives its default. Nothing is ever shown in a box.
  std::string readString(const char* key, const std::string& fallback) const;
  int32_t readInt(const char* key, int32_t fallback, int32_t lowest = std::numeric_limits<int32_t>::min(),
                  int32_t highest = std::numeric_limits<int32_t>::max()) const;
  bool readBool(const char* key, bool fallback) const;
  // The line for a stored value that is not valid: "<file>: <key> is <what>;
  // it is taken as <fallback>."
  void sayInvalid(const char* key, const char* what, const std::string& fallback) const;

  void writeString(const char* key, const std::string& value);
  void writeInt(const char* key, int32_t value);
  void writeBool(const char* key, bool value);

  // Saves changed values (creating the folder, replacing the file whole);
  // false, with the older file kept, when that failed or the file would be
  // larger than kLargestFile: the first such failure is said in one line on
  // standard error, later ones (the save at exit tries again) are not.
  // Nothing changed: true, the file is left alone.
  bool flush();

 private:
  bool sayUnsaved(const std::string& line);

  std::string _path;
  std::unique_ptr<wxFileConfig> _file;
  bool _changed = false;
  bool _unsavedSaid = false;
};
