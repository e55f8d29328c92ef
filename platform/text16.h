#pragma once
// 16-bit engine text at the system boundary: the engine keeps directories as
// 16-bit strings, the system takes UTF-8.
//
// UTF-16 and UTF-8 convert here only.
#include <string>

std::string utf16ToUtf8(const char16_t* text);
std::u16string utf8ToUtf16(const std::string& text);
