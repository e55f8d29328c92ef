#pragma once
// 16-bit engine text at the system boundary: the engine keeps directories as
// 16-bit strings, the system takes UTF-8.
#include <string>

std::string utf16ToUtf8(const char16_t* text);
std::u16string utf8ToUtf16(const std::string& text);
