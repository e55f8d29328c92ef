#pragma once
// A language file as the game reads it (UTF-16LE, CR LF line ends) with one
// language, "en", and one English text for each tag.
#include <string>
#include <utility>
#include <vector>

inline std::string englishLanguageFile(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text = "[lang/settings]\r\ncount = 1\r\nlang1 = en\r\n";
  for (const auto& [tag, english] : entries) text += "[" + tag + "]\r\nen = \"" + english + "\"\r\n";
  std::string bytes;
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}
