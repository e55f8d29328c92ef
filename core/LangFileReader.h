#pragma once
// Reads the UTF-16LE language file line by line, cutting lines in place.
#include <cstdint>

class eLangFileReader {
 public:
  eLangFileReader() = default;
  ~eLangFileReader();
  eLangFileReader(const eLangFileReader&) = delete;
  eLangFileReader& operator=(const eLangFileReader&) = delete;

  // Loads the file; fatal unless its size is even, at least 4 bytes, and it
  // ends with carriage return and line feed. A leading byte-order mark is skipped.
  void open(const char* path);
  // The same checks over a copy of bytes already in memory.
  void openMemory(const char* path, const void* bytes, int32_t size);

  // The next line that is neither blank nor a "//" comment, zero-terminated;
  // null at the end when that is allowed, else fatal.
  const char16_t* readWideLine(bool endAllowed);
  // The next line in code page 1250; null at the end.
  const char* readAnsiLine();

  int32_t line() const { return _line; }
  const char* path() const { return _path; }

 private:
  void attach(const char* path, char* bytes, int32_t size);
  [[noreturn]] void unexpectedEnd() const;

  int32_t _pos = 0;
  int32_t _size = 0;
  char16_t* _data = nullptr;
  int32_t _line = 1;
  const char* _path = "";
  char _ansi[1024] = {};
};
