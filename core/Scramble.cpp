/*
 * Chooses by path which configuration files are scrambled and applies the repeating-key XOR to a
 * buffer.
 */
#include "core/Scramble.h"

#include <cstring>

bool isScrambledFileName(const char* path) {
  static const char* const names[] = {"dorvanex2.ini", "misc/localize/lang.ini", "items.ini", "levels.ini"};
  for (const char* name : names)
    if (std::strstr(path, name)) return true;
  return false;
}

void scrambleBytes(char* data, int32_t size) {
  // Byte 52 uses key byte 0 again.
  for (int32_t i = 0; i < size; ++i) data[i] = static_cast<char>(data[i] ^ kScrambleKey[i % kScrambleKeyLength]);
}
