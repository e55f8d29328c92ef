#pragma once
// Language tables for the menu tests: one language, "en", every tag
// translated to itself in upper case. Every table holds the level panels'
// tags, which each menu node translates as it is made.
#include <cctype>
#include <initializer_list>
#include <string>

#include "core/Lang.h"

inline void loadMenuLanguage(std::initializer_list<const char*> tags) {
  std::string text = "[lang/settings]\r\ncount = 1\r\nlang1 = en\r\n";
  auto add = [&](const char* tag) {
    std::string upper(tag);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    text += std::string("[") + tag + "]\r\nen = \"" + upper + "\"\r\n";
  };
  for (const char* tag : {"accept", "next_level", "replay", "back_to_hub"}) add(tag);
  for (const char* tag : tags) add(tag);
  std::string bytes;
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  theLang.loadMemory("lang.ini", bytes.data(), int32_t(bytes.size()));
}
