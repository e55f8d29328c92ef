/*
 * Builds and checks the save record in the one global buffer. A save runs beginSave, the transfers
 * in field order, then finishSave. A load needs the file's bytes already in data(), then
 * beginLoad, the same transfers in the same order, then endLoad. The mode chosen by beginSave or
 * beginLoad sets each transfer's direction.
 */
#include "zib2/game/SaveRecord.h"

#include <cstring>

eSaveGame theSaveGame;

namespace {

uint32_t readWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeWord(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

void eSaveGame::beginSave() {
  std::memset(_buffer, 0, kHeaderSize);
  _position = kHeaderSize;
  _recordSize = kCapacity;
  _loading = false;
}

bool eSaveGame::transfer(void* variable, int32_t count) {
  // _recordSize - _position is the room left. For example, at 2556 while saving, 4 bytes fit and 5
  // fail with nothing moved.
  if (count < 0 || count > _recordSize - _position) return false;
  if (_loading) {
    std::memcpy(variable, _buffer + _position, size_t(count));
  } else {
    std::memcpy(_buffer + _position, variable, size_t(count));
  }
  _position += count;
  return true;
}

// The round trip through bytes serves both modes with one body: saving sends the value out as
// little-endian bytes, and loading turns the bytes read into the value.
bool eSaveGame::transfer(uint32_t& value) {
  uint8_t bytes[4];
  writeWord(bytes, value);
  if (!transfer(bytes, 4)) return false;
  value = readWord(bytes);
  return true;
}

bool eSaveGame::transfer(int32_t& value) {
  uint32_t u = uint32_t(value);
  if (!transfer(u)) return false;
  value = int32_t(u);
  return true;
}

bool eSaveGame::transfer(float& value) {
  uint32_t u;
  std::memcpy(&u, &value, 4);
  if (!transfer(u)) return false;
  std::memcpy(&value, &u, 4);
  return true;
}

bool eSaveGame::transfer(bool& value) {
  uint8_t b = value ? 1 : 0;
  if (!transfer(&b, 1)) return false;
  value = b != 0;
  return true;
}

uint32_t eSaveGame::finishSave() {
  uint8_t zero = 0;
  // With a capacity that is a multiple of 4, a full buffer is already aligned, so the loop always
  // ends on a word boundary.
  while (_position % 4 != 0 && transfer(&zero, 1)) {
  }
  const int32_t size = _position;
  const uint32_t sum = checksum(size);
  std::memcpy(_buffer, kMagic, 8);
  writeWord(_buffer + 8, uint32_t(size));
  writeWord(_buffer + 12, sum);
  return sum;
}

bool eSaveGame::beginLoad(int32_t count) {
  if (count < kHeaderSize || count > kCapacity) return false;
  if (std::memcmp(_buffer, kMagic, 8) != 0) return false;
  if (count % 4 != 0) return false;
  // The stored size must equal the bytes read, so a truncated or extended file fails here.
  if (int32_t(readWord(_buffer + 8)) != count) return false;
  if (readWord(_buffer + 12) != checksum(count)) return false;
  _recordSize = count;
  _position = kHeaderSize;
  _loading = true;
  return true;
}

// Bytes after the last value read (a record of a longer level table) are
// accepted as they are.
void eSaveGame::endLoad() { _loading = false; }

uint32_t eSaveGame::checksum(int32_t size) const {
  uint32_t sum = 0;
  // Only whole words count: for a size of 23, only the word at offset 16 is summed.
  for (int32_t at = kHeaderSize; at + 4 <= size; at += 4) sum += readWord(_buffer + at);
  return sum;
}
