#pragma once
// The scrambling of the four configuration files kept on disk in a
// scrambled form: each byte XOR-ed with one byte of a built-in key.
#include <cstdint>

// The key: 52 printable ASCII characters. This is its one definition; the
// reader and the scramble tool both use it.
inline constexpr char kScrambleKey[] = "q7Vx#T2m!Rb9Lw4$Kd8@Hs1^Pz6&Jc3*Nf5%Yg0~Ue7+Ai2=Ot9?";
constexpr int32_t kScrambleKeyLength = 52;
static_assert(sizeof kScrambleKey == kScrambleKeyLength + 1, "the key has 52 characters");

// True when the path contains, anywhere and with case, one of the names
// "dorvanex2.ini", "misc/localize/lang.ini", "items.ini" or "levels.ini".
bool isScrambledFileName(const char* path);

// XORs byte i with key byte i % 52, counted from the file's first byte. The
// operation is its own inverse: it scrambles and descrambles.
void scrambleBytes(char* data, int32_t size);
