/*
 * Holds a whole UTF-16LE language file in one buffer and hands out its lines one at a time,
 * writing a zero over each line's end so the returned pointer works as a string. attach checks the
 * buffer and takes it over; it is released with memFree on reopen and in the destructor.
 * readWideLine advances _pos and _line, and readAnsiLine narrows its result into _ansi, which the
 * next call overwrites.
 */
#include "core/LangFileReader.h"

#include <bit>
#include <cstring>

#include "core/Cp1250.h"
#include "core/TextError.h"
#include "core/io/FS.h"
#include "core/platform/mem.h"

static_assert(std::endian::native == std::endian::little, "the language file is read as host 16-bit units");

eLangFileReader::~eLangFileReader() { memFree(_data); }

void eLangFileReader::open(const char* path) {
  int32_t size = 0;
  uint8_t* bytes = eFS::loadFile(path, &size, false);
  attach(path, reinterpret_cast<char*>(bytes), size);
}

void eLangFileReader::openMemory(const char* path, const void* bytes, int32_t size) {
  // A copy is needed because lines are cut in place; at least one byte is allocated so that a zero
  // size still reaches attach's size check.
  char* copy = static_cast<char*>(memAlloc(size_t(size > 0 ? size : 1)));
  if (!copy) E_FATAL("%s: no memory for %i bytes.", path, size);
  if (size > 0) std::memcpy(copy, bytes, size_t(size));
  attach(path, copy, size);
}

void eLangFileReader::attach(const char* path, char* bytes, int32_t size) {
  // The old buffer is freed first, and the new one is owned from here on, before any check.
  memFree(_data);
  _data = reinterpret_cast<char16_t*>(bytes);
  _path = path;
  if (size < 4 || size % 2 != 0) E_TEXT_FATAL("%s: invalid unicode file (size = %i).", path, size);
  // The last four bytes must be CR and LF as 16-bit little-endian units; this ending is what lets
  // readWideLine scan a line without bounds checks.
  if (std::memcmp(bytes + size - 4, "\r\0\n\0", 4) != 0) E_TEXT_FATAL("%s: must end with w-cr-lf.", path);
  _size = size / 2;
  // The byte-order mark is read only after the size check guarantees at least two units.
  _pos = _data[0] == 0xFEFF ? 1 : 0;
  _line = 1;
}

void eLangFileReader::unexpectedEnd() const { E_TEXT_FATAL("%s: unexpected end of file.", _path); }

const char16_t* eLangFileReader::readWideLine(bool endAllowed) {
  for (;;) {
    if (_pos >= _size) {
      if (endAllowed) return nullptr;
      unexpectedEnd();
    }
    char16_t c = _data[_pos++];
    // Tabs are not skipped, only spaces, CR and LF, and each LF counts a line.
    while (c == u' ' || c == u'\r' || c == u'\n') {
      if (c == u'\n') ++_line;
      if (_pos >= _size) {
        if (endAllowed) return nullptr;
        unexpectedEnd();
      }
      c = _data[_pos++];
    }
    // c is not the file's last unit (that is a line feed), so the next one exists.
    if (c == u'/' && _data[_pos] == u'/') {
      while (_pos < _size) {
        if (_data[_pos++] == u'\n') {
          ++_line;
          break;
        }
      }
      continue;
    }
    // The file ends with CR LF, so the scan stops inside it.
    char16_t* start = _data + _pos - 1;
    while (_data[_pos] != u'\n' && _data[_pos] != u'\r') ++_pos;
    if (_data[_pos] == u'\n') ++_line;
    // For a CR LF ending the LF is left for the next call, which counts it then, so line() still
    // names the line just returned.
    _data[_pos++] = 0;
    return start;
  }
}

const char* eLangFileReader::readAnsiLine() {
  const char16_t* wide = readWideLine(true);
  if (!wide) return nullptr;
  int32_t length = 0;
  while (wide[length]) ++length;
  if (length >= int32_t(sizeof _ansi)) E_TEXT_FATAL("%s(%i): line too long.", _path, _line);
  // n runs to length inclusive so the terminating zero is copied too; a unit below 256 is stored
  // as the byte of the same value.
  for (int32_t n = 0; n <= length; ++n) {
    const char16_t unit = wide[n];
    if (unit < 256) {
      _ansi[n] = static_cast<char>(unit);
    } else {
      const eCp1250Letter* letter = nullptr;
      for (const eCp1250Letter& l : kPolishLetters)
        if (l.unit == unit) letter = &l;
      if (!letter) E_TEXT_FATAL("%s(%i): 0x%04X is invalid ansi character name.", _path, _line, unsigned(unit));
      _ansi[n] = static_cast<char>(letter->byte);
    }
  }
  return _ansi;
}
